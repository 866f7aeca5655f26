// A load that fails, or finds no sound, names the file in the line under the
// picture, in the edition's words; the decoder's messages name it in the error
// box too, and the German window shows no English decoder text.
#include "app/window/load_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "app/window/sonavel_window.h"
#include "decode/ffmpeg_decoder.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "wav/regular_file.h"

namespace sonavel {
namespace {

class LoadMessagesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }
  // The window of the edition, started without a file, then opening `path`.
  void Open(const Edition& edition, const std::string& path) {
    window_.reset();
    platform_ = {};
    state_ = NewAnalysisState();  // else the cancelled dialog loads the last file again
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    window_->SetDecoder(&decoder_);
    clock_ = std::make_unique<test::ManualClock>(
        w().Timer1, [this](const std::function<void()>& tick) { window_->Guarded(tick); });
    window_->Guarded([&] { window_->FormCreate({}); });  // the dialog is cancelled
    platform_.dialog_answers.push_back(path);
    window_->Guarded([&] { w().ToolButton1.Click(); });
  }
  WindowControls& w() { return window_->Controls(); }
  std::string Line() { return w().lblMeasured.Caption(); }

  test::TempDir dir_{"sonavel-load-messages"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;
  FfmpegDecoder decoder_;
  std::unique_ptr<TSonavel> window_;
  std::unique_ptr<test::ManualClock> clock_;
};

// Half of a real MP3 file: its decoder stops inside the sound.
std::vector<uint8_t> CutMp3() {
  std::ifstream in(std::string(SONAVEL_CORPUS_DIR) + "/../fuzz/decoder_seeds/a.mp3",
                   std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() / 2);
  return bytes;
}

TEST_F(LoadMessagesTest, EveryLoadErrorNamesTheFileInTheEditionsWords) {
  std::vector<uint8_t> cut_wav = test::ToneWav(1, 8000, 16, 8000);
  cut_wav.resize(cut_wav.size() - 100);
  const std::string missing = dir_.PathOf("missing.wav");
  const std::string cut = Write("cut.wav", cut_wav);
  const std::string text = Write("notes.txt", {'f', 'l', 'y', '-', 'b', 'y', '\n'});
  const std::string damaged = Write("half.mp3", CutMp3());
  struct Row {
    const char* name;
    const Edition* edition;
    std::string path;
    std::string line;   // under the picture
    std::string error;  // the error box, empty: none
  };
  const Row rows[] = {
      {"missing", &kEnglishEdition, missing, "Cannot open \"missing.wav\": there is no such file",
       ""},
      {"missing", &kGermanEdition, missing,
       "\"missing.wav\" lässt sich nicht öffnen: die Datei gibt es nicht", ""},
      {"a folder", &kEnglishEdition, dir_.Path().string(),
       "Cannot open \"" + dir_.Path().filename().string() + "\": it is a folder", ""},
      // The reader's specified message stays as it is in the box.
      {"cut", &kEnglishEdition, cut, "\"cut.wav\" could not be loaded: Read beyond end of file",
       "Sonavel|Read beyond end of file."},
      {"cut", &kGermanEdition, cut,
       "\"cut.wav\" konnte nicht geladen werden: Versuch hinter dem Dateiende zu lesen",
       "Sonavel|Versuch hinter dem Dateiende zu lesen."},
      {"text", &kEnglishEdition, text, "\"notes.txt\" could not be loaded: not a sound file",
       "Sonavel|\"notes.txt\": not a sound file."},
      {"text", &kGermanEdition, text, "\"notes.txt\" konnte nicht geladen werden: keine Tondatei",
       "Sonavel|\"notes.txt\": keine Tondatei."},
      {"damaged", &kGermanEdition, damaged,
       "\"half.mp3\" konnte nicht geladen werden: beschädigte oder abgeschnittene Datei "
       "(ungültige Daten)",
       "Sonavel|\"half.mp3\": beschädigte oder abgeschnittene Datei (ungültige Daten)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + ", " + row.edition->Name);
    Open(*row.edition, row.path);
    EXPECT_EQ(Line(), row.line);
    if (row.error.empty()) {
      EXPECT_TRUE(platform_.errors.empty());
    } else {
      EXPECT_EQ(platform_.errors, std::vector<std::string>{row.error});
    }
    // The specified status text of a file that does not open stays.
    if (row.path == missing) {
      EXPECT_EQ(w().StatusBar1.PanelText(0), "!! file load ERROR !!");
    }
  }
}

TEST_F(LoadMessagesTest, TheGermanWindowShowsNoEnglishDecoderText) {
  const std::string damaged = Write("half.mp3", CutMp3());
  Open(kEnglishEdition, damaged);
  ASSERT_EQ(platform_.errors.size(), 1u);
  const std::string english = platform_.errors.front();
  EXPECT_NE(english.find("Invalid"), std::string::npos) << english;  // the library's own
  Open(kGermanEdition, damaged);
  ASSERT_EQ(platform_.errors.size(), 1u);
  for (const std::string& shown : {platform_.errors.front(), Line()})
    for (const char* word : {"Invalid", "argument", "data", "found", "input", "error"})
      EXPECT_EQ(shown.find(word), std::string::npos) << word << " in " << shown;
}

TEST_F(LoadMessagesTest, ARecordingWithoutSamplesSaysSoInsteadOfABlankPicture) {
  // A WAV file whose data chunk is empty: 0 seconds of sound.
  const std::string empty = Write("empty.wav", test::ToneWav(1, 8000, 16, 0));
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    SCOPED_TRACE(edition->Name);
    Open(*edition, empty);
    EXPECT_TRUE(platform_.errors.empty());
    EXPECT_TRUE(state_->FileValid);  // it opened and loaded, as specified
    EXPECT_EQ(w().StatusBar1.PanelText(3), " 0.0 s");
    EXPECT_EQ(Line(), NamedLoadText(edition->Load.NoSound, empty, ""));
    EXPECT_NE(Line().find("\"empty.wav\""), std::string::npos);
  }
  EXPECT_EQ(Line(), "\"empty.wav\" enthält keinen Ton: die Aufnahme hat keine Abtastwerte");
  // The next recording with sound clears the line.
  Open(kEnglishEdition, Write("tone.wav", test::ToneWav(1, 8000, 16, 8000)));
  EXPECT_EQ(Line(), "");
}

TEST(LoadMessagesText, TheDecodersMessageIsNamedOnceAndOpenReasonsAreTheEditions) {
  const LoadTexts& en = kEnglishEdition.Load;
  EXPECT_EQ(NamedDecoderMessage(en, "/a/b/clip.mp4", "no audio stream in clip.mp4"),
            "no audio stream in clip.mp4");
  EXPECT_EQ(NamedDecoderMessage(en, "/a/b/x.ogg", "not a sound file"),
            "\"x.ogg\": not a sound file");
  const LoadTexts& de = kGermanEdition.Load;
  struct Row {
    int error;
    std::string english, german;
  };
  const Row rows[] = {
      {ENOENT, "there is no such file", "die Datei gibt es nicht"},
      {EACCES, "no permission to read it", "keine Leseberechtigung"},
      {EISDIR, "it is a folder", "das ist ein Ordner"},
      {kNotRegularFile, "it is not a regular file", "das ist keine gewöhnliche Datei"},
      {EIO, "Input/output error", "Fehler des Betriebssystems"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(OpenProblemText(en, row.error), row.english);
    EXPECT_EQ(OpenProblemText(de, row.error), row.german);
  }
}

}  // namespace
}  // namespace sonavel
