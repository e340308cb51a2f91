// What the Deleted files window decides, without a toolkit: which entries it lists, their
// total, the outcome text of the run and the sort; how the run deleted them; and the
// ticked entries that were not deleted, each with why, so that a run in which deletions
// failed never reads as a clean success. Entries a cancel left untried are no failures.
// A window of any toolkit shows it through TTWDeletedFilesView.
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
  // How the run deleted (DeleteFiles.DeleteMethod), and how many entries are listed.
  virtual void ShowMethodText(const std::string& Text) { (void)Text; }
  virtual void ShowCountText(const std::string& Text) { (void)Text; }
  // The line over the list of ticked entries that were not deleted ("3 ticked entries
  // could not be deleted."); Any false: there are none, and the line and the list go.
  virtual void ShowNotDeleted(const std::string& Text, bool Any) {
    (void)Text;
    (void)Any;
  }
  // That list is now sorted by Column in that direction.
  virtual void ShowNotDeletedSortColumn(int Column, bool Descending) {
    (void)Column;
    (void)Descending;
  }
};

class TTWDeletedFiles {
 public:
  static constexpr int ColumnCount = 4;
  static constexpr int NameColumn = 1;
  // The list of entries not deleted: Type, Name, Group, Size (KB), Reason.
  static constexpr int NotDeletedColumnCount = 5;

  explicit TTWDeletedFiles(TTWDeletedFilesView& View) : FView(View) {}

  // Lists the entries of List that are ticked and deleted, modally; Canceled selects the
  // text of a cancelled run. The rows are removed when the window closes. DeleteMethod is
  // the run's; without it, the current settings'.
  void ShowDeletedFiles(TTWFileList* List, bool Canceled, uint8_t DeleteMethod);
  void ShowDeletedFiles(TTWFileList* List, bool Canceled);
  // Sorts by Column in the current direction, then flips the direction.
  void SortByColumn(int Column);
  // The outcome, the total and the other texts again, in the current language.
  void ShowTexts();
  static std::string OutcomeText(bool Canceled);
  // How a run with DeleteMethod deleted what it deleted.
  static std::string MethodText(uint8_t DeleteMethod);
  // "3 ticked entries could not be deleted."
  static std::string NotDeletedText(int Count);

  // Event handlers.
  void lvDeletedFilesColumnClick(int Column) { SortByColumn(Column); }
  int lvDeletedFilesCompare(const TTWListRow& Item1, const TTWListRow& Item2) const;
  // The list of entries not deleted sorts as the other, with a direction of its own.
  void lvNotDeletedColumnClick(int Column);
  bool FormCanResize(int& NewWidth, int& NewHeight) const {
    return ReviewFormCanResize(NewWidth, NewHeight);
  }

  TTWFileRows& Rows() { return FRows; }
  const TTWFileRows& Rows() const { return FRows; }
  TTWFileRows& NotDeletedRows() { return FNotDeleted; }
  const TTWFileRows& NotDeletedRows() const { return FNotDeleted; }
  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  int NotDeletedSortColumn() const { return FNotDeletedSortColumn; }
  bool Canceled() const { return FCanceled; }
  int64_t DeletedTotal() const { return FDeletedTotal; }
  uint8_t DeleteMethod() const { return FDeleteMethod; }

 private:
  TTWDeletedFilesView& FView;
  TTWFileRows FRows{TTWRowsLayout::Deleted};
  TTWFileRows FNotDeleted{TTWRowsLayout::NotDeleted};
  int FSortColumn = NameColumn;
  bool FSortDescending = false;
  int FNotDeletedSortColumn = NameColumn;
  bool FNotDeletedDescending = false;
  bool FCanceled = false;
  int64_t FDeletedTotal = 0;
  uint8_t FDeleteMethod = 0;
};
