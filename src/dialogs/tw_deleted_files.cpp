/*
 * Prepares the "deleted files" review from a file list. ShowDeletedFiles splits the ticked entries
 * into those deleted and those whose removal failed, sorts both by name, hands all texts to the
 * view, shows it modally and empties both row sets once it closes. Each sort call flips its own
 * direction flag afterwards, so repeated clicks on a column alternate between ascending and
 * descending.
 */
#include "dialogs/tw_deleted_files.h"

#include <vector>

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "config/tw_config.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

std::string TTWDeletedFiles::OutcomeText(bool Canceled) {
  return Translate(Canceled ? N_("Following files have been already deleted.")
                            : N_("Following files have been successfully deleted."));
}

// Only 1 and 2 have texts of their own; any other value, including the 0 used when there is no
// Config, reads as a permanent deletion.
std::string TTWDeletedFiles::MethodText(uint8_t DeleteMethod) {
  switch (DeleteMethod) {
    case 1:
      return Translate("Moved to the recycle bin.");
    case 2:
      return Translate("Shredded: overwritten, then deleted permanently.");
    default:
      return Translate("Deleted permanently, not moved to the recycle bin.");
  }
}

// The plural form is chosen from Count clamped at zero.
std::string TTWDeletedFiles::NotDeletedText(int Count) {
  return FormatText(TranslatePlural("%d ticked entry could not be deleted.",
                                    "%d ticked entries could not be deleted.",
                                    static_cast<uint64_t>(Count < 0 ? 0 : Count)),
                    {std::to_string(Count)});
}

void TTWDeletedFiles::ShowTexts() {
  FView.ShowOutcome(OutcomeText(FCanceled), FCanceled);
  FView.ShowSizeText(ReviewSizeText(FDeletedTotal));
  FView.ShowMethodText(MethodText(FDeleteMethod));
  FView.ShowCountText(ReviewCountText(FRows.RowCount(), FRows.TotalCount()));
  const int Failed = FNotDeleted.TotalCount();
  // The message and its visibility both depend on at least one failure.
  FView.ShowNotDeleted(Failed > 0 ? NotDeletedText(Failed) : std::string(), Failed > 0);
}

void TTWDeletedFiles::ShowDeletedFiles(TTWFileList* List, bool Canceled) {
  ShowDeletedFiles(List, Canceled, Config ? Config->Current.DeleteFiles.DeleteMethod : 0);
}

void TTWDeletedFiles::ShowDeletedFiles(TTWFileList* List, bool Canceled, uint8_t DeleteMethod) {
  // Both directions start ascending, so the two name sorts below are ascending.
  FSortDescending = false;
  FNotDeletedDescending = false;
  FDeletedTotal = 0;
  FCanceled = Canceled;
  FDeleteMethod = DeleteMethod;
  // Unticked entries, and those whose removal failed or was never tried, are left out;
  // those that were tried and failed have a list of their own, with why.
  std::vector<int> Entries, Failed;
  const int Count = List ? List->Count() : 0;
  for (int I = 0; I < Count; ++I) {
    const TTWRecordFile& E = List->Items(I);
    // Unticked entries are skipped whatever their state; a ticked entry with no failure that was
    // not deleted lands in neither list.
    if (!E.Checked) continue;
    if (E.Deleted) {
      Entries.push_back(I);
      FDeletedTotal += E.Size;
    } else if (E.Failure != TTWFailure::None) {
      Failed.push_back(I);
    }
  }
  FRows.SetRows(List, Entries);
  FNotDeleted.SetRows(List, Failed);
  // This sorts ascending and then sets FSortDescending, so the user's next click on the name
  // column sorts descending.
  SortByColumn(NameColumn);
  lvNotDeletedColumnClick(NameColumn);
  ShowTexts();

  FView.ShowModal();

  FRows.Clear();
  FNotDeleted.Clear();
}

// An out-of-range column changes nothing, not even the direction.
void TTWDeletedFiles::SortByColumn(int Column) {
  if (Column < 0 || Column >= ColumnCount) return;
  FSortColumn = Column;
  FRows.Sort(Column, [this](const TTWListRow& A, const TTWListRow& B) {
    return lvDeletedFilesCompare(A, B);
  });
  FView.ShowSortColumn(Column, FSortDescending);
  FSortDescending = !FSortDescending;
}

// Reads FSortColumn and FSortDescending, which is why SortByColumn sets the column before sorting
// and flips the direction only after.
int TTWDeletedFiles::lvDeletedFilesCompare(const TTWListRow& Item1, const TTWListRow& Item2) const {
  return Helper->CompareItems(Item1, Item2, FSortColumn, FRows.ColumnKind(FSortColumn),
                              FSortDescending);
}

void TTWDeletedFiles::lvNotDeletedColumnClick(int Column) {
  if (Column < 0 || Column >= NotDeletedColumnCount) return;
  FNotDeletedSortColumn = Column;
  // The direction is captured by value for the comparator, so flipping the member afterwards
  // leaves this sort unaffected.
  const bool Descending = FNotDeletedDescending;
  FNotDeleted.Sort(Column, [this, Column, Descending](const TTWListRow& A, const TTWListRow& B) {
    return Helper->CompareItems(A, B, Column, FNotDeleted.ColumnKind(Column), Descending);
  });
  FView.ShowNotDeletedSortColumn(Column, Descending);
  FNotDeletedDescending = !FNotDeletedDescending;
}
