#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/errors.h"
#include "controls/platform.h"

namespace sonavel::test {

// Platform services that record what was asked of them and answer from a
// script: the paths the open and save dialogs return, whether the print dialog is
// confirmed, whether playback fails; a hook runs whenever a long handler
// lets the window repaint.
class FakePlatform : public Platform {
 public:
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  int PixelsPerInch() override { return pixels_per_inch; }
  ScreenSize Screen() override { return screen; }
  Rect AvailableArea() override { return available; }

  std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& file_name) override {
    dialogs.push_back(title + "|" + filter + "|" + file_name);
    if (dialog_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = dialog_answers.front();
    dialog_answers.pop_front();
    return answer;
  }

  std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& file_name) override {
    save_dialogs.push_back(title + "|" + filter + "|" + file_name);
    if (save_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = save_answers.front();
    save_answers.pop_front();
    return answer;
  }

  void CopyPicture(std::span<const uint32_t> pixels, int width, int height) override {
    copied.push_back({{pixels.begin(), pixels.end()}, width, height});
  }

  void ShowAbout(const std::string& title, const std::string& text) override {
    abouts.push_back(title + "|" + text);
  }
  void ShowError(const std::string& title, const std::string& message) override {
    errors.push_back(title + "|" + message);
  }

  bool PrintDialog() override {
    ++print_dialogs;
    return confirm_print;
  }
  void PrintWindow() override { ++prints; }

  void PlaySound(const RecordingSamples& recording) override {
    played.push_back(&recording);
    played_frames.push_back(recording.Frames());
    if (!playback_error.empty()) throw SonavelError(playback_error);
  }

  void KeepResponsive() override {
    ++keep_responsive;
    if (on_keep_responsive) on_keep_responsive();
  }

  void Quit() override { ++quits; }

  std::string RecordingsFolder() override {
    if (recordings_folder.empty()) throw SonavelError("no folder for the recordings");
    return recordings_folder;
  }

  int pixels_per_inch = 96;
  ScreenSize screen{1920, 1080};
  Rect available{0, 0, 1920, 1040};                       // the screen less a panel at the bottom
  std::deque<std::optional<std::string>> dialog_answers;  // nothing: cancel
  std::deque<std::optional<std::string>> save_answers;    // nothing: cancel
  bool confirm_print = true;
  std::string playback_error;
  std::function<void()> on_keep_responsive;
  std::string recordings_folder;  // empty: it cannot be made

  std::vector<int> sleeps;
  std::vector<std::string> dialogs, save_dialogs, abouts, errors;
  struct Copied {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
  };
  std::vector<Copied> copied;
  std::vector<const RecordingSamples*> played;
  std::vector<int64_t> played_frames;  // the frames each had when it was played
  int print_dialogs = 0, prints = 0, quits = 0, keep_responsive = 0;
};

}  // namespace sonavel::test
