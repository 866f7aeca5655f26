#pragma once

#include <QFrame>

#include "controls/result_panel.h"

class QVBoxLayout;

namespace sonavel {

// The result panel: its lines one under another, the speed to take large,
// warnings and refusals in colour, the two-click reading small; every text
// can be selected and copied.
class ResultPanelView : public QFrame {
 public:
  ResultPanelView(const ResultPanel& model, QWidget* parent);

  // Shows the model's lines anew.
  void ModelChanged();

  static constexpr int kSpeedPixels = 26;

 private:
  const ResultPanel& model_;
  QVBoxLayout* column_;
  std::vector<PanelLine> shown_;
};

}  // namespace sonavel
