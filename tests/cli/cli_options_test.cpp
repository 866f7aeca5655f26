// The options of sonavel-cli and sonavel-flyby: every number checked before it
// is used, wrong ones named with exit status 2, "--" ending the options.
#include "app/cli/cli_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;
using cli::UsageError;

// Runs the two programs as separate processes and judges them by exit status, the two output
// streams and the files they leave. Cli and Flyby put the program's path before the arguments and
// run the line with the test's own folder. The tables of wrong options go through ExpectRefused,
// while accepted values, "--", help and version are checked in the tests themselves. GoogleTest
// builds a new fixture for each test, so a test starts with its own dir_.
class CliOptionsTest : public ::testing::Test {
 protected:
  test::ProgramRun Cli(const std::string& args) {
    // The arguments are one string that the shell splits, so a value or path containing a blank
    // would reach the program as two arguments.
    return test::RunProgram(std::string(SONAVEL_CLI) + " " + args, dir_.Path());
  }
  test::ProgramRun Flyby(const std::string& args) {
    return test::RunProgram(std::string(SONAVEL_FLYBY) + " " + args, dir_.Path());
  }

  test::TempDir dir_{"sonavel-options-test"};
  const std::string demo_ = SONAVEL_DEMO;
};

// What a wrong option must print: the option, and the way to the help.
void ExpectRefused(const test::ProgramRun& run, const std::string& args, const std::string& option,
                   const std::string& hint) {
  // Status 2 sets a usage error apart from a run that failed at its work, which ends with 1.
  EXPECT_EQ(run.status, 2) << args << ": " << run.err;
  // This is a substring search, so `option` may be a bare name such as --seed or a whole phrase of
  // the message. The rows use the phrase where the wording matters.
  EXPECT_NE(run.err.find(option), std::string::npos) << args << ": " << run.err;
  EXPECT_NE(run.err.find(hint), std::string::npos) << args << ": " << run.err;
  // A refusal must keep standard output empty, or a script reading it would take the message for a
  // result.
  EXPECT_EQ(run.out, "") << args;
}

// Most rows sit just past a limit whose accepted side is in FlybyTakesTheEndsOfEachRange: 384001
// here and 384000 there, 13 blades here and 12 there. Move both when a limit changes.
TEST_F(CliOptionsTest, FlybyRefusesEveryNumberOutsideItsRange) {
  const std::string wav = (dir_.Path() / "pass.wav").string();
  struct Case {
    std::string args, option;
  };
  // 4294967296 is 2^32, one more than 32 unsigned bits hold. A length of 1e-9 s is above 0 but
  // holds no sample even at the highest rate: 384000 × 1e-9 = 0.000384. The last --speed row has
  // no value of its own, so -o follows it directly; whether that is read as a missing or a wrong
  // value, --speed must be named.
  const Case cases[] = {
      {"--seed -1", "--seed"},
      {"--seed 4294967296", "--seed"},
      {"--seed 1.5", "--seed"},
      {"--seed 0x10", "--seed"},
      {"--rate 1e12", "--rate"},
      {"--rate 999", "--rate"},
      {"--rate 384001", "--rate"},
      {"--rate 22050.5", "--rate"},
      {"--speed nan", "--speed"},
      {"--speed inf", "--speed"},
      {"--speed 0", "--speed"},
      {"--speed -10", "--speed"},
      {"--speed 1300", "--speed"},             // faster than sound at 15 C (1224 km/h)
      {"--speed 1150 --temp -50", "--speed"},  // and at -50 C (1077 km/h)
      {"--bits 12", "--bits"},
      {"--bits 16.0", "--bits"},
      {"--channels 3", "--channels"},
      {"--channels 0", "--channels"},
      {"--distance 0", "--distance"},
      {"--distance 1e300", "--distance"},
      {"--temp -51", "--temp"},
      {"--temp 61", "--temp"},
      {"--temp 20C", "--temp"},
      {"--rpm 0", "--rpm"},
      {"--rpm 1e9", "--rpm"},
      {"--blades 0", "--blades"},
      {"--blades 13", "--blades"},
      {"--harmonics 0", "--harmonics"},
      {"--harmonics 101", "--harmonics"},
      {"--length 0", "--length"},
      {"--length -1", "--length"},
      {"--length 601", "--length"},
      {"--length 1e-9", "--length"},
      {"--pass -1", "--pass"},
      {"--pass 9", "--pass"},  // after the end of the default 8 s
      {"--length 2 --pass 3", "--pass"},
      {"--noise -0.1", "--noise"},
      {"--noise 2", "--noise"},
      {"--engine-noise nan", "--engine-noise"},
      {"--engine-noise 11", "--engine-noise"},
      {"--speed", "--speed"},
      {"--colour red", "--colour"},
  };
  for (const Case& c : cases) {
    // The output comes last and is valid, so the wrong option is the one reason to refuse the
    // line.
    const std::string args = c.args + " -o " + wav;
    ExpectRefused(Flyby(args), args, c.option, "Try 'sonavel-flyby --help'.");
    // The cases share one path, so a file written by one of them would also fail the cases after
    // it.
    EXPECT_FALSE(fs::exists(wav)) << args;
  }
}

