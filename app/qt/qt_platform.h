#pragma once

#include <QPrinter>
#include <QWidget>

#include "controls/edition.h"
#include "controls/platform.h"

namespace sonavel {

// The patterns of the open dialog's second filter: every recording the
// decoder takes. The edition names the filter.
inline constexpr const char* kAllRecordingsPatterns =
    "*.wav *.wave *.rf64 *.w64 *.flac *.mp3 *.ogg *.oga *.opus *.m4a *.aac *.mp4 *.mov *.mkv "
    "*.mka *.webm *.wma *.aif *.aiff *.caf *.amr *.3gp *.avi";

// The desktop services on Qt: dialogs and message boxes over the main window,
// printing of the window, playback through ALSA, the clipboard, the
// screen's metrics; what they write themselves in the edition's words.
class QtPlatform : public Platform {
 public:
  explicit QtPlatform(const Edition& edition) : edition_(&edition) {}
  void SetEdition(const Edition& edition) { edition_ = &edition; }

  // The window that dialogs belong to and that printing draws; set once the
  // window exists.
  void SetWindow(QWidget* window) { window_ = window; }
  QPrinter& Printer() { return printer_; }
  // The ALSA device that plays the sound: the desktop's default one.
  void SetSoundDevice(const std::string& device) { sound_device_ = device; }

  void Sleep(int milliseconds) override;
  int PixelsPerInch() override;
  ScreenSize Screen() override;
  Rect AvailableArea() override;
  std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& file_name) override;
  std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& file_name) override;
  void CopyPicture(std::span<const uint32_t> pixels, int width, int height) override;
  void ShowAbout(const std::string& title, const std::string& text) override;
  void ShowError(const std::string& title, const std::string& message) override;
  bool PrintDialog() override;
  void PrintWindow() override;
  void PlaySound(const RecordingSamples& recording) override;
  void KeepResponsive() override;
  std::string RecordingsFolder() override;
  void Quit() override;

 private:
  const Edition* edition_;
  QWidget* window_ = nullptr;
  QPrinter printer_;
  std::string sound_device_ = "default";
};

}  // namespace sonavel
