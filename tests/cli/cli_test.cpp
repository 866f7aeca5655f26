// sonavel-cli run as a process, as a batch script would run it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/label_font.h"
#include "app/window/sonavel_window.h"
#include "support/fake_platform.h"
#include "support/png_reader.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

using CliRun = test::ProgramRun;

// Judges the command-line program from outside, by its exit status, its two output streams and the
// files it leaves. What it should produce is worked out beside it: pictures by driving a TSonavel
// window over a fake platform, tone lines from the flyby simulator's frequencies, header values
// from the demo's raw bytes. A test writes the recording it needs into the fixture's temporary
// folder, runs commands through Cli and reads the output back. Where a file is read back, the exit
// status is asserted first, so a failed run ends the test there.
class CliTest : public ::testing::Test {
 protected:
  // The arguments are joined to the command unquoted and split at blanks, so a path placed in args
  // must contain none.
  CliRun Cli(const std::string& args) {
    return test::RunProgram(std::string(SONAVEL_CLI) + " " + args, dir_.Path());
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }

  test::TempDir dir_{"sonavel-cli-test"};
  const std::string demo_ = SONAVEL_DEMO;
};

// The window's bitmap for a recording, with settings made as a user makes them
// before opening the file, then the view chosen.
struct WindowSettings {
  // The defaults stand for a command line without options, which the first picture case relies on.
  // The FFT size is kept as a power of two, 9 for 512 points and 10 for 1024. A threshold of -1
  // means the adaptive limit, because 0 is itself a valid fixed one.
  int view = 2, channel = 0, fft_exponent = 10, accuracy = 0, threshold = -1, width = 615,
      height = 271;
  bool phase = false;
};

// Two routes lead to the picture. Without a path at start, the first dialog is cancelled, the
// settings are made and the file is then opened by the button, so it is read with the settings in
// force. With a path, FormCreate opens the file under the default settings and the changed ones
// reach the picture only through the later refresh.
std::vector<uint32_t> WindowPicture(const std::string& path, const WindowSettings& o,
                                    bool path_on_command_line) {
  auto state = NewAnalysisState();
  test::FakePlatform platform;
  LabelFont glyphs;
  TSonavel window(*state, platform, kEnglishEdition, glyphs);
  WindowControls& w = window.Controls();
  if (!path_on_command_line) platform.dialog_answers.push_back(std::nullopt);  // cancel at start
  window.Guarded([&] {
    window.FormCreate(path_on_command_line ? std::vector<std::string>{path}
                                           : std::vector<std::string>{});
  });
  window.Guarded([&] {
    // The window is larger than its bitmap by 231 by 167 pixels: the default 615x271 picture needs
    // a window of 846x438, and --size 800x400 one of 1031x567.
    w.Window.SetSize(o.width + 231, o.height + 167);
    window.FormResize();
    w.TrackBar1.SetPosition(o.fft_exponent);
    w.GenauRadioGroup.SetItemIndex(o.accuracy);
    w.PCheckbox.SetChecked(o.phase);
    // The check box and the track bar exclude each other: a negative threshold ticks the box and
    // leaves the bar alone, while 0 or more clears it and sets the bar.
    w.CFARCheckBox.SetChecked(o.threshold < 0);
    if (o.threshold >= 0) w.LimTrackBar.SetPosition(o.threshold);
    w.KanalRadioGroup.SetItemIndex(o.channel);
  });
  if (!path_on_command_line) {
    platform.dialog_answers.push_back(path);
    window.Guarded([&] { w.ToolButton1.Click(); });
  }
  // Views count from 1 and the radio items from 0, so view 1, the 3d one, is item 0 and view 3,
  // the 1d one, is item 2.
  window.Guarded([&] { w.GrafikRadio.SetItemIndex(o.view - 1); });
  if (path_on_command_line) window.Guarded([&] { window.ToolButton3Click(); });
  // The refresh that the settings' delayed changes started.
  window.Guarded([&] { window.Timer1Timer(); });
  EXPECT_TRUE(platform.errors.empty());
  // The returned vector has its own copy of the pixels, since the window is destroyed on return.
  const auto pixels = window.Bitmap().Pixels();
  return {pixels.begin(), pixels.end()};
}

