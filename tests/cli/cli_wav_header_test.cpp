// sonavel-cli on WAV files whose headers do not describe their sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

using test::WavBuilder;

// Builds WAV files in memory and runs sonavel-cli on them, expecting one of two outcomes. Files
// without a whole frame, or with a rate or channel count out of range, must fail in both info and
// measure; a streamed file without sizes must be read to its end with a warning. Patched makes the
// streamed header by writing four bytes, lowest first, into its own copy, so calls can be nested;
// at + 3 must lie within the bytes.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

TEST(CliWavHeaderTest, AFileWithoutSoundOrWithSenselessValuesFailsAndAStreamedOneWarns) {
  test::TempDir dir("sonavel-cli-wav-header");
  auto cli = [&](const std::string& args) {
    return test::RunProgram(std::string(SONAVEL_CLI) + " " + args, dir.Path());
  };
  // 800000 frames of a stream whose header gives no sizes, as ffmpeg writes to a pipe.
  const std::vector<uint8_t> tone = test::ToneWav(1, 44100, 8, 800000);
  // Offset 4 holds the RIFF size and offset 40 the data size of a plain 44-byte header. All bits
  // set reads as 4294967295, the number the warning quotes.
  const std::string streamed =
      dir.Write("streamed.wav", Patched(Patched(tone, 4, 0xFFFFFFFFu), 40, 0xFFFFFFFFu));
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    int status;
    std::string message;  // in the error output; measure's report line has it too
  };
  const std::vector<uint8_t> two_frames = test::Int16Samples({1000, -1000, 2000, -2000});
  // A frame here is 2 channels of 2 bytes, so 0, 1 and 3 bytes all fall short of one. The later
  // cases carry two good frames, which leaves the header value as the only cause of failure.
  const Case cases[] = {
      {"empty.wav", WavBuilder().Pcm(2, 44100, 16).Data({}).Bytes(), 1,
       "The recording holds no samples."},
      {"one_byte.wav", WavBuilder().Pcm(2, 44100, 16).Data({7}).Bytes(), 1,
       "The recording holds no samples."},
      {"three_bytes.wav", WavBuilder().Pcm(2, 44100, 16).Data({7, 8, 9}).Bytes(), 1,
       "The recording holds no samples."},
      {"rate_minus_one.wav", WavBuilder().Pcm(2, 0xFFFFFFFFu, 16).Data(two_frames).Bytes(), 1,
       "a sample rate of 4294967295 Hz is outside 1 kHz to 768 kHz."},
      {"rate_20_mhz.wav", WavBuilder().Pcm(2, 20000000, 16).Data(two_frames).Bytes(), 1,
       "a sample rate of 20000000 Hz is outside"},
      {"no_channels.wav", WavBuilder().Fmt(1, 0, 44100, 16, 2).Data(two_frames).Bytes(), 1,
       "the header gives 0 channels."},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(c.name, c.bytes);
    for (const std::string command : {"info ", "measure "}) {
      const test::ProgramRun run = cli(command + path);
      EXPECT_EQ(run.status, c.status) << command << c.name << ": " << run.err;
      const std::string said = run.err + run.out;
      EXPECT_NE(said.find(c.message), std::string::npos) << command << c.name << ": " << said;
    }
  }
  const test::ProgramRun info = cli("info " + streamed);
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(
      info.err.find(
          "warning: data size 4294967295 in the header is wrong: read to the end, 800000 samples"),
      std::string::npos)
      << info.err;
  EXPECT_NE(info.out.find("800000"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace sonavel
