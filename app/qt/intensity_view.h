#pragma once

#include <QPoint>
#include <QWidget>

#include "app/qt/wheel_notches.h"
#include "app/window/sonavel_window.h"

namespace sonavel {

// The intensity view on the screen: shows IntensityImage's picture and takes
// the wheel (the frequencies; with Ctrl, the times), drags with the left
// button, a double click and the keys (+ and -, with Ctrl for the times,
// Page Up and Page Down for the times, the arrows, Home and 0) into the
// window's intensity handlers. It never sets a marker.
class IntensityView : public QWidget {
 public:
  IntensityView(Image& model, TSonavel& window, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The middle of the plot, where keys zoom around.
  QPoint Middle() const;

  Image& model_;
  TSonavel& window_;
  bool dragging_ = false;
  QPoint drag_last_;
  WheelNotches wheel_;
};

}  // namespace sonavel
