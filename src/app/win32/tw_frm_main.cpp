#include "app/win32/tw_frm_main.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/UtilFuncs.h"
#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/tw_languages.h"
#include "app/win32/tw_frm_about.h"
#include "app/win32/tw_win_forms.h"
#include "app/win32/tw_win_picture.h"
#include "app/win32/tw_win_text.h"
#include "dialogs/win32/tw_frm_deleted.h"
#include "dialogs/win32/tw_frm_options.h"
#include "dialogs/win32/tw_frm_select.h"
#include "platform/win32/win_unmacro.h"

#undef SendMessage
#undef PostMessage

TFrmMain* FrmMain = nullptr;

namespace {

// The client area at design time, below the menu bar.
constexpr int kClientWidth = 662;
constexpr int kClientHeight = 424;
// The group box; the controls inside it are placed relative to it.
constexpr int kGroupX = 8;
constexpr int kGroupY = 8;

struct TMenuName {
  UINT Id;
  const char* Name;
};
const TMenuName kMenuNames[] = {
    {IDM_miRun, "miRun"},
    {IDM_miCancel, "miCancel"},
    {IDM_miExit, "miExit"},
    {IDM_miOptions, "miOptions"},
    {IDM_miHomepage, "miHomepage"},
    {IDM_HowTosTutorialVideos1, "HowTosTutorialVideos1"},
    {IDM_HomePage1, "HomePage1"},
    {IDM_MoreFreeTools1, "MoreFreeTools1"},
    {IDM_CheckforUpdates1, "CheckforUpdates1"},
    {IDM_ContactTechnicalSupport1, "ContactTechnicalSupport1"},
    {IDM_miAbout, "miAbout"},
};

TTWHelpItem HelpItemOf(int Id) {
  switch (Id) {
    case IDM_HowTosTutorialVideos1:
      return TTWHelpItem::HowTosTutorialVideos1;
    case IDM_HomePage1:
      return TTWHelpItem::HomePage1;
    case IDM_MoreFreeTools1:
      return TTWHelpItem::MoreFreeTools1;
    case IDM_CheckforUpdates1:
      return TTWHelpItem::CheckforUpdates1;
    case IDM_ContactTechnicalSupport1:
      return TTWHelpItem::ContactTechnicalSupport1;
    default:
      return TTWHelpItem::miHomepage;
  }
}

void ShowOpenError(HWND Owner, const std::string& FileName, const std::string& Why) {
  const std::string Text = OpenErrorText(FileName, Why);
  // Also on stderr, where a terminal started the program: a deployment fault.
  std::fprintf(stderr, "tidewell: %s\n", Text.c_str());
  MessageBoxW(Owner, ShownWide(Text).c_str(), L"Tidewell", MB_OK | MB_ICONERROR);
}

}  // namespace

UINT MainMenuItemId(const char* Name) {
  if (!Name) return 0;
  for (const TMenuName& M : kMenuNames)
    if (std::strcmp(M.Name, Name) == 0) return M.Id;
  for (int I = 0; I < TW_LANGUAGE_COUNT; ++I)
    if (std::strcmp(LanguageItem(I).Name, Name) == 0) return IDM_miLanguageFirst + I;
  return 0;
}

TFrmMain::TFrmMain() : FMain(*this, &FTarget) {
  FormCreate();
}