// The limits themselves are accepted. Several ends share a line where they do not get in each
// other's way, which keeps the number of runs low.
TEST_F(CliOptionsTest, FlybyTakesTheEndsOfEachRange) {
  const std::string wav = (dir_.Path() / "pass.wav").string();
  const std::string cases[] = {
      "--seed 0",
      "--seed 4294967295",
      "--rate 1000",
      "--rate 384000 --channels 2 --bits 8",
      "--speed 1200 --temp 60 --distance 10000",
      "--harmonics 100 --blades 12 --rpm 100000",
      "--engine-noise 0 --noise 0",
      "--engine-noise 10 --noise 1",
      "--pass 0",
  };
  for (const std::string& c : cases) {
    // The short length keeps the files small: at 384000 Hz, 0.05 s is 19200 frames, or 38400 bytes
    // of samples for two channels of 8 bits. It also puts --pass 0 at the very start of a
    // recording that is shorter than the default.
    const std::string args = c + " --length 0.05 -o " + wav;
    const test::ProgramRun run = Flyby(args);
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
    // A WAV file opens with these four bytes, so an empty or missing output fails here even when
    // the status is 0.
    EXPECT_EQ(test::ReadBytes(wav).substr(0, 4), "RIFF") << args;
    // Without this, the next case could pass on the file left by the one before.
    fs::remove(wav);
  }
}

TEST_F(CliOptionsTest, SpeedRefusesFrequenciesAndTemperaturesThatMeanNothing) {
  struct Case {
    std::string args, message;
  };
  // Each frequency is tried wrong while the other is right, so the message has to name the right
  // one of the two. 1e400 is beyond the range of a double and must be refused, not taken as
  // infinity. -300C lies below absolute zero (-273.15 °C), and 61C is one degree above what flyby
  // accepts.
  const Case cases[] = {
      {"--upper -4000 --lower 3000", "--upper"},
      {"--upper 4000 --lower -3000", "--lower"},
      {"--upper 0 --lower 3000", "--upper"},
      {"--upper 4000 --lower 0", "--lower"},
      {"--upper nan --lower 3000", "--upper"},
      {"--upper 4000 --lower nan", "--lower"},
      {"--upper inf --lower 3000", "--upper"},
      {"--upper 4000 --lower -inf", "--lower"},
      {"--upper 1e400 --lower 3000", "--upper"},
      {"--upper 4000 --lower 3000 --rate 0", "--rate"},
      {"--upper 4000 --lower 3000 --rate nan", "--rate"},
      {"--upper 4000 --lower 3000 --temp 20", "--temp: '20' needs a unit, such as 20C or 68F"},
      {"--upper 4000 --lower 3000 --temp 68", "20C or 68F"},
      {"--upper 4000 --lower 3000 --temp nanC", "--temp"},
      {"--upper 4000 --lower 3000 --temp warm", "--temp: 'warm' is not a number"},
      {"--upper 4000 --lower 3000 --temp 61C", "--temp"},
      {"--upper 4000 --lower 3000 --temp -300C", "--temp"},
  };
  // `args` is passed on without the word speed, because it serves there just to label a failure.
  for (const Case& c : cases)
    ExpectRefused(Cli("speed " + c.args), c.args, c.message, "Try 'sonavel-cli speed --help'.");
}

