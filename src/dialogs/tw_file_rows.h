// The rows of the Found files and Deleted files lists over a run's found-file list,
// without a toolkit. A row refers to its entry by index; its texts are derived when they
// are asked for, and sorting permutes the rows, so that a run of 100,000 entries costs
// one small record per row. Any list view sits on it that asks for rows by index: a Qt
// item model, or an owner-data list view of the system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/tw_helper.h"

class TTWFileList;
struct TTWRecordFile;

// Found files: a tick box column ("Delete") before Type, Name, Group, Size (KB), the
// row's caption empty. Deleted files: no tick boxes, the Type text is the caption.
enum class TTWRowsLayout { Select, Deleted };

// Both review windows are resizable, never below this size.
inline constexpr int TW_REVIEW_MIN_WIDTH = 600;
inline constexpr int TW_REVIEW_MIN_HEIGHT = 300;
// FormCanResize of both: the request raised to the minimum; always allowed.
bool ReviewFormCanResize(int& NewWidth, int& NewHeight);
// The total under both lists: SizeToMB of Bytes, a space and the translated "MB".
std::string ReviewSizeText(int64_t Bytes);

// One row: the entry it shows. A record, so that what a row carries besides can grow.
struct TTWFileRow {
  int Entry = 0;
};

// Told what changed, so that a view can redraw. The "about to" calls come before the
// rows change, the others after.
class TTWFileRowsListener {
 public:
  virtual ~TTWFileRowsListener() = default;
  virtual void RowsAboutToBeReset() {}
  virtual void RowsReset() {}
  virtual void RowsAboutToBeSorted() {}
  // NewRowOf[old row] is the row it has now.
  virtual void RowsSorted(const std::vector<int>& NewRowOf) { (void)NewRowOf; }
  // The tick boxes of rows First..Last may have changed.
  virtual void RowsTicked(int First, int Last) {
    (void)First;
    (void)Last;
  }
};

class TTWFileRows {
 public:
  using TCompare = std::function<int(const TTWListRow&, const TTWListRow&)>;
  enum class TTick { Off, On, Flip };

  explicit TTWFileRows(TTWRowsLayout Layout) : FLayout(Layout) {}
  TTWFileRows(const TTWFileRows&) = delete;
  TTWFileRows& operator=(const TTWFileRows&) = delete;

  void SetListener(TTWFileRowsListener* Listener) { FListener = Listener; }

  TTWRowsLayout Layout() const { return FLayout; }
  bool HasTicks() const { return FLayout == TTWRowsLayout::Select; }
  int ColumnCount() const { return HasTicks() ? 5 : 4; }
  int SizeColumn() const { return HasTicks() ? 4 : 3; }
  // How CompareItems compares Column (TW_COLUMN_*); text for a column out of range.
  int ColumnKind(int Column) const;

  // Rows for the entries of List at Entries (in that order). List must outlive the rows.
  void SetRows(TTWFileList* List, const std::vector<int>& Entries);
  void Clear();

  int RowCount() const { return static_cast<int>(FRows.size()); }
  int EntryIndex(int Row) const { return FRows[static_cast<size_t>(Row)].Entry; }
  TTWRecordFile& Entry(int Row) const;
  bool Ticked(int Row) const;
  // The text of Column as the list shows it (the tick column has none).
  std::string ColumnText(int Row, int Column) const;
  // The row as CompareItems sees it, with every column filled.
  TTWListRow ListRow(int Row) const;

  // Reorders the rows by Compare, given rows with only Column filled (and the tick).
  // Rows that compare equal keep their order.
  void Sort(int Column, const TCompare& Compare);

  // Sets the tick of the given rows (Flip: the opposite of each one's own), writing the
  // entries' Checked flags. Returns the change of the ticked total in bytes; LastChanged
  // is the last row (in the order given) whose tick changed, -1 when none did. Rows
  // already as wanted are not counted again; rows out of range are passed over.
  int64_t SetTicks(const std::vector<int>& Rows, TTick Tick, int& LastChanged);
  int64_t SetAllTicks(bool Ticked, int& LastChanged);

 private:
  TTWRowsLayout FLayout;
  TTWFileList* FList = nullptr;
  std::vector<TTWFileRow> FRows;  // in display order
  TTWFileRowsListener* FListener = nullptr;
};
