// What sonavel-cli and sonavel-flyby write: never over the recording they
// read, never a half-written file in place of a good one, never a temporary
// file left behind, and standard output for "-".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/png_reader.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

const std::string kCli = SONAVEL_CLI, kFlyby = SONAVEL_FLYBY;
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

class CliOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(work_);
    fs::copy_file(SONAVEL_DEMO, work_ / "r.wav");
  }

  test::ProgramRun Run(const std::string& line, const std::string& stdout_to = "") {
    return test::RunProgram(line, dir_.Path(), stdout_to);
  }
  // A command line that runs in the work folder.
  std::string InWork(const std::string& line) const {
    return "cd " + work_.string() + " && " + line;
  }

  // The names in the work folder: a temporary file left behind shows here.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_))
      names.insert(entry.path().filename().string());
    return names;
  }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(work_ / name, std::ios::binary) << bytes;
  }

  test::TempDir dir_{"sonavel-output-test"};
  const fs::path work_ = dir_.Path() / "work";  // outputs only; the runs' streams are beside it
  const std::string demo_bytes_ = test::ReadBytes(SONAVEL_DEMO);
};

TEST_F(CliOutputTest, RefusesAnOutputThatIsTheRecordingThroughAnyName) {
  fs::create_symlink("r.wav", work_ / "link.wav");
  fs::create_hard_link(work_ / "r.wav", work_ / "hard.wav");
  const std::string work = work_.string();
  struct Case {
    std::string args;  // in the work folder
    std::string output, input, stdout_to;
  };
  const Case cases[] = {
      {"r.wav -o r.wav", "r.wav", "r.wav", ""},
      {"r.wav -o ./r.wav", "./r.wav", "r.wav", ""},
      {"./r.wav --output=r.wav", "r.wav", "./r.wav", ""},
      {"r.wav -o link.wav", "link.wav", "r.wav", ""},
      {"link.wav -o r.wav", "r.wav", "link.wav", ""},
      {"r.wav -o hard.wav", "hard.wav", "r.wav", ""},
      {work + "/r.wav -o " + work + "/../work/r.wav", work + "/../work/r.wav", work + "/r.wav", ""},
      // Standard output appended to the recording by the shell.
      {"r.wav -o -", "(standard output)", "r.wav", ">>r.wav"},
  };
  for (const std::string command : {"render", "spectra"}) {
    for (const Case& c : cases) {
      const std::string line = kCli + " " + command + " " + c.args;
      const test::ProgramRun run = Run(InWork(line), c.stdout_to);
      EXPECT_EQ(run.status, 2) << line << ": " << run.err;
      EXPECT_NE(run.err.find("the output " + c.output + " is the recording " + c.input + " itself"),
                std::string::npos)
          << line << ": " << run.err;
      EXPECT_NE(run.err.find("Try 'sonavel-cli " + command + " --help'."), std::string::npos);
      ASSERT_TRUE(test::ReadBytes(work_ / "r.wav") == demo_bytes_) << line;
      EXPECT_EQ(Listing(), (std::set<std::string>{"r.wav", "link.wav", "hard.wav"})) << line;
    }
  }
  EXPECT_TRUE(fs::is_symlink(work_ / "link.wav"));
}

