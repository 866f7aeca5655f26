// Keeping the picture: saved as a PNG file where the save dialog says, and
// handed to the clipboard, on the fake platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/window/sonavel_window.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, so the caller has to check the size before it indexes.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its integers with the highest byte first. Each of the shifted bytes is widened to 32
// unsigned bits before the shift, so a first byte of 0x80 or more does not run into the sign of an
// int. The bytes 00 00 02 67 give 2 * 256 + 103 = 615. The caller guarantees four bytes from `at`
// on.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// The window is built from the state, the platform and the font, and is declared after them:
// members are destroyed in reverse order, so it goes first.
class WindowPictureTest : public ::testing::Test {
 protected:
  // The window of the edition with the recording `name` loaded, or a missing
  // file when `name` is empty.
  void Start(const Edition& edition, const std::string& name) {
    const std::string path = name.empty() ? dir_.PathOf("missing.wav")
                                          : dir_.Write(name, test::ToneWav(2, 44100, 16, 20000));
    // The same path is queued as the dialog's answer and passed as an argument below, so one
    // helper serves both editions.
    platform_.dialog_answers.push_back(path);  // the German program asks for it
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    window_->Guarded([&] { window_->FormCreate({path}); });
  }
  void Save() {
    window_->Guarded([this] { window_->SavePicture(); });
  }
  const Image& Picture() { return window_->Controls().Image1; }

  test::TempDir dir_{"sonavel-picture-test"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  std::unique_ptr<TSonavel> window_;
};

// The dot inside the name is deliberate: only the last extension may give way to .png, so "2024"
// has to survive in the suggestion.
TEST_F(WindowPictureTest, SavingSuggestsTheRecordingsNameAndWritesThePictureAsPng) {
  Start(kEnglishEdition, "fly-by.2024.wav");
  ASSERT_FALSE(Picture().Picture().empty());
  const fs::path target = dir_.Path() / "kept.png";
  platform_.save_answers.push_back(target.string());
  Save();
  EXPECT_TRUE(platform_.errors.empty());
  EXPECT_EQ(platform_.save_dialogs,
            (std::vector<std::string>{"Save the Picture|*.png|fly-by.2024.png"}));
  const std::vector<uint8_t> png = ReadAll(target);
  // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk: length 4, type 4, data 13,
  // checksum 4. The assertion also covers the fixed offsets read below, the last of which is 23.
  ASSERT_GT(png.size(), 33u);
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  // The IHDR data starts at 8 + 4 + 4 = 16 with the width, and the height follows at 20.
  EXPECT_EQ(BigEndian32(png, 16), static_cast<uint32_t>(Picture().PictureWidth()));
  EXPECT_EQ(BigEndian32(png, 20), static_cast<uint32_t>(Picture().PictureHeight()));
  EXPECT_EQ(Picture().PictureWidth(), 615);  // the drawing's size, not the window's
}

TEST_F(WindowPictureTest, ACancelledOrImpossibleSaveChangesNothingButTheErrorBox) {
  struct Case {
    const char* name;
    const Edition& edition;
    bool cancel;
    std::string expected_error;  // after the title; empty: none
  };
  // Relative here and joined to the test's directory in the loop. Nothing creates the folder, so
  // opening the file for writing has to fail.
  const std::string missing = (fs::path("no-such-folder") / "kept.png").string();
  const Case cases[] = {
      {"cancelled", kEnglishEdition, true, ""},
      {"no folder, English", kEnglishEdition, false, "Cannot write the picture to \"{path}\"."},
      {"no folder, German", kGermanEdition, false,
       "Die Grafik lässt sich nicht nach \"{path}\" schreiben."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake drops the dialogs, errors and unused answers of the case before; without it the
    // count of one save dialog would hold for the first case only.
    platform_ = {};
    Start(c.edition, "pass.wav");
    const std::string path = (dir_.Path() / missing).string();
    platform_.save_answers.push_back(c.cancel ? std::nullopt : std::optional<std::string>(path));
    // Taken after the recording is loaded, so that only a redraw caused by saving could change it.
    const int shown = Picture().ShowCount();
    Save();
    ASSERT_EQ(platform_.save_dialogs.size(), 1u);
    std::string expected = c.expected_error;
    // The path is known only at run time, so the table carries the six characters {path} in its
    // place.
    if (const size_t at = expected.find("{path}"); at != std::string::npos)
      expected.replace(at, 6, path);
    EXPECT_EQ(platform_.errors, expected.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"Sonavel|" + expected});
    EXPECT_FALSE(fs::exists(dir_.Path() / "no-such-folder"));
    EXPECT_EQ(Picture().ShowCount(), shown);  // the picture is as it was
    EXPECT_TRUE(state_->FileValid);
  }
}

TEST_F(WindowPictureTest, CopyingHandsOverExactlyThePictureShown) {
  Start(kEnglishEdition, "pass.wav");
  window_->Guarded([this] { window_->CopyPicture(); });
  ASSERT_EQ(platform_.copied.size(), 1u);
  const test::FakePlatform::Copied& copied = platform_.copied[0];
  EXPECT_EQ(copied.width, Picture().PictureWidth());
  EXPECT_EQ(copied.height, Picture().PictureHeight());
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole pixel buffers.
  EXPECT_TRUE(copied.pixels == Picture().Picture());
  // A drawn picture, not a blank one.
  EXPECT_GT(std::count_if(copied.pixels.begin(), copied.pixels.end(),
                          [](uint32_t p) { return p != kWhite; }),
            100);
}

TEST_F(WindowPictureTest, WithoutARecordingThereIsNothingToKeep) {
  Start(kEnglishEdition, "");
  ASSERT_FALSE(state_->FileValid);
  // An answer is waiting although no dialog should come: were one opened after all, the save would
  // have a usable target and the checks below would notice.
  platform_.save_answers.push_back(dir_.PathOf("kept.png"));
  Save();
  window_->Guarded([this] { window_->CopyPicture(); });
  EXPECT_TRUE(platform_.save_dialogs.empty());
  EXPECT_TRUE(platform_.copied.empty());
  EXPECT_TRUE(platform_.errors.empty());
  EXPECT_FALSE(fs::exists(dir_.PathOf("kept.png")));
}

}  // namespace
}  // namespace sonavel