TFrmMain::~TFrmMain() {
  // A window torn down in the middle of a run (never in the program, where it cannot
  // close then): the workers' last messages are answered, and nothing else happens.
  FTearingDown = true;
  FMain.AbandonRun([] {
    MSG M;
    // Sent messages are handled inside PeekMessage; posted ones are left.
    PeekMessageW(&M, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Sleep(1);
  });
  if (FAccelerators) DestroyAcceleratorTable(FAccelerators);
  Destroy();
  if (FLanguageMenu && !IsMenu(FLanguageMenu)) FLanguageMenu = nullptr;
  if (FLanguageMenu) DestroyMenu(FLanguageMenu);
  if (FDriveImages) ImageList_Destroy(FDriveImages);
  if (FLogo) DeleteObject(FLogo);
  for (HICON I : FIcons)
    if (I) DestroyIcon(I);
  if (FrmMain == this) FrmMain = nullptr;
}

// --- Creation

void TFrmMain::CreateMenus() {
  FMenu = CreateMenu();
  miFiles = CreatePopupMenu();
  miEdit = CreatePopupMenu();
  miHelp = CreatePopupMenu();
  FLanguageMenu = CreatePopupMenu();

  // A menu item whose caption the translation sets; Suffix follows it untranslated.
  auto Item = [this](HMENU Menu, UINT Id, const char* Caption, const wchar_t* Suffix = L"") {
    AppendMenuW(Menu, MF_STRING, Id, L"");
    AddText(Caption, [Menu, Id, Suffix](const std::wstring& Text) {
      const std::wstring Full = Text + Suffix;
      ModifyMenuW(Menu, Id, MF_BYCOMMAND | MF_STRING, Id, Full.c_str());
    });
  };
  // A menu of the bar, by its position there.
  auto Popup = [this](HMENU Sub, const char* Caption) {
    AppendMenuW(FMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), L"");
    const UINT Position = static_cast<UINT>(GetMenuItemCount(FMenu) - 1);
    AddText(Caption, [this, Sub, Position](const std::wstring& Text) {
      ModifyMenuW(FMenu, Position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(Sub),
                  Text.c_str());
      if (FHandle) DrawMenuBar(FHandle);
    });
  };

  Popup(miFiles, N_("File"));
  Item(miFiles, IDM_miRun, N_("&Run"));
  Item(miFiles, IDM_miCancel, N_("&Cancel"));
  AppendMenuW(miFiles, MF_SEPARATOR, 0, nullptr);  // N1, never translated
  Item(miFiles, IDM_miExit, N_("E&xit"));

  Popup(miEdit, N_("Edit"));
  // The language submenu is hidden: it is built, not shown. Its captions are the
  // languages' names in every language.
  for (int I = 0; I < TW_LANGUAGE_COUNT; ++I)
    AppendMenuW(FLanguageMenu, MF_STRING, IDM_miLanguageFirst + static_cast<UINT>(I),
                Wide(LanguageItem(I).Caption).c_str());
  Item(miEdit, IDM_miOptions, N_("&Options..."));

  Popup(miHelp, N_("Help"));
  Item(miHelp, IDM_miHomepage, N_("Help Content"), L"\tF1");
  Item(miHelp, IDM_HowTosTutorialVideos1, N_("How Tos && Tutorial Videos..."));
  AppendMenuW(miHelp, MF_SEPARATOR, 0, nullptr);
  Item(miHelp, IDM_HomePage1, N_("Home Page..."));
  Item(miHelp, IDM_MoreFreeTools1, N_("More Free Tools..."));
  AppendMenuW(miHelp, MF_SEPARATOR, 0, nullptr);
  Item(miHelp, IDM_CheckforUpdates1, N_("Check for Updates..."));
  Item(miHelp, IDM_ContactTechnicalSupport1, N_("Contact Technical Support..."));
  AppendMenuW(miHelp, MF_SEPARATOR, 0, nullptr);
  Item(miHelp, IDM_miAbout, N_("About..."));

  ACCEL Keys[] = {{FVIRTKEY, VK_F1, IDM_miHomepage}};
  FAccelerators = CreateAcceleratorTableW(Keys, 1);
}

