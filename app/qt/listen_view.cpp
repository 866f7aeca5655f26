/*
 * Shows the listening picture and the table of passes, and copies table rows to the clipboard.
 * ModelChanged brings the table up to date by comparing the model's row count with shown_rows_, so
 * rows are normally only added. Row numbers in the widget match those in the model, which lets
 * CopyRows hand the selected numbers straight to the model for the text.
 */
#include "app/qt/listen_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "app/qt/qt_picture.h"

namespace sonavel {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ListenPictureView::ListenPictureView(const Image& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  // paintEvent fills the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ListenPictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QImage picture =
      PictureImage(model_.Picture(), model_.PictureWidth(), model_.PictureHeight());
  if (!picture.isNull()) painter.drawImage(0, 0, picture);
}

// The model and the texts are held by reference and must outlive the table. The last call fills in
// rows the model already has.
ListenTableView::ListenTableView(const TextTable& model, const ListenTexts& texts, QWidget* parent)
    : QTableWidget(parent), model_(model), texts_(texts) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setAlternatingRowColors(true);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setStretchLastSection(true);
  ModelChanged();
}

void ListenTableView::ModelChanged() {
  const std::vector<std::string>& headings = model_.Headings();
  if (columnCount() != static_cast<int>(headings.size()))
    setColumnCount(static_cast<int>(headings.size()));
  QStringList labels;
  for (const std::string& heading : headings) labels << Text(heading);
  setHorizontalHeaderLabels(labels);
  const std::vector<TableRow>& rows = model_.Rows();
  // A cleared table starts again; a grown one adds only its new rows.
  if (static_cast<int>(rows.size()) < shown_rows_) {
    setRowCount(0);
    shown_rows_ = 0;
  }
  for (int r = shown_rows_; r < static_cast<int>(rows.size()); ++r) {
    const TableRow& row = rows[static_cast<size_t>(r)];
    insertRow(r);
    // Cells beyond the last heading have no column and are left out.
    for (int c = 0; c < static_cast<int>(row.cells.size()) && c < columnCount(); ++c) {
      auto* item = new QTableWidgetItem(Text(row.cells[static_cast<size_t>(c)]));
      item->setToolTip(Text(row.hint));
      if (row.muted) item->setForeground(QColor(0x80, 0x80, 0x80));
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item.
      setItem(r, c, item);
    }
  }
  // Must come before shown_rows_ is updated. Without new rows the table stays where the user
  // scrolled it.
  if (static_cast<int>(rows.size()) > shown_rows_) scrollToBottom();
  shown_rows_ = static_cast<int>(rows.size());
}

void ListenTableView::CopyRows(bool all) {
  std::vector<int> rows;
  if (all) {
    for (int r = 0; r < rowCount(); ++r) rows.push_back(r);
  } else {
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  }
  const std::string text = model_.CopyText(rows);
  // With nothing to copy, the clipboard keeps what it held.
  if (!text.empty()) QApplication::clipboard()->setText(Text(text));
}

// The table's own copy goes before the window's, which copies the picture.
bool ListenTableView::event(QEvent* event) {
  // Qt asks with this event before it runs a shortcut; accepting it makes the keys arrive in
  // keyPressEvent as an ordinary key press.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    event->accept();
    return true;
  }
  return QTableWidget::event(event);
}

void ListenTableView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyRows(false);
    // The base class would otherwise answer the same keys by copying just the current cell.
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void ListenTableView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(Text(texts_.Copy), [this] { CopyRows(false); });
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(selectionModel()->hasSelection());
  menu.addAction(Text(texts_.CopyAll), [this] { CopyRows(true); })->setEnabled(rowCount() > 0);
  // Blocks until the menu closes, so the menu can live on the stack and its actions can use
  // `this`.
  menu.exec(event->globalPos());
}

}  // namespace sonavel
