#pragma once

#include <QWidget>
#include <functional>

#include "controls/picture_axis.h"

namespace sonavel {

// A scale beside the picture: the frequency scale as a strip under it, ticks
// at the top with their texts centred below; the time scale as a strip on
// its right, ticks at the left with their texts beside them. Tick positions
// count from the picture's edge, which is the strip's own edge too.
class PictureAxisView : public QWidget {
 public:
  PictureAxisView(const PictureAxis& model, Qt::Orientation along, QWidget* parent);

  // Takes double clicks (the frequency scale's: the whole span again); other
  // clicks and the wheel still go to what lies around the scale.
  void OnDoubleClick(std::function<void()> handler);

  static constexpr int kTickLength = 3;
  static constexpr int kFontPixels = 9;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const PictureAxis& model_;
  Qt::Orientation along_;  // Horizontal: under the picture; Vertical: beside it
  std::function<void()> double_click_;
};

}  // namespace sonavel
