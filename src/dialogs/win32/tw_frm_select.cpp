#include "dialogs/win32/tw_frm_select.h"

#include <windowsx.h>

#include <ctime>
#include <vector>

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/win32/tw_win_text.h"
#include "search/tw_helper.h"

TFrmSelect* FrmSelect = nullptr;

namespace {

// Client area of the design; controls keep their distances to the edges they hang on.
constexpr int kClientWidth = 637;
constexpr int kClientHeight = 435;
constexpr int kColumnWidths[] = {60, 60, 305, 100, 55};
const char* const kColumnCaptions[] = {N_("Delete"), N_("Type"), N_("Name"), N_("Group"),
                                       N_("Size (KB)")};

}  // namespace

void FitLabel(HWND Label) {
  const std::wstring Text = WindowText(Label);
  HDC Dc = GetDC(Label);
  HGDIOBJ Old = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Label, WM_GETFONT, 0, 0)));
  RECT R{0, 0, 0, 0};
  DrawTextW(Dc, Text.empty() ? L" " : Text.c_str(), -1, &R, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(Dc, Old);
  ReleaseDC(Label, Dc);
  SetWindowPos(Label, nullptr, 0, 0, R.right + 2, R.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(Label, nullptr, TRUE);
}

void ShowEntryProperties(HWND Owner, const std::string& Path) {
  TTWFindData D;
  const bool Found = Platform().FindOne(Path, D);
  const std::string Name = Path.substr(Path.find_last_of('\\') + 1);
  std::string Text = Translate("Name:") + " " + InterfaceText(Name) + "\r\n" + Translate("Path:") +
                     " " + InterfaceText(Path) + "\r\n";
  if (!Found) {
    Text +=
        Translate("State:") + " " + Translate("Not found: it was removed or cannot be reached.");
  } else {
    Text += Translate("Size:") + " " +
            FormatText(Translate("%s KB (%s bytes)"),
                       {Helper ? Helper->SizeToKB(static_cast<int64_t>(D.Size)) : std::string(),
                        std::to_string(D.Size)}) +
            "\r\n";
    int64_t Seconds = 0;
    std::string Modified = Translate("Unknown");
    if (Platform().GetLastWriteTime(Path, Seconds)) {
      const std::time_t T = static_cast<std::time_t>(Seconds);
      char Buf[64];
      if (const std::tm* L = std::localtime(&T))
        if (std::strftime(Buf, sizeof Buf, "%Y-%m-%d %H:%M:%S", L)) Modified = Buf;
    }
    Text += Translate("Modified:") + " " + Modified;
  }
  const std::wstring Title = ShownWide(InterfaceText(Name)) + L" - " + UiText("Properties");
  MessageBoxW(Owner, ShownWide(Text).c_str(), Title.c_str(), MB_OK | MB_ICONINFORMATION);
}

TFrmSelect::TFrmSelect(HWND Owner) {
  CreateFrame(L"TFrmSelect", "FrmSelect", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
              WS_EX_CONTROLPARENT, Owner, kClientWidth, kClientHeight);
  int MinWidth = 0, MinHeight = 0;
  FSelect.FormCanResize(MinWidth, MinHeight);
  FMinWidth = MinWidth;
  FMinHeight = MinHeight;
  FCenterOnOwner = true;
  FormCreate();
}

TFrmSelect::~TFrmSelect() {
  Destroy();
  if (pmFiles) DestroyMenu(pmFiles);
  if (FrmSelect == this) FrmSelect = nullptr;
}

void TFrmSelect::FormCreate() {
  AddWindowText(FHandle, N_("Found files"));
  const DWORD Label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  lblTickedFiles = AddControl(
      L"STATIC", "lblTickedFiles", IDS_lblTickedFiles, Label, 8, 8, 613, 14,
      N_("Ticked files will be deleted. Ticked directories will be only deleted, if there are "
         "empty."));
  lvSelectFiles =
      AddControl(WC_LISTVIEWW, "lvSelectFiles", IDS_lvSelectFiles,
                 WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 8, 25,
                 613, 360, nullptr, WS_EX_CLIENTEDGE);
  Anchor(lvSelectFiles, -1, true, true, true, true);
  FList.Attach(lvSelectFiles, kColumnWidths);
  for (int C = 0; C < TTWSelectFiles::ColumnCount; ++C)
    AddText(kColumnCaptions[C], [this, C](const std::wstring& Text) { FList.SetCaption(C, Text); });
  SetWindowSubclass(lvSelectFiles, &TFrmSelect::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));

  lblTickedFilesSize = AddControl(L"STATIC", "lblTickedFilesSize", IDS_lblTickedFilesSize, Label, 8,
                                  390, 200, 14, N_("Size of ticked files:"));
  Anchor(lblTickedFilesSize, -1, true, false, false, true);
  // Placed after its label by PlaceSize.
  lblSize = AddControl(L"STATIC", "lblSize", IDS_lblSize, Label, 120, 390, 150, 14);
  const DWORD Button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  Anchor(AddControl(L"BUTTON", "btnEnableAll", IDS_btnEnableAll, Button, 365, 394, 80, 25,
                    N_("Enable all")),
         -1, false, false, true, true);
  Anchor(AddControl(L"BUTTON", "btnDisableAll", IDS_btnDisableAll, Button, 453, 394, 80, 25,
                    N_("Disable all")),
         -1, false, false, true, true);
  Anchor(AddControl(L"BUTTON", "btnNext", IDS_btnNext, Button, 541, 394, 80, 25, N_("Next")), -1,
         false, false, true, true);

  pmFiles = CreatePopupMenu();
  AppendMenuW(pmFiles, MF_STRING, IDS_piProperties, L"");
  AddText(N_("Properties"), [this](const std::wstring& Text) {
    ModifyMenuW(pmFiles, IDS_piProperties, MF_BYCOMMAND | MF_STRING, IDS_piProperties,
                Text.c_str());
  });
  TranslateForm(false);
}

