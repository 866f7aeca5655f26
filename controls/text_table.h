#pragma once

#include <string>
#include <utility>
#include <vector>

#include "controls/control.h"

namespace sonavel {

// A row of a table: the cells it shows, the line a copy of it gives (every
// field, as a file of the same rows holds it), and a hint of more.
struct TableRow {
  std::vector<std::string> cells;
  std::string copy;
  std::string hint;
  bool muted = false;  // shown fainter: a row without a result
  bool operator==(const TableRow&) const = default;
};

// A table that grows by rows, whose rows the user can select and copy.
class TextTable : public Control {
 public:
  const std::vector<std::string>& Headings() const { return headings_; }
  void SetHeadings(std::vector<std::string> headings) {
    SetAndNotify(headings_, std::move(headings));
  }
  // The line a copy starts with, naming the fields of the rows' copies.
  const std::string& CopyHeading() const { return copy_heading_; }
  void SetCopyHeading(std::string heading) { SetAndNotify(copy_heading_, std::move(heading)); }

  const std::vector<TableRow>& Rows() const { return rows_; }
  void AddRow(TableRow row) {
    rows_.push_back(std::move(row));
    NotifyView();
  }
  void Clear() { SetAndNotify(rows_, std::vector<TableRow>{}); }

  // The copy of the rows `selected` (indices, in any order): the copy
  // heading, then each row's line in the table's order, each ending in "\n".
  std::string CopyText(std::vector<int> selected) const;

 private:
  std::vector<std::string> headings_;
  std::string copy_heading_;
  std::vector<TableRow> rows_;
};

}  // namespace sonavel
