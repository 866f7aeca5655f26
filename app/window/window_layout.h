#pragma once

#include "controls/edition.h"
#include "controls/window_controls.h"

namespace sonavel {

// The window's size at 96 pixels per inch: its outer size, and the frame that
// the outer size adds to the client area (title bar and borders).
inline constexpr int kDesignWidth = 846;
inline constexpr int kDesignHeight = 438;
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 34;
inline constexpr int kStatusBarHeight = 21;  // anchored at the bottom of the client area
// The overview strip of a long recording, above the status bar; the window
// grows by its height while it shows. The status bar's extra panel shows the part's start.
inline constexpr int kOverviewHeight = 40;
inline constexpr int kPartPanelWidth = 120;
// The time scale right of the picture widens the window by this much; the
// window's outer size leaves it out too.
inline constexpr int kTimeAxisWidth = 34;

// Gives the controls the edition's places, captions, hints, items and
// start values, and hides those that the edition's window does not have.
// Runs before any handler is attached.
void ApplyLayout(WindowControls& w, const Edition& edition);

// The edition's layout entry of a control, or nullptr when the edition's window lacks it.
const ControlLayout* LayoutOf(const Edition& edition, std::string_view name);

}  // namespace sonavel
