/*
 * Builds the Deleted files dialog from native controls and shows what TTWDeletedFiles (FDeleted)
 * hands it through the Show* view methods. Two owner-data list views get their rows through
 * TTWWinFileList, and column clicks go back to FDeleted. PlaceControls splits the height between
 * the lists, the label over the second list and the method line above Close. PlaceSize puts the
 * count after the size figure. FCanceled and FAnyNotDeleted, set by the Show* calls, decide the
 * red background and which layout PlaceControls uses.
 */
#include "dialogs/win32/tw_frm_deleted.h"

#include <algorithm>

#include "app/tw_i18n.h"
#include "app/win32/tw_win_picture.h"
#include "app/win32/tw_win_text.h"
#include "dialogs/win32/tw_frm_select.h"

// Set by the code that makes the window; the destructor clears it only while it still points at
// that instance.
TFrmDeleted* FrmDeleted = nullptr;

namespace {

constexpr int kClientWidth = 604;
constexpr int kClientHeight = 435;
// FormCreate indexes this array and kColumnCaptions up to TTWDeletedFiles::ColumnCount, so both
// must have at least that many entries.
constexpr int kColumnWidths[] = {80, 315, 100, 55};
const char* const kColumnCaptions[] = {N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)")};
// The second list has the same columns plus Reason, and is indexed up to
// TTWDeletedFiles::NotDeletedColumnCount.
constexpr int kNotDeletedWidths[] = {80, 200, 100, 55, 145};
const char* const kNotDeletedCaptions[] = {N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)"),
                                           N_("Reason")};

}  // namespace

TFrmDeleted::TFrmDeleted(HWND Owner) {
  CreateFrame(L"TFrmDeleted", "FrmDeleted", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
              WS_EX_CONTROLPARENT, Owner, kClientWidth, kClientHeight);
  int MinWidth = 0, MinHeight = 0;
  // The minimum tracking size comes from FDeleted before any control exists.
  FDeleted.FormCanResize(MinWidth, MinHeight);
  FMinWidth = MinWidth;
  FMinHeight = MinHeight;
  FCenterOnOwner = true;
  FDefaultId = IDD_bbtnClose;
  // Kept for the window's lifetime because WM_CTLCOLORSTATIC returns it as the background brush,
  // and freed in the destructor.
  FRed = CreateSolidBrush(RGB(255, 0, 0));
  FormCreate();
}

TFrmDeleted::~TFrmDeleted() {
  // The windows go first, then the brush and icon they were drawn with are freed.
  Destroy();
  if (FRed) DeleteObject(FRed);
  if (FCloseIcon) DestroyIcon(FCloseIcon);
  if (FrmDeleted == this) FrmDeleted = nullptr;
}

void TFrmDeleted::FormCreate() {
  AddWindowText(FHandle, N_("Deleted files"));
  const DWORD Label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  // Owner data: the list holds no strings and asks for each cell, which FList.OnNotify answers in
  // WndProc.
  const DWORD List = WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
  // The outcome is set by code, looked up when it is set.
  lblDeletedFiles =
      AddControl(L"STATIC", "lblDeletedFiles", IDD_lblDeletedFiles, Label, 8, 8, 580, 14);
  lvDeletedFiles = AddControl(WC_LISTVIEWW, "lvDeletedFiles", IDD_lvDeletedFiles, WS_VISIBLE | List,
                              8, 25, 580, 345, nullptr, WS_EX_CLIENTEDGE);
  // The list's columns start at these widths.
  FList.Attach(lvDeletedFiles, kColumnWidths);
  // Each caption is registered with a callback, so retranslating renames the column in place.
  for (int C = 0; C < TTWDeletedFiles::ColumnCount; ++C)
    AddText(kColumnCaptions[C], [this, C](const std::wstring& Text) { FList.SetCaption(C, Text); });
  // The ticked entries that stayed, with why; shown only when there are any. Placed by
  // PlaceControls.
  lblNotDeleted = AddControl(L"STATIC", "lblNotDeleted", IDD_lblNotDeleted, SS_LEFT | SS_NOPREFIX,
                             8, 200, 588, 14);
  // Made without WS_VISIBLE; ShowNotDeleted shows it only when there are entries that stayed.
  lvNotDeleted = AddControl(WC_LISTVIEWW, "lvNotDeleted", IDD_lvNotDeleted, List, 8, 218, 580, 150,
                            nullptr, WS_EX_CLIENTEDGE);
  FNotDeletedList.Attach(lvNotDeleted, kNotDeletedWidths);
  for (int C = 0; C < TTWDeletedFiles::NotDeletedColumnCount; ++C)
    AddText(kNotDeletedCaptions[C],
            [this, C](const std::wstring& Text) { FNotDeletedList.SetCaption(C, Text); });
  // What the run did, above the button, as Found files says it above Next.
  lblMethod = AddControl(L"STATIC", "lblMethod", IDD_lblMethod, Label | SS_RIGHT, 8, 376, 580, 14);
  lblDeletedFilesSize = AddControl(L"STATIC", "lblDeletedFilesSize", IDD_lblDeletedFilesSize, Label,
                                   8, 390, 200, 14, N_("Size of deleted files:"));
  // Anchored so that ApplyAnchors moves it on WM_SIZE.
  Anchor(lblDeletedFilesSize, -1, true, false, false, true);
  // Placed after its label (and the count after the figure) by PlaceSize.
  lblSize = AddControl(L"STATIC", "lblSize", IDD_lblSize, Label, 120, 390, 150, 14);
  lblCount = AddControl(L"STATIC", "lblCount", IDD_lblCount, Label, 280, 390, 150, 14);
  bbtnClose =
      AddControl(L"BUTTON", "bbtnClose", IDD_bbtnClose, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                 502, 394, 86, 25, N_("&Close"));
  Anchor(bbtnClose, -1, false, false, true, true);
  // A button with its glyph.
  FCloseIcon = ResourceIcon(TW_PIC_CLOSE, Scaled(16));
  if (FCloseIcon)
    SendMessageW(bbtnClose, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(FCloseIcon));
  // Fills every registered text for the first time and lays the window out.
  TranslateForm(false);
}

