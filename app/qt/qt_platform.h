#pragma once

#include <QPrinter>
#include <QWidget>

#include "controls/platform.h"

namespace sonavel {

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
  void PlaySound(const std::string& path) override;
  void Quit() override;

 private:
  QWidget* window_ = nullptr;
  QPrinter printer_;
  std::string sound_device_ = "default";
};

}  // namespace sonavel
