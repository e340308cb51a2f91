#include "dialogs/tw_file_rows.h"

#include <algorithm>
#include <numeric>

#include "app/tw_i18n.h"
#include "search/tw_files.h"

bool ReviewFormCanResize(int& NewWidth, int& NewHeight) {
  NewHeight = std::max(NewHeight, TW_REVIEW_MIN_HEIGHT);
  NewWidth = std::max(NewWidth, TW_REVIEW_MIN_WIDTH);
  return true;
}

std::string ReviewSizeText(int64_t Bytes) {
  return Helper->SizeToMB(Bytes) + " " + Translate("MB");
}

int TTWFileRows::ColumnKind(int Column) const {
  if (HasTicks() && Column == 0) return TW_COLUMN_CHECKED;
  if (Column == SizeColumn()) return TW_COLUMN_NUMBER;
  return TW_COLUMN_TEXT;
}

void TTWFileRows::SetRows(TTWFileList* List, const std::vector<int>& Entries) {
  if (FListener) FListener->RowsAboutToBeReset();
  FList = List;
  FRows.clear();
  if (FList) {
    FRows.reserve(Entries.size());
    for (int E : Entries) FRows.push_back({E});
  }
  if (FListener) FListener->RowsReset();
}

void TTWFileRows::Clear() {
  SetRows(nullptr, {});
  FRows.shrink_to_fit();
}

TTWRecordFile& TTWFileRows::Entry(int Row) const {
  return FList->Items(EntryIndex(Row));
}

bool TTWFileRows::Ticked(int Row) const {
  return HasTicks() && Entry(Row).Checked;
}

std::string TTWFileRows::ColumnText(int Row, int Column) const {
  const TTWRecordFile& E = Entry(Row);
  const int C = HasTicks() ? Column : Column + 1;  // as in the Found files layout
  switch (C) {
    case 1:
      return Helper->GetKindName(E.Kind);
    case 2:
      return E.Path;
    case 3:
      return Helper->GetGroupName(E.Group);
    case 4:
      return Helper->SizeToKB(E.Size);
    default:
      return std::string();
  }
}

TTWListRow TTWFileRows::ListRow(int Row) const {
  TTWListRow R;
  R.Caption = ColumnText(Row, 0);
  for (int C = 1; C < ColumnCount(); ++C) R.SubItems.push_back(ColumnText(Row, C));
  R.Checked = Ticked(Row);
  return R;
}

void TTWFileRows::Sort(int Column, const TCompare& Compare) {
  const size_t N = FRows.size();
  if (N == 0) return;
  // Keys hold only the sorted column, so a sort by Name copies each path once and no
  // other text is formatted.
  std::vector<TTWListRow> Keys(N);
  const bool Caption = Column == 0;
  const size_t Sub = Caption ? 0 : static_cast<size_t>(Column);
  for (size_t R = 0; R < N; ++R) {
    TTWListRow& K = Keys[R];
    const int Row = static_cast<int>(R);
    if (Caption) {
      K.Caption = ColumnText(Row, 0);
    } else if (Column > 0 && Column < ColumnCount()) {
      K.SubItems.resize(Sub);
      K.SubItems[Sub - 1] = ColumnText(Row, Column);
    }
    K.Checked = Ticked(Row);
  }
  std::vector<int> Order(N);
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
    return Compare(Keys[static_cast<size_t>(A)], Keys[static_cast<size_t>(B)]) < 0;
  });

  if (FListener) FListener->RowsAboutToBeSorted();
  std::vector<int> NewRowOf(N);
  std::vector<TTWFileRow> Rows(N);
  for (size_t New = 0; New < N; ++New) {
    const size_t Old = static_cast<size_t>(Order[New]);
    Rows[New] = FRows[Old];
    NewRowOf[Old] = static_cast<int>(New);
  }
  FRows.swap(Rows);
  if (FListener) FListener->RowsSorted(NewRowOf);
}

int64_t TTWFileRows::SetTicks(const std::vector<int>& Rows, TTick Tick, int& LastChanged) {
  LastChanged = -1;
  if (!HasTicks()) return 0;
  int64_t Delta = 0;
  int First = -1;
  int Last = -1;
  for (int Row : Rows) {
    if (Row < 0 || Row >= RowCount()) continue;
    TTWRecordFile& E = Entry(Row);
    const bool Want = Tick == TTick::Flip ? !E.Checked : Tick == TTick::On;
    if (E.Checked == Want) continue;
    E.Checked = Want;
    Delta += Want ? E.Size : -E.Size;
    LastChanged = Row;
    First = First < 0 ? Row : std::min(First, Row);
    Last = std::max(Last, Row);
  }
  if (First >= 0 && FListener) FListener->RowsTicked(First, Last);
  return Delta;
}

int64_t TTWFileRows::SetAllTicks(bool Ticked, int& LastChanged) {
  std::vector<int> All(FRows.size());
  std::iota(All.begin(), All.end(), 0);
  return SetTicks(All, Ticked ? TTick::On : TTick::Off, LastChanged);
}