void TFrmDeleted::TranslateForm(bool Retranslate) {
  // When TranslateTexts reports nothing to do, fitting and layout are skipped.
  if (!TranslateTexts(Retranslate)) return;
  // The caption is fitted first, because PlaceSize places the size figure from its right edge.
  FitLabel(lblDeletedFilesSize);
  FDeleted.ShowTexts();
  PlaceControls();
}

void TFrmDeleted::PlaceControls() {
  // CreateFrame can send WM_SIZE before FormCreate has made these controls.
  if (!lvNotDeleted || !bbtnClose) return;  // sized before its controls are made
  RECT C;
  GetClientRect(FHandle, &C);
  const int W = C.right - C.left;
  const RECT B = ClientRectOf(bbtnClose, FHandle);
  // At scale 1 with W = 604, the method line is 580 wide. If it fits on one 14-pixel line and
  // Close's top is 394, MethodTop is 394 - 4 - 14 = 376, its design position.
  const int MethodWidth = std::max(1, W - Scaled(24));
  const int MethodHeight = WrappedHeight(lblMethod, MethodWidth);
  const int MethodTop = B.top - Scaled(4) - MethodHeight;
  SetWindowPos(lblMethod, nullptr, Scaled(8), MethodTop, MethodWidth, MethodHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(lblMethod, nullptr, TRUE);

  const int Top = Scaled(25);
  const int ListWidth = W - Scaled(24);
  // Continuing the example, Room = 376 - 4 - 25 = 347, with a floor of 80 so a short window still
  // shows some rows.
  const int Room = std::max(Scaled(80), MethodTop - Scaled(4) - Top);
  const UINT Flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (!FAnyNotDeleted) {
    SetWindowPos(lvDeletedFiles, nullptr, Scaled(8), Top, ListWidth, Room, Flags);
    return;
  }
  // The entries not deleted below those deleted; each list gets about half the room.
  const int Inner = W - Scaled(16);
  const int LineHeight = WrappedHeight(lblNotDeleted, Inner);
  // With Room 347 and a 14-pixel label, Upper = (347 - 14 - 8) / 2 = 162. The label then goes at
  // 191 and the lower list at 209 with height 376 - 4 - 209 = 163.
  const int Upper = std::max(Scaled(40), (Room - LineHeight - Scaled(8)) / 2);
  SetWindowPos(lvDeletedFiles, nullptr, Scaled(8), Top, ListWidth, Upper, Flags);
  SetWindowPos(lblNotDeleted, nullptr, Scaled(8), Top + Upper + Scaled(4), Inner, LineHeight,
               Flags);
  const int Below = Top + Upper + Scaled(4) + LineHeight + Scaled(4);
  SetWindowPos(lvNotDeleted, nullptr, Scaled(8), Below, ListWidth,
               std::max(Scaled(40), MethodTop - Scaled(4) - Below), Flags);
  InvalidateRect(lblNotDeleted, nullptr, TRUE);
}

void TFrmDeleted::PlaceSize() {
  // Only positions change: each label is fitted to its text, then moved after the previous one on
  // the caption's top line.
  const RECT L = ClientRectOf(lblDeletedFilesSize, FHandle);
  FitLabel(lblSize);
  SetWindowPos(lblSize, nullptr, L.right + Scaled(8), L.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT S = ClientRectOf(lblSize, FHandle);
  FitLabel(lblCount);
  SetWindowPos(lblCount, nullptr, S.right + Scaled(16), L.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFrmDeleted::ShowModal() {
  // The layout and both views are brought up to date before the modal loop starts. The window's
  // owner becomes the modal owner.
  PlaceControls();
  PlaceSize();
  FList.ResetView();
  FNotDeletedList.ResetView();
  SetFocus(lvDeletedFiles);
  TTWWinWindow::ShowModal(GetWindow(FHandle, GW_OWNER));
}

void TFrmDeleted::ShowOutcome(const std::string& Text, bool Canceled) {
  // Stored for WM_CTLCOLORSTATIC, which paints the outcome red only for a cancelled run.
  FCanceled = Canceled;
  SetWindowTextW(lblDeletedFiles, Wide(Text).c_str());
  FitLabel(lblDeletedFiles);
}

void TFrmDeleted::ShowSizeText(const std::string& Text) {
  SetWindowTextW(lblSize, Wide(Text).c_str());
  PlaceSize();
}

void TFrmDeleted::ShowSortColumn(int Column, bool Descending) {
  FList.ShowSortColumn(Column, Descending);
}

void TFrmDeleted::ShowNotDeletedSortColumn(int Column, bool Descending) {
  FNotDeletedList.ShowSortColumn(Column, Descending);
}

void TFrmDeleted::ShowMethodText(const std::string& Text) {
  SetWindowTextW(lblMethod, Wide(Text).c_str());
  PlaceControls();
}

void TFrmDeleted::ShowCountText(const std::string& Text) {
  SetWindowTextW(lblCount, Wide(Text).c_str());
  PlaceSize();
}

void TFrmDeleted::ShowNotDeleted(const std::string& Text, bool Any) {
  // Set before PlaceControls, which picks the single-list or split layout from it.
  FAnyNotDeleted = Any;
  SetWindowTextW(lblNotDeleted, Wide(Text).c_str());
  // A list takes its name from the line over it.
  SetAccessibleName(lvNotDeleted, Wide(Text));
  // SW_SHOWNA shows the pair without activating them.
  ShowWindow(lblNotDeleted, Any ? SW_SHOWNA : SW_HIDE);
  ShowWindow(lvNotDeleted, Any ? SW_SHOWNA : SW_HIDE);
  PlaceControls();
}

LRESULT TFrmDeleted::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
        // Close and Escape both end the dialog with IDOK; there is nothing to cancel.
        case IDD_bbtnClose:
        case IDCANCEL:
          EndModal(IDOK);
          return 0;
        default:
          return 0;
      }
    case WM_NOTIFY: {
      auto* Header = reinterpret_cast<NMHDR*>(LParam);
      LRESULT Result = 0;
      // The owner-data requests of each list are answered by its TTWWinFileList. Only column
      // clicks reach the code below.
      if (FList.OnNotify(Header, Result)) return Result;
      if (FNotDeletedList.OnNotify(Header, Result)) return Result;
      if (Header->code == LVN_COLUMNCLICK) {
        const int Column = reinterpret_cast<NMLISTVIEW*>(Header)->iSubItem;
        if (Header->hwndFrom == lvDeletedFiles) FDeleted.lvDeletedFilesColumnClick(Column);
        if (Header->hwndFrom == lvNotDeleted) FDeleted.lvNotDeletedColumnClick(Column);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // A cancelled run's outcome, and the line over the entries not deleted, stand on red.
      if ((reinterpret_cast<HWND>(LParam) == lblDeletedFiles && FCanceled) ||
          reinterpret_cast<HWND>(LParam) == lblNotDeleted) {
        SetBkColor(reinterpret_cast<HDC>(WParam), RGB(255, 0, 0));
        return reinterpret_cast<LRESULT>(FRed);
      }
      break;
    case WM_SIZE:
      // A minimized window reports a zero client area, which would shrink the lists to their
      // floors.
      if (WParam != SIZE_MINIMIZED) {
        ApplyAnchors();
        PlaceControls();
        PlaceSize();
      }
      return 0;
    default:
      break;
  }
  return TTWWinWindow::WndProc(Msg, WParam, LParam);
}
