#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/qt/wheel_notches.h"
#include "app/window/sonavel_window.h"

namespace sonavel {

// Where the drawing's mouse goes: the window's handlers, each run inside its
// error boundary. Tests may listen in between.
struct DrawingInput {
  std::function<void(MouseButton button, int x, int y)> mouse_down;
  std::function<void(int x, int y)> measure_line;  // Ctrl+left click
  std::function<void(int x, int y, bool shift)> mouse_move;
  std::function<void()> mouse_leave;
  std::function<void(int x, int steps)> wheel;
  std::function<void(int from_x, int to_x)> pan;
};

// The drawing: shows Image1's picture with the harmonic comb faintly over it,
// and takes the mouse into the window's handlers: clicks, moves, the wheel,
// drags with the middle button; a double click is two clicks. A left click
// with Ctrl held measures the line under it instead of setting a marker.
class ImageView : public QWidget {
 public:
  ImageView(Image& model, TSonavel& window, QWidget* parent);

  // Shift went down or up: while the pointer is over the drawing, the move
  // handler hears of it at the last place.
  void ShiftChanged(bool down);
  // The model changed: repaints when the comb differs from the one shown.
  void ModelChanged();
  DrawingInput& Input() { return input_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void PaintComb(QPainter& painter);

  Image& model_;
  TSonavel& window_;
  DrawingInput input_;
  std::vector<CombMark> comb_shown_;
  bool inside_ = false;  // the pointer is over the drawing
  QPoint last_;          // where it was last
  bool shift_ = false;
  int pan_x_ = 0;  // the column a middle-button drag was last at
  WheelNotches wheel_;
};

}  // namespace sonavel
