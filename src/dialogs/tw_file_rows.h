// The rows of the Found files and Deleted files lists over a run's found-file list,
// without a toolkit. A row refers to its entry by index; its texts are derived when they
// are asked for, and sorting permutes the rows, so that a run of 100,000 entries costs
// one small record per row. Any list view sits on it that asks for rows by index: a Qt
// item model, or an owner-data list view of the system.
//
// A filter narrows the rows shown to those whose path holds a text; the rows filtered
// away keep their entries' ticks, and come back in the current order when the filter
// changes. Row numbers are those of the rows shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/tw_helper.h"

class TTWFileList;
class TTWPlatform;
struct TTWRecordFile;

// Found files: a tick box column ("Delete") before Type, Name, Group, Size (KB), the
// row's caption empty. Deleted files: no tick boxes, the Type text is the caption.
// NotDeleted: as Deleted, then why the entry was not deleted ("Reason").
enum class TTWRowsLayout { Select, Deleted, NotDeleted };

// Both review windows are resizable, never below this size.
inline constexpr int TW_REVIEW_MIN_WIDTH = 600;
inline constexpr int TW_REVIEW_MIN_HEIGHT = 300;
// FormCanResize of both: the request raised to the minimum; always allowed.
bool ReviewFormCanResize(int& NewWidth, int& NewHeight);
// The total under both lists: SizeToMB of Bytes, a space and the translated "MB".
std::string ReviewSizeText(int64_t Bytes);
// A name from disk (UTF-8 bytes, not necessarily valid) with the characters that reorder
// or hide text written as their codes ("\u202e"). The filter looks for its text in this
// form too.
std::string ReviewShownName(std::string_view Name);
// The name as the lists show it, in valid UTF-8: as ReviewShownName, and besides each
// control character as its visible symbol (U+2400 + code, U+2421 for DEL) and each
// stretch of bytes that is no UTF-8 as U+FFFD. Nothing in it is interpreted.
std::string ReviewDisplayName(std::string_view Name);
// How many entries a list holds: "1 entry", "250 entries"; with Shown below Total (a
// filter), "12 of 250 entries shown".
std::string ReviewCountText(int Shown, int Total);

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
  int ColumnCount() const { return FLayout == TTWRowsLayout::Deleted ? 4 : 5; }
  int SizeColumn() const { return HasTicks() ? 4 : 3; }
  int NameColumn() const { return HasTicks() ? 2 : 1; }
  // How CompareItems compares Column (TW_COLUMN_*); text for a column out of range.
  int ColumnKind(int Column) const;

  // Rows for the entries of List at Entries (in that order), the filter cleared. List
  // must outlive the rows.
  void SetRows(TTWFileList* List, const std::vector<int>& Entries);
  void Clear();

  // Shows only the rows whose path, as ReviewShownName shows it, holds Text (ASCII
  // letters in either case); empty shows every row.
  void SetFilter(std::string_view Text);
  const std::string& Filter() const { return FFilter; }
  // Every row, shown or filtered away.
  int TotalCount() const { return static_cast<int>(FAll.size()); }
  // Whether the path holds the filter's text (every path does when there is none).
  bool PassesFilter(std::string_view Path) const;

  // The rows shown.
  int RowCount() const { return static_cast<int>(FRows.size()); }
  int EntryIndex(int Row) const { return FRows[static_cast<size_t>(Row)].Entry; }
  TTWRecordFile& Entry(int Row) const;
  // The platform the row's entry is reached through (its system's).
  TTWPlatform& EntryPlatform(int Row) const;
  bool Ticked(int Row) const;
  // The text of Column as CompareItems compares it (the tick column has none).
  std::string ColumnText(int Row, int Column) const;
  // The same as an interface text, as the list shows it (a path in the form of the
  // translated names beside it).
  std::string ShownText(int Row, int Column) const;
  // The column that holds the entry's path.
  int PathColumn() const { return HasTicks() ? 2 : 1; }
  // The row as CompareItems sees it, with every column filled.
  TTWListRow ListRow(int Row) const;

  // Reorders every row by Compare, given rows with only Column filled (and the tick).
  // Rows that compare equal keep their order.
  void Sort(int Column, const TCompare& Compare);
  // A size text at least as wide as every text of the size column, in any font whose
  // digits share one width: the most digits and decimals any row has, as zeros.
  std::string WidestSizeText() const;

  // Sets the tick of the given rows (Flip: the opposite of each one's own), writing the
  // entries' Checked flags. Returns the change of the ticked total in bytes; LastChanged
  // is the last row (in the order given) whose tick changed, -1 when none did. Rows
  // already as wanted are not counted again; rows out of range are passed over.
  int64_t SetTicks(const std::vector<int>& Rows, TTick Tick, int& LastChanged);
  // Every row shown.
  int64_t SetAllTicks(bool Ticked, int& LastChanged);
  // Every row shown whose entry was found by Group.
  int64_t SetGroupTicks(uint8_t Group, bool Ticked, int& LastChanged);

 private:
  // Every row of All (in its order) whose path passes the filter.
  void ApplyFilter();
  std::string EntryText(int Index, int Column) const;
  // "[name] " before the path of an entry of a run over several systems; else empty.
  std::string SystemMark(int Index) const;
  // SetTicks over the rows shown that Pick accepts, in order.
  int64_t SetTicksWhere(const std::function<bool(const TTWRecordFile&)>& Pick, bool Ticked,
                        int& LastChanged);

  TTWRowsLayout FLayout;
  TTWFileList* FList = nullptr;
  std::vector<TTWFileRow> FAll;   // every row, in display order
  std::vector<TTWFileRow> FRows;  // the rows shown, in display order
  // The filter's text, ASCII letters in lower case, and a search for it in either case
  // that lets memchr find the places of its rarest byte.
  struct TNeedle {
    std::string Folded;
    size_t Anchor = 0;
    void Set(std::string_view Text);
    bool In(std::string_view Text) const;
  };
  bool Passes(std::string_view Path, bool MayHide) const;

  std::string FFilter;
  TNeedle FNeedle;
  std::vector<uint8_t> FMayHide;  // by entry: whether the name may be shown with codes
  TTWFileRowsListener* FListener = nullptr;
};
