/*
 * Connects a TTWFileRows to an owner-data list view: the constructor makes this object the rows'
 * listener and the destructor removes it, so the Rows* methods below run when the rows change.
 * Attach must come first, because it builds the columns and sets FList; until then the Rows*
 * methods return at once. Texts and ticks are never stored in the control: it asks for them
 * through LVN_GETDISPINFOW and they are read from the rows. While this code changes the selection
 * itself, FQuiet is set, so the owner can tell those LVN_ITEMCHANGED notifications from the
 * user's. FitColumns widens columns to their widest known texts and takes the room from Name.
 */
#include "dialogs/win32/tw_win_file_list.h"

#include <algorithm>

#include "app/tw_i18n.h"
#include "app/win32/tw_win_text.h"
#include "app/win32/tw_win_window.h"
#include "delete/tw_outcome.h"
#include "search/tw_helper.h"

namespace {

// The Name column never gives up more than down to this width (design pixels).
constexpr int kLeastNameWidth = 150;

}  // namespace

// The rows are used again in the destructor, so they must outlive this object.
TTWWinFileList::TTWWinFileList(TTWFileRows& Rows) : FRows(Rows) {
  FRows.SetListener(this);
}

TTWWinFileList::~TTWWinFileList() {
  FRows.SetListener(nullptr);
}

void TTWWinFileList::Attach(HWND List, const int* Widths) {
  FList = List;
  // Widths must hold at least ColumnCount() entries; they are kept unscaled, as design widths, for
  // FitColumns.
  FDesignWidths.assign(Widths, Widths + FRows.ColumnCount());
  DWORD Ex = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
  if (FRows.HasTicks()) Ex |= LVS_EX_CHECKBOXES;
  ListView_SetExtendedListViewStyle(FList, Ex);
  // The ticks are the entries': the control asks for them as it asks for the texts.
  if (FRows.HasTicks()) SendMessageW(FList, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
  for (int C = 0; C < FRows.ColumnCount(); ++C) {
    LVCOLUMNW Column{};
    Column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_TEXT;
    Column.fmt = C == FRows.SizeColumn() ? LVCFMT_RIGHT : LVCFMT_LEFT;
    Column.cx = Scaled(Widths[C]);
    // Captions arrive later through SetCaption.
    Column.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(FList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(C),
                 reinterpret_cast<LPARAM>(&Column));
  }
}

void TTWWinFileList::SetCaption(int Column, const std::wstring& Caption) {
  LVCOLUMNW C{};
  C.mask = LVCF_TEXT;
  C.pszText = const_cast<wchar_t*>(Caption.c_str());
  SendMessageW(FList, LVM_SETCOLUMNW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&C));
  // An empty list is fitted when it is filled: measuring every caption's texts while the
  // windows are made would hold up the start.
  if (FRows.RowCount() > 0) FitColumns();
}

