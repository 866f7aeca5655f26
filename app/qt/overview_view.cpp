/*
 * Draws the recording's levels as one bar per pixel column, with the shown part marked over them,
 * and passes left presses and drags to the strip model. The model does the conversion from frames
 * to columns, so painting and mouse use the same x.
 */
#include "app/qt/overview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace sonavel {
namespace {

const QColor kBackground(0xF4, 0xF4, 0xF4);
const QColor kBar(0x70, 0x70, 0x70);
const QColor kPartFill(0x30, 0x60, 0xE0, 0x50);
const QColor kPartEdge(0x10, 0x30, 0xC0);
constexpr int kMargin = 3;  // above and below the bars

}  // namespace

OverviewView::OverviewView(OverviewStrip& model, TSonavel& window, QWidget* parent)
    : QWidget(parent), model_(model), window_(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
}

void OverviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  // The model's columns are the widget's pixels.
  const int columns = width();
  // At least one pixel, even when the widget is lower than its two margins.
  const int room = std::max(height() - 2 * kMargin, 1);
  const std::vector<float> bars = OverviewBars(model_.Levels(), columns);
  painter.setPen(kBar);
  for (int x = 0; x < columns; ++x) {
    // Rounded to the nearest pixel: at a height of 40 the room is 34, and a level of 0.25 gives
    // 8.5, so a bar of 9 from y = 28 to 36.
    const int bar = static_cast<int>(bars[static_cast<size_t>(x)] * room + 0.5f);
    if (bar > 0) painter.drawLine(x, height() - kMargin - bar, x, height() - kMargin - 1);
  }
  if (model_.PartFrames() > 0) {
    const int left = model_.XOfFrame(model_.PartStart());
    // A very short part would vanish, so it is at least 2 pixels wide.
    const int right = std::max(model_.XOfFrame(model_.PartStart() + model_.PartFrames()), left + 2);
    const QRect part(left, 0, right - left, height());
    painter.fillRect(part, kPartFill);
    painter.setPen(kPartEdge);
    // drawRect with a one-pixel pen reaches one pixel beyond the given width and height, hence the
    // smaller rectangle.
    painter.drawRect(part.adjusted(0, 0, -1, -1));
  }
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, 0, width() - 1, 0);
}

void OverviewView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int x = event->position().toPoint().x();
  window_.Guarded([&] { model_.Press(x); });
}

void OverviewView::mouseMoveEvent(QMouseEvent* event) {
  // A move's button() names no button, so the held ones are asked for; drags with other buttons
  // are ignored.
  if (!(event->buttons() & Qt::LeftButton)) return;
  const int x = event->position().toPoint().x();
  window_.Guarded([&] { model_.Drag(x); });
}

}  // namespace sonavel
