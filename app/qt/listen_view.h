#pragma once

#include <QTableWidget>
#include <QWidget>

#include "controls/edition.h"
#include "controls/image.h"
#include "controls/text_table.h"

namespace sonavel {

// The picture while listening: ListenImage's pixels, nothing more; the
// window's timer draws it anew as the sound comes.
class ListenPictureView : public QWidget {
 public:
  ListenPictureView(const Image& model, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Image& model_;
};

// The passes heard: one row each, the newest in view. Rows are selected
// whole; Ctrl+C and the menu copy them with every field, as the table file
// beside the recording holds them, for a spreadsheet or a message.
class ListenTableView : public QTableWidget {
 public:
  ListenTableView(const TextTable& model, const ListenTexts& texts, QWidget* parent);

  // Shows the model's rows anew; only the new rows when it grew.
  void ModelChanged();
  // The copy of the rows selected, or of all, onto the clipboard.
  void CopyRows(bool all);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  const TextTable& model_;
  const ListenTexts& texts_;
  int shown_rows_ = 0;
};

}  // namespace sonavel
