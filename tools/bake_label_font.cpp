// Writes the drawing's label font, as Qt rasterises it without anti-aliasing,
// into a C++ source file: the window and the command line then draw labels
// with the very same pixels, and the command line needs no font system.
//   bake_label_font OUT.cpp
#include <QGuiApplication>
#include <cstdio>

#include "app/qt/qt_glyphs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bake_label_font OUT.cpp\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QGuiApplication application(qt_argc, argv);
  const sonavel::QtGlyphSet glyphs(sonavel::WindowFont());
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by bake_label_font from the window's font; do not edit.\n");
  std::fprintf(out, "#include \"app/label_font.h\"\n\nnamespace sonavel {\n\n");
  std::fprintf(out, "const int kLabelFontHeight = %d;\n\n", glyphs.Height());
  std::fprintf(out, "// For ' ' to '~': the advance, then the ink row by row (1 inked).\n");
  std::fprintf(out, "const BakedGlyph kLabelGlyphs[95] = {\n");
  for (char c = ' '; c <= '~'; ++c) {
    const sonavel::Glyph& glyph = glyphs.Get(c);
    std::fprintf(out, "    {%d, \"", glyph.advance);
    for (uint8_t ink : glyph.ink) std::fputc(ink ? '1' : '0', out);
    std::fprintf(out, "\"},\n");
  }
  std::fprintf(out, "};\n\n}  // namespace sonavel\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
