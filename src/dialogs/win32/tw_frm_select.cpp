#include "dialogs/win32/tw_frm_select.h"

#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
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
constexpr int kFilterTop = 25;  // below a heading of one line
constexpr int kHeadingGap = 3;
constexpr int kFilterWidth = 220;
constexpr int kFieldHeight = 21;

// The keys of the menu's items, as the menu shows them.
const wchar_t kTickGroupKey[] = L"\tCtrl+G";
const wchar_t kUntickGroupKey[] = L"\tCtrl+Shift+G";
const wchar_t kSaveListKey[] = L"\tCtrl+S";

void SetItemText(HMENU Menu, UINT Id, const std::wstring& Text) {
  ModifyMenuW(Menu, Id, MF_BYCOMMAND | MF_STRING, Id, Text.c_str());
}

// A name the user gave, in the program's 8-bit text. A character the code page lacks
// becomes '?', which no Windows name holds: such a name never matches a listed path, and
// a file of that name cannot be made, which the core then reports.
std::string SystemTextOrUnmatchable(const std::wstring& Text) {
  std::string Ansi;
  if (SystemText(Text, Ansi)) return Ansi;
  const int N = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Text.data(),
                                    static_cast<int>(Text.size()), nullptr, 0, "?", nullptr);
  Ansi.assign(static_cast<size_t>(N > 0 ? N : 0), '\0');
  if (N > 0)
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Text.data(), static_cast<int>(Text.size()),
                        Ansi.data(), N, "?", nullptr);
  return Ansi.empty() && !Text.empty() ? std::string("?") : Ansi;
}

}  // namespace

int WrappedHeight(HWND Label, int Width) {
  const std::wstring Text = WindowText(Label);
  HDC Dc = GetDC(Label);
  HGDIOBJ Old = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Label, WM_GETFONT, 0, 0)));
  RECT R{0, 0, std::max(1, Width), 0};
  DrawTextW(Dc, Text.empty() ? L" " : Text.c_str(), -1, &R,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(Dc, Old);
  ReleaseDC(Label, Dc);
  return R.bottom - R.top;
}

RECT ClientRectOf(HWND Control, HWND Window) {
  RECT R{0, 0, 0, 0};
  GetWindowRect(Control, &R);
  MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&R), 2);
  return R;
}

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
  // The filter comes before the list, in the order of the Tab key too; its label's
  // accelerator moves the focus into it. Placed by PlaceControls.
  lblFilter = AddControl(L"STATIC", "lblFilter", IDS_lblFilter, WS_VISIBLE | SS_LEFT, 8, 29, 40, 14,
                         N_("&Filter:"));
  edtFilter = AddControl(L"EDIT", "edtFilter", IDS_edtFilter,
                         WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, 54, kFilterTop,
                         kFilterWidth, kFieldHeight, nullptr, WS_EX_CLIENTEDGE);
  lblCount = AddControl(L"STATIC", "lblCount", IDS_lblCount, Label | SS_RIGHT, 290, 29, 331, 14);
  lvSelectFiles =
      AddControl(WC_LISTVIEWW, "lvSelectFiles", IDS_lvSelectFiles,
                 WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 8, 50,
                 613, 320, nullptr, WS_EX_CLIENTEDGE);
  FList.Attach(lvSelectFiles, kColumnWidths);
  for (int C = 0; C < TTWSelectFiles::ColumnCount; ++C)
    AddText(kColumnCaptions[C], [this, C](const std::wstring& Text) { FList.SetCaption(C, Text); });
  SetWindowSubclass(lvSelectFiles, &TFrmSelect::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));

  // What Next will do, above the buttons; its height follows its text.
  lblMethod = AddControl(L"STATIC", "lblMethod", IDS_lblMethod, Label | SS_RIGHT, 8, 376, 613, 14);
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
  btnNext = AddControl(L"BUTTON", "btnNext", IDS_btnNext, Button, 541, 394, 80, 25, N_("Next"));
  Anchor(btnNext, -1, false, false, true, true);

  pmFiles = CreatePopupMenu();
  AppendMenuW(pmFiles, MF_STRING, IDS_piProperties, L"");
  AppendMenuW(pmFiles, MF_STRING, IDS_piOpenFolder, L"");
  AppendMenuW(pmFiles, MF_SEPARATOR, 0, nullptr);
  // When the menu opens, their captions name the group of the row they act on.
  AppendMenuW(pmFiles, MF_STRING, IDS_piTickGroup, L"");
  AppendMenuW(pmFiles, MF_STRING, IDS_piUntickGroup, L"");
  AppendMenuW(pmFiles, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(pmFiles, MF_STRING, IDS_piSaveList, L"");
  AddText(N_("Properties"),
          [this](const std::wstring& Text) { SetItemText(pmFiles, IDS_piProperties, Text); });
  AddText(N_("Open containing folder"),
          [this](const std::wstring& Text) { SetItemText(pmFiles, IDS_piOpenFolder, Text); });
  AddText(N_("Tick group"), [this](const std::wstring& Text) {
    FTickGroupText = Text;
    SetItemText(pmFiles, IDS_piTickGroup, Text + kTickGroupKey);
  });
  AddText(N_("Untick group"), [this](const std::wstring& Text) {
    FUntickGroupText = Text;
    SetItemText(pmFiles, IDS_piUntickGroup, Text + kUntickGroupKey);
  });
  AddText(N_("Save list as…"), [this](const std::wstring& Text) {
    SetItemText(pmFiles, IDS_piSaveList, Text + kSaveListKey);
  });
  // The same keys as the menu shows, anywhere in the window.
  ACCEL Keys[] = {
      {FCONTROL | FVIRTKEY, 'G', IDS_piTickGroup},
      {FCONTROL | FSHIFT | FVIRTKEY, 'G', IDS_piUntickGroup},
      {FCONTROL | FVIRTKEY, 'S', IDS_piSaveList},
  };
  FModalAccelerators = CreateAcceleratorTableW(Keys, static_cast<int>(std::size(Keys)));
  TranslateForm(false);
}

