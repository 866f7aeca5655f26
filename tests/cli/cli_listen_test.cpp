// sonavel-cli listen through real ALSA: a test configuration whose capture
// device reads a raw file made here (listen_alsa.conf), faster than real time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/live_pass_table.h"
#include "support/program_run.h"
#include "support/speed_trial.h"
#include "support/table_text.h"
#include "support/temp_dir.h"
#include "tools/flyby_simulator.h"
#include "wav/live_recording_file.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

// A 16-bit PCM WAV file as the live recording writes it: the header's
// values and every sample after it, also those past its data size.
struct SavedWav {
  int channels = 0, rate = 0;
  uint32_t riff_size = 0, data_size = 0;
  std::vector<int16_t> samples;  // all bytes after the header
};

uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

SavedWav ReadSaved(const fs::path& path) {
  const std::string b = test::ReadBytes(path);
  SavedWav w;
  if (b.size() < 44) return w;
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(uint8_t(b[34]), 16);  // bits per sample
  w.riff_size = Le32(b, 4);
  w.channels = uint8_t(b[22]);
  w.rate = static_cast<int>(Le32(b, 24));
  w.data_size = Le32(b, 40);
  w.samples.resize((b.size() - 44) / 2);
  if (!w.samples.empty()) std::memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
  return w;
}

class CliListenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ALSA_CONFIG_PATH", SONAVEL_LISTEN_ALSA_CONF, 1);
    fs::create_directory(save_);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

  // A source of `frames` frames that no two places share, as the device reads it.
  std::vector<int16_t> MakeSource(int64_t frames, int channels) {
    std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
    uint32_t state = 12345;
    for (int16_t& s : samples) {
      state = state * 1664525u + 1013904223u;
      s = static_cast<int16_t>(state >> 16);
    }
    WriteSource(samples);
    return samples;
  }

  // The raw samples the device reads.
  void WriteSource(const std::vector<int16_t>& samples) {
    std::ofstream(source_, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
  }

  std::string Device() const { return "sonavel_test_source:INFILE='" + source_ + "'"; }

  test::ProgramRun Listen(const std::string& options) {
    return test::RunProgram(
        std::string(SONAVEL_CLI) + " listen --device \"" + Device() + "\" " + options, dir_.Path());
  }

  // The recordings in the save folder, without the tables beside them.
  std::vector<fs::path> Saved() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(save_))
      if (entry.path().extension() == ".wav") files.push_back(entry.path());
    return files;
  }

  // Starts listen in the background, saving into the folder.
  pid_t Start(const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {SONAVEL_CLI, "listen", "--device", Device(), "--save", save_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    err_ = fopen(dir_.PathOf("bg-stderr.txt").c_str(), "w");
    const pid_t pid = test::StartProgram(argv, dir_.PathOf("bg-stdout.txt"), fileno(err_));
    fclose(err_);
    return pid;
  }

  // Polls until the recording holds `bytes` of samples; ctest's timeout
  // catches a hang.
  fs::path WaitForSamples(uintmax_t bytes) {
    for (;;) {
      for (const fs::path& file : Saved()) {
        std::error_code ec;
        if (fs::file_size(file, ec) >= 44 + bytes && !ec) return file;
      }
      usleep(1000);
    }
  }

  test::TempDir dir_{"sonavel-cli-listen"};
  std::string source_ = dir_.PathOf("source.raw");
  std::string save_ = dir_.PathOf("saved");
  FILE* err_ = nullptr;
};

struct Capture {
  int channels, rate;
  const char* seconds;
  int64_t frames;  // seconds * rate
};

class CliListenCaptureTest : public CliListenTest, public ::testing::WithParamInterface<Capture> {};

