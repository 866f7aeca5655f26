// A recording is the one file it is: lists, manifests and session descriptions
// that name other files or addresses are refused without opening any of them.
// Each load runs in a process of its own under strace, which shows every file
// it opens and every socket it makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ffmpeg_file.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

// What one load did: its output and the system calls strace saw.
struct Watched {
  std::string output;
  std::vector<std::string> opened;  // the paths of open and openat
  std::vector<std::string> sockets;
};

class DecoderConfinementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir("sonavel-confinement");
    std::filesystem::create_directory(dir_->Path() / "lists");
    // The recordings the lists name, in the lists' folder, above it and by
    // absolute path: each is a real recording that would load.
    const std::string tone = "-f lavfi -i sine=frequency=1000:duration=1";
    for (const std::string name : {"lists/named.m4a", "named.m4a"})
      test::FfmpegFile(tone + " -c:a aac", dir_->PathOf(name));
    test::FfmpegFile(tone, dir_->PathOf("lists/named.wav"));
    test::FfmpegFile("-f lavfi -i color=c=red:s=16x16 -frames:v 1",
                     dir_->PathOf("lists/picture.png"));
  }
  static void TearDownTestSuite() { delete dir_; }

  // A machine may forbid tracing (a container without ptrace): then nothing
  // can be watched, and the tests say so instead of failing.
  void SetUp() override {
    if (std::system("strace -f -qq -e trace=none true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "strace cannot trace here: the loads cannot be watched";
  }

  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not run: " << command;
  }

  // Loads `name` in the lists' folder, from that folder, under strace. The
  // leak checker of a sanitizer build cannot work under ptrace: it is off there.
  static Watched Load(const std::string& name) {
    const std::string log = dir_->PathOf("strace.log");
    const std::string out = dir_->PathOf("out.txt");
    Run("cd " + dir_->PathOf("lists") +
        " && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -e "
        "trace=open,openat,socket -o " +
        log + " " + SONAVEL_DECODE_FILE + " " + name + " > " + out + " || true");
    Watched watched;
    std::getline(std::ifstream(out), watched.output);
    std::ifstream trace(log);
    for (std::string line; std::getline(trace, line);) {
      if (line.find("socket(") != std::string::npos) watched.sockets.push_back(line);
      const size_t open = line.find("open");
      const size_t quote = line.find('"', open);
      if (open == std::string::npos || quote == std::string::npos) continue;
      watched.opened.push_back(line.substr(quote + 1, line.find('"', quote + 1) - quote - 1));
    }
    return watched;
  }

  static void WriteList(const std::string& name, const std::string& text) {
    dir_->Write("lists/" + name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  static inline test::TempDir* dir_ = nullptr;
};

std::string Manifest(const std::string& address) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
         " <Period><AdaptationSet mimeType=\"audio/mp4\" contentType=\"audio\">\n"
         "  <Representation id=\"a\" bandwidth=\"128000\" codecs=\"mp4a.40.2\" "
         "audioSamplingRate=\"44100\">\n"
         "   <BaseURL>" +
         address +
         "</BaseURL>\n"
         "  </Representation>\n"
         " </AdaptationSet></Period>\n"
         "</MPD>\n";
}

TEST_F(DecoderConfinementTest, ListsManifestsAndSessionsAreNoSoundFilesAndOpenNothingElse) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"relative.mpd", Manifest("named.m4a")},
      {"above.mpd", Manifest("../named.m4a")},
      {"absolute.mpd", Manifest(dir_->PathOf("named.m4a"))},
      {"address.mpd", Manifest("http://127.0.0.1:9/named.m4a")},
      {"list.ffconcat", "ffconcat version 1.0\nfile named.wav\n"},
      {"playlist.m3u8",
       "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nnamed.wav\n#EXT-X-ENDLIST\n"},
      {"session.sdp",
       "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=fly-by\nc=IN IP4 239.1.2.3\nt=0 0\n"
       "m=audio 5004 RTP/AVP 10\na=rtpmap:10 L16/44100/2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteList(row.name, row.text);
    const Watched got = Load(row.name);
    EXPECT_EQ(got.output, "not a sound file");
    for (const std::string& path : got.opened)
      EXPECT_EQ(path.find("named"), std::string::npos) << "opened " << path;
    EXPECT_EQ(got.sockets, std::vector<std::string>{});
  }
}

TEST_F(DecoderConfinementTest, APictureIsNoSoundFile) {
  const Watched got = Load("picture.png");
  EXPECT_EQ(got.output, "not a sound file");
  EXPECT_EQ(got.sockets, std::vector<std::string>{});
}

TEST_F(DecoderConfinementTest, TheWatchSeesTheRecordingThatIsOpened) {
  // The same watch over a recording that loads: its own open is seen.
  const Watched got = Load("named.m4a");
  EXPECT_NE(got.output.find(" frames"), std::string::npos) << got.output;
  int opens = 0;
  for (const std::string& path : got.opened) opens += path == "named.m4a";
  EXPECT_GE(opens, 1);
}

}  // namespace
}  // namespace sonavel