void TTWWinFileList::FitColumns() {
  const int Count = static_cast<int>(FDesignWidths.size());
  if (!FList || Count == 0) return;
  // Measured in the list's own font, as it draws them: a cell's text has its margins,
  // a caption the header's margins and room for the sort mark.
  auto TextWidth = [this](const std::string& Text) {
    return static_cast<int>(SendMessageW(FList, LVM_GETSTRINGWIDTHW, 0,
                                         reinterpret_cast<LPARAM>(ShownWide(Text).c_str())));
  };
  // Cell is a cell's text margins; HeaderExtra is the header's margins plus room for the sort
  // mark.
  const int Cell = Scaled(14);
  const int HeaderExtra = Scaled(12) + Scaled(18);
  std::vector<std::string> Kinds, Groups, Reasons;
  if (Helper) {
    for (int K = 0; K < TTWHelper::KindCount; ++K) Kinds.push_back(Helper->GetKindName(K));
    for (int G = 0; G < TTWHelper::GroupCount; ++G) Groups.push_back(Helper->GetGroupName(G));
  }
  if (FRows.Layout() == TTWRowsLayout::NotDeleted)
    for (int F = static_cast<int>(TTWFailure::InUse); F <= static_cast<int>(TTWFailure::Other); ++F)
      Reasons.push_back(Translate(FailureText(static_cast<TTWFailure>(F))));
  auto Widest = [&](const std::vector<std::string>& Texts) {
    int W = 0;
    for (const std::string& T : Texts) W = std::max(W, TextWidth(T));
    return W;
  };
  // The Type column, then Group two columns after it; the reasons column, filled only for the
  // NotDeleted layout, is the one after Size.
  const int First = FRows.HasTicks() ? 1 : 0;  // the Type column
  const int Name = FRows.NameColumn();
  std::vector<int> Want(static_cast<size_t>(Count));
  int Grown = 0;
  for (int C = 0; C < Count; ++C) {
    wchar_t Caption[128] = L"";
    LVCOLUMNW Column{};
    Column.mask = LVCF_TEXT;
    Column.pszText = Caption;
    Column.cchTextMax = 128;
    SendMessageW(FList, LVM_GETCOLUMNW, static_cast<WPARAM>(C), reinterpret_cast<LPARAM>(&Column));
    int Need = static_cast<int>(
                   SendMessageW(FList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(Caption))) +
               HeaderExtra;
    if (C == First) Need = std::max(Need, Widest(Kinds) + Cell);
    if (C == First + 2) Need = std::max(Need, Widest(Groups) + Cell);
    if (C == FRows.SizeColumn()) Need = std::max(Need, TextWidth(FRows.WidestSizeText()) + Cell);
    if (C == FRows.SizeColumn() + 1) Need = std::max(Need, Widest(Reasons) + Cell);
    const int Design = Scaled(FDesignWidths[static_cast<size_t>(C)]);
    Want[static_cast<size_t>(C)] = std::max(Design, Need);
    // Grown sums what every column but Name gained over its design width, the room Name gives
    // back.
    if (C != Name) Grown += Want[static_cast<size_t>(C)] - Design;
  }
  // Example at 100% scaling, Name designed at 305: if the others grew by 40, Name gets min(305,
  // max(150, 265)) = 265; if they grew by 200, it stops at 150. Name never grows past its design,
  // so the total width can exceed the design.
  const int NameDesign = Scaled(FDesignWidths[static_cast<size_t>(Name)]);
  Want[static_cast<size_t>(Name)] =
      std::min(NameDesign, std::max(Scaled(kLeastNameWidth), NameDesign - Grown));
  // Only widths that differ from the current ones are set.
  for (int C = 0; C < Count; ++C)
    if (ListView_GetColumnWidth(FList, C) != Want[static_cast<size_t>(C)])
      ListView_SetColumnWidth(FList, C, Want[static_cast<size_t>(C)]);
}

// The sort mark is cleared from every header item and set only on Column; a Column out of range
// leaves no item marked.
void TTWWinFileList::ShowSortColumn(int Column, bool Descending) {
  HWND Header = ListView_GetHeader(FList);
  const int Count = Header ? Header_GetItemCount(Header) : 0;
  for (int I = 0; I < Count; ++I) {
    HDITEMW Item{};
    Item.mask = HDI_FORMAT;
    SendMessageW(Header, HDM_GETITEMW, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&Item));
    Item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (I == Column) Item.fmt |= Descending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageW(Header, HDM_SETITEMW, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&Item));
  }
}

std::vector<int> TTWWinFileList::SelectedRows() const {
  std::vector<int> Rows;
  int I = -1;
  while ((I = ListView_GetNextItem(FList, I, LVNI_SELECTED)) >= 0) Rows.push_back(I);
  return Rows;
}