// A PNG that cannot be read gives an empty vector, which the size check of the pixel-for-pixel
// test then reports as a mismatch.
std::vector<uint32_t> PngPicture(const fs::path& png) {
  const std::optional<test::PngImage> image = test::ReadPngFile(png);
  return image ? image->pixels : std::vector<uint32_t>{};
}

TEST_F(CliTest, RendersThePictureOfTheWindowPixelForPixel) {
  flyby::FlybyOptions stereo;
  stereo.channels = 2;
  stereo.rate = 44100;
  stereo.seconds = 4;
  const std::string pass = Write("stereo.wav", flyby::FlybyWav(stereo));
  struct Case {
    std::string file, options;
    WindowSettings window;
    bool path_on_command_line;
  };
  const Case cases[] = {
      {demo_, "", {}, false},
      {pass, "--view 3d --channel both", {.view = 1, .channel = 2}, false},
      {pass,
       "--view 1d --fft 512 --accuracy fine",
       {.view = 3, .fft_exponent = 9, .accuracy = 1},
       false},
      {pass,
       "--channel both --phase --accuracy fine --size 800x400",
       {.channel = 2, .accuracy = 1, .width = 800, .height = 400, .phase = true},
       false},
      // A fixed threshold carries nothing from one refresh to the next, so the
      // window may also have opened the file at start and refreshed since (the
      // FFT size stays: the frame advance is reckoned when a file is opened).
      {demo_,
       "--threshold 15 --accuracy fine --channel left",
       {.accuracy = 1, .threshold = 15},
       true},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file. The status check below stops the test before a picture
    // left by an earlier case could be compared.
    const fs::path png = dir_.Path() / "picture.png";
    const CliRun run = Cli("render " + c.options + " " + c.file + " -o " + png.string());
    ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
    const std::vector<uint32_t> expected = WindowPicture(c.file, c.window, c.path_on_command_line);
    const std::vector<uint32_t> rendered = PngPicture(png);
    ASSERT_EQ(rendered.size(), expected.size()) << c.options;
    // Compared inside EXPECT_TRUE, a mismatch reports the options and not the pixel values.
    EXPECT_TRUE(rendered == expected) << c.options;
    // Two blank pictures would also be equal, so the picture must hold more than 500 pixels that
    // are not white; an empty 615x271 one would count 0 of 166665.
    EXPECT_GT(
        std::count_if(rendered.begin(), rendered.end(), [](uint32_t p) { return p != kWhite; }),
        500)
        << c.options;
  }
}

// The window refreshes once when it opens the file named at start-up and
// again when the timer of its first resize runs out; its adaptive line
// detector carries its limit from one refresh to the next, so the second
// picture can differ from the first. The command line draws the second.
TEST_F(CliTest, DrawsWhatTheWindowShowsAfterItsStartUp) {
  flyby::FlybyOptions fast;  // a close, fast pass, whose first refresh settles differently
  fast.speed_kmh = 250;
  fast.distance_m = 10;
  const std::string pass = Write("fast.wav", flyby::FlybyWav(fast));

  auto state = NewAnalysisState();
  test::FakePlatform platform;
  LabelFont glyphs;
  TSonavel window(*state, platform, kEnglishEdition, glyphs);
  auto picture = [&] {
    const auto pixels = window.Bitmap().Pixels();
    return std::vector<uint32_t>(pixels.begin(), pixels.end());
  };
  window.Guarded([&] { window.FormCreate({pass}); });
  const std::vector<uint32_t> on_opening = picture();
  // The resize comes before the timer, as at a real start, and the test runs the timer's handler
  // itself instead of waiting for it.
  window.Guarded([&] { window.FormResize(); });
  window.Guarded([&] { window.Timer1Timer(); });
  ASSERT_TRUE(platform.errors.empty());
  const std::vector<uint32_t> after_start_up = picture();
  // Proves that this recording tells the two refreshes apart. If both pictures were the same, the
  // last check would pass whichever of them the command line drew.
  ASSERT_NE(on_opening, after_start_up);

  const fs::path png = dir_.Path() / "fast.png";
  const CliRun run = Cli("render " + pass + " -o " + png.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PngPicture(png) == after_start_up);
}