// The source runs far faster than real time, so a count of wall time would
// keep many times the frames: the exact count shows that the seconds are of sound.
TEST_P(CliListenCaptureTest, TheSavedRecordingHoldsExactlyTheCapturedSamples) {
  const Capture c = GetParam();
  const std::vector<int16_t> source = MakeSource(c.frames + c.rate, c.channels);
  const test::ProgramRun run =
      Listen("--save " + save_ + " --seconds " + c.seconds + " --rate " + std::to_string(c.rate) +
             " --channels " + std::to_string(c.channels));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(std::to_string(c.rate) + " Hz"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(" + std::to_string(c.frames) + " frames)"), std::string::npos)
      << run.err;
  const std::vector<fs::path> files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind("sonavel-", 0), 0u);
  const SavedWav wav = ReadSaved(files[0]);
  EXPECT_EQ(wav.channels, c.channels);
  EXPECT_EQ(wav.rate, c.rate);
  EXPECT_EQ(wav.data_size, c.frames * c.channels * 2);
  EXPECT_EQ(wav.riff_size, wav.data_size + 36);
  ASSERT_EQ(static_cast<int64_t>(wav.samples.size()), c.frames * c.channels);
  EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), source.begin()));

  const test::ProgramRun info =
      test::RunProgram(std::string(SONAVEL_CLI) + " info " + files[0].string(), dir_.Path());
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Frames in file:   " + std::to_string(c.frames) + "\n"),
            std::string::npos)
      << info.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, CliListenCaptureTest,
                         ::testing::Values(Capture{2, 48000, "3", 144000},
                                           Capture{1, 48000, "2", 96000},
                                           Capture{2, 44100, "1.5", 66150},
                                           Capture{1, 22050, "2.5", 55125}),
                         [](const ::testing::TestParamInfo<Capture>& info) {
                           return std::to_string(info.param.channels) + "Channels" +
                                  std::to_string(info.param.rate) + "Hz";
                         });

TEST_F(CliListenTest, WithoutSaveNothingIsWritten) {
  MakeSource(48000 * 2, 2);
  const test::ProgramRun run = Listen("--seconds 1");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("listened for 1.000 s; nothing kept"), std::string::npos) << run.err;
  EXPECT_TRUE(Saved().empty());
}

TEST_F(CliListenTest, ANameThatIsNoDeviceIsToldInEnglishWithStatusOne) {
  const test::ProgramRun run =
      test::RunProgram(std::string(SONAVEL_CLI) + " listen --device sonavel_no_such_input --save " +
                           save_ + " --seconds 1",
                       dir_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("There is no sound input \"sonavel_no_such_input\""), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << "ALSA's own words, too: " << run.err;
  EXPECT_TRUE(fs::is_empty(save_));
}

// A kill between two flushes leaves a complete recording of the sound up to
// the last flush; the samples after it are the source's too.
TEST_F(CliListenTest, ARunKilledMidWayLeavesARecordingThatOpensAndIsAPrefixOfTheSource) {
  // Twenty minutes at 8 kHz, a flush per 8000 frames: the kill lands long before the end.
  const int rate = 8000;
  const std::vector<int16_t> source = MakeSource(int64_t{rate} * 1200, 1);
  const pid_t pid = Start({"--rate", "8000", "--channels", "1", "--seconds", "1100"});
  ASSERT_GT(pid, 0);
  const fs::path file = WaitForSamples(3 * rate * 2);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "ended before the kill";

  const SavedWav wav = ReadSaved(file);
  EXPECT_GE(wav.data_size, uint32_t{2} * rate * 2);  // a flush at each second of sound
  EXPECT_EQ(wav.data_size % (rate * 2), 0u);
  EXPECT_EQ(wav.riff_size, wav.data_size + 36);
  ASSERT_LE(wav.samples.size(), source.size());
  ASSERT_GE(wav.samples.size(), wav.data_size / 2);
  EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), source.begin()));
  const test::ProgramRun info =
      test::RunProgram(std::string(SONAVEL_CLI) + " info " + file.string(), dir_.Path());
  EXPECT_EQ(info.status, 0) << info.err;
  // The tables beside it are whole too: each is replaced whole, never written in place.
  fs::path csv = file, json = file;
  const auto rows = test::CsvRows(test::ReadBytes(csv.replace_extension(".csv")));
  ASSERT_TRUE(rows && !rows->empty());
  EXPECT_EQ(rows->front(), test::CsvRows(LiveRowHeader(ReportFormat::Csv))->front());
  const auto lines = test::WholeLines(test::ReadBytes(json.replace_extension(".json")));
  ASSERT_TRUE(lines);
  for (const std::string& line : *lines) EXPECT_TRUE(test::JsonObject(line)) << line;
}

