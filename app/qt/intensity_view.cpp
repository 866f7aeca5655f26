/*
 * Shows the intensity picture and turns the mouse and the keys into zooms, pans and resets of the
 * window's intensity view. The keys use the same two handlers as the wheel and the drag, with the
 * middle of the plot standing in for the pointer. A left press starts a drag, each move then pans
 * from the last place to the new one, and the release ends it.
 */
#include "app/qt/intensity_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/qt/qt_picture.h"

namespace sonavel {
namespace {

constexpr int kKeyPan = 40;  // pixels an arrow key moves the view

}  // namespace

IntensityView::IntensityView(Image& model, TSonavel& window, QWidget* parent)
    : QWidget(parent), model_(model), window_(window) {
  // Qt leaves the background alone, so paintEvent must cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);  // its keys, once clicked
  setCursor(Qt::CrossCursor);
}

QPoint IntensityView::Middle() const {
  // The geometry is asked for at each key press, so the middle follows the plot when its size
  // changes.
  const IntensityGeometry geometry = window_.Intensity().Geometry();
  return {geometry.left + geometry.plot_width / 2, geometry.top + geometry.plot_height / 2};
}

void IntensityView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QImage picture =
      PictureImage(model_.Picture(), model_.PictureWidth(), model_.PictureHeight());
  if (!picture.isNull()) painter.drawImage(0, 0, picture);
}

void IntensityView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  drag_last_ = event->position().toPoint();
  setCursor(Qt::ClosedHandCursor);
}

void IntensityView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A drag goes on outside the widget as well. Moving drag_last_ along makes each pan cover only
  // the newest stretch, and the read-out is left alone during that move.
  if (dragging_ && at != drag_last_) {
    const QPoint from = drag_last_;
    drag_last_ = at;
    window_.Guarded([&] { window_.IntensityPan(from.x(), from.y(), at.x(), at.y()); });
    return;
  }
  if (!rect().contains(at)) return;
  window_.Guarded([&] { window_.IntensityMouseMove(at.x(), at.y()); });
}

void IntensityView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  setCursor(Qt::CrossCursor);
}

void IntensityView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt sends this event in place of the second press. Handling it here keeps the base class from
  // passing it to mousePressEvent, which would start a drag.
  dragging_ = false;
  window_.Guarded([&] { window_.IntensityReset(); });
}

void IntensityView::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int steps = wheel_.Take(event->angleDelta().y());
  if (steps == 0) return;
  const QPoint at = event->position().toPoint();
  const bool times = event->modifiers().testFlag(Qt::ControlModifier);
  window_.Guarded([&] { window_.IntensityWheel(at.x(), at.y(), steps, times); });
}

void IntensityView::keyPressEvent(QKeyEvent* event) {
  const QPoint middle = Middle();
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  auto zoom = [&](int steps, bool times) {
    window_.Guarded([&] { window_.IntensityWheel(middle.x(), middle.y(), steps, times); });
  };
  auto pan = [&](int dx, int dy) {
    window_.Guarded(
        [&] { window_.IntensityPan(middle.x(), middle.y(), middle.x() + dx, middle.y() + dy); });
  };
  switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift and the equals key, so the bare key zooms in too.
    case Qt::Key_Equal:
      zoom(1, control);
      break;
    case Qt::Key_Minus:
      zoom(-1, control);
      break;
    case Qt::Key_PageUp:
      // Page Up and Page Down zoom the times whether or not Ctrl is held.
      zoom(1, true);
      break;
    case Qt::Key_PageDown:
      zoom(-1, true);
      break;
    // The arrow moves the view that way: the picture moves the other.
    case Qt::Key_Left:
      // With the middle at x = 300 this pans from 300 to 340: the picture goes 40 pixels right,
      // and the view shows what lay to the left.
      pan(kKeyPan, 0);
      break;
    case Qt::Key_Right:
      pan(-kKeyPan, 0);
      break;
    case Qt::Key_Up:
      pan(0, kKeyPan);
      break;
    case Qt::Key_Down:
      pan(0, -kKeyPan);
      break;
    case Qt::Key_Home:
    case Qt::Key_0:
      window_.Guarded([&] { window_.IntensityReset(); });
      break;
    default:
      // Keys not used here go to the base class, and the return skips accept() so that a parent
      // widget may still take them.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void IntensityView::leaveEvent(QEvent* event) {
  wheel_.Forget();
  window_.Guarded([&] { window_.IntensityMouseLeave(); });
  QWidget::leaveEvent(event);
}

}  // namespace sonavel