TEST_F(CliTest, WritesTheSpectraOfTheDemoWithItsToneLines) {
  const fs::path csv = dir_.Path() / "spectra.csv";
  const CliRun run = Cli("spectra " + demo_ + " -o " + csv.string());
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(csv);
  std::string header;
  std::getline(in, header);
  // A search that may match only at position 0 tests for a prefix. The columns are 22050 / 1024 =
  // 21.533203125 Hz apart.
  EXPECT_EQ(header.rfind("channel,time_s,0,21.533203125,43.06640625,", 0), 0u)
      << header.substr(0, 60);
  // Two commas follow channel and time_s, and 511 more separate the 512 bins.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 2 + 511);

  // The demo: 8 s at 22050 Hz, 201 frames 876 samples apart.
  flyby::FlybyOptions demo;
  const double c = flyby::SoundSpeed(demo.temperature_c), v = demo.speed_kmh / 3.6;
  std::string line;
  int frames = 0, frames_with_lines = 0;
  while (std::getline(in, line)) {
    std::vector<double> cells;
    // Dropping the text up to the first comma removes the channel, so cells[0] is the time and bin
    // n stands in cells[n + 1]: 513 cells in all.
    std::stringstream row(line.substr(line.find(',') + 1));
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(std::stod(cell));
    ASSERT_EQ(cells.size(), 513u);
    // Frame 1 starts at 876 / 22050 s, which has no finite decimal form, so the file must write
    // times with nearly all the digits of a double to pass.
    EXPECT_DOUBLE_EQ(cells[0], frames * 876 / 22050.0);
    // Bins of the 12 harmonics as heard at the frame's middle: most carry a line.
    const double t = cells[0] + 512 / 22050.0;
    int lit = 0;
    for (int h = 1; h <= demo.harmonics; ++h) {
      const double f = flyby::HeardFrequency(h * flyby::BladePassHz(demo), t, v, demo.distance_m,
                                             flyby::PassTime(demo), c);
      const int bin = static_cast<int>(std::lround(f / (22050.0 / 1024)));
      // A harmonic counts once, however many of the three bins are lit. At 1000 Hz the quotient is
      // 46.44, so bin 46 is tried in cells[47] with its neighbours in cells[46] and cells[48].
      lit += cells[1 + bin] > 0 || cells[1 + bin - 1] > 0 || cells[1 + bin + 1] > 0;
    }
    frames_with_lines += lit >= 9;
    ++frames;
  }
  // Frame 201 starts at sample 200 * 876 = 175200 and ends at 176224, within the 176400 samples;
  // one more frame would end at 177100.
  EXPECT_EQ(frames, 201);
  EXPECT_GE(frames_with_lines, 180);
}

TEST_F(CliTest, ComputesTheWorkedSpeedExample) {
  const CliRun run = Cli("speed --upper 4306.640625 --lower 3445.3125 --temp 68F");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Speed: 85.24 MPH (± 4.26 MPH)  / 137.18 KPH (± 6.86 KPH)\n");
  // 68F and 20C are the same temperature, so the text must match to the last digit, and naming a
  // rate of 44100 must not change it either.
  EXPECT_EQ(Cli("speed --upper 4306.640625 --lower 3445.3125 --temp 20C --rate 44100").out,
            run.out);
}

