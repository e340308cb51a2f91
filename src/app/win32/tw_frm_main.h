// The main window on the Windows API: the drive list, Run and Cancel, the status fields
// and the menus as native controls, over TTWMainWindow, which decides what they do; and
// the receiver of every message of the worker threads, through its own handle.
#pragma once

#include "app/tw_main_window.h"
#include "app/win32/tw_win_target.h"
#include "app/win32/tw_win_window.h"

#include <string>

// Control ids of the main window.
enum TTWMainId {
  IDC_gbRunCleaner = 1001,
  IDC_lvDrives,
  IDC_ImageRight,
  IDC_btnRun,
  IDC_bbtnCancel,
  IDC_pnlStatusLabel,
  IDC_pnlStatusValue,
  IDC_btnOptions,
  IDC_bbtnClose,
  IDC_pnlStatusCount,
  // Menu items.
  IDM_miRun = 2001,
  IDM_miCancel,
  IDM_miExit,
  IDM_miOptions,
  IDM_miHomepage,
  IDM_HowTosTutorialVideos1,
  IDM_HomePage1,
  IDM_MoreFreeTools1,
  IDM_CheckforUpdates1,
  IDM_ContactTechnicalSupport1,
  IDM_miAbout,
  IDM_miLanguageFirst = 2100,  // the language items, in the order of TTWLanguageItem
};

// The id of a menu item of the main window by its component name; 0 for none.
UINT MainMenuItemId(const char* Name);

class TFrmMain : public TTWWinWindow, private TTWMainView {
 public:
  TFrmMain();  // creates the window (hidden) and runs FormCreate
  ~TFrmMain() override;

  void SetAutoRun(bool Value) { FMain.SetAutoRun(Value); }
  bool AutoRun() const { return FMain.AutoRun(); }
  void SetInstanceMessage(UINT Msg) { FInstanceMessage = Msg; }
  // The application-message hook: the activation by a later start.
  bool aeMainAppMessage(UINT Msg);
  void TranslateForm(bool Retranslate);

  // The run and the states, as far as others (and the tests) may look at them.
  const TTWMainWindow& Window() const { return FMain; }
  bool RunActive() const { return FMain.RunActive(); }
  // The menus: the bar, and the hidden language submenu.
  HMENU Menu() const { return FMenu; }
  HMENU LanguageMenu() const { return FLanguageMenu; }
  // The window accepted a close and the loop is to end.
  bool Closed() const { return FClosed; }
  // Said once in a message box over the window, once it shows.
  void ShowStartNotice(const std::string& Text);
  // Keys of the menus (F1) for the message loop.
  HACCEL Accelerators() const { return FAccelerators; }

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
  void ApplyFonts() override;

 private:
  // TTWMainView
  void ApplyControls(const TTWMainControls& Controls) override;
  void ShowStatusLabel(const std::string& Text) override;
  void ShowStatusValue(const std::string& Text) override;
  void TickLanguage(int Index) override;
  void TranslateWindow(TTWWindow Window) override;
  bool ShowFoundFiles(TTWFileList& List) override;
  void ShowDeletedFiles(TTWFileList& List, bool Canceled) override;
  void ShowMaskError(const std::string& Text) override;
  void Repaint() override;
  void CloseWindow() override;
  void Minimize() override;
  void QueueRun() override;
  void ShowDriveTick(int Index, bool Ticked) override;
  bool ConfirmOutsideDrive(const std::string& Text) override;
  void ShowStatusCount(const std::string& Text) override;
  bool WindowActive() override;
  void Notify(const std::string& Title, const std::string& Text) override;
  void ShowOptions() override;
  void ShowAbout() override;

  void FormCreate();
  void CreateControls();
  void CreateMenus();
  void LoadBranding();
  void FillDriveList();
  void FormCanResize();
  void OnCommand(int Id);
  LRESULT OnNotify(NMHDR* Header);
  void WMShowMain();
  // Hands the status a worker published to the window, if one waits.
  void ShowPublishedStatus();

  TTWWindowTarget FTarget{nullptr};
  TTWMainWindow FMain;
  UINT FInstanceMessage = 0;
  bool FClosed = false;
  bool FFilling = false;
  bool FTearingDown = false;
  DWORD FStatusShownAt = 0;  // GetTickCount when a published status was last shown
  TTWMainControls FShownControls;
  std::string FNotice;

  HWND gbRunCleaner = nullptr;
  HWND lvDrives = nullptr;
  HWND ImageRight = nullptr;
  HWND btnRun = nullptr;
  HWND bbtnCancel = nullptr;
  HWND pnlStatusLabel = nullptr;
  HWND pnlStatusValue = nullptr;
  HWND pnlStatusCount = nullptr;
  int FCountWidth = 0;  // pnlStatusCount's width: its text's, or none
  HWND btnOptions = nullptr;
  HWND bbtnClose = nullptr;
  HWND FLastFocus = nullptr;
  HMENU FMenu = nullptr;
  HMENU miFiles = nullptr;
  HMENU miEdit = nullptr;
  HMENU miHelp = nullptr;
  HMENU FLanguageMenu = nullptr;
  HACCEL FAccelerators = nullptr;
  HIMAGELIST FDriveImages = nullptr;
  HBITMAP FLogo = nullptr;
  HICON FIcons[4] = {nullptr, nullptr, nullptr, nullptr};
};

extern TFrmMain* FrmMain;
