#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controls/glyphs.h"
#include "controls/offscreen_bitmap.h"
#include "controls/picture_axis.h"

namespace sonavel {

// What the annotated picture says above the picture, one line each.
struct PictureNotes {
  std::string file;    // the recording's name, with its temperature
  std::string result;  // the speed, the measured passes
};

// Gaps of the annotated picture: between the notes and the picture, and the
// length of a scale's tick.
inline constexpr int kNotesGap = 4;
inline constexpr int kTickLength = 4;

// The picture as the window shows it, with its scales and notes around it:
// the notes above, the frequency scale (ticks measured from the picture's
// left edge) below, the time scale (from its top edge) right of it. The
// picture's own pixels stand unchanged at (0, PictureTop()). Texts are drawn
// in the label font, which has ASCII alone: the others are spelled out.
OffscreenBitmap AnnotatedPicture(std::span<const uint32_t> pixels, int width, int height,
                                 const std::vector<AxisTick>& frequency_ticks,
                                 const std::vector<AxisTick>& time_ticks, const PictureNotes& notes,
                                 const GlyphSet& font);

// The row the picture starts at in the annotated one.
int AnnotatedPictureTop(const GlyphSet& font);

// `text` in the characters the label font has: arrows, dashes, signs and
// German letters written out in ASCII, what is left beyond it left out.
std::string AsciiText(std::string text);

}  // namespace sonavel