void TFrmSelect::TranslateForm(bool Retranslate) {
  if (!TranslateTexts(Retranslate)) return;
  FitLabel(lblTickedFiles);
  FitLabel(lblTickedFilesSize);
  // The figure is set by code, with its unit looked up now.
  FSelect.ShowTickedSize(FSelect.TickedTotal());
}

void TFrmSelect::PlaceSize() {
  // The label's width changes with the language, so the figure follows it.
  RECT L;
  GetWindowRect(lblTickedFilesSize, &L);
  MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&L), 2);
  FitLabel(lblSize);
  SetWindowPos(lblSize, nullptr, L.right + Scaled(8), L.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TFrmSelect::ShowModal() {
  // No row is current until the user picks one; otherwise the focus alone would make
  // the first row the one that Properties names.
  FList.ResetView();
  SetFocus(lvSelectFiles);
  return TTWWinWindow::ShowModal(GetWindow(FHandle, GW_OWNER)) == IDS_btnNext;
}

void TFrmSelect::ShowSizeText(const std::string& Text) {
  SetWindowTextW(lblSize, Wide(Text).c_str());
  PlaceSize();
}

void TFrmSelect::ShowSortColumn(int Column, bool Descending) {
  FList.ShowSortColumn(Column, Descending);
}

void TFrmSelect::ShowOwnProperties(const std::string& Path) {
  ShowEntryProperties(FHandle, Path);
}

LRESULT CALLBACK TFrmSelect::ListProc(HWND List, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR,
                                      DWORD_PTR Data) {
  auto* Self = reinterpret_cast<TFrmSelect*>(Data);
  // Space flips every selected row, and only that: the list's own handling (and its
  // search by typing) never sees it.
  if (Msg == WM_KEYDOWN && WParam == VK_SPACE) {
    Self->FSelect.lvSelectFilesKeyDown(TW_VK_SPACE, Self->FList.SelectedRows());
    return 0;
  }
  if (Msg == WM_CHAR && WParam == L' ') return 0;
  return DefSubclassProc(List, Msg, WParam, LParam);
}

LRESULT TFrmSelect::OnNotify(NMHDR* Header) {
  LRESULT Result = 0;
  if (FList.OnNotify(Header, Result)) return Result;
  if (Header->hwndFrom != lvSelectFiles) return 0;
  switch (Header->code) {
    case NM_CLICK:
    case NM_DBLCLK: {
      // A click on a row's tick box flips it.
      auto* Item = reinterpret_cast<NMITEMACTIVATE*>(Header);
      LVHITTESTINFO Hit{};
      Hit.pt = Item->ptAction;
      const int Row = ListView_HitTest(lvSelectFiles, &Hit);
      if (Row >= 0 && (Hit.flags & LVHT_ONITEMSTATEICON))
        FSelect.lvSelectFilesTick(Row, !FSelect.Rows().Ticked(Row));
      return 0;
    }
    case LVN_ITEMCHANGED: {
      auto* Change = reinterpret_cast<NMLISTVIEW*>(Header);
      if (!FList.Quiet() && Change->iItem >= 0 && (Change->uChanged & LVIF_STATE))
        FSelect.lvSelectFilesChange(Change->iItem);
      return 0;
    }
    case LVN_COLUMNCLICK:
      FSelect.lvSelectFilesColumnClick(reinterpret_cast<NMLISTVIEW*>(Header)->iSubItem);
      return 0;
    default:
      return 0;
  }
}

LRESULT TFrmSelect::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
        case IDS_btnNext:
          EndModal(IDS_btnNext);
          return 0;
        case IDS_btnEnableAll:
          FSelect.btnEnableAllClick();
          return 0;
        case IDS_btnDisableAll:
          FSelect.btnDisableAllClick();
          return 0;
        case IDS_piProperties:
          FSelect.piPropertiesClick();
          return 0;
        case IDCANCEL:
          EndModal(IDCANCEL);
          return 0;
        default:
          // Enter neither ticks everything nor starts the deletion.
          return 0;
      }
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(LParam));
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(WParam) == lvSelectFiles) {
        POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        if (P.x == -1 && P.y == -1) {
          // From the keyboard: under the focused row, or the list's corner.
          RECT R{0, 0, 0, 0};
          const int Focused = ListView_GetNextItem(lvSelectFiles, -1, LVNI_FOCUSED);
          if (Focused >= 0) ListView_GetItemRect(lvSelectFiles, Focused, &R, LVIR_LABEL);
          P = {R.left, R.bottom};
          ClientToScreen(lvSelectFiles, &P);
        }
        TrackPopupMenu(pmFiles, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, P.x, P.y, 0,
                       FHandle, nullptr);
        return 0;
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