void TFrmMain::CreateControls() {
  const DWORD Button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  gbRunCleaner = AddControl(L"BUTTON", "gbRunCleaner", IDC_gbRunCleaner, WS_VISIBLE | BS_GROUPBOX,
                            kGroupX, kGroupY, 638, 337);
  const int Group = Anchor(gbRunCleaner, -1, true, true, true, true);

  lvDrives = AddControl(WC_LISTVIEWW, "lvDrives", IDC_lvDrives,
                        WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_SMALLICON | LVS_SINGLESEL |
                            LVS_SHOWSELALWAYS | LVS_AUTOARRANGE,
                        kGroupX + 8, kGroupY + 24, 369, 257, nullptr, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(lvDrives,
                                    LVS_EX_CHECKBOXES | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
  Anchor(lvDrives, Group, true, true, true, true);

  ImageRight =
      AddControl(L"STATIC", "ImageRight", IDC_ImageRight, WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE,
                 kGroupX + 379, kGroupY + 24, 256, 256);
  Anchor(ImageRight, Group, false, true, true, false);

  btnRun = AddControl(L"BUTTON", "btnRun", IDC_btnRun, Button, kGroupX + 8, kGroupY + 288, 105, 41,
                      N_("&Run"));
  Anchor(btnRun, Group, true, false, false, true);
  bbtnCancel = AddControl(L"BUTTON", "bbtnCancel", IDC_bbtnCancel, WS_TABSTOP | BS_PUSHBUTTON,
                          kGroupX + 120, kGroupY + 288, 105, 41, N_("&Cancel"));
  Anchor(bbtnCancel, Group, true, false, false, true);

  // The status fields: a lowered inner edge; a path is cut in its middle, never wrapped.
  const DWORD Status =
      WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE | SS_PATHELLIPSIS;
  pnlStatusLabel = AddControl(L"STATIC", "pnlStatusLabel", IDC_pnlStatusLabel, Status, 0, 401, 84,
                              23, nullptr, WS_EX_STATICEDGE);
  pnlStatusValue = AddControl(L"STATIC", "pnlStatusValue", IDC_pnlStatusValue, Status, 84, 401, 130,
                              23, nullptr, WS_EX_STATICEDGE);
  // Beside the path, what the run found or deleted so far and what it freed: as wide as its
  // text, hidden when it has none.
  pnlStatusCount = AddControl(L"STATIC", "pnlStatusCount", IDC_pnlStatusCount,
                              SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, 214, 401, 0, 23,
                              nullptr, WS_EX_STATICEDGE);

  btnOptions = AddControl(L"BUTTON", "btnOptions", IDC_btnOptions, Button, 424, 358, 105, 41,
                          N_("&Options"));
  Anchor(btnOptions, -1, false, false, true, true);
  bbtnClose =
      AddControl(L"BUTTON", "bbtnClose", IDC_bbtnClose, Button, 541, 358, 105, 41, N_("&Close"));
  Anchor(bbtnClose, -1, false, false, true, true);

  const int IconSize = Scaled(32);
  const int Pictures[] = {TW_PIC_RUN, TW_PIC_CANCEL, TW_PIC_OPTIONS, TW_PIC_CLOSE};
  HWND Buttons[] = {btnRun, bbtnCancel, btnOptions, bbtnClose};
  for (int I = 0; I < 4; ++I) {
    FIcons[I] = ResourceIcon(Pictures[I], IconSize);
    if (FIcons[I])
      SendMessageW(Buttons[I], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(FIcons[I]));
  }
}

void TFrmMain::FormCreate() {
  CreateMenus();
  CreateFrame(L"TFrmMain", "FrmMain", WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT, nullptr,
              kClientWidth, kClientHeight, FMenu);
  FTarget.SetWindow(FHandle);
  FMinWidth = TW_MAIN_MIN_WIDTH;
  FMinHeight = TW_MAIN_MIN_HEIGHT;
  CreateControls();
  // The title, the branding values, the logo.
  LoadBranding();
  // The languages' names and the separator are never translated; they are not recorded.
  TranslateForm(false);
  // The language's item, no run, the generator, the drives and Run.
  FMain.FormCreate();
  FillDriveList();
  // Centred on the desktop's work area when first shown.
  RECT Work, R;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
  GetWindowRect(FHandle, &R);
  const int W = R.right - R.left, H = R.bottom - R.top;
  SetWindowPos(FHandle, nullptr, Work.left + (Work.right - Work.left - W) / 2,
               Work.top + (Work.bottom - Work.top - H) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageW(FHandle, WM_SHOWMAIN, 0, 0);
}

void TFrmMain::LoadBranding() {
  SetWindowTextW(FHandle, L"Tidewell");
  std::string Why;
  const std::string FileName = GetBrandingFileName();
  if (!ReadBrandingFile(FileName, GlobalVars, Why)) ShowOpenError(FHandle, FileName, Why);
  // The logo, over the window's own background (the picture is transparent).
  std::string Data;
  const std::string Logo = GetLogoFileName();
  if (Platform().ReadSmallFile(Logo, TW_MAX_PICTURE_FILE, Data, Why))
    FLogo = DecodePicture(Data, GetSysColor(COLOR_BTNFACE), Scaled(256), Scaled(256), Why);
  if (FLogo) {
    SendMessageW(ImageRight, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(FLogo));
  } else {
    ShowOpenError(FHandle, Logo, Why);
  }
  // The skin name is accepted; the windows take the system's own look (subsystem 6 is
  // not specified further).
}

void TFrmMain::TranslateForm(bool Retranslate) {
  if (!TranslateTexts(Retranslate)) return;
  // The heading is formatted with the product's name; the name itself stays.
  SetWindowTextW(gbRunCleaner, Wide(RunCleanerCaption("Tidewell")).c_str());
  SetAccessibleName(lvDrives, WithoutAccelerator(WindowText(gbRunCleaner)));
  // The menu bar is measured again only when its texts changed.
  if (TextsChanged()) DrawMenuBar(FHandle);
}

void TFrmMain::ApplyFonts() {
  TTWWinWindow::ApplyFonts();
  if (lvDrives) ListView_Arrange(lvDrives, LVA_DEFAULT);
}

void TFrmMain::FillDriveList() {
  const int Size = Scaled(64);
  FDriveImages = ImageList_Create(Size, Size, ILC_COLOR32, 3, 0);
  for (int Id : {TW_PIC_DRIVE_FIXED, TW_PIC_DRIVE_OTHER, TW_PIC_DRIVE_REMOVABLE})
    AddResourcePicture(FDriveImages, Id, Size);
  ListView_SetImageList(lvDrives, FDriveImages, LVSIL_SMALL);
  // The list's own change reports come before the window shows: they write nothing back.
  FFilling = true;
  const TTWDriveList& Drives = FMain.Drives();
  for (int I = 0; I < Drives.Count(); ++I) {
    const TTWDriveItem& D = Drives.Item(I);
    // A drive outside the system says where it leads, after its name (one line here).
    std::wstring Caption =
        ShownWide(D.Reason.empty() ? D.Caption : D.Caption + " \u2192 " + D.Reason);
    LVITEMW Item{};
    Item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    Item.iItem = I;
    Item.pszText = Caption.data();
    Item.iImage = D.Icon;
    Item.lParam = I;
    const int At = static_cast<int>(
        SendMessageW(lvDrives, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Item)));
    ListView_SetCheckState(lvDrives, At, Drives.Ticked(I));
  }
  FFilling = false;
}

// --- The view of TTWMainWindow

void TFrmMain::ApplyControls(const TTWMainControls& C) {
  FShownControls = C;
  auto Menu = [](HMENU M, UINT Id, bool On) {
    EnableMenuItem(M, Id, MF_BYCOMMAND | (On ? MF_ENABLED : MF_GRAYED));
  };
  const HWND Focus = GetFocus();
  Menu(miFiles, IDM_miRun, C.RunEnabled);
  EnableWindow(btnRun, C.RunEnabled);
  ShowWindow(btnRun, C.RunVisible ? SW_SHOWNA : SW_HIDE);
  ShowWindow(bbtnCancel, C.CancelVisible ? SW_SHOWNA : SW_HIDE);
  Menu(miFiles, IDM_miCancel, C.CancelEnabled);
  EnableWindow(btnOptions, C.OptionsEnabled);
  Menu(miEdit, IDM_miOptions, C.OptionsEnabled);
  EnableWindow(bbtnClose, C.CloseEnabled);
  Menu(miFiles, IDM_miExit, C.CloseEnabled);
  // The language submenu is hidden; its items follow miLanguage's state all the same.
  for (int I = 0; I < TW_LANGUAGE_COUNT; ++I)
    Menu(FLanguageMenu, IDM_miLanguageFirst + static_cast<UINT>(I), C.LanguageEnabled);
  EnableWindow(lvDrives, C.DrivesEnabled);
  if (HMENU System = GetSystemMenu(FHandle, FALSE))
    EnableMenuItem(System, SC_CLOSE, MF_BYCOMMAND | (C.CloseEnabled ? MF_ENABLED : MF_GRAYED));
  // Keyboard focus follows the button that takes the place of the other.
  if (Focus == btnRun && !C.RunVisible) SetFocus(bbtnCancel);
  if (Focus == bbtnCancel && !C.CancelVisible) SetFocus(C.RunEnabled ? btnRun : lvDrives);
  if ((Focus == btnOptions && !C.OptionsEnabled) || (Focus == bbtnClose && !C.CloseEnabled) ||
      (Focus == lvDrives && !C.DrivesEnabled))
    SetFocus(C.CancelVisible ? bbtnCancel : btnRun);
}

void TFrmMain::ShowStatusLabel(const std::string& Text) {
  SetWindowTextW(pnlStatusLabel, Wide(Text).c_str());
}

void TFrmMain::ShowStatusValue(const std::string& Text) {
  SetWindowTextW(pnlStatusValue, ShownWide(Text).c_str());
}

void TFrmMain::TickLanguage(int Index) {
  CheckMenuRadioItem(FLanguageMenu, IDM_miLanguageFirst,
                     IDM_miLanguageFirst + TW_LANGUAGE_COUNT - 1,
                     IDM_miLanguageFirst + static_cast<UINT>(Index), MF_BYCOMMAND);
}

void TFrmMain::TranslateWindow(TTWWindow Window) {
  // A change of language may change the face of every window.
  if (Window == TTWWindow::Main) UpdateWindowFonts();
  switch (Window) {
    case TTWWindow::Main:
      TranslateForm(true);
      break;
    case TTWWindow::About:
      if (FrmAbout) FrmAbout->TranslateForm(true);
      break;
    case TTWWindow::Options:
      if (FrmOptions) FrmOptions->TranslateForm(true);
      break;
    case TTWWindow::Select:
      if (FrmSelect) FrmSelect->TranslateForm(true);
      break;
    case TTWWindow::Deleted:
      if (FrmDeleted) FrmDeleted->TranslateForm(true);
      break;
  }
}

bool TFrmMain::ShowFoundFiles(TTWFileList& List) {
  return SelectForm().SelectFiles(&List);
}

void TFrmMain::ShowDeletedFiles(TTWFileList& List, bool Canceled) {
  DeletedForm().ShowDeletedFiles(&List, Canceled);
}

void TFrmMain::ShowMaskError(const std::string& Text) {
  MessageBoxW(FHandle, ShownWide(Text).c_str(), L"Tidewell", MB_OK | MB_ICONERROR);
}

void TFrmMain::Repaint() {
  RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TFrmMain::CloseWindow() {
  SendMessageW(FHandle, WM_CLOSE, 0, 0);
}

void TFrmMain::Minimize() {
  ShowWindow(FHandle, SW_MINIMIZE);
}

void TFrmMain::QueueRun() {
  PostMessageW(FHandle, WM_TW_RUN, 0, 0);
}

// --- The user's actions

void TFrmMain::ShowOptions() {
  OptionsForm().ShowModal(FHandle);
}

void TFrmMain::ShowAbout() {
  AboutForm().ShowModal(FHandle);
}

void TFrmMain::ShowDriveTick(int Index, bool Ticked) {
  // Shown only: the list's report of this change writes nothing back.
  const bool Was = FFilling;
  FFilling = true;
  if ((ListView_GetCheckState(lvDrives, Index) != FALSE) != Ticked)
    ListView_SetCheckState(lvDrives, Index, Ticked);
  FFilling = Was;
}

void TFrmMain::ShowStatusCount(const std::string& Text) {
  const std::wstring Shown = Text.empty() ? std::wstring() : L" " + ShownWide(Text) + L" ";
  if (Shown == WindowText(pnlStatusCount) && (FCountWidth > 0) == !Shown.empty()) return;
  SetWindowTextW(pnlStatusCount, Shown.c_str());
  int Width = 0;
  if (!Shown.empty()) {
    HDC DC = GetDC(pnlStatusCount);
    const HGDIOBJ Old = SelectObject(DC, WindowFont());
    SIZE Size{};
    GetTextExtentPoint32W(DC, Shown.c_str(), static_cast<int>(Shown.size()), &Size);
    SelectObject(DC, Old);
    ReleaseDC(pnlStatusCount, DC);
    Width = Size.cx + 2 * GetSystemMetrics(SM_CXEDGE) + 2;
  }
  FCountWidth = Width;
  ShowWindow(pnlStatusCount, Width > 0 ? SW_SHOWNA : SW_HIDE);
  FormCanResize();
}

bool TFrmMain::WindowActive() {
  return GetForegroundWindow() == FHandle && !IsIconic(FHandle);
}

void TFrmMain::Notify(const std::string& Title, const std::string& Text) {
  // A Windows program asks for attention by flashing its taskbar button until it comes
  // forward; the status bar already says what happened.
  (void)Title;
  (void)Text;
  FLASHWINFO Flash{sizeof Flash, FHandle, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&Flash);
}

bool TFrmMain::ConfirmOutsideDrive(const std::string& Text) {
  return MessageBoxW(FHandle, ShownWide(Text).c_str(), L"Tidewell",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TFrmMain::OnCommand(int Id) {
  // A command of a control or item that is off does nothing (a stray message, a key).
  const TTWMainControls& C = FShownControls;
  switch (Id) {
    case IDC_btnRun:
    case IDM_miRun:
      if (C.RunEnabled) FMain.btnRunClick();
      return;
    case IDC_bbtnCancel:
    case IDM_miCancel:
      if (C.CancelEnabled) FMain.bbtnCancelClick();
      return;
    case IDC_btnOptions:
    case IDM_miOptions:
      if (C.OptionsEnabled) FMain.btnOptionsClick();
      return;
    case IDC_bbtnClose:
    case IDM_miExit:
      if (C.CloseEnabled) FMain.bbtnCloseClick();
      return;
    case IDM_miAbout:
      FMain.miAboutClick();
      return;
    case IDM_miHomepage:
    case IDM_HowTosTutorialVideos1:
    case IDM_HomePage1:
    case IDM_MoreFreeTools1:
    case IDM_CheckforUpdates1:
    case IDM_ContactTechnicalSupport1:
      FMain.OpenHelp(HelpItemOf(Id));
      return;
    default:
      break;
  }
  if (Id >= IDM_miLanguageFirst && Id < IDM_miLanguageFirst + TW_LANGUAGE_COUNT &&
      C.LanguageEnabled)
    FMain.SelectLanguage(LanguageItem(Id - IDM_miLanguageFirst).Code, true);
}

LRESULT TFrmMain::OnNotify(NMHDR* Header) {
  if (Header->hwndFrom != lvDrives) return 0;
  switch (Header->code) {
    case LVN_ITEMCHANGING: {
      // A drive shown greyed keeps its tick.
      auto* Change = reinterpret_cast<NMLISTVIEW*>(Header);
      const TTWDriveList& Drives = FMain.Drives();
      if (!FFilling && (Change->uChanged & LVIF_STATE) &&
          ((Change->uNewState ^ Change->uOldState) & LVIS_STATEIMAGEMASK) && Change->iItem >= 0 &&
          Change->iItem < Drives.Count() && !Drives.Item(Change->iItem).Enabled)
        return TRUE;
      return FALSE;
    }
    case LVN_ITEMCHANGED: {
      auto* Change = reinterpret_cast<NMLISTVIEW*>(Header);
      if (FFilling || Change->iItem < 0) return 0;
      FMain.lvDrivesChange(static_cast<int>(Change->lParam),
                           ListView_GetCheckState(lvDrives, Change->iItem) != FALSE);
      return 0;
    }
    case LVN_GETINFOTIPW: {
      auto* Tip = reinterpret_cast<NMLVGETINFOTIPW*>(Header);
      const TTWDriveList& Drives = FMain.Drives();
      if (Tip->iItem >= 0 && Tip->iItem < Drives.Count() && Tip->cchTextMax > 0) {
        const std::wstring Reason = ShownWide(Drives.Item(Tip->iItem).Reason);
        if (!Reason.empty()) lstrcpynW(Tip->pszText, Reason.c_str(), Tip->cchTextMax);
      }
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto* Draw = reinterpret_cast<NMLVCUSTOMDRAW*>(Header);
      if (Draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (Draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int I = static_cast<int>(Draw->nmcd.dwItemSpec);
        const TTWDriveList& Drives = FMain.Drives();
        if (I >= 0 && I < Drives.Count() && !Drives.Item(I).Enabled)
          Draw->clrText = GetSysColor(COLOR_GRAYTEXT);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

// --- Showing, sizing, closing, messages

void TFrmMain::FormCanResize() {
  // The minimum size is the window's own (WM_GETMINMAXINFO); the status fields follow the
  // bottom edge; the path takes the width that the counts leave. A minimised window has
  // no client area: it is laid out again when restored.
  if (IsIconic(FHandle)) return;
  RECT Client;
  GetClientRect(FHandle, &Client);
  const int H = Scaled(23), LW = Scaled(84);
  MoveWindow(pnlStatusLabel, 0, Client.bottom - H, LW, H, TRUE);
  const int Right = static_cast<int>(Client.right), Top = static_cast<int>(Client.bottom) - H;
  // The path keeps some room; the counts give way (Wine's path ellipsis fails on a field
  // too narrow for the ellipsis itself).
  const int ValueWidth = std::max(Scaled(60), Right - LW - FCountWidth);
  const int CW = std::max(0, std::min(FCountWidth, Right - LW - ValueWidth));
  MoveWindow(pnlStatusValue, LW, Top, ValueWidth, H, TRUE);
  MoveWindow(pnlStatusCount, std::max(LW, Right - CW), Top, CW, H, TRUE);
}

void TFrmMain::ShowStartNotice(const std::string& Text) {
  FNotice = Text;
  // Behind WM_SHOWMAIN in the queue: the box lies over the window.
  PostMessageW(FHandle, WM_TW_NOTICE, 0, 0);
}

void TFrmMain::WMShowMain() {
  const bool First = !IsWindowVisible(FHandle);
  if (First) ShowWindow(FHandle, SW_SHOW);
  // FormShow: under autorun the window minimises itself and starts the run.
  if (First) FMain.FormShow();
  // A minimised window stays minimised.
  if (!IsIconic(FHandle)) {
    SetForegroundWindow(FHandle);
    if (!GetFocus() || GetAncestor(GetFocus(), GA_ROOT) != FHandle) SetFocus(lvDrives);
  }
}

bool TFrmMain::aeMainAppMessage(UINT Msg) {
  if (FInstanceMessage == 0 || Msg != FInstanceMessage || !FHandle) return false;
  if (IsIconic(FHandle)) ShowWindow(FHandle, SW_RESTORE);
  if (!IsWindowVisible(FHandle)) ShowWindow(FHandle, SW_SHOW);
  SetForegroundWindow(FHandle);
  SetActiveWindow(FHandle);
  // A modal window of ours over it comes forward with it.
  const HWND Popup = GetLastActivePopup(FHandle);
  if (Popup && Popup != FHandle && IsWindowVisible(Popup)) SetForegroundWindow(Popup);
  return true;
}

// A published status is shown at most every kTWStatusEveryMs; one that comes sooner waits
// for a timer. Whatever the worker sends or posts after it comes after it.
namespace {
constexpr UINT_PTR kStatusTimer = 0x5453;
}  // namespace

void TFrmMain::ShowPublishedStatus() {
  KillTimer(FHandle, kStatusTimer);
  uint32_t Msg;
  TTWWParam WParam;
  TTWLParam LParam;
  if (!FTarget.TakeStatus(Msg, WParam, LParam)) return;
  FStatusShownAt = GetTickCount();
  if (!FTearingDown) FMain.HandleMessage(Msg, WParam, LParam);
}

LRESULT TFrmMain::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_SHOWSTATUS:
    case WM_FINDFINISHED:
    case WM_DELETEFINISHED:
      ShowPublishedStatus();
      if (!FTearingDown) FMain.HandleMessage(Msg, WParam, LParam);
      return 0;
    case WM_TW_STATUS: {
      const DWORD Since = GetTickCount() - FStatusShownAt;
      if (Since < kTWStatusEveryMs)
        SetTimer(FHandle, kStatusTimer, kTWStatusEveryMs - Since, nullptr);
      else
        ShowPublishedStatus();
      return 0;
    }
    case WM_TIMER:
      if (WParam != kStatusTimer) break;
      ShowPublishedStatus();
      return 0;
    case WM_SHOWMAIN:
      WMShowMain();
      return 0;
    case WM_TW_RUN:
      FMain.btnRunClick();
      return 0;
    case WM_TW_NOTICE:
      if (!FNotice.empty()) {
        const std::wstring Text = ShownWide(FNotice);
        FNotice.clear();
        MessageBoxW(FHandle, Text.c_str(), L"Tidewell", MB_OK | MB_ICONWARNING);
      }
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(WParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(LParam));
    case WM_SIZE:
      if (WParam != SIZE_MINIMIZED) {
        ApplyAnchors();
        FormCanResize();
      }
      return 0;
    case WM_ACTIVATE:
      // The focus comes back to the control that had it, as in a dialog.
      if (LOWORD(WParam) == WA_INACTIVE) {
        const HWND F = GetFocus();
        if (F && IsChild(FHandle, F)) FLastFocus = F;
      } else if (!HIWORD(WParam)) {
        SetFocus(FLastFocus && IsWindowEnabled(FLastFocus) && IsWindowVisible(FLastFocus)
                     ? FLastFocus
                     : lvDrives);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Refused during a run, whatever asked; otherwise the settings are saved and the
      // loop ends. The window stays until the end of the process.
      if (FMain.FormClose()) {
        FClosed = true;
        ShowWindow(FHandle, SW_HIDE);
        PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return TTWWinWindow::WndProc(Msg, WParam, LParam);
}
