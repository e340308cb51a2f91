#include "dialogs/win32/tw_frm_deleted.h"

#include "app/tw_i18n.h"
#include "app/win32/tw_win_picture.h"
#include "app/win32/tw_win_text.h"
#include "dialogs/win32/tw_frm_select.h"

TFrmDeleted* FrmDeleted = nullptr;

namespace {

constexpr int kClientWidth = 604;
constexpr int kClientHeight = 435;
constexpr int kColumnWidths[] = {80, 315, 100, 55};
const char* const kColumnCaptions[] = {N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)")};

}  // namespace

TFrmDeleted::TFrmDeleted(HWND Owner) {
  CreateFrame(L"TFrmDeleted", "FrmDeleted", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
              WS_EX_CONTROLPARENT, Owner, kClientWidth, kClientHeight);
  int MinWidth = 0, MinHeight = 0;
  FDeleted.FormCanResize(MinWidth, MinHeight);
  FMinWidth = MinWidth;
  FMinHeight = MinHeight;
  FCenterOnOwner = true;
  FDefaultId = IDD_bbtnClose;
  FRed = CreateSolidBrush(RGB(255, 0, 0));
  FormCreate();
}

TFrmDeleted::~TFrmDeleted() {
  Destroy();
  if (FRed) DeleteObject(FRed);
  if (FCloseIcon) DestroyIcon(FCloseIcon);
  if (FrmDeleted == this) FrmDeleted = nullptr;
}

void TFrmDeleted::FormCreate() {
  AddWindowText(FHandle, N_("Deleted files"));
  const DWORD Label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  // The outcome is set by code, looked up when it is set.
  lblDeletedFiles =
      AddControl(L"STATIC", "lblDeletedFiles", IDD_lblDeletedFiles, Label, 8, 8, 580, 14);
  lvDeletedFiles = AddControl(
      WC_LISTVIEWW, "lvDeletedFiles", IDD_lvDeletedFiles,
      WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 8,
      25, 580, 360, nullptr, WS_EX_CLIENTEDGE);
  Anchor(lvDeletedFiles, -1, true, true, true, true);
  FList.Attach(lvDeletedFiles, kColumnWidths);
  for (int C = 0; C < TTWDeletedFiles::ColumnCount; ++C)
    AddText(kColumnCaptions[C], [this, C](const std::wstring& Text) { FList.SetCaption(C, Text); });
  lblDeletedFilesSize = AddControl(L"STATIC", "lblDeletedFilesSize", IDD_lblDeletedFilesSize, Label,
                                   8, 390, 200, 14, N_("Size of deleted files:"));
  Anchor(lblDeletedFilesSize, -1, true, false, false, true);
  lblSize = AddControl(L"STATIC", "lblSize", IDD_lblSize, Label, 120, 390, 150, 14);
  bbtnClose =
      AddControl(L"BUTTON", "bbtnClose", IDD_bbtnClose, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                 502, 394, 86, 25, N_("&Close"));
  Anchor(bbtnClose, -1, false, false, true, true);
  // A button with its glyph.
  FCloseIcon = ResourceIcon(TW_PIC_CLOSE, Scaled(16));
  if (FCloseIcon)
    SendMessageW(bbtnClose, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(FCloseIcon));
  TranslateForm(false);
}

void TFrmDeleted::TranslateForm(bool Retranslate) {
  if (!TranslateTexts(Retranslate)) return;
  FitLabel(lblDeletedFilesSize);
  FDeleted.ShowTexts();
}

void TFrmDeleted::PlaceSize() {
  RECT L;
  GetWindowRect(lblDeletedFilesSize, &L);
  MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&L), 2);
  FitLabel(lblSize);
  SetWindowPos(lblSize, nullptr, L.right + Scaled(8), L.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFrmDeleted::ShowModal() {
  FList.ResetView();
  SetFocus(lvDeletedFiles);
  TTWWinWindow::ShowModal(GetWindow(FHandle, GW_OWNER));
}

void TFrmDeleted::ShowOutcome(const std::string& Text, bool Canceled) {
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

LRESULT TFrmDeleted::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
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
      if (FList.OnNotify(Header, Result)) return Result;
      if (Header->hwndFrom == lvDeletedFiles && Header->code == LVN_COLUMNCLICK)
        FDeleted.lvDeletedFilesColumnClick(reinterpret_cast<NMLISTVIEW*>(Header)->iSubItem);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // A cancelled run's outcome stands on red.
      if (reinterpret_cast<HWND>(LParam) == lblDeletedFiles && FCanceled) {
        SetBkColor(reinterpret_cast<HDC>(WParam), RGB(255, 0, 0));
        return reinterpret_cast<LRESULT>(FRed);
      }
      break;
    case WM_SIZE:
      if (WParam != SIZE_MINIMIZED) {
        ApplyAnchors();
        PlaceSize();
      }
      return 0;
    default:
      break;
  }
  return TTWWinWindow::WndProc(Msg, WParam, LParam);
}
