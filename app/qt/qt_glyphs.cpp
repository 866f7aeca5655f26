/*
 * Chooses the window's font and turns a font into masks of one byte per pixel, drawn once in the
 * constructor, so that a lookup is only an array access.
 */
#include "app/qt/qt_glyphs.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace sonavel {

QFont WindowFont() {
  QFont font;
  font.setFamilies({"Liberation Sans", "Arimo", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

QtGlyphSet::QtGlyphSet(const QFont& font) {
  QFont crisp = font;
  crisp.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(crisp);
  height_ = metrics.height();
  for (int i = 0; i < static_cast<int>(glyphs_.size()); ++i) {
    const QChar c(' ' + i);
    Glyph& glyph = glyphs_[i];
    // A QImage of width 0 is null and cannot be painted on.
    glyph.advance = std::max(1, metrics.horizontalAdvance(c));
    QImage image(glyph.advance, height_, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(crisp);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), QString(c));
    painter.end();
    glyph.ink.assign(static_cast<size_t>(glyph.advance) * height_, 0);
    for (int y = 0; y < height_; ++y) {
      // QImage pads its rows to four bytes, while ink is packed at advance bytes per row.
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < glyph.advance; ++x)
        glyph.ink[y * glyph.advance + x] = row[x] < 128 ? 1 : 0;
    }
  }
}

const Glyph& QtGlyphSet::Get(char c) const {
  // 'A' (65) gives 33; byte 228 gives 196, beyond the 95 glyphs, and falls back to the space.
  const int index = static_cast<unsigned char>(c) - ' ';
  return glyphs_[index >= 0 && index < static_cast<int>(glyphs_.size()) ? index : 0];
}

}  // namespace sonavel