TEST_F(CliOptionsTest, NamesEveryWrongOptionOfTheAnalysisCommands) {
  struct Case {
    std::string args, message;
  };
  // Where the message is a bare option name, it matches a complaint about the value as well as one
  // about an unknown option, so the row holds for both commands. The first --view has no value and
  // is followed directly by the recording's path. For 31x100 the message must quote the half that
  // is wrong, 31, not the whole size.
  const Case cases[] = {
      {"--view", "--view"},
      {"--view 2d --view 3d", "--view"},
      {"--channel middle", "--channel: 'middle' is not one of left, right, both"},
      {"--accuracy coarse", "--accuracy"},
      {"--points 4", "--points: '4' is not a whole number from 5 to 50"},
      {"--points 010x", "--points"},
      {"--threshold -1", "--threshold"},
      {"--size 31x100", "--size: '31' is not a whole number from 32 to 8000"},
      {"--size 100x", "--size"},
      {"--size=100x1e3", "--size"},
      {"--colour=red", "unknown option --colour"},
      {"-x", "unknown option -x"},
  };
  // The list holds C strings; naming the type std::string is what lets + join them below.
  for (const std::string command : {"render", "spectra"}) {
    for (const Case& c : cases) {
      // The recording and the output are both valid, so nothing but the option under test can
      // cause the refusal.
      const std::string args =
          command + " " + c.args + " " + demo_ + " -o " + (dir_.Path() / "out").string();
      ExpectRefused(Cli(args), args, c.message, "Try 'sonavel-cli " + command + " --help'.");
      // The options must be checked before the output is put in place, so a refused line leaves no
      // file.
      EXPECT_FALSE(fs::exists(dir_.Path() / "out")) << args;
    }
  }
}