TEST_F(CliOutputTest, AFailedRunLeavesTheOldOutputAsItWasAndNoTemporaryFile) {
  const std::string cut =
      dir_.Write("cut.wav", std::vector<uint8_t>(demo_bytes_.begin(), demo_bytes_.begin() + 5000));
  const std::string demo = (work_ / "r.wav").string(), missing = (dir_.Path() / "no.wav").string();
  const std::string old = "an older result that must survive\n";
  // A file may grow to 1024 bytes (dash counts 512-byte blocks), and the
  // signal is ignored: a longer write fails as a full disk would make it fail.
  const std::string small_disk = "trap '' XFSZ; ulimit -f 2; ";
  struct Case {
    std::string line, output;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {kCli + " render " + cut + " -o old.png", "old.png", 1, "Read beyond end of file."},
      {kCli + " spectra " + cut + " -o old.csv", "old.csv", 1, "Read beyond end of file."},
      {kCli + " render " + missing + " -o old.png", "old.png", 1, "file load ERROR"},
      {kCli + " spectra " + missing + " -o old.csv", "old.csv", 1, "file load ERROR"},
      // Found only once the recording is open, after the output was made ready.
      {kCli + " render --channel right " + demo + " -o old.png", "old.png", 2, "one channel only"},
      {kCli + " spectra --channel both " + demo + " -o old.csv", "old.csv", 2, "one channel only"},
      {kCli + " render --view 4d " + demo + " -o old.png", "old.png", 2, "--view"},
      {kCli + " spectra --points 99 " + demo + " -o old.csv", "old.csv", 2, "--points"},
      {small_disk + kCli + " render " + demo + " -o old.png", "old.png", 1, "too large"},
      {small_disk + kCli + " spectra " + demo + " -o old.csv", "old.csv", 1, "too large"},
      {kFlyby + " --rate 1e12 -o old.wav", "old.wav", 2, "--rate"},
      {kFlyby + " --speed 1300 -o old.wav", "old.wav", 2, "--speed"},
      {kFlyby + " --length 2 --pass 3 -o old.wav", "old.wav", 2, "--pass"},
      {small_disk + kFlyby + " --length 0.5 -o old.wav", "old.wav", 1, "too large"},
  };
  for (const Case& c : cases) {
    for (const std::string name : {"old.png", "old.csv", "old.wav"}) Put(name, old);
    const test::ProgramRun run = Run(InWork(c.line));
    EXPECT_EQ(run.status, c.status) << c.line << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.line << ": " << run.err;
    EXPECT_EQ(test::ReadBytes(work_ / c.output), old) << c.line;
    EXPECT_EQ(Listing(), (std::set<std::string>{"r.wav", "old.png", "old.csv", "old.wav"}))
        << c.line;
  }
  // A folder is not a file to replace.
  const test::ProgramRun run = Run(kCli + " render " + demo + " -o " + work_.string());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(fs::is_directory(work_));
}

// Sets the file-mode mask for one test.
class UmaskFor {
 public:
  explicit UmaskFor(mode_t mask) : before_(umask(mask)) {}
  ~UmaskFor() { umask(before_); }
  UmaskFor(const UmaskFor&) = delete;
  UmaskFor& operator=(const UmaskFor&) = delete;

 private:
  mode_t before_;
};

TEST_F(CliOutputTest, ASuccessfulRunReplacesTheOutputWithTheModeOfANewFile) {
  fs::create_directory(dir_.Path() / "elsewhere");
  const fs::path real = dir_.Path() / "elsewhere" / "real.png";
  std::ofstream(real) << "old";
  fs::create_symlink(real, work_ / "link.png");
  const UmaskFor programs_inherit_it(027);
  struct Case {
    std::string line;
    fs::path written;
    std::string start;
  };
  const Case cases[] = {
      {kCli + " render r.wav -o out.png", work_ / "out.png", kPngSignature},
      {kCli + " spectra r.wav -o out.csv", work_ / "out.csv", "channel,time_s,0,"},
      {kFlyby + " --length 0.5 -o out.wav", work_ / "out.wav", "RIFF"},
      // Through a link the file it points to is replaced; the link stays.
      {kCli + " render r.wav -o link.png", real, kPngSignature},
  };
  for (const Case& c : cases) {
    std::ofstream(c.written) << "old";
    const test::ProgramRun run = Run(InWork(c.line));
    EXPECT_EQ(run.status, 0) << c.line << ": " << run.err;
    EXPECT_EQ(test::ReadBytes(c.written).substr(0, c.start.size()), c.start) << c.line;
    struct stat written {};
    ASSERT_EQ(stat(c.written.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0640u) << c.line;
  }
  EXPECT_TRUE(fs::is_symlink(work_ / "link.png"));
  EXPECT_EQ(Listing(),
            (std::set<std::string>{"r.wav", "out.png", "out.csv", "out.wav", "link.png"}));
  EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(dir_.Path() / "elsewhere"), {}),
            std::set<fs::path>{real});
}