// Starts at the highest byte and shifts it up as lower ones join: the bytes 22 56 00 00 (hex) give
// 0, 0, 0x56, then 0x5622 = 22050. The width may be at most 4, and at() throws when the bytes end
// too early.
uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
  return value;
}

TEST_F(CliTest, InfoShowsTheHeaderValuesOfTheRecording) {
  // The demo's fields read from its bytes: it has the plain 44-byte header.
  const std::vector<uint8_t> demo = test::ReadFileBytes(demo_);
  // The fixed offsets below hold only if the data chunk follows a 16-byte fmt chunk directly, so
  // the test stops here for any other layout.
  ASSERT_EQ(std::string(demo.begin() + 36, demo.begin() + 40), "data");
  const uint32_t rate = LittleEndian(demo, 24, 4), align = LittleEndian(demo, 32, 2),
                 data = LittleEndian(demo, 40, 4);
  // A stereo recording of 500 frames of 16 bits at 8000 Hz.
  const std::string stereo =
      Write("stereo.wav", test::WavBuilder()
                              .Pcm(2, 8000, 16)
                              .Data(test::Int16Samples(std::vector<int16_t>(1000, 1200)))
                              .Bytes());
  struct Case {
    std::string file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {demo_,
       {"File:             " + demo_,
        "Channels:         " + std::to_string(LittleEndian(demo, 22, 2)),
        "Sample rate:      " + std::to_string(rate), "Block align:      " + std::to_string(align),
        "Bits per sample:  " + std::to_string(LittleEndian(demo, 34, 2)),
        "Data length:      " + std::to_string(data),
        "Frames in file:   " + std::to_string(data / align),
        std::to_string(rate) + " Hz Samplerate", std::to_string(data / align) + " Samples"}},
      {stereo,
       {"File:             " + stereo, "fmt length:       16", "Channels:         2",
        "Sample rate:      8000", "Block align:      4", "Bits per sample:  16",
        "Data length:      2000", "Frames in file:   500", "8000 Hz Samplerate", "500 Samples"}},
  };
  for (const Case& c : cases) {
    const CliRun run = Cli("info " + c.file);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // With a newline put in front, the first line too can be sought between two newlines. Whole
    // lines must match, so "Channels:         1" is not found in a line that ends in 16.
    const std::string out = "\n" + run.out;
    for (const std::string& line : c.lines)
      EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << run.out;
  }
}

TEST_F(CliTest, TellsWhatIsWrongWithExitStatusOneForFilesAndTwoForOptions) {
  auto cut = flyby::FlybyWav({});
  // Only the sound is cut: the header still promises the full data length, so reading runs past
  // the end.
  cut.resize(cut.size() / 2);
  const std::string cut_file = Write("cut.wav", cut);
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  // An option that the recording itself rules out also counts as an option error: --channel right
  // on the one-channel demo gives 2, not 1.
  const Case cases[] = {
      {"info " + (dir_.Path() / "missing.wav").string(), 1, "!! file load ERROR !!"},
      {"info " + cut_file, 1, "Read beyond end of file."},
      {"render " + cut_file + " -o " + (dir_.Path() / "x.png").string(), 1,
       "Read beyond end of file."},
      {"render " + demo_ + " -o /no/such/folder/x.png", 1, "cannot be written"},
      {"spectra " + demo_ + " -o /no/such/folder/x.csv", 1, "cannot be written"},
      {"render " + demo_, 2, "no output file"},
      {"render --view 4d " + demo_ + " -o x.png", 2, "'4d' is not one of 3d, 2d, 1d"},
      {"render --fft 300 " + demo_ + " -o x.png", 2, "'300' is not one of 128, 256, 512, 1024"},
      {"render --threshold 31 " + demo_ + " -o x.png", 2, "from 0 to 30"},
      {"render --threshold 5 --points 9 " + demo_ + " -o x.png", 2, "give one of them"},
      {"render --channel right " + demo_ + " -o " + (dir_.Path() / "x.png").string(), 2,
       "one channel only"},
      {"render --size 20 " + demo_ + " -o x.png", 2, "WIDTHxHEIGHT"},
      {"render --colour red " + demo_ + " -o x.png", 2, "unknown option --colour"},
      {"speed --upper 4000", 2, "give both --upper HZ and --lower HZ"},
      {"speed --upper 4000 --lower x", 2, "'x' is not a number"},
      {"speed --upper 100 --lower -100", 2, "--lower: '-100' is not a number above 0"},
      {"measure --format xml " + demo_, 2, "'xml' is not one of text, csv, json"},
      {"fly " + demo_, 2, "unknown command 'fly'"},
      {"", 2, "Usage: sonavel-cli COMMAND"},
  };
  for (const Case& c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
  }
  // Help that was asked for goes to standard output with status 0, whereas the empty command line
  // above gets its usage text on standard error with status 2.
  for (const std::string command : {"info", "render", "spectra", "speed", "measure"}) {
    const CliRun help = Cli(command + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind("Usage: sonavel-cli " + command, 0), 0u) << help.out;
  }
}

