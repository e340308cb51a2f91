// What the Deleted files window decides, without a toolkit: which entries it lists, their
// total, the outcome text of the run and the sort. A window of any toolkit shows it
// through TTWDeletedFilesView.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/tw_file_rows.h"

class TTWFileList;

class TTWDeletedFilesView {
 public:
  virtual ~TTWDeletedFilesView() = default;
  // Shows the window modally, the rows filled, until it is closed.
  virtual void ShowModal() = 0;
  // The text of lblDeletedFiles; Canceled asks for its red background (RGB 255, 0, 0),
  // otherwise the window's own.
  virtual void ShowOutcome(const std::string& Text, bool Canceled) = 0;
  // The text of lblSize.
  virtual void ShowSizeText(const std::string& Text) = 0;
  // The list is now sorted by Column in that direction (for the header's mark).
  virtual void ShowSortColumn(int Column, bool Descending) = 0;
};

class TTWDeletedFiles {
 public:
  static constexpr int ColumnCount = 4;
  static constexpr int NameColumn = 1;

  explicit TTWDeletedFiles(TTWDeletedFilesView& View) : FView(View) {}

  // Lists the entries of List that are ticked and deleted, modally; Canceled selects the
  // text of a cancelled run. The rows are removed when the window closes.
  void ShowDeletedFiles(TTWFileList* List, bool Canceled);
  // Sorts by Column in the current direction, then flips the direction.
  void SortByColumn(int Column);
  // The outcome and the total again, in the current language (after a switch).
  void ShowTexts();
  static std::string OutcomeText(bool Canceled);

  // Event handlers.
  void lvDeletedFilesColumnClick(int Column) { SortByColumn(Column); }
  int lvDeletedFilesCompare(const TTWListRow& Item1, const TTWListRow& Item2) const;
  bool FormCanResize(int& NewWidth, int& NewHeight) const {
    return ReviewFormCanResize(NewWidth, NewHeight);
  }

  TTWFileRows& Rows() { return FRows; }
  const TTWFileRows& Rows() const { return FRows; }
  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  bool Canceled() const { return FCanceled; }
  int64_t DeletedTotal() const { return FDeletedTotal; }

 private:
  TTWDeletedFilesView& FView;
  TTWFileRows FRows{TTWRowsLayout::Deleted};
  int FSortColumn = NameColumn;
  bool FSortDescending = false;
  bool FCanceled = false;
  int64_t FDeletedTotal = 0;
};
