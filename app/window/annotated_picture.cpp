/*
 * Builds a larger bitmap around a finished picture: two lines of notes above, frequency ticks
 * below, time ticks to the right. Label widths are measured first, as they decide the size of the
 * output; then the picture is copied unchanged and the scales are drawn around it. The notes pass
 * through AsciiText before they are measured, so the width fits what is drawn.
 */
#include "app/window/annotated_picture.h"

#include <algorithm>

#include "controls/number_format.h"

namespace sonavel {

std::string AsciiText(std::string text) {
  static const std::pair<const char*, const char*> kSpelled[] = {
      {"→", "->"}, {"±", "+-"}, {"–", "-"},  {"…", "..."}, {"°", ""},   {"×", "x"},  {"ä", "ae"},
      {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"},  {"Ü", "Ue"}, {"ß", "ss"}, {"µ", "u"},
  };
  // The spellings are replaced before the filter below, which would drop the bytes of these
  // characters: "ä" becomes "ae" instead of vanishing, and "20 °C" becomes "20 C".
  for (const auto& [from, to] : kSpelled) ReplaceAll(text, from, to);
  std::string ascii;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x80) ascii += c;
  return ascii;
}

// Two note lines with 2 rows of spacing each, then the gap: a font 10 high gives 28.
int AnnotatedPictureTop(const GlyphSet& font) { return 2 * (font.Height() + 2) + kNotesGap; }

OffscreenBitmap AnnotatedPicture(std::span<const uint32_t> pixels, int width, int height,
                                 const std::vector<AxisTick>& frequency_ticks,
                                 const std::vector<AxisTick>& time_ticks, const PictureNotes& notes,
                                 const GlyphSet& font) {
  const std::string file = AsciiText(notes.file), result = AsciiText(notes.result);
  OffscreenBitmap measure(font);
  int time_labels = 0;
  for (const AxisTick& tick : time_ticks)
    time_labels = std::max(time_labels, measure.TextWidth(tick.text));
  // The last frequency label may stand out right of the picture.
  int right = kTickLength + 2 + time_labels + 2;
  // A label is centred on its tick: at 600 in a picture 615 wide, a text 40 wide needs 7 columns
  // on the right.
  for (const AxisTick& tick : frequency_ticks)
    right = std::max(right, tick.at + measure.TextWidth(tick.text) / 2 + 2 - width);
  const int top = AnnotatedPictureTop(font);
  const int bottom = kTickLength + 1 + font.Height() + 2;
  const int total_width =
      std::max({width + right, measure.TextWidth(file) + 4, measure.TextWidth(result) + 4});
  OffscreenBitmap out(font, total_width, top + height + bottom);
  out.FillWhite();
  // The pixels are read row by row, so the span must hold at least width * height of them.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.SetPixel(x, top + y, pixels[static_cast<size_t>(y) * width + x]);

  out.SetFontColor(kBlack);
  out.TextOut(2, 1, file);
  out.TextOut(2, 1 + font.Height() + 2, result);
  out.SetPenColor(kBlack);
  out.SetPenMode(PenMode::Copy);
  const int base = top + height;
  for (const AxisTick& tick : frequency_ticks) {
    if (tick.at < 0 || tick.at >= width) continue;
    // A tick without text is a minor one and gets half the length.
    const int length = tick.text.empty() ? kTickLength / 2 : kTickLength;
    out.MoveTo(tick.at, base);
    out.LineTo(tick.at, base + length);
    if (!tick.text.empty())
      out.TextOut(std::max(0, tick.at - out.TextWidth(tick.text) / 2), base + kTickLength + 1,
                  tick.text);
  }
  for (const AxisTick& tick : time_ticks) {
    if (tick.at < 0 || tick.at >= height) continue;
    const int length = tick.text.empty() ? kTickLength / 2 : kTickLength;
    out.MoveTo(width, top + tick.at);
    out.LineTo(width + length, top + tick.at);
    // The label is centred on its tick but kept within the picture's rows.
    if (!tick.text.empty())
      out.TextOut(width + kTickLength + 2,
                  std::clamp(top + tick.at - font.Height() / 2, top, base - font.Height()),
                  tick.text);
  }
  return out;
}

}  // namespace sonavel
