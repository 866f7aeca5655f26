#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "controls/control.h"
#include "state/recording_samples.h"

namespace sonavel {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The services of the desktop that the program calls besides its controls.
// The application implements them on the real toolkit; tests use fakes.
class Platform {
 public:
  virtual ~Platform() = default;

  // Blocks the calling thread; paces the 1D view.
  virtual void Sleep(int milliseconds) = 0;

  // The screen's horizontal pixels per inch and its size in pixels.
  virtual int PixelsPerInch() = 0;
  virtual ScreenSize Screen() = 0;
  // The part of the screen a window may take: the screen less its panels and
  // docks, in screen pixels.
  virtual Rect AvailableArea() = 0;

  // The modal open dialog: the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFileDialog(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& file_name) = 0;

  // The modal save dialog, in the folder a save was last made in: the chosen
  // path, or nothing when cancelled. `filter` is a pattern such as "*.png".
  virtual std::optional<std::string> SaveFileDialog(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& file_name) = 0;

  // Puts a picture on the clipboard as an image: `pixels` row by row from the
  // top, 0x00BBGGRR as the canvas holds them.
  virtual void CopyPicture(std::span<const uint32_t> pixels, int width, int height) = 0;

  // A message box with one OK button and no icon.
  virtual void ShowAbout(const std::string& title, const std::string& text) = 0;
  // The standard error box: error icon, title, message.
  virtual void ShowError(const std::string& title, const std::string& message) = 0;

  // The modal print dialog: true when the user confirmed it.
  virtual bool PrintDialog() = 0;
  // Prints the window as an image on the printer chosen in the dialog.
  virtual void PrintWindow() = 0;

  // Plays the recording's samples at its own rate and returns when they have
  // ended. Throws SonavelError when they cannot be played.
  virtual void PlaySound(const RecordingSamples& recording) = 0;

  // Lets the window repaint in the middle of a long handler (a load); the
  // user's input waits until the handler has ended.
  virtual void KeepResponsive() {}

  // The folder that listening keeps its recordings in, made when missing:
  // a folder of its own among the user's music. Throws SonavelError when it
  // cannot be made.
  virtual std::string RecordingsFolder() = 0;

  // Ends the program at once, without asking.
  virtual void Quit() = 0;
};

}  // namespace sonavel
