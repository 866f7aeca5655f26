// The window's handlers for measuring by hand: read-out, zoom, comb.
#include "app/sonavel_window.h"

namespace sonavel {

void TSonavel::Image1MouseMove(int /*x*/, int /*y*/, bool /*shift*/) {}
void TSonavel::Image1MouseLeave() {}
void TSonavel::Image1Wheel(int /*x*/, int /*steps*/) {}
void TSonavel::Image1Pan(int /*from_x*/, int /*to_x*/) {}
void TSonavel::Image1DoubleClick() {}
void TSonavel::EscapePressed() { CancelMeasurement(); }

}  // namespace sonavel
