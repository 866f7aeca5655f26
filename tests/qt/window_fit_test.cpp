// The real window at its smallest size: every control, the scales and the
// additions in the tool bar's row fit the client area and none covers another.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QToolBar>
#include <QWidget>

#include "app/window/picture_scales.h"
#include "app/window/window_layout.h"
#include "qt_window_fixture.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

class WindowFitTest : public test::QtWindowTest {
 protected:
  // The widgets placed on the window itself (not inside a group box) that show.
  std::vector<std::pair<std::string, QRect>> Shown(const Edition& edition) {
    std::vector<std::string> names = {"FrequencyAxis", "TimeAxis"};
    for (const ControlLayout& entry : edition.Layout)
      if (entry.parent.empty()) names.push_back(entry.name);
    std::vector<std::pair<std::string, QRect>> shown;
    for (const std::string& name : names) {
      QWidget* widget = view_->WidgetOf(name);
      if (widget == nullptr || widget->parentWidget() != view_.get() || !widget->isVisible())
        continue;
      shown.push_back({name, widget->geometry()});
    }
    return shown;
  }
};

TEST_F(WindowFitTest, AtTheSmallestSizeNothingIsCutOrCovered) {
  const std::string path = Write("tone.wav", test::ToneWav(2, 44100, 16, 20000));
  // The German window may go smaller; at this size it too must fit.
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    SCOPED_TRACE(edition->Name);
    if (!edition->ReadsCommandLine)
      test::WhenModal<QFileDialog>([path](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
      });
    Start(*edition, {path});
    view_->resize(kDesignWidth - kFrameWidth + kTimeAxisWidth, kDesignHeight - kFrameHeight);
    QApplication::processEvents();
    const QRect content(0, edition->ToolBarHeight, view_->width(),
                        view_->height() - kStatusBarHeight - edition->ToolBarHeight);
    const auto shown = Shown(*edition);
    ASSERT_GT(shown.size(), 10u);
    auto* bar = view_->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (size_t i = 0; i < shown.size(); ++i) {
      const auto& [name, place] = shown[i];
      SCOPED_TRACE(name);
      const bool in_bar_row = place.top() < edition->ToolBarHeight;
      if (in_bar_row) {
        // Beside the tool bar's buttons, never over one.
        EXPECT_LE(place.bottom(), edition->ToolBarHeight);
        for (QAction* action : bar->actions()) {
          QWidget* button = bar->widgetForAction(action);
          if (button == nullptr || !button->isVisible() || action->objectName().isEmpty()) continue;
          EXPECT_FALSE(place.intersects(button->geometry().translated(bar->pos())))
              << action->objectName().toStdString();
        }
      } else {
        EXPECT_TRUE(content.contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
      }
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(place.intersects(shown[j].second)) << "covers " << shown[j].first;
    }
    TearDown();
  }
}

TEST_F(WindowFitTest, TheCombLabelsRoomIsWideEnoughForTheirText) {
  // The comb's labels are 9 pixels high; its layout counts kCombCharWidth a character.
  QFont small = font_;  // the window's, which the drawing's comb takes
  small.setPixelSize(9);
  const QFontMetrics metrics(small);
  for (int k : {1, 6, 9, 10})
    for (bool multiple : {true, false}) {
      const QString label = QString(multiple ? "×%1" : "/%1").arg(k);
      const CombMark mark{0, k, multiple, 0};
      EXPECT_LE(metrics.horizontalAdvance(label), CombLabelSpan(mark).width) << label.toStdString();
    }
}

}  // namespace
}  // namespace sonavel