void TTWWinFileList::ResetView() {
  // FQuiet holds while the selection and focus are cleared, so the notifications this causes are
  // not taken for the user's.
  FQuiet = true;
  ListView_SetItemState(FList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  FQuiet = false;
  if (FRows.RowCount() > 0) ListView_EnsureVisible(FList, 0, FALSE);
}

bool TTWWinFileList::OnNotify(NMHDR* Header, LRESULT& Result) {
  if (Header->hwndFrom != FList) return false;
  Result = 0;
  switch (Header->code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& Item = reinterpret_cast<NMLVDISPINFOW*>(Header)->item;
      // A row out of range is reported as handled, with nothing filled in.
      if (Item.iItem < 0 || Item.iItem >= FRows.RowCount()) return true;
      if ((Item.mask & LVIF_TEXT) && Item.pszText && Item.cchTextMax > 0) {
        const std::wstring Text = ShownWide(FRows.ShownText(Item.iItem, Item.iSubItem));
        // lstrcpynW cuts the text to fit cchTextMax, terminator included.
        lstrcpynW(Item.pszText, Text.c_str(), Item.cchTextMax);
      }
      if ((Item.mask & LVIF_STATE) && FRows.HasTicks()) {
        // State image 1 is the empty box, 2 the ticked one.
        Item.state = INDEXTOSTATEIMAGEMASK(FRows.Ticked(Item.iItem) ? 2 : 1);
        Item.stateMask = LVIS_STATEIMAGEMASK;
      }
      return true;
    }
    case LVN_GETINFOTIPW: {
      // A path cut by the column's width is shown whole under the mouse.
      auto* Tip = reinterpret_cast<NMLVGETINFOTIPW*>(Header);
      if (Tip->iItem >= 0 && Tip->iItem < FRows.RowCount() && Tip->cchTextMax > 0) {
        const std::wstring Text = ShownWide(FRows.ShownText(Tip->iItem, FRows.PathColumn()));
        lstrcpynW(Tip->pszText, Text.c_str(), Tip->cchTextMax);
      }
      return true;
    }
    case LVN_ODFINDITEMW:
      // -1 tells the list that no row matched.
      Result = -1;  // no search by typing: the keys are the list's (Space)
      return true;
    default:
      return false;
  }
}

void TTWWinFileList::RowsReset() {
  if (!FList) return;
  FQuiet = true;
  // The owner-data list learns its row count here; old selections are cleared because their
  // indexes no longer name the same entries.
  SendMessageW(FList, LVM_SETITEMCOUNT, static_cast<WPARAM>(FRows.RowCount()), 0);
  ListView_SetItemState(FList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  FQuiet = false;
  // The widest size is the run's.
  FitColumns();
  InvalidateRect(FList, nullptr, TRUE);
}

// Must run before the rows are sorted: RowsSorted restores what is saved here.
void TTWWinFileList::RowsAboutToBeSorted() {
  if (!FList) return;
  FSortSelected = SelectedRows();
  FSortFocused = ListView_GetNextItem(FList, -1, LVNI_FOCUSED);
}

// NewRowOf[old] is the new index of the entry that was at row old; saved rows outside it are
// dropped.
void TTWWinFileList::RowsSorted(const std::vector<int>& NewRowOf) {
  if (!FList) return;
  // The selection and the focus stay on their entries, at their new rows.
  if (!FSortSelected.empty() || FSortFocused >= 0) {
    FQuiet = true;
    ListView_SetItemState(FList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int Old : FSortSelected)
      if (Old >= 0 && Old < static_cast<int>(NewRowOf.size()))
        ListView_SetItemState(FList, NewRowOf[static_cast<size_t>(Old)], LVIS_SELECTED,
                              LVIS_SELECTED);
    if (FSortFocused >= 0 && FSortFocused < static_cast<int>(NewRowOf.size()))
      ListView_SetItemState(FList, NewRowOf[static_cast<size_t>(FSortFocused)], LVIS_FOCUSED,
                            LVIS_FOCUSED);
    FQuiet = false;
  }
  // The saved state is reset, so a later sort without RowsAboutToBeSorted restores nothing stale.
  FSortSelected.clear();
  FSortFocused = -1;
  // FALSE: the rows are redrawn without erasing the background first.
  InvalidateRect(FList, nullptr, FALSE);
}

void TTWWinFileList::RowsTicked(int First, int Last) {
  // Rows First through Last, inclusive, are redrawn, so their ticks are asked for again.
  if (FList) ListView_RedrawItems(FList, First, Last);
}
