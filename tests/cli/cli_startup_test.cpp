// FFmpeg's libraries are opened by the first recording that needs them, never
// for a WAV file: each render runs under strace, which shows the files it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

class CliStartupTest : public ::testing::Test {
 protected:
  // A machine may forbid tracing (a container without ptrace): then the opens
  // cannot be watched, and the test says so instead of failing.
  void SetUp() override {
    if (std::system("strace -f -qq -e trace=none true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "strace cannot trace here: the opened files cannot be watched";
  }

  // Renders `recording` under strace: its exit status and whether it opened
  // a library of FFmpeg's.
  std::pair<int, bool> RenderOpensFfmpeg(const std::string& recording) {
    const std::string log = dir_.PathOf("strace.log");
    const test::ProgramRun run =
        // The leak checker cannot work under ptrace: off in a sanitizer build.
        test::RunProgram(
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
            "strace -f -qq -e trace=open,openat -o " +
                log + " " + SONAVEL_CLI + " render " + recording + " -o " + dir_.PathOf("out.png"),
            dir_.Path());
    std::ifstream trace(log);
    bool ffmpeg = false;
    for (std::string line; std::getline(trace, line);)
      ffmpeg = ffmpeg || line.find("libavformat.so") != std::string::npos;
    return {run.status, ffmpeg};
  }

  test::TempDir dir_{"sonavel-cli-startup"};
};

TEST_F(CliStartupTest, AWavFileIsDrawnWithoutFfmpegAndAFlacFileOpensIt) {
  EXPECT_EQ(RenderOpensFfmpeg(SONAVEL_DEMO), std::make_pair(0, false));
  const std::string flac = dir_.PathOf("tone.flac");
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                         "sine=frequency=1000:duration=2 " +
                         flac)
                            .c_str()),
            0);
  EXPECT_EQ(RenderOpensFfmpeg(flac), std::make_pair(0, true));
}

}  // namespace
}  // namespace sonavel