// SIGINT and SIGTERM end the listening as the user asked: the recording is
// closed with every sample counted in its header, and the status is 0.
TEST_F(CliListenTest, ASignalEndsTheRunWithTheRecordingClosedWhole) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove_all(save_);
    fs::create_directory(save_);
    const int rate = 8000;
    const std::vector<int16_t> source = MakeSource(int64_t{rate} * 1200, 1);
    const pid_t pid = Start({"--rate", "8000", "--channels", "1", "--seconds", "1100"});
    ASSERT_GT(pid, 0);
    const fs::path file = WaitForSamples(2 * rate * 2);
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const SavedWav wav = ReadSaved(file);
    EXPECT_EQ(wav.data_size, wav.samples.size() * 2);
    EXPECT_LT(wav.samples.size(), size_t{rate} * 1100);
    EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), source.begin()));
    const std::string err = test::ReadBytes(dir_.PathOf("bg-stderr.txt"));
    EXPECT_NE(err.find("kept " + file.string() + ": "), std::string::npos) << err;
  }
}

TEST_F(CliListenTest, WrongOptionsAreUsageErrors) {
  for (const char* options : {"--seconds 0", "--channels 3", "--temp 20", "--format csv",
                              "--save /nonexistent-folder", "extra.wav"}) {
    const test::ProgramRun run = Listen(options);
    EXPECT_EQ(run.status, 2) << options << "\n" << run.err;
  }
}

}  // namespace
}  // namespace sonavel

namespace sonavel {
namespace {

struct PassRow {
  double speed, low, high, time;
};

// The pass rows of `measure`'s or `listen`'s JSON lines.
std::vector<PassRow> PassRows(const std::string& json) {
  std::vector<PassRow> rows;
  const std::regex row(
      "\"speed_kmh\":([0-9.]+),\"speed_kmh_low\":([0-9.]+),\"speed_kmh_high\":([0-9.]+),"
      "\"distance_m\":[0-9.]+,\"time_s\":([0-9.]+)");
  for (std::sregex_iterator m(json.begin(), json.end(), row), end; m != end; ++m)
    rows.push_back(
        {std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4])});
  return rows;
}

// Three minutes at a speed trial, two of its passes real machines' sounds
// moved past the microphone, over rain and wind: listening gives each pass
// once, holding the truth, at the speed that `measure` finds in the saved
// recording, which holds every sample heard.
TEST_F(CliListenTest, EachPassOfASpeedTrialIsMeasuredOnceAsMeasureFindsItInTheSavedFile) {
  const fs::path corpus = SONAVEL_SHARED_CORPUS;
  if (!fs::is_directory(corpus / "esc50-fold1"))
    GTEST_SKIP() << "the shared corpus " << corpus
                 << " is missing: the speed trial moves its real sounds past the microphone";
  const test::SpeedTrial trial =
      test::WriteSpeedTrial(SONAVEL_FLYBY, corpus.string(), dir_.Path().string(), source_);

  const test::ProgramRun live =
      Listen("--channels 1 --rate 16000 --seconds 180 --temp 15C --format json --save " + save_);
  ASSERT_EQ(live.status, 0) << live.err;
  const std::vector<PassRow> heard = PassRows(live.out);
  ASSERT_EQ(heard.size(), trial.passes.size()) << live.out;
  for (size_t i = 0; i < heard.size(); ++i) {
    const test::TrialPass& truth = trial.passes[i];
    SCOPED_TRACE(truth.source.empty() ? "the propeller" : truth.source);
    EXPECT_NEAR(heard[i].time, truth.closest_s, 0.1);
    EXPECT_LE(heard[i].low, truth.speed_kmh);
    EXPECT_GE(heard[i].high, truth.speed_kmh);
  }
  EXPECT_NE(live.out.find("\"time_of_day\":\""), std::string::npos) << live.out;

  ASSERT_EQ(Saved().size(), 1u);
  const SavedWav wav = ReadSaved(Saved()[0]);
  EXPECT_EQ(wav.rate, test::SpeedTrial::kRate);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.data_size, trial.samples.size() * 2);
  EXPECT_TRUE(wav.samples == trial.samples) << "the saved samples are not the stream's";

  // Every pass the whole recording's measurement finds is the live one, to
  // the printed figure. (It may find fewer: in one file with several passes
  // it can pass one over, which the live measurement does not.)
  const test::ProgramRun whole = test::RunProgram(
      std::string(SONAVEL_CLI) + " measure --temp 15C --format json " + Saved()[0].string(),
      dir_.Path());
  const std::vector<PassRow> measured = PassRows(whole.out);
  ASSERT_FALSE(measured.empty()) << whole.out;
  for (const PassRow& m : measured) {
    const auto same = std::find_if(heard.begin(), heard.end(), [&](const PassRow& h) {
      return std::fabs(h.time - m.time) < 0.05;
    });
    ASSERT_NE(same, heard.end()) << "measure's pass at " << m.time << " s was not heard live";
    EXPECT_NEAR(same->speed, m.speed, 0.1) << "at " << m.time << " s";
    // Each within the other's interval.
    EXPECT_GE(same->speed, m.low);
    EXPECT_LE(same->speed, m.high);
    EXPECT_GE(m.speed, same->low);
    EXPECT_LE(m.speed, same->high);
  }
}

