#include "app/qt/picture_axis_view.h"

#include <QPainter>

namespace sonavel {

PictureAxisView::PictureAxisView(const PictureAxis& model, Qt::Orientation along, QWidget* parent)
    : QWidget(parent), model_(model), along_(along) {
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);
  // Clicks and the wheel belong to what lies around the scale, not to it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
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
      const int width = metrics.horizontalAdvance(text);
      painter.drawText(QRect(tick.at - width / 2 - 1, kTickLength - 1, width + 2, height()),
                       Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
      painter.drawLine(0, tick.at, kTickLength - 1, tick.at);
      if (text.isEmpty()) continue;
      const int line = metrics.height();
      painter.drawText(QRect(kTickLength + 2, tick.at - line / 2, width(), line),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  }
}

}  // namespace sonavel
