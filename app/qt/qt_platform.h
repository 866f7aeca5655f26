#pragma once

#include <QPrinter>
#include <QWidget>

#include "controls/platform.h"

namespace sonavel {

// The open dialog's second filter: every recording the decoder takes.
inline constexpr const char* kAllRecordingsFilter =
    "All sound and video files (*.wav *.wave *.rf64 *.w64 *.flac *.mp3 *.ogg *.oga *.opus *.m4a "
    "*.aac *.mp4 *.mov *.mkv *.mka *.webm *.wma *.aif *.aiff *.caf *.amr *.3gp *.avi)";

// The desktop services on Qt: dialogs and message boxes over the main window,
// printing of the window, playback through ALSA, the screen's metrics.
class QtPlatform : public Platform {
 public:
  // The window that dialogs belong to and that printing draws; set once the
  // window exists.
  void SetWindow(QWidget* window) { window_ = window; }
  QPrinter& Printer() { return printer_; }
  // The ALSA device that plays the sound: the desktop's default one.
  void SetSoundDevice(const std::string& device) { sound_device_ = device; }

  void Sleep(int milliseconds) override;
  int PixelsPerInch() override;
  ScreenSize Screen() override;
  std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& file_name) override;
  void ShowAbout(const std::string& title, const std::string& text) override;
  void ShowError(const std::string& title, const std::string& message) override;
  bool PrintDialog() override;
  void PrintWindow() override;
  void PlaySound(const RecordingSamples& recording) override;
  void KeepResponsive() override;
  void Quit() override;

 private:
  QWidget* window_ = nullptr;
  QPrinter printer_;
  std::string sound_device_ = "default";
};

}  // namespace sonavel