void TFrmSelect::TranslateForm(bool Retranslate) {
  if (!TranslateTexts(Retranslate)) return;
  FitLabel(lblTickedFilesSize);
  FitLabel(lblFilter);
  // A reader would name the list by the count, the label before it: it gets the heading.
  SetAccessibleName(lvSelectFiles, WindowText(lblTickedFiles));
  // The figure, the count and the method are set by code, looked up now.
  FSelect.ShowTickedSize(FSelect.TickedTotal());
  FSelect.ShowTexts();
  PlaceControls();
}

void TFrmSelect::PlaceControls() {
  if (!lvSelectFiles || !btnNext) return;  // sized before its controls are made
  RECT C;
  GetClientRect(FHandle, &C);
  const int W = C.right - C.left;
  // Top: the heading, on as many lines as it takes, so that no translation loses its end
  // (the condition it states); then the filter with its label, and the count beside it.
  const int Inner = std::max(1, W - Scaled(16));
  const int HeadingHeight = WrappedHeight(lblTickedFiles, Inner);
  SetWindowPos(lblTickedFiles, nullptr, Scaled(8), Scaled(8), Inner, HeadingHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(lblTickedFiles, nullptr, TRUE);
  const int FilterTop = Scaled(8) + HeadingHeight + Scaled(kHeadingGap);
  const int FieldHeight = Scaled(kFieldHeight);
  FitLabel(lblFilter);
  const RECT L = ClientRectOf(lblFilter, FHandle);
  const int LabelHeight = L.bottom - L.top;
  SetWindowPos(lblFilter, nullptr, Scaled(8), FilterTop + (FieldHeight - LabelHeight) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int FieldLeft = Scaled(8) + (L.right - L.left) + Scaled(6);
  SetWindowPos(edtFilter, nullptr, FieldLeft, FilterTop, Scaled(kFilterWidth), FieldHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  const int CountLeft = FieldLeft + Scaled(kFilterWidth) + Scaled(8);
  SetWindowPos(lblCount, nullptr, CountLeft, FilterTop + (FieldHeight - LabelHeight) / 2,
               std::max(0, W - Scaled(8) - CountLeft), LabelHeight, SWP_NOZORDER | SWP_NOACTIVATE);

  // Bottom: what Next does, above the buttons, on as many lines as it takes.
  const RECT B = ClientRectOf(btnNext, FHandle);
  const int MethodWidth = std::max(1, W - Scaled(24));
  const int MethodHeight = WrappedHeight(lblMethod, MethodWidth);
  const int MethodTop = B.top - Scaled(4) - MethodHeight;
  SetWindowPos(lblMethod, nullptr, Scaled(8), MethodTop, MethodWidth, MethodHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(lblMethod, nullptr, TRUE);

  const int ListTop = FilterTop + FieldHeight + Scaled(4);
  SetWindowPos(lvSelectFiles, nullptr, Scaled(8), ListTop, W - Scaled(24),
               std::max(Scaled(40), MethodTop - Scaled(4) - ListTop),
               SWP_NOZORDER | SWP_NOACTIVATE);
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
  // A filter of the last showing is gone with its rows.
  SetWindowTextW(edtFilter, L"");
  PlaceControls();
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

void TFrmSelect::ShowCountText(const std::string& Text) {
  SetWindowTextW(lblCount, Wide(Text).c_str());
}

void TFrmSelect::ShowMethodText(const std::string& Text, bool Permanent) {
  SetWindowTextW(lblMethod, Wide(Text).c_str());
  // Going for good is said in bold, so that a user who meant the recycle bin sees it.
  SendMessageW(
      lblMethod, WM_SETFONT,
      reinterpret_cast<WPARAM>(WindowFont(Permanent ? TTWFontStyle::Bold : TTWFontStyle::Normal)),
      TRUE);
  PlaceControls();
}

namespace {

// The Save dialog's library is loaded when the dialog is first asked for, from the system
// folder: most runs never save a list, and loading it with the program delays the main
// window's first paint.
BOOL ShowSaveDialog(OPENFILENAMEW* Dialog) {
  using TGetSaveFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
  static const TGetSaveFileName Function = []() -> TGetSaveFileName {
    wchar_t Folder[MAX_PATH];
    const UINT N = GetSystemDirectoryW(Folder, MAX_PATH);
    if (N == 0 || N >= MAX_PATH) return nullptr;
    const HMODULE Library = LoadLibraryW((std::wstring(Folder, N) + L"\\comdlg32.dll").c_str());
    if (!Library) return nullptr;
    const FARPROC Found = GetProcAddress(Library, "GetSaveFileNameW");
    TGetSaveFileName F = nullptr;
    static_assert(sizeof F == sizeof Found);
    std::memcpy(&F, &Found, sizeof F);
    return F;
  }();
  return Function && Function(Dialog);
}

}  // namespace

bool TFrmSelect::AskListFile(std::string& HostPath, TTWListFormat& Format) {
  // The system's Save dialog: it asks before it replaces a file, and the list is written
  // to exactly the name it returns (no extension is added behind the user's back).
  std::wstring Filters;
  for (const auto& [Caption, Pattern] :
       {std::pair{UiText("CSV (*.csv)"), L"*.csv"}, std::pair{UiText("JSON (*.json)"), L"*.json"}})
    Filters += Caption + L'\0' + Pattern + L'\0';
  const std::wstring Title = UiText("Save list as");
  std::vector<wchar_t> File(32768, L'\0');
  OPENFILENAMEW Dialog{};
  Dialog.lStructSize = sizeof Dialog;
  Dialog.hwndOwner = FHandle;
  Dialog.lpstrFilter = Filters.c_str();
  Dialog.nFilterIndex = 1;
  Dialog.lpstrFile = File.data();
  Dialog.nMaxFile = static_cast<DWORD>(File.size());
  Dialog.lpstrTitle = Title.c_str();
  Dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!ShowSaveDialog(&Dialog) || File[0] == L'\0') return false;
  HostPath = SystemTextOrUnmatchable(File.data());
  Format = ReviewListFormatOf(HostPath,
                              Dialog.nFilterIndex == 2 ? TTWListFormat::Json : TTWListFormat::Csv);
  return true;
}

void TFrmSelect::ShowProblem(const std::string& Text) {
  MessageBoxW(FHandle, Wide(Text).c_str(), WindowText(FHandle).c_str(), MB_OK | MB_ICONWARNING);
}

int TFrmSelect::CurrentRow() const {
  return ListView_GetNextItem(lvSelectFiles, -1, LVNI_FOCUSED);
}

void TFrmSelect::PreparePopup() {
  const int Row = CurrentRow();
  // Without a row the items keep their plain captions, greyed.
  const std::string Tick = FSelect.GroupItemText(Row, true);
  const std::string Untick = FSelect.GroupItemText(Row, false);
  SetItemText(pmFiles, IDS_piTickGroup,
              (Tick.empty() ? FTickGroupText : ShownWide(Tick)) + kTickGroupKey);
  SetItemText(pmFiles, IDS_piUntickGroup,
              (Untick.empty() ? FUntickGroupText : ShownWide(Untick)) + kUntickGroupKey);
  const UINT Group = MF_BYCOMMAND | (Row >= 0 ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(pmFiles, IDS_piTickGroup, Group);
  EnableMenuItem(pmFiles, IDS_piUntickGroup, Group);
  const UINT Path = MF_BYCOMMAND | (FSelect.LastPath().empty() ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(pmFiles, IDS_piProperties, Path);
  EnableMenuItem(pmFiles, IDS_piOpenFolder, Path);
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
        case IDS_piOpenFolder:
          FSelect.piOpenFolderClick();
          return 0;
        case IDS_piTickGroup:
          FSelect.piTickGroupClick(CurrentRow());
          return 0;
        case IDS_piUntickGroup:
          FSelect.piUntickGroupClick(CurrentRow());
          return 0;
        case IDS_piSaveList:
          FSelect.piSaveListClick();
          return 0;
        case IDS_edtFilter:
          if (HIWORD(WParam) == EN_CHANGE)
            FSelect.edtFilterChange(SystemTextOrUnmatchable(WindowText(edtFilter)));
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
        PreparePopup();
        TrackPopupMenu(pmFiles, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, P.x, P.y, 0,
                       FHandle, nullptr);
        return 0;
      }
      break;
    case WM_SIZE:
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
