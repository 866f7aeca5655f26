/*
 * Paints a scale's ticks and texts, asking the model for them at each paint, so a changed scale
 * needs only a repaint. The strip lets the mouse through until a double-click handler is set; from
 * then on Qt delivers mouse events to it.
 */
#include "app/qt/picture_axis_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace sonavel {

PictureAxisView::PictureAxisView(const PictureAxis& model, Qt::Orientation along, QWidget* parent)
    : QWidget(parent), model_(model), along_(along) {
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);
  // Clicks and the wheel belong to what lies around the scale, not to it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureAxisView::OnDoubleClick(std::function<void()> handler) {
  double_click_ = std::move(handler);
  // An empty handler makes the strip transparent to the mouse again.
  setAttribute(Qt::WA_TransparentForMouseEvents, !double_click_);
}

void PictureAxisView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!double_click_ || event->button() != Qt::LeftButton) {
    // Qt offers an ignored event to the parent widget.
    event->ignore();
    return;
  }
  double_click_();
}

void PictureAxisView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  for (const AxisTick& tick : model_.Ticks()) {
    const QString text = QString::fromStdString(tick.text);
    if (along_ == Qt::Horizontal) {
      painter.drawLine(tick.at, 0, tick.at, kTickLength - 1);
      if (text.isEmpty()) continue;
      // Centred under the tick, but whole: the texts at the ends move inside.
      const int text_width = metrics.horizontalAdvance(text) + 2;
      // In a strip 200 wide, a text 30 wide at tick 195 would start at 180; the clamp gives 170.
      // The inner max keeps the upper bound at 0 or more when the text is wider than the strip, as
      // std::clamp needs ordered bounds.
      const int left = std::clamp(tick.at - text_width / 2, 0, std::max(0, width() - text_width));
      painter.drawText(QRect(left, kTickLength - 1, text_width, height()),
                       Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
      painter.drawLine(0, tick.at, kTickLength - 1, tick.at);
      if (text.isEmpty()) continue;
      const int line = metrics.height();
      const int top = std::clamp(tick.at - line / 2, 0, std::max(0, height() - line));
      painter.drawText(QRect(kTickLength + 2, top, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
    }
  }
}

}  // namespace sonavel
