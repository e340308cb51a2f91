#include "dialogs/tw_deleted_files.h"

#include <vector>

#include "app/tw_i18n.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

std::string TTWDeletedFiles::OutcomeText(bool Canceled) {
  return Translate(Canceled ? N_("Following files have been already deleted.")
                            : N_("Following files have been successfully deleted."));
}

void TTWDeletedFiles::ShowTexts() {
  FView.ShowOutcome(OutcomeText(FCanceled), FCanceled);
  FView.ShowSizeText(ReviewSizeText(FDeletedTotal));
}

void TTWDeletedFiles::ShowDeletedFiles(TTWFileList* List, bool Canceled) {
  FSortDescending = false;
  FDeletedTotal = 0;
  FCanceled = Canceled;
  // Unticked entries, and those whose removal failed or was never tried, are left out.
  std::vector<int> Entries;
  const int Count = List ? List->Count() : 0;
  for (int I = 0; I < Count; ++I) {
    const TTWRecordFile& E = List->Items(I);
    if (E.Checked && E.Deleted) {
      Entries.push_back(I);
      FDeletedTotal += E.Size;
    }
  }
  FRows.SetRows(List, Entries);
  SortByColumn(NameColumn);
  ShowTexts();

  FView.ShowModal();

  FRows.Clear();
}

void TTWDeletedFiles::SortByColumn(int Column) {
  if (Column < 0 || Column >= ColumnCount) return;
  FSortColumn = Column;
  FRows.Sort(Column, [this](const TTWListRow& A, const TTWListRow& B) {
    return lvDeletedFilesCompare(A, B);
  });
  FView.ShowSortColumn(Column, FSortDescending);
  FSortDescending = !FSortDescending;
}

int TTWDeletedFiles::lvDeletedFilesCompare(const TTWListRow& Item1, const TTWListRow& Item2) const {
  return Helper->CompareItems(Item1, Item2, FSortColumn, FRows.ColumnKind(FSortColumn),
                              FSortDescending);
}
