#pragma once

#include <QWidget>

#include "app/window/sonavel_window.h"
#include "controls/overview_strip.h"

namespace sonavel {

// The overview strip of a long recording: its level over time as bars, the
// part in the store as a highlighted span. A press or drag with the left
// button moves the part, inside the window's error boundary.
class OverviewView : public QWidget {
 public:
  OverviewView(OverviewStrip& model, TSonavel& window, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  OverviewStrip& model_;
  TSonavel& window_;
};

}  // namespace sonavel
