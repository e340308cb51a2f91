/*
 * Runs the Found files review: SelectFiles loads one row per list entry into FRows, sorts by name,
 * computes the ticked total and shows the texts before the modal view runs, then drops the rows
 * again. Every tick change goes through FRows, which returns the change in ticked bytes and the
 * last changed row; ApplyTicks adds that to FTickedTotal and makes that row's path and system the
 * ones Properties and Open containing folder act on. FShowing limits change reports to the time
 * the window is shown.
 */
#include "dialogs/tw_select_files.h"

#include <algorithm>
#include <numeric>

#include "app/globals.h"
#include "app/tw_all_systems.h"
#include "app/tw_i18n.h"
#include "config/tw_config.h"
#include "platform/tw_platform.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

bool TTWSelectFiles::SelectFiles(TTWFileList* List) {
  // Without a configuration the method is 0, which gives the permanent-delete text.
  return SelectFiles(List, Config ? Config->Current.DeleteFiles.DeleteMethod : 0);
}

bool TTWSelectFiles::SelectFiles(TTWFileList* List, uint8_t DeleteMethod) {
  // Reset so the name sort below is ascending; SortByColumn then flips the flag, so the next click
  // on Name sorts descending.
  FSortDescending = false;
  FTickedTotal = 0;
  FDeleteMethod = DeleteMethod;
  // One index per entry, 0 to Count - 1; a null List gives no rows and a total of 0.
  std::vector<int> Entries(List ? static_cast<size_t>(List->Count()) : 0);
  std::iota(Entries.begin(), Entries.end(), 0);
  int64_t Total = 0;
  for (int I : Entries) {
    const TTWRecordFile& E = List->Items(I);
    // The total starts from the entries' own ticks, since filling the rows does not pass through
    // ApplyTicks.
    if (E.Checked) Total += E.Size;
  }
  // The rows take their ticks from the entries, not through the change handling.
  FRows.SetRows(List, Entries);
  SortByColumn(NameColumn);
  ShowTickedSize(Total);
  ShowTexts();

  // Set only now, so lvSelectFilesChange ignores any change report from filling and sorting above.
  FShowing = true;
  const bool Result = FView.ShowModal();
  FShowing = false;

  FRows.Clear();
  // The run's systems go with it.
  FLastPlatform = nullptr;
  return Result;
}

std::string TTWSelectFiles::MethodText(uint8_t DeleteMethod) {
  switch (DeleteMethod) {
    // 1 is the recycle bin and 2 shredding; any other value reads as a permanent delete.
    case 1:
      return Translate("Next moves the ticked entries to the recycle bin.");
    case 2:
      return Translate(
          "Next shreds the ticked files: overwrites them, then deletes them permanently.");
    default:
      return Translate(
          "Next deletes the ticked entries permanently: they do not go to the recycle bin.");
  }
}

void TTWSelectFiles::ShowTexts() {
  FView.ShowCountText(ReviewCountText(FRows.RowCount(), FRows.TotalCount()));
  // Shred counts as permanent too: only method 1 sends entries to the recycle bin.
  FView.ShowMethodText(MethodText(FDeleteMethod), FDeleteMethod != 1);
}

void TTWSelectFiles::SortByColumn(int Column) {
  // An out-of-range column leaves the order and the direction unchanged.
  if (Column < 0 || Column >= ColumnCount) return;
  FSortColumn = Column;
  FRows.Sort(Column, [this](const TTWListRow& A, const TTWListRow& B) {
    return lvSelectFilesCompare(A, B);
  });
  FView.ShowSortColumn(Column, FSortDescending);
  // The direction is one flag for all columns: after Name ascending, a click on another column
  // sorts that column descending.
  FSortDescending = !FSortDescending;
}

void TTWSelectFiles::ShowTickedSize(int64_t Bytes) {
  FTickedTotal = Bytes;
  FView.ShowSizeText(ReviewSizeText(Bytes));
}

void TTWSelectFiles::lvSelectFilesChange(int Row) {
  // Out-of-range rows, and reports while the window is not shown, leave the last path alone.
  if (!FShowing || Row < 0 || Row >= FRows.RowCount()) return;
  FLastPath = FRows.Entry(Row).Path;
  FLastPlatform = &FRows.EntryPlatform(Row);
}

void TTWSelectFiles::ApplyTicks(int64_t Delta, int LastChanged) {
  // LastChanged stays -1 when no row changed; the total and the last path are then left as they
  // are.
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
  // A row listed twice would be flipped twice and end unchanged; sorting first lets unique drop
  // the repeats.
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  int Last = -1;
  const int64_t Delta = FRows.SetTicks(Rows, TTWFileRows::TTick::Flip, Last);
  ApplyTicks(Delta, Last);
  // True keeps the list from toggling the rows a second time itself.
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
  // The path is its own system's: looked up there, not in the one the window works on.
  TTWUseSystemPlatform use(FLastPlatform ? *FLastPlatform : Platform());
  if (!TTWHelper::ShowProperties(FLastPath)) FView.ShowOwnProperties(FLastPath);
}

void TTWSelectFiles::piOpenFolderClick() {
  if (FLastPath.empty()) return;
  // The guard lives to the end of the method, so it also covers the Platform().ShowInFolder call
  // below.
  TTWUseSystemPlatform use(FLastPlatform ? *FLastPlatform : Platform());
  if (!Platform().ShowInFolder(FLastPath))
    FView.ShowProblem(FormatText(Translate("The folder of %s could not be opened."),
                                 {ReviewShownName(FLastPath)}));
}

std::string TTWSelectFiles::GroupItemText(int Row, bool Tick) const {
  if (Row < 0 || Row >= FRows.RowCount()) return std::string();
  // Helper->GetGroupName gives the name of the row's group, filled into the translated caption.
  return FormatText(Tick ? Translate("Tick group: %s") : Translate("Untick group: %s"),
                    {Helper->GetGroupName(FRows.Entry(Row).Group)});
}

void TTWSelectFiles::TickGroup(int Row, bool Ticked) {
  if (Row < 0 || Row >= FRows.RowCount()) return;
  int Last = -1;
  // Row only picks the group; every row FRows changes in that group counts toward Delta.
  const int64_t Delta = FRows.SetGroupTicks(FRows.Entry(Row).Group, Ticked, Last);
  ApplyTicks(Delta, Last);
}

void TTWSelectFiles::piTickGroupClick(int Row) {
  TickGroup(Row, true);
}

void TTWSelectFiles::piUntickGroupClick(int Row) {
  TickGroup(Row, false);
}

void TTWSelectFiles::piSaveListClick() {
  std::string Path;
  TTWListFormat Format = TTWListFormat::Csv;
  // The view's default AskListFile returns false, and an empty path is ignored as well.
  if (!FView.AskListFile(Path, Format) || Path.empty()) return;
  if (!SaveReviewList(FRows, Format, Path))
    FView.ShowProblem(
        FormatText(Translate("The list could not be saved to %s."), {ReviewShownName(Path)}));
}

void TTWSelectFiles::edtFilterChange(const std::string& Text) {
  // An unchanged text skips refiltering and the count update.
  if (Text == FRows.Filter()) return;
  FRows.SetFilter(Text);
  // The total counts every ticked entry, shown or not: it does not change here.
  FView.ShowCountText(ReviewCountText(FRows.RowCount(), FRows.TotalCount()));
}
