/*
 * Paints the window's picture with the comb on top and turns Qt mouse events into calls of the
 * window's handlers. Each event goes through a callback in input_, run inside window_.Guarded.
 * Painting keeps a copy of the comb it drew, and ModelChanged compares the model against that
 * copy. The pointer's last place and the Shift state are kept between events, so that a change of
 * Shift alone can repeat the last move.
 */
#include "app/qt/image_view.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "app/qt/qt_picture.h"

namespace sonavel {
namespace {

// Dark grey, faint enough that the lines under it stay readable; the
// frequency itself a little stronger than its multiples and fractions.
const QColor kCombLine(40, 40, 40, 90);
const QColor kCombLineItself(40, 40, 40, 150);
const QColor kCombText(40, 40, 40, 170);
const QColor kCombLabelBox(255, 255, 255, 210);
constexpr int kCombFontPixels = 9;

}  // namespace

// The model and the window are held by reference, and the callbacks keep a plain pointer to the
// window, so both must outlive this widget.
ImageView::ImageView(Image& model, TSonavel& window, QWidget* parent)
    : QWidget(parent), model_(model), window_(window) {
  // Qt no longer clears the background before painting, so paintEvent has to fill the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt sends moves only while a button is held, and the read-out would not
  // follow the pointer.
  setMouseTracking(true);
  TSonavel* handlers = &window;
  input_ = {
      .mouse_down = [handlers](MouseButton b, int x, int y) { handlers->Image1MouseDown(b, x, y); },
      .measure_line = [handlers](int x, int y) { handlers->Image1MeasureLine(x, y); },
      .mouse_move = [handlers](int x, int y,
                               bool shift) { handlers->Image1MouseMove(x, y, shift); },
      .mouse_leave = [handlers] { handlers->Image1MouseLeave(); },
      .wheel = [handlers](int x, int steps) { handlers->Image1Wheel(x, steps); },
      .pan = [handlers](int from_x, int to_x) { handlers->Image1Pan(from_x, to_x); },
  };
}

// Pressing Shift causes no mouse event, so the last move is sent again with the new state. A
// repeat of the same state does nothing. The state is stored even when the pointer is elsewhere.
void ImageView::ShiftChanged(bool down) {
  if (down == shift_) return;
  shift_ = down;
  if (!inside_ || !isEnabled()) return;
  const QPoint at = last_;
  window_.Guarded([&] { input_.mouse_move(at.x(), at.y(), down); });
}

void ImageView::ModelChanged() {
  // Only a different comb asks for a repaint here; a new picture with the same comb does not.
  if (model_.Comb() != comb_shown_) update();
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QImage picture =
      PictureImage(model_.Picture(), model_.PictureWidth(), model_.PictureHeight());
  if (!picture.isNull()) painter.drawImage(0, 0, picture);
  // Taken at paint time, so that the comb drawn and the one ModelChanged compares with are the
  // same.
  comb_shown_ = model_.Comb();
  PaintComb(painter);
}

// On the screen only: the picture model never holds the comb.
void ImageView::PaintComb(QPainter& painter) {
  if (comb_shown_.empty()) return;
  QFont small = font();
  small.setPixelSize(kCombFontPixels);
  painter.setFont(small);
  for (const CombMark& mark : comb_shown_) {
    // The middle of the pixel column, so that the line is one sharp pixel wide.
    const qreal x = std::floor(mark.x) + 0.5;
    QPen line(mark.k == 1 ? kCombLineItself : kCombLine);
    line.setStyle(Qt::DashLine);
    painter.setPen(line);
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
  }
  // The labels over every line, each on its own light box: a close line
  // never runs through a label's text.
  for (const CombMark& mark : comb_shown_) {
    if (mark.label_row < 0) continue;  // no room beside its neighbours
    const qreal x = std::floor(mark.x) + 0.5;
    const QString label = QString(mark.multiple ? "×%1" : "/%1").arg(mark.k);
    // Label rows are 12 pixels apart and the boxes 11 high, so row 0 starts at 2, row 1 at 14, and
    // one pixel stays free between them.
    const qreal top = 2 + mark.label_row * (kCombFontPixels + 3);
    const QRectF box(x + 2, top, painter.fontMetrics().horizontalAdvance(label) + 1,
                     kCombFontPixels + 2);
    painter.fillRect(box, kCombLabelBox);
    painter.setPen(kCombText);
    painter.drawText(QRectF(x + 2, top, 40, kCombFontPixels + 4), Qt::AlignLeft | Qt::AlignTop,
                     label);
  }
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  MouseButton button = event->button() == Qt::LeftButton    ? MouseButton::Left
                       : event->button() == Qt::RightButton ? MouseButton::Right
                                                            : MouseButton::Middle;
  const QPoint at = event->position().toPoint();
  // Returns before mouse_down, so one click either measures or reaches the marker handler, not
  // both.
  if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier)) {
    window_.Guarded([&] { input_.measure_line(at.x(), at.y()); });
    return;
  }
  // The drag starts from this column; without it the first pan would be measured from where an
  // earlier drag ended.
  if (event->button() == Qt::MiddleButton) pan_x_ = at.x();
  window_.Guarded([&] { input_.mouse_down(button, at.x(), at.y()); });
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  shift_ = event->modifiers().testFlag(Qt::ShiftModifier);
  if (event->buttons().testFlag(Qt::MiddleButton) && at.x() != pan_x_) {
    // Each move pans only by what is new: pressed at 100 and moved to 104 and then 110, the
    // handler gets (100, 104) and (104, 110).
    const int from = pan_x_;
    pan_x_ = at.x();
    window_.Guarded([&] { input_.pan(from, at.x()); });
  }
  // A drag goes on outside the drawing; the read-out is of the drawing alone.
  inside_ = rect().contains(at);
  if (!inside_) return;
  last_ = at;
  const bool shift = shift_;
  window_.Guarded([&] { input_.mouse_move(at.x(), at.y(), shift); });
}

void ImageView::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int steps = wheel_.Take(event->angleDelta().y());
  // No whole step came of this turn, so the window hears nothing.
  if (steps == 0) return;
  const int x = event->position().toPoint().x();
  window_.Guarded([&] { input_.wheel(x, steps); });
}

void ImageView::enterEvent(QEnterEvent* event) {
  inside_ = true;
  // Gives ShiftChanged a valid place even before the first move inside the drawing.
  last_ = event->position().toPoint();
  QWidget::enterEvent(event);
}

void ImageView::leaveEvent(QEvent* event) {
  inside_ = false;
  wheel_.Forget();
  window_.Guarded([&] { input_.mouse_leave(); });
  QWidget::leaveEvent(event);
}

}  // namespace sonavel