// After "--" each argument is a plain name, even one that starts with a dash.
TEST_F(CliOptionsTest, TwoDashesEndTheOptions) {
  fs::copy_file(demo_, dir_.Path() / "-x.wav");
  // The programs must run inside the folder, because a full path starts with a slash and would
  // never look like an option.
  const std::string in_dir = "cd " + dir_.Path().string() + " && ";
  struct Case {
    std::string line;
    int status;
    std::string err;
  };
  // In the render row that ends in picture2.png, "--" turns -o and its value into names as well,
  // so the command sees three recordings instead of one. In the speed row, --lower becomes a stray
  // argument in the same way.
  const Case cases[] = {
      {in_dir + SONAVEL_CLI + " info -- -x.wav", 0, ""},
      {in_dir + SONAVEL_CLI + " render -o picture.png -- -x.wav", 0, ""},
      {in_dir + SONAVEL_CLI + " spectra --fft 256 -o table.csv -- -x.wav", 0, ""},
      // Without them the name is an option; after them an option is a name.
      {in_dir + SONAVEL_CLI + " info -x.wav", 2, "unknown option -x.wav"},
      {in_dir + SONAVEL_CLI + " render -- -x.wav -o picture2.png", 2, "expected one recording"},
      {in_dir + SONAVEL_CLI + " speed --upper 4000 -- --lower 3000", 2, "unexpected argument"},
      {in_dir + SONAVEL_FLYBY + " --length 0.1 -- -o pass.wav", 2, "unexpected argument '-o'"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = test::RunProgram(c.line, dir_.Path());
    EXPECT_EQ(run.status, c.status) << c.line << ": " << run.err;
    // An empty `err` is found at position 0, so for the rows that succeed this line asks nothing
    // and the status decides.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.line << ": " << run.err;
  }
  // Runs info once more because the loop keeps no output. The report must show the name as given,
  // dash included.
  EXPECT_NE(test::RunProgram(in_dir + SONAVEL_CLI + " info -- -x.wav", dir_.Path())
                .out.find("File:             -x.wav\n"),
            std::string::npos);
  // The PNG signature starts with a byte that is not text; the letters follow from index 1.
  EXPECT_EQ(test::ReadBytes(dir_.Path() / "picture.png").substr(1, 3), "PNG");
  // rfind with position 0 can match at the start and nowhere else, so this asks whether the table
  // begins with that header.
  EXPECT_EQ(test::ReadBytes(dir_.Path() / "table.csv").rfind("channel,time_s,0,", 0), 0u);
  // These two names came after "--", so they must not have been taken as the value of -o.
  EXPECT_FALSE(fs::exists(dir_.Path() / "picture2.png"));
  EXPECT_FALSE(fs::exists(dir_.Path() / "pass.wav"));
}

TEST_F(CliOptionsTest, HelpOfEveryCommandExitsZeroAndWinsOverWrongValues) {
  struct Case {
    std::string line, usage;
  };
  const std::string cli = SONAVEL_CLI, flyby = SONAVEL_FLYBY;
  // The rows with 4d, a temperature of 20 without its unit and a seed of -1 hold values that are
  // refused on their own. Help comes after them and must still win, so a wrong value may not end
  // the run before the rest of the line has been looked at.
  const Case cases[] = {
      {cli + " --help", "Usage: sonavel-cli COMMAND"},
      {cli + " help", "Usage: sonavel-cli COMMAND"},
      {cli + " info --help", "Usage: sonavel-cli info"},
      {cli + " render --help", "Usage: sonavel-cli render"},
      {cli + " render -h", "Usage: sonavel-cli render"},
      {cli + " render --view 4d --help", "Usage: sonavel-cli render"},
      {cli + " spectra --help", "Usage: sonavel-cli spectra"},
      {cli + " speed --help", "Usage: sonavel-cli speed"},
      {cli + " speed --temp 20 --help", "Usage: sonavel-cli speed"},
      {flyby + " --help", "Usage: sonavel-flyby"},
      {flyby + " --seed -1 -h", "Usage: sonavel-flyby"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = test::RunProgram(c.line, dir_.Path());
    EXPECT_EQ(run.status, 0) << c.line << ": " << run.err;
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << c.line << ": " << run.out;
    // The complaint about a wrong value must not appear beside the help either.
    EXPECT_EQ(run.err, "") << c.line;
  }
  // Each command's help lists its exit statuses.
  for (const std::string& line : {cli + " info -h", cli + " render -h", cli + " spectra -h",
                                  cli + " speed -h", flyby + " -h"})
    EXPECT_NE(test::RunProgram(line, dir_.Path()).out.find("Exit status: 0 done, 1 "),
              std::string::npos)
        << line;
}

TEST_F(CliOptionsTest, VersionNamesTheProgramItsReleaseAndLicense) {
  struct Case {
    std::string line, program;
    int status;
  };
  const std::string cli = SONAVEL_CLI, flyby = SONAVEL_FLYBY;
  const Case cases[] = {
      {cli + " --version", "sonavel-cli", 0},
      {flyby + " --version", "sonavel-flyby", 0},
      {flyby + " --speed 100 --version", "sonavel-flyby", 0},
      // Help wins, as it does over wrong values.
      {flyby + " --version --help", "", 0},
      // Only before a command: after one it is that command's unknown option.
      {cli + " info --version", "", 2},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = test::RunProgram(c.line, dir_.Path());
    EXPECT_EQ(run.status, c.status) << c.line << ": " << run.err;
    // An empty `program` marks a line that must not print the version, because help won or the
    // option was refused. The text checks below do not apply to it.
    if (c.program.empty()) {
      EXPECT_EQ(run.out.find(SONAVEL_PROJECT_VERSION), std::string::npos) << c.line;
      continue;
    }
    // The compiler joins the neighbouring literals, which requires SONAVEL_PROJECT_VERSION to be a
    // string literal itself.
    const std::string expected = c.program + " " SONAVEL_PROJECT_VERSION
                                             "\nLicense GPL-3.0-or-later: GNU GPL version 3 or "
                                             "later <https://gnu.org/licenses/gpl.html>\n";
    EXPECT_EQ(run.out.rfind(expected, 0), 0u) << c.line << ": " << run.out;
    EXPECT_EQ(run.err, "") << c.line;
  }
}

// The conversions themselves, which both programs share.
TEST(OptionConversionTest, ReadsPlainDecimalNumbersOnly) {
  struct Case {
    std::string text;
    bool whole_ok;
    int64_t whole;
  };
  // The range is 0 to 30, so -1 and 31 are the nearest values outside it. Twenty nines exceed the
  // largest int64_t, about 9.2e18, and must be refused rather than wrapped or cut to a limit.
  // `whole` is not read in the rows that throw.
  const Case wholes[] = {
      {"0", true, 0},     {"30", true, 30},
      {"010", true, 10},  // decimal, never octal
      {"-1", false, 0},   {"31", false, 0},
      {"0x10", false, 0}, {"1e1", false, 0},
      {"+5", false, 0},   {" 5", false, 0},
      {"5 ", false, 0},   {"", false, 0},
      {"5.0", false, 0},  {"99999999999999999999", false, 0},
  };
  for (const Case& c : wholes) {
    if (c.whole_ok)
      EXPECT_EQ(cli::WholeNumberIn("--n", c.text, 0, 30), c.whole) << c.text;
    else
      EXPECT_THROW(cli::WholeNumberIn("--n", c.text, 0, 30), UsageError) << c.text;
  }
  struct Real {
    std::string text;
    bool ok;
    double value;
  };
  // Unlike the whole numbers, reals may have an exponent and a sign. The whole text must be the
  // number: 1.5x is refused, not read as 1.5.
  const Real reals[] = {
      {"1.5", true, 1.5}, {"-2e3", true, -2000}, {"1e-3", true, 0.001},  {"1,5", false, 0},
      {"nan", false, 0},  {"-inf", false, 0},    {"infinity", false, 0}, {"1e400", false, 0},
      {"x", false, 0},    {"", false, 0},        {"1.5x", false, 0},
  };
  for (const Real& c : reals) {
    if (c.ok)
      EXPECT_DOUBLE_EQ(cli::Number("--x", c.text), c.value) << c.text;
    else
      EXPECT_THROW(cli::Number("--x", c.text), UsageError) << c.text;
  }
}

TEST(OptionConversionTest, ReadsAPointWhateverTheLocale) {
  // Skipped where the German locale is missing; scripts/install-deps.sh makes it.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // When the locale is missing, setlocale returns null and changes nothing, so skipping here
  // leaves nothing to restore. `before` is a string of its own because this call may overwrite the
  // text the earlier one returned.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
  const double value = cli::Number("--x", "1.5");
  // Turns the exception into a bool, so that the locale is put back before anything is judged.
  // Under this locale the comma is the decimal sign, and a conversion that follows the locale
  // would read 1,5 as 1.5.
  const bool comma_refused = [] {
    try {
      cli::Number("--x", "1,5");
      return false;
    } catch (const UsageError&) {
      return true;
    }
  }();
  // The locale belongs to the whole process; left German, it could change how later tests read and
  // print numbers.
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_DOUBLE_EQ(value, 1.5);
  EXPECT_TRUE(comma_refused);
}

TEST(OptionConversionTest, TemperaturesNeedTheirUnit) {
  EXPECT_DOUBLE_EQ(cli::Celsius("--temp", "20C"), 20);
  // (68 - 32) × 5 / 9 = 20, the same temperature as the line above.
  EXPECT_DOUBLE_EQ(cli::Celsius("--temp", "68F"), 20);
  // -40 is where the two scales meet: (-40 - 32) × 5 / 9 = -40. The unit may be a small letter.
  EXPECT_DOUBLE_EQ(cli::Celsius("--temp", "-40f"), -40);
  EXPECT_DOUBLE_EQ(cli::Celsius("--temp", "36.5c"), 36.5);
  // The unit must follow the number directly, so a blank before C is refused, as are a unit with
  // no number and one that is neither C nor F.
  for (const std::string text : {"20", "", "C", "20K", "20 C", "nanC", "-500C"})
    EXPECT_THROW(cli::Celsius("--temp", text), UsageError) << text;
}

}  // namespace
}  // namespace sonavel
