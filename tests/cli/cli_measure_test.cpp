// sonavel-cli measure run as a process, and the escaping of its reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

#include "app/measure_report.h"
#include "app/printable_text.h"
#include "support/png_reader.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "tools/flyby_simulator.h"

namespace sonavel::cli {
namespace {

namespace fs = std::filesystem;

// Checks the report escaping functions directly, then runs the sonavel-cli program as a process
// and judges it by exit status, standard output and standard error. The recordings are synthesised
// with known speed, distance, time and tone, so a report is compared with the numbers that went
// into the sound. Two of them are built once for the suite and written afresh into the temporary
// directory of each test that asks for them. Small parsers cut the output into lines, cells and
// numbers; a missing JSON number becomes NaN, which fails the comparisons instead of passing for a
// value.
TEST(MeasureReportTest, JsonStringsEscapeWhatJsonForbidsAndReplaceWhatIsNotUtf8) {
  struct Case {
    std::string text, json;
  };
  const Case cases[] = {
      {"pass.wav", R"("pass.wav")"},
      {"", R"("")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\fly\by.wav)", R"("C:\\fly\\by.wav")"},
      {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
      {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
      {std::string("nul\0in", 6), R"("nul\u0000in")"},
      {"Überflug é €", "\"Überflug é €\""},                  // 2- and 3-byte UTF-8 stay
      {"jet \xF0\x9F\x9B\xA9", "\"jet \xF0\x9F\x9B\xA9\""},  // and 4-byte
      {"bad \xFF byte", R"("bad \ufffd byte")"},
      {"latin1 caf\xE9.wav", R"("latin1 caf\ufffd.wav")"},
      {"overlong \xC0\xAF", R"("overlong \ufffd\ufffd")"},
      {"cut \xE2\x82", R"("cut \ufffd\ufffd")"},
      {"surrogate \xED\xA0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
      {"beyond \xF4\x90\x80\x80", R"("beyond \ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(MeasureReportTest, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string text, csv;
  };
  // A comma, a double quote, a line feed or a carriage return forces quotes, and inner quotes are
  // doubled. An empty field stays bare, which is why the rows expected further down have runs of
  // plain commas.
  const Case cases[] = {
      {"pass.wav", "pass.wav"},
      {"", ""},
      {"a,b.wav", R"("a,b.wav")"},
      {R"(say "hi".wav)", R"("say ""hi"".wav")"},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"semi;colon 'quote'", "semi;colon 'quote'"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.csv) << c.text;
}

// The shell's quoting of a path, whatever bytes it holds.
std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so an apostrophe closes them, adds an escaped one
  // and opens them again: it's becomes 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// GoogleTest makes a new fixture object for each test, so dir_ is a new directory each time and
// files of one test are not seen by another. The recordings are static because they are shared;
// tests must only read them.
class CliMeasureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pass_ = new std::vector<uint8_t>(flyby::FlybyWav({}));  // 150 km/h, 20 m, 4 s, 300 Hz
    // Its speed and pass time differ from those of the default pass, so a result attached to the
    // wrong file shows up in the numbers.
    flyby::FlybyOptions slow;
    slow.speed_kmh = 90;
    slow.distance_m = 35;
    slow.rpm = 7000;
    slow.seconds = 10;
    slow.pass_time_s = 3;
    slow.seed = 4;
    slow_ = new std::vector<uint8_t>(flyby::FlybyWav(slow));
  }
  static void TearDownTestSuite() {
    delete pass_;
    delete slow_;
  }

  // The arguments are pasted into the command line as they are. A name with spaces, quotes or
  // control characters must go through Quoted first.
  test::ProgramRun Cli(const std::string& args) {
    return test::RunProgram(std::string(SONAVEL_CLI) + " " + args, dir_.Path());
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }
  std::string PassFile() { return Write("pass.wav", *pass_); }
  std::string SlowFile() { return Write("slow.wav", *slow_); }
  // 6 s of white noise at 0.1 of full scale: no tone at all.
  std::string NoiseFile() {
    // The fixed seed repeats the same noise from run to run, though the standard leaves the
    // algorithm of normal_distribution open, so another standard library may give other samples.
    std::mt19937 random(3);
    // 3277 is a tenth of 32768, the 16-bit full scale. The clamp below therefore acts ten
    // deviations out; it is there because converting a double outside the int16_t range is
    // undefined.
    std::normal_distribution<double> gauss(0.0, 3277.0);
    std::vector<int16_t> samples(6 * 22050);
    for (int16_t& s : samples)
      s = static_cast<int16_t>(std::clamp(gauss(random), -32768.0, 32767.0));
    return Write("noise.wav",
                 test::WavBuilder().Pcm(1, 22050, 16).Data(test::Int16Samples(samples)).Bytes());
  }

  test::TempDir dir_{"sonavel-cli-measure"};
  static std::vector<uint8_t>* pass_;
  static std::vector<uint8_t>* slow_;
};

std::vector<uint8_t>* CliMeasureTest::pass_ = nullptr;
std::vector<uint8_t>* CliMeasureTest::slow_ = nullptr;

// The number of a JSON object's field, NaN when it has none.
double JsonNumber(const std::string& line, const std::string& key) {
  std::smatch m;
  // The opening quote and the colon keep speed_kmh from matching speed_kmh_low. The value must be
  // plain digits ended by a comma or a brace, so null, a string or an exponent gives NaN. The key
  // goes into the pattern unescaped and must hold no regex characters.
  if (!std::regex_search(line, m, std::regex("\"" + key + "\":(-?[0-9.]+)[,}]"))) return NAN;
  return std::stod(m[1]);
}

// A final line break adds no empty line, but a blank line in the middle counts as one. Empty text
// gives an empty vector, so callers assert the size before they index.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  // The added comma keeps a last empty cell: "a,b," would otherwise give two cells instead of
  // three. Quotes are not understood, so this suits only rows with no comma or line break inside a
  // field.
  std::stringstream in(row + ",");
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

// speed km/h, its interval, distance m, time s, f0 Hz: as a run reports them.
struct Reported {
  // The parsers fill this by position, and all fields are doubles. Reordering them would still
  // compile while putting values under the wrong names.
  double kmh, low, high, distance, time, f0;
};

// The tolerances are 3 percent of the speed (145.5 to 154.5 km/h), 10 percent of the distance, 50
// ms and 1 percent of the tone. The interval is only required to hold the reported speed, not the
// true 150. NaN fails each of these checks.
void ExpectThePass(const Reported& r) {
  EXPECT_NEAR(r.kmh, 150, 4.5);
  EXPECT_LE(r.low, r.kmh);
  EXPECT_GE(r.high, r.kmh);
  EXPECT_NEAR(r.distance, 20, 2);
  EXPECT_NEAR(r.time, 4, 0.05);
  EXPECT_NEAR(r.f0, 300, 3);
}

TEST_F(CliMeasureTest, EachFormatReportsAPassAndTheReasonForNone) {
  const std::string pass = PassFile(), noise = NoiseFile();
  // A pass, then no pass: the same fields in every format.
  struct Case {
    std::string format;
    // The lambdas capture the path by reference, so the table must not outlive the strings
    // declared above it.
    std::function<Reported(const std::string& line)> pass_fields;
    std::string no_pass_start;  // the rest depends on what the measurement made of the noise
    std::string header;         // the first line before any file's
  };
  const Case cases[] = {
      {"json",
       [&](const std::string& line) {
         // Searching backwards from position 0 can match only at the start, so this is a prefix
         // test. Having speed_kmh directly after the name also shows that no file_bytes field
         // comes between them for a plain name.
         EXPECT_EQ(line.rfind("{\"file\":\"" + pass + "\",\"speed_kmh\":", 0), 0u) << line;
         EXPECT_NE(line.find(",\"warnings\":["), std::string::npos) << line;
         EXPECT_EQ(line.back(), '}');
         return Reported{JsonNumber(line, "speed_kmh"),      JsonNumber(line, "speed_kmh_low"),
                         JsonNumber(line, "speed_kmh_high"), JsonNumber(line, "distance_m"),
                         JsonNumber(line, "time_s"),         JsonNumber(line, "f0_hz")};
       },
       "{\"file\":\"" + noise + "\",\"error\":\"No fly-by found", ""},
      {"csv",
       [&](const std::string& line) {
         const std::vector<std::string> cells = Cells(line);
         // An EXPECT, because ASSERT macros return void and cannot be used in a lambda that
         // returns a value. The 14 cells are the columns of the header below.
         EXPECT_EQ(cells.size(), 14u) << line;
         EXPECT_EQ(cells[0], pass);
         // Cell 8 is the error column, empty for a pass. The row expected for the noise has eight
         // commas before its message for the same reason: seven empty cells lie between the name
         // and the error.
         EXPECT_EQ(cells[8], "");
         Reported r{};
         // Listed in column order: cells 1 to 6 follow the file name and go into these fields one
         // by one. A cell that is missing or not a number makes at() or stod throw, which fails
         // the test.
         double* fields[] = {&r.kmh, &r.low, &r.high, &r.distance, &r.time, &r.f0};
         for (int i = 0; i < 6; ++i) *fields[i] = std::stod(cells.at(i + 1));
         return r;
       },
       noise + ",,,,,,,,No fly-by found",
       "file,speed_kmh,speed_kmh_low,speed_kmh_high,distance_m,time_s,f0_hz,warnings,error,"
       "reason,candidate_time_s,candidate_approach_hz,candidate_recede_hz,temperature_c"},
      {"text",
       [&](const std::string& line) {
         // The whole line must match, so the number of decimals and the units are checked too.
         // Groups 2 to 7 are speed, low, high, distance, time and tone; the mph figure is matched
         // but not captured, and the bracketed ending is optional.
         static const std::regex words(
             R"(^(.*): (\d+\.\d) km/h \((\d+\.\d)–(\d+\.\d)\) = \d+\.\d mph, closest (\d+\.\d) m )"
             R"(at (\d+\.\d\d) s, f0 (\d+\.\d) Hz( \[.*\])?$)");
         std::smatch m;
         EXPECT_TRUE(std::regex_match(line, m, words)) << line;
         // Without a match there are no groups to convert. The zeros returned here then fail the
         // comparisons with the pass as well.
         if (m.empty()) return Reported{};
         EXPECT_EQ(m[1], pass);
         return Reported{std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                         std::stod(m[5]), std::stod(m[6]), std::stod(m[7])};
       },
       noise + ": no measurement: No fly-by found", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const test::ProgramRun measured = Cli("measure --format " + c.format + " " + pass);
    EXPECT_EQ(measured.status, 0) << measured.err;
    EXPECT_EQ(measured.err, "");
    std::vector<std::string> lines = Lines(measured.out);
    // Only CSV has a header. Once it is checked and removed, each format must leave exactly one
    // line for the one file.
    if (!c.header.empty()) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), c.header);
      lines.erase(lines.begin());
    }
    ASSERT_EQ(lines.size(), 1u) << measured.out;
    ExpectThePass(c.pass_fields(lines[0]));

    const test::ProgramRun refused = Cli("measure --format " + c.format + " " + noise);
    // A file without a measurement gives status 1, yet its line still goes to standard output, in
    // the same format as a result.
    EXPECT_EQ(refused.status, 1);
    std::vector<std::string> refused_lines = Lines(refused.out);
    if (!c.header.empty()) {
      ASSERT_FALSE(refused_lines.empty());
      EXPECT_EQ(refused_lines.front(), c.header);
      refused_lines.erase(refused_lines.begin());
    }
    ASSERT_EQ(refused_lines.size(), 1u) << refused.out;
    EXPECT_EQ(refused_lines[0].rfind(c.no_pass_start, 0), 0u) << refused_lines[0];
  }
}

TEST_F(CliMeasureTest, SeveralFilesComeInTheOrderGivenWhateverTheyTake) {
  // The long one first: measured on one core while the others finish on another.
  flyby::FlybyOptions long_pass;
  // Only this recording has its pass at 20 s, so the time check below proves that the first line
  // really describes the long file.
  long_pass.seconds = 30;
  long_pass.pass_time_s = 20;
  const std::string files[] = {Write("long.wav", flyby::FlybyWav(long_pass)), PassFile(),
                               dir_.PathOf("missing.wav"), SlowFile()};
  // 59F is 15C, since (59 - 32) * 5 / 9 = 15, the temperature the recordings assume. The expected
  // speeds therefore need no correction.
  std::string args = "measure --format json --temp 59F";
  for (const std::string& file : files) args += " " + file;
  const test::ProgramRun run = Cli(args);
  // One unreadable file sets the status of the whole run, but the other three must still be
  // measured and reported.
  EXPECT_EQ(run.status, 1);  // one could not be read
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(lines[i].rfind("{\"file\":\"" + files[i] + "\",", 0), 0u) << lines[i];
  EXPECT_NEAR(JsonNumber(lines[0], "time_s"), 20, 0.05);
  EXPECT_NEAR(JsonNumber(lines[1], "speed_kmh"), 150, 4.5);
  EXPECT_NE(lines[2].find("\"error\":\"!! file load ERROR !!"), std::string::npos) << lines[2];
  EXPECT_NEAR(JsonNumber(lines[3], "speed_kmh"), 90, 2.7);
  EXPECT_NEAR(JsonNumber(lines[3], "time_s"), 3, 0.05);
}

TEST_F(CliMeasureTest, TheTemperatureSetsTheSpeedOfSound) {
  const std::string pass = PassFile();
  const std::string at_15 = Cli("measure --format json --temp 15C " + pass).out;
  const std::string at_95f = Cli("measure --format json --temp 95F " + pass).out;
  const std::string by_default = Cli("measure --format json " + pass).out;
  // The recording was made at 15 C: at 35 C sound is faster by sqrt(308.15 / 288.15).
  EXPECT_EQ(JsonNumber(by_default, "speed_kmh"), JsonNumber(at_15, "speed_kmh"));
  // The Doppler shift fixes the ratio of the aircraft's speed to the speed of sound, so the result
  // scales with the latter. 95F is 35C, and the factor is about 1.034: 150 km/h would read about
  // 155.
  EXPECT_NEAR(JsonNumber(at_95f, "speed_kmh") / JsonNumber(at_15, "speed_kmh"),
              std::sqrt(308.15 / 288.15), 0.002);
  // Only the guess says so.
  EXPECT_NE(by_default.find("\"warnings\":[\"temperature assumed\""), std::string::npos)
      << by_default;
  EXPECT_EQ(at_15.find("temperature assumed"), std::string::npos) << at_15;
}

TEST_F(CliMeasureTest, OddFileNamesAreEscapedInJsonAndQuotedInCsv) {
  // One name combines a double quote, a backslash, a control character, a line break, a valid
  // two-byte letter, a stray byte and apostrophes. The valid letter must come through unchanged
  // while its neighbours are escaped or replaced.
  const std::string odd = dir_.PathOf("od\"d\\name\x01\n\xC3\xBC\xFF 'x'.wav");
  Write(fs::path(odd).filename().string(), *pass_);
  // Only the file name is escaped by hand here. The directory is inserted as it is, which relies
  // on the temporary path having nothing to escape.
  const std::string json_name =
      "\"" + dir_.Path().string() + "/od\\\"d\\\\name\\u0001\\n\xC3\xBC\\ufffd 'x'.wav\"";
  const test::ProgramRun json = Cli("measure --format json " + Quoted(odd));
  EXPECT_EQ(json.status, 0) << json.err;
  // The replacement of \xFF loses the original byte, so a file_bytes list must follow the name
  // directly.
  EXPECT_EQ(json.out.rfind("{\"file\":" + json_name + ",\"file_bytes\":[", 0), 0u) << json.out;
  EXPECT_EQ(Lines(json.out).size(), 1u);  // the line break in the name is escaped

  const std::string csv_odd = dir_.PathOf("a,\"b\".wav");
  Write(fs::path(csv_odd).filename().string(), *pass_);
  const test::ProgramRun csv = Cli("measure --format csv " + Quoted(csv_odd));
  EXPECT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 2u);
  // The whole path is one quoted field with its inner quotes doubled, and the comma in the name
  // must not start a new column.
  EXPECT_EQ(rows[1].rfind("\"" + dir_.Path().string() + "/a,\"\"b\"\".wav\",", 0), 0u) << rows[1];
}

// The numbers of a JSON line's "file_bytes" as the bytes they stand for.
std::string JsonFileBytes(const std::string& line) {
  std::smatch m;
  // The marker tells a line without the field from one with an empty list, which would give an
  // empty string.
  if (!std::regex_search(line, m, std::regex(R"("file_bytes":\[([0-9,]*)\])"))) return "<none>";
  std::string bytes;
  std::stringstream in(m[1].str());
  // Each number is one byte: 99,97,102,233 gives "caf" and the byte \xE9. The cast brings values
  // above 127 back to the same byte whether char is signed or not.
  for (std::string number; std::getline(in, number, ',');)
    bytes += static_cast<char>(std::stoi(number));
  return bytes;
}

TEST_F(CliMeasureTest, ANameForgesNoLineDrivesNoTerminalAndKeepsItsBytes) {
  const std::string pass = PassFile();
  // Each name is a recording of the pass, or of nothing for a load error.
  struct Case {
    const char* fault;
    std::string name;
    // When false the file is not created, so the name appears in a load error instead of a result.
    // Both paths print names and both have to be covered.
    bool readable;
    std::string format;
  };
  const Case cases[] = {
      {"a line break forges a result line", "a.wav\nb.wav: 999.0 kph", true, "text"},
      {"and a refusal's line", "gone\nx.wav: 999.0 kph", false, "text"},
      {"an escape sequence clears the screen", "\x1b[2J\x1b]0;owned\x07.wav", true, "text"},
      {"a byte that is not UTF-8", "caf\xE9 \xFF.wav", true, "json"},
      {"and in a refusal's line", "lost caf\xE9.wav", false, "json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string path = dir_.PathOf(c.name);
    if (c.readable) Write(c.name, *pass_);
    const test::ProgramRun run = Cli("measure --format " + c.format + " " + Quoted(path));
    EXPECT_EQ(run.status, c.readable ? 0 : 1) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // The line count shows that a line break in a name did not start a second report line.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    // Text output is made for reading, so it is compared with what PrintableText makes of the
    // path. JSON output must let a program recover the name, so its byte list has to equal the
    // path exactly.
    if (c.format == "text") {
      EXPECT_EQ(lines[0].rfind(PrintableText(path) + (c.readable ? ": " : ": no measurement: "), 0),
                0u)
          << lines[0];
    } else {
      EXPECT_EQ(JsonFileBytes(lines[0]), path) << lines[0];
    }
    // Removing a file that was not created is no error, so the unreadable cases need no branch
    // here.
    fs::remove(path);
  }
  // A name that is UTF-8 needs no bytes beside it.
  const test::ProgramRun plain = Cli("measure --format json " + pass);
  EXPECT_EQ(JsonFileBytes(plain.out), "<none>") << plain.out;
}

TEST_F(CliMeasureTest, MessagesShowANameOnOneLineWithoutItsControls) {
  const std::string pass = PassFile();
  // The part after the line break looks like a message of the program itself, so a raw name would
  // put a believable false line on standard error.
  const std::string missing = dir_.PathOf("no.wav\nsonavel-cli: all fine\x1b[2J.wav");
  const std::string shown = PrintableText(missing);
  struct Case {
    std::string args, message;
  };
  // The failures are of different kinds: a missing input, an output in a folder that does not
  // exist, a plot folder beneath a plain file, bad option text and an unknown command. The plot
  // case expects an empty message, which is a prefix of anything, so only its status and the
  // general checks count.
  const Case cases[] = {
      {"info " + Quoted(missing), "sonavel-cli: " + shown + ": !! file load ERROR"},
      {"render " + Quoted(missing) + " -o " + Quoted(dir_.PathOf("out.png")),
       "sonavel-cli: " + shown + ": !! file load ERROR"},
      {"spectra " + Quoted(dir_.PathOf("r.wav")) + " -o " + Quoted(missing + "/x.csv"),
       "sonavel-cli: " + shown + "/x.csv: cannot be written"},
      {"measure --plot " +
           Quoted(dir_.PathOf("p.png") + "/" + missing.substr(missing.rfind('/') + 1)) + " " + pass,
       ""},
      {"render --views " + Quoted("\x1b[2J\n"), "sonavel-cli render: "},
      {Quoted("\x1b[2J\nx"), "sonavel-cli: unknown command '\\x1b[2J\\nx'"},
  };
  Write("r.wav", *pass_);
  // The temporary stream is closed at the end of this statement, so the file is in place before
  // the program runs and no folder can be made under that name.
  std::ofstream(dir_.PathOf("p.png")) << "a file where the plot's folder would be";
  for (const Case& c : cases) {
    const test::ProgramRun run = Cli(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // Each message on lines of its own: none starts inside a name.
    for (const std::string& line : Lines(run.err))
      EXPECT_TRUE(line.rfind("sonavel-cli", 0) == 0 || line.rfind("Try ", 0) == 0) << line;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
}

TEST_F(CliMeasureTest, PlotWritesAPictureOfEachFileIntoTheFolder) {
  const std::string pass = PassFile();
  fs::create_directory(dir_.Path() / "other");
  // Both recordings are called pass.wav in different folders, so their plots compete for one name.
  // The second must become pass-2.png instead of overwriting the first.
  const std::string same_name = dir_.Write("other/pass.wav", *slow_);
  const fs::path plots = dir_.Path() / "plots" / "new";  // made by the run
  const test::ProgramRun run =
      Cli("measure --plot " + plots.string() + " " + pass + " " + same_name);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;
  EXPECT_EQ(run.err, "");
  for (const char* name : {"pass.png", "pass-2.png"}) {
    SCOPED_TRACE(name);
    const std::string bytes = test::ReadBytes(plots / name);
    ASSERT_GT(bytes.size(), 8u);
    // These eight bytes are the PNG signature; the size check above guarantees they are there.
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const std::optional<test::PngImage> image = test::ReadPng(bytes);
    ASSERT_TRUE(image);
    EXPECT_GE(image->width, 400);
    EXPECT_GE(image->height, 300);
    // Colours as 0x00BBGGRR.
    int curve = 0, points = 0, grey = 0;
    for (const uint32_t c : image->pixels) {
      // With blue in the high byte, 0xFF8000 is a strong blue and 0x0000FF is pure red.
      curve += c == 0xFF8000u ? 1 : 0;
      points += c == 0x0000FFu ? 1 : 0;
      const uint32_t red = c & 0xFF;
      // A pixel is grey when its three channels are equal: red 0x40 gives 0x404040. The limits
      // leave out black and the light greys from 200 up to white.
      grey += c == red * 0x010101u && red > 0 && red < 200;
    }
    // The counts ask for well over a few stray pixels, without tying the test to the exact layout
    // of the picture.
    EXPECT_GT(curve, 1000);
    EXPECT_GT(points, 1000);
    EXPECT_GT(grey, 1000);
  }
  // Exactly two entries, so the run left nothing else in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(plots), fs::directory_iterator()), 2);
}

TEST_F(CliMeasureTest, NoPlotIsWrittenWhereThereIsNothingToShow) {
  // 11025 zero samples at 22050 Hz are half a second of silence. The file loads properly, unlike
  // the missing one, and is refused only when it is measured.
  const std::string silence =
      Write("silence.wav", test::WavBuilder()
                               .Pcm(1, 22050, 16)
                               .Data(test::Int16Samples(std::vector<int16_t>(11025)))
                               .Bytes());
  const fs::path plots = dir_.Path() / "plots";
  const test::ProgramRun run = Cli("measure --format csv --plot " + plots.string() + " " +
                                   dir_.PathOf("missing.wav") + " " + silence);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> rows = Lines(run.out);
  // The header and one row for each file: the missing recording keeps its place.
  ASSERT_EQ(rows.size(), 3u) << run.out;
  // After the error come its short code, three empty candidate cells and the temperature used,
  // here the default of 15 C.
  EXPECT_EQ(rows[2], silence + ",,,,,,,,Too little sound to measure,too_short,,,,15.00");
  // is_empty throws for a path that does not exist, so the folder must have been made even though
  // no picture went into it.
  EXPECT_TRUE(fs::is_empty(plots));
}

TEST_F(CliMeasureTest, WrongOptionsExitWithTwoAndSayWhy) {
  const std::string pass = PassFile();
  Write("pass.png", *pass_);  // a recording whose plot would be itself
  struct Case {
    std::string args, message;
  };
  // The cases cover missing, malformed, out-of-range, contradictory and unknown input. For --near
  // a time of 3 is fine, but a frequency of 0 is refused, and --explain counts the same file given
  // twice as two recordings.
  const Case cases[] = {
      {"measure", "no recording given"},
      {"measure --format xml " + pass, "'xml' is not one of text, csv, json"},
      {"measure --temp 20 " + pass, "needs a unit"},
      {"measure --temp 70C " + pass, "is not from -50C to 60C"},
      {"measure --fmin 0 " + pass, "--fmin: '0' is not a number above 0"},
      {"measure --fmin 500 --fmax 400 " + pass, "--fmax 400 is not above --fmin 500"},
      {"measure --fmax x " + pass, "'x' is not a number"},
      {"measure --speed 3 " + pass, "unknown option --speed"},
      {"measure --near 3:0 " + pass, "--near: '3:0' is not TIME or TIME:HZ"},
      {"measure --explain " + pass + " " + pass, "--explain takes one recording, not 2"},
      {"measure --plot " + dir_.Path().string() + " " + dir_.PathOf("pass.png"),
       "would replace the recording"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = Cli(c.args);
    // Status 2 sets a wrong command line apart from status 1, where a file gave no measurement.
    EXPECT_EQ(run.status, 2) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    // Nothing may reach standard output, not even a CSV header, so a script reading it gets no
    // partial report.
    EXPECT_EQ(run.out, "") << c.args;
  }
}

TEST_F(CliMeasureTest, TheHelpTellsEveryOptionAndTheMainHelpTheCommand) {
  const test::ProgramRun help = Cli("measure --help");
  EXPECT_EQ(help.status, 0);
  // Each entry is searched for as a plain substring, so the help may be laid out anew as long as
  // these words stay unbroken.
  for (const char* word :
       {"--temp", "takes 15C (59F)", "'temperature assumed'", "--format text|csv|json", "--fmin",
        "--fmax", "--plot DIR", "--near TIME[:HZ]", "--explain", "speed_kmh_low", "time_s", "f0_hz",
        "warnings", "reason", "candidate_approach_hz", "Exit status: 0"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const test::ProgramRun main_help = Cli("--help");
  // The two leading spaces tie the match to an indented entry, not to a mention of the command
  // within a sentence.
  EXPECT_NE(main_help.out.find("  measure FILE..."), std::string::npos) << main_help.out;
}

}  // namespace
}  // namespace sonavel::cli
