#pragma once

namespace sonavel {

// The services of the desktop that the program calls besides its controls.
// The application implements them on the real toolkit; tests use fakes.
class Platform {
 public:
  virtual ~Platform() = default;

  // Blocks the calling thread; paces the 1D view.
  virtual void Sleep(int milliseconds) = 0;
};

}  // namespace sonavel