// The rows printed are kept beside the recording: the JSON lines as they
// were printed, and the CSV rows with the same values. (The pass starts
// loud: a candidate at the stream's start is refused, a row of the other kind.)
TEST_F(CliListenTest, TheRowsPrintedAreKeptBesideTheRecordingAsCsvAndJson) {
  constexpr int kRate = 16000;
  flyby::FlybyOptions o;
  o.speed_kmh = 150;
  o.seconds = 16;
  o.rate = kRate;
  o.seed = 7;
  const std::vector<double> pass = flyby::Simulate(o)[0];
  std::vector<int16_t> stream;
  for (const double x : pass) stream.push_back(static_cast<int16_t>(std::lround(32767 * 0.8 * x)));
  stream.resize(stream.size() + 5 * kRate);  // quiet after the pass, past what is read
  WriteSource(stream);

  const test::ProgramRun live =
      Listen("--channels 1 --rate 16000 --seconds 20 --format json --save " + save_);
  ASSERT_EQ(live.status, 0) << live.err;
  ASSERT_EQ(PassRows(live.out).size(), 1u) << live.out;
  ASSERT_EQ(Saved().size(), 1u);
  fs::path csv = Saved()[0], json = Saved()[0];
  csv.replace_extension(".csv");
  json.replace_extension(".json");
  EXPECT_EQ(test::ReadBytes(json), live.out);

  const auto printed = test::WholeLines(live.out);
  const auto rows = test::CsvRows(test::ReadBytes(csv));
  ASSERT_TRUE(printed && rows) << test::ReadBytes(csv);
  ASSERT_EQ(rows->size(), printed->size() + 1);
  EXPECT_EQ(rows->front(), test::CsvRows(LiveRowHeader(ReportFormat::Csv))->front());
  for (size_t i = 0; i < printed->size(); ++i) {
    const auto members = test::JsonObject((*printed)[i]);
    ASSERT_TRUE(members) << (*printed)[i];
    const auto cells = test::CsvRecord(rows->front(), (*rows)[i + 1]);
    EXPECT_EQ(test::DifferingFields(*members, cells), std::vector<std::string>{});
    EXPECT_EQ(cells.at("time_of_day"), members->front().second);
  }
}

// A table that cannot be written is told, and the listening goes on: the
// recording is kept whole and the status is 1. A folder takes the table's
// name: root writes into any folder.
TEST_F(CliListenTest, ATableThatCannotBeWrittenIsToldAndTheRecordingIsKeptWithStatusOne) {
  MakeSource(8000 * 3, 1);
  // The recording is named after the second listen starts in: the tables of
  // every name of the next minute are taken.
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t < now + 60; ++t)
    fs::create_directory(fs::path(save_) /
                         fs::path(LiveRecordingFile::FileName(t, 1)).replace_extension(".csv"));
  const test::ProgramRun run = Listen("--rate 8000 --channels 1 --seconds 2 --save " + save_);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write the table of passes: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(16000 frames)"), std::string::npos) << run.err;
  ASSERT_EQ(Saved().size(), 1u);
  EXPECT_EQ(ReadSaved(Saved()[0]).data_size, 16000u * 2);
}

}  // namespace
}  // namespace sonavel