TEST_F(CliTest, StartChoosesThePartOfALongRecordingThatIsAnalysed) {
  // Three minutes at 8000 Hz: a 1000 Hz tone for the first half, 2500 Hz for the second.
  // The store holds 700000 frames (87.5 s), so the last part starts at 92.5 s.
  constexpr int kRate = 8000, kFrames = 180 * kRate;
  std::vector<int16_t> samples(kFrames);
  // The tone changes at sample 720000, which is 90 s, so a part that starts at 92.5 s holds only
  // the 2500 Hz tone.
  for (int i = 0; i < kFrames; ++i) {
    const double f = i < kFrames / 2 ? 1000 : 2500;
    samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * f * i / kRate));
  }
  const std::string long_wav = Write(
      "long.wav", test::WavBuilder().Pcm(1, kRate, 16).Data(test::Int16Samples(samples)).Bytes());
  struct Case {
    std::string start;
    double first_time;  // of the first analysed frame
    double tone_hz;
    std::string note;  // on standard error
  };
  const Case cases[] = {
      {"", 0, 1000, ""},
      {"--start 92.5", 92.5, 2500, ""},
      {"--start 150", 92.5, 2500, "the part starts at 92.5 s"},
  };
  const fs::path csv = dir_.Path() / "part.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const CliRun run = Cli("spectra " + c.start + " " + long_wav + " -o " + csv.string());
    ASSERT_EQ(run.status, 0) << run.err;
    // An empty note is found in any text, so the first two cases check nothing here. A start at
    // 150 s would leave only 30 s, so it is moved back to 92.5 s and the note says so.
    EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
    std::ifstream in(csv);
    std::string header, first;
    std::getline(in, header);
    std::getline(in, first);
    std::vector<double> cells;
    std::stringstream row(first.substr(first.find(',') + 1));
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(std::stod(cell));
    ASSERT_EQ(cells.size(), 513u);
    EXPECT_DOUBLE_EQ(cells[0], c.first_time);
    // The search skips the time in cells[0], so the result is a bin number. Bins are 7.8125 Hz
    // apart, which puts 1000 Hz in bin 128 and 2500 Hz in bin 320; one bin of error is allowed.
    const auto loudest = std::max_element(cells.begin() + 1, cells.end()) - (cells.begin() + 1);
    EXPECT_NEAR(loudest * double(kRate) / 1024, c.tone_hz, double(kRate) / 1024);
  }
  // Unlike 150 s, a start at 200 s lies outside the 180 s recording, so it is refused and not
  // moved.
  const CliRun beyond = Cli("render --start 200 " + long_wav + " -o x.png");
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("--start 200 lies beyond the end"), std::string::npos) << beyond.err;
}

}  // namespace
}  // namespace sonavel