TEST_F(CliOutputTest, DashWritesTheSameResultToStandardOutput) {
  struct Case {
    std::string args, file, start;
  };
  const Case cases[] = {
      {kCli + " render --view 3d r.wav -o", "file.png", kPngSignature},
      {kCli + " spectra --fft 256 r.wav -o", "file.csv", "channel,time_s,0,"},
      {kFlyby + " --length 0.5 --channels 2 -o", "file.wav", "RIFF"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun to_file = Run(InWork(c.args + " " + c.file));
    const test::ProgramRun to_stdout = Run(InWork(c.args + " -"));
    ASSERT_EQ(to_file.status, 0) << c.args << ": " << to_file.err;
    ASSERT_EQ(to_stdout.status, 0) << c.args << ": " << to_stdout.err;
    EXPECT_EQ(to_stdout.out.substr(0, c.start.size()), c.start) << c.args;
    EXPECT_TRUE(to_stdout.out == test::ReadBytes(work_ / c.file)) << c.args;
    EXPECT_FALSE(fs::exists(work_ / "-")) << c.args;
  }
  // The picture on standard output decodes to the pixels of the file's.
  const std::optional<test::PngImage> saved = test::ReadPngFile(work_ / "file.png");
  const test::ProgramRun run = Run(InWork(kCli + " render --view 3d r.wav -o -"));
  const std::optional<test::PngImage> piped = test::ReadPng(run.out);
  ASSERT_TRUE(piped);
  ASSERT_TRUE(saved);
  EXPECT_EQ(piped->width, 615);
  EXPECT_EQ(piped->height, 271);
  EXPECT_TRUE(piped->pixels == saved->pixels);
  EXPECT_EQ(Listing(), (std::set<std::string>{"r.wav", "file.png", "file.csv", "file.wav"}));
}

TEST_F(CliOutputTest, APipeOrDeviceIsReachedThroughStandardOutput) {
  ASSERT_EQ(mkfifo((work_ / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(Run(InWork(kCli + " render r.wav -o file.png")).status, 0);
  // The shell opens the pipe for the program once the reader has it open; a
  // hang is ctest's timeout to catch.
  const test::ProgramRun run =
      Run(InWork("{ " + kCli + " render r.wav -o - >pipe & cat pipe >../piped.png; wait $!; }"));
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat pipe {};
  ASSERT_EQ(lstat((work_ / "pipe").c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
  EXPECT_TRUE(test::ReadBytes(dir_.Path() / "piped.png") == test::ReadBytes(work_ / "file.png"));
  EXPECT_EQ(Listing(), (std::set<std::string>{"r.wav", "pipe", "file.png"}));
}

mode_t ModeOf(const fs::path& path) {
  struct stat file {};
  return stat(path.c_str(), &file) == 0 ? file.st_mode : 0;
}

TEST_F(CliOutputTest, AnOutputIsNeitherForcedNorBlockingAndALinkLeadsToItsFile) {
  struct Case {
    const char* fault;
    std::function<void()> make;  // in the work folder, beside r.wav
    std::string output;
    int status;
    std::string message;
    std::function<void()> check;
    std::set<std::string> listing;
  };
  const fs::path old = work_ / "old.png";
  const auto put_old = [&](mode_t mode) {
    return [&, mode] {
      Put("old.png", "old");
      fs::permissions(old, static_cast<fs::perms>(mode));
    };
  };
  const Case cases[] = {
      {"a write-protected file is refused, as cp refuses it",
       put_old(0444),
       "old.png",
       1,
       "old.png: cannot be written: Permission denied",
       [&] {
         EXPECT_EQ(test::ReadBytes(old), "old");
         EXPECT_EQ(ModeOf(old) & 0777, 0444u);
       },
       {"r.wav", "old.png"}},
      {"a dangling link makes the file it names",
       [&] { fs::create_symlink("made.png", work_ / "link.png"); },
       "link.png",
       0,
       "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(work_ / "link.png"));
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work_ / "made.png")));
         EXPECT_GT(fs::file_size(work_ / "made.png"), 1000u);
       },
       {"r.wav", "link.png", "made.png"}},
      // Before, the program waited for a reader for ever.
      {"a pipe without a reader is refused at once",
       [&] { ASSERT_EQ(mkfifo((work_ / "pipe").c_str(), 0600), 0); },
       "pipe",
       1,
       "pipe: cannot be written: not a regular file; -o - writes to standard output",
       [&] { EXPECT_TRUE(S_ISFIFO(ModeOf(work_ / "pipe"))); },
       {"r.wav", "pipe"}},
      {"a device is refused",
       [] {},
       "/dev/null",
       1,
       "/dev/null: cannot be written: not a regular file",
       [] { EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null"))); },
       {"r.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    for (const std::string command : {"render", "spectra"}) {
      for (const auto& entry : fs::directory_iterator(work_))
        if (entry.path().filename() != "r.wav") fs::remove(entry.path());
      c.make();
      const std::string line = kCli + " " + command + " r.wav -o " + c.output;
      const test::ProgramRun run = Run(InWork(line));
      EXPECT_EQ(run.status, c.status) << line << ": " << run.err;
      EXPECT_EQ(run.err.find("sonavel-cli: " + c.message),
                c.message.empty() ? std::string::npos : 0u)
          << line << ": " << run.err;
      c.check();
      EXPECT_EQ(Listing(), c.listing) << line;
    }
  }
}

// The names of the temporary files beside the target `name`.
std::set<std::string> TemporaryFiles(const fs::path& folder, const std::string& name) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("." + name + ".", 0) == 0) found.insert(file);
  }
  return found;
}

TEST_F(CliOutputTest, ASignalThatEndsTheRunRemovesItsTemporaryFile) {
  struct Case {
    int signal;
    const char* command;
  };
  const Case cases[] = {
      {SIGINT, "render"}, {SIGTERM, "spectra"}, {SIGHUP, "render"}, {SIGTERM, "render"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " ended by " + strsignal(c.signal));
    Put("old.out", "an older result that must survive\n");
    // Standard error is a pipe that is full, and that the test never reads:
    // the program stops at its note on --start, after it has made its
    // temporary file and before it can put its output in place.
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    fcntl(err[1], F_SETFL, O_NONBLOCK);
    const std::string full(4096, 'x');
    while (write(err[1], full.data(), full.size()) > 0) {
    }
    while (write(err[1], "x", 1) > 0) {  // a write that fits is whole or none at all
    }
    fcntl(err[1], F_SETFL, 0);
    const pid_t child =
        test::StartProgram({kCli, c.command, "--start", "1", (work_ / "r.wav").string(), "-o",
                            (work_ / "old.out").string()},
                           (dir_.Path() / "stdout.txt").string(), err[1]);
    ASSERT_GT(child, 0);
    // Until the temporary file is there, or the program has ended without it.
    int status = 0;
    bool ended = false;
    while (TemporaryFiles(work_, "old.out").empty()) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (ended) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ended) << "the program ended before it made its temporary file: " << status;
    ASSERT_EQ(kill(child, c.signal), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(err[0]);
    close(err[1]);
    // Ended by the signal, as without the removal; the old output as it was.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(TemporaryFiles(work_, "old.out"), std::set<std::string>{});
    EXPECT_EQ(test::ReadBytes(work_ / "old.out"), "an older result that must survive\n");
    EXPECT_EQ(Listing(), (std::set<std::string>{"r.wav", "old.out"}));
  }
}

}  // namespace
}  // namespace sonavel
