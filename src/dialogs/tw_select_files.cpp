#include "dialogs/tw_select_files.h"

#include <algorithm>
#include <numeric>

#include "search/tw_files.h"
#include "search/tw_helper.h"

bool TTWSelectFiles::SelectFiles(TTWFileList* List) {
  FSortDescending = false;
  FTickedTotal = 0;
  std::vector<int> Entries(List ? static_cast<size_t>(List->Count()) : 0);
  std::iota(Entries.begin(), Entries.end(), 0);
  int64_t Total = 0;
  for (int I : Entries) {
    const TTWRecordFile& E = List->Items(I);
    if (E.Checked) Total += E.Size;
  }
  // The rows take their ticks from the entries, not through the change handling.
  FRows.SetRows(List, Entries);
  SortByColumn(NameColumn);
  ShowTickedSize(Total);

  FShowing = true;
  const bool Result = FView.ShowModal();
  FShowing = false;

  FRows.Clear();
  return Result;
}

void TTWSelectFiles::SortByColumn(int Column) {
  if (Column < 0 || Column >= ColumnCount) return;
  FSortColumn = Column;
  FRows.Sort(Column, [this](const TTWListRow& A, const TTWListRow& B) {
    return lvSelectFilesCompare(A, B);
  });
  FView.ShowSortColumn(Column, FSortDescending);
  FSortDescending = !FSortDescending;
}

void TTWSelectFiles::ShowTickedSize(int64_t Bytes) {
  FTickedTotal = Bytes;
  FView.ShowSizeText(ReviewSizeText(Bytes));
}

void TTWSelectFiles::lvSelectFilesChange(int Row) {
  if (!FShowing || Row < 0 || Row >= FRows.RowCount()) return;
  FLastPath = FRows.Entry(Row).Path;
}

void TTWSelectFiles::ApplyTicks(int64_t Delta, int LastChanged) {
  if (LastChanged < 0) return;
  lvSelectFilesChange(LastChanged);
  ShowTickedSize(FTickedTotal + Delta);
}

void TTWSelectFiles::lvSelectFilesTick(int Row, bool Ticked) {
  int Last = -1;
  const int64_t Delta =
      FRows.SetTicks({Row}, Ticked ? TTWFileRows::TTick::On : TTWFileRows::TTick::Off, Last);
  ApplyTicks(Delta, Last);
}

int TTWSelectFiles::lvSelectFilesCompare(const TTWListRow& Item1, const TTWListRow& Item2) const {
  return Helper->CompareItems(Item1, Item2, FSortColumn, FRows.ColumnKind(FSortColumn),
                              FSortDescending);
}

bool TTWSelectFiles::lvSelectFilesKeyDown(int Key, const std::vector<int>& Selected) {
  if (Key != TW_VK_SPACE) return false;
  // Every selected row once, in list order.
  std::vector<int> Rows(Selected);
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  int Last = -1;
  const int64_t Delta = FRows.SetTicks(Rows, TTWFileRows::TTick::Flip, Last);
  ApplyTicks(Delta, Last);
  return true;
}

void TTWSelectFiles::btnEnableAllClick() {
  int Last = -1;
  const int64_t Delta = FRows.SetAllTicks(true, Last);
  ApplyTicks(Delta, Last);
}

void TTWSelectFiles::btnDisableAllClick() {
  int Last = -1;
  const int64_t Delta = FRows.SetAllTicks(false, Last);
  ApplyTicks(Delta, Last);
}

void TTWSelectFiles::piPropertiesClick() {
  if (FLastPath.empty()) return;
  if (!TTWHelper::ShowProperties(FLastPath)) FView.ShowOwnProperties(FLastPath);
}
