/*
 * Builds the program's objects in order of dependence, connects them and runs the event loop,
 * whose exit code it returns. They are locals destroyed in reverse order, so the view goes before
 * the window it refers to, and the application last.
 */
#include "app/qt/run_sonavel.h"

#include <QApplication>
#include <string>
#include <vector>

#include "app/label_font.h"
#include "app/qt/qt_glyphs.h"
#include "app/qt/qt_language.h"
#include "app/qt/qt_platform.h"
#include "app/qt/sonavel_view.h"
#include "app/window/sonavel_window.h"
#include "decode/ffmpeg_decoder.h"

namespace sonavel {

int RunSonavel(int argc, char** argv, const Edition& edition) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Sonavel");
  const QFont font = WindowFont();
  QApplication::setFont(font);
  const std::unique_ptr<QTranslator> qt_language = InstallQtTranslations(edition);

  // Skips the program's name; the min keeps the range valid when argc is 0.
  std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  LabelFont label_font;
  QtPlatform platform(edition);
  TSonavel window(*state, platform, edition, label_font);
  FfmpegDecoder other_formats;
  window.SetDecoder(&other_formats);
  SonavelView view(window, font);
  // Set before FormCreate, so that a dialog opened there has its parent.
  platform.SetWindow(&view);
  window.Guarded([&] { window.FormCreate(arguments); });
  view.show();
  return QApplication::exec();
}

}  // namespace sonavel
