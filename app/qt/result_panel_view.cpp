/*
 * Shows the model's lines as a scrolling column of labels, each styled by its line's role. The
 * constructor builds the frame and the empty column, then calls ModelChanged for the first fill.
 * Later calls compare the model's lines with the copy last shown and rebuild the whole column when
 * they differ.
 */
#include "app/qt/result_panel_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sonavel {
namespace {

struct LineStyle {
  int pixels;
  bool bold;
  const char* colour;  // nullptr: the palette's text colour
  int space_before;    // pixels above the line
};

LineStyle StyleOf(PanelRole role) {
  switch (role) {
    case PanelRole::Heading:
      return {12, true, "#404040", 8};
    case PanelRole::Speed:
      return {ResultPanelView::kSpeedPixels, true, nullptr, 0};
    case PanelRole::Detail:
      return {12, false, nullptr, 2};
    case PanelRole::Warning:
      return {12, false, "#a04000", 2};
    case PanelRole::Refusal:
      return {13, false, "#b00000", 2};
    case PanelRole::Aside:
      return {11, false, "#505050", 1};
  }
  // Without a default label the compiler can warn about a role that has no case; such a line would
  // get this plain style.
  return {12, false, nullptr, 0};
}

}  // namespace

ResultPanelView::ResultPanelView(const ResultPanel& model, QWidget* parent)
    : QFrame(parent), model_(model) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  QPalette colours = palette();
  // The frame fills itself with the Window colour, here set to that of text fields; the viewport
  // and the inner widget stay unfilled so that it shows through.
  colours.setColor(QPalette::Window, colours.color(QPalette::Base));
  setPalette(colours);
  // The lines scroll when they are more than the panel holds (the passes of
  // a speed trial): squeezed, the large numbers would be cut.
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* lines = new QWidget(scroll);
  lines->setAutoFillBackground(false);
  column_ = new QVBoxLayout(lines);
  column_->setContentsMargins(8, 0, 8, 6);
  column_->setSpacing(0);
  scroll->setWidget(lines);
  frame->addWidget(scroll);
  ModelChanged();
}

void ResultPanelView::ModelChanged() {
  // Unchanged lines keep their labels, and with them any text the user has selected.
  if (model_.Lines() == shown_) return;
  shown_ = model_.Lines();
  // Deleting a layout item leaves its widget alive, so both go; for spacings and the stretch
  // widget() is null, which delete accepts.
  while (QLayoutItem* item = column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const PanelLine& line : shown_) {
    const LineStyle style = StyleOf(line.role);
    if (style.space_before > 0) column_->addSpacing(style.space_before);
    auto* label = new QLabel(QString::fromStdString(line.text), column_->parentWidget());
    QFont font = label->font();
    font.setPixelSize(style.pixels);
    font.setBold(style.bold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (style.colour != nullptr) label->setStyleSheet(QString("color: %1").arg(style.colour));
    // The count includes spacings, so numbers can skip: a heading first is ResultLine1, a detail
    // after it ResultLine3.
    label->setObjectName(QString("ResultLine%1").arg(column_->count()));
    column_->addWidget(label);
  }
  // Takes the spare height, so that few lines stay together at the top.
  column_->addStretch(1);
}

}  // namespace sonavel
