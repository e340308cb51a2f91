// The Found files window on the Windows API: an owner-data list view with tick boxes
// over the run's entries, sortable headers, the filter, the count, the ticked total, what
// Next does, the buttons and the list's menu, over TTWSelectFiles, which decides the
// ticks, the total, the sort, the filter, Space, the group ticks and the saved list.
#pragma once

#include "app/win32/tw_win_window.h"
#include "dialogs/tw_select_files.h"
#include "dialogs/win32/tw_win_file_list.h"

#include <string>

enum TTWSelectId {
  IDS_lblTickedFiles = 1201,
  IDS_lvSelectFiles,
  IDS_lblTickedFilesSize,
  IDS_lblSize,
  IDS_btnEnableAll,
  IDS_btnDisableAll,
  IDS_btnNext,
  IDS_lblFilter,
  IDS_edtFilter,
  IDS_lblCount,
  IDS_lblMethod,
  IDS_piProperties = 2201,
  IDS_piOpenFolder,
  IDS_piTickGroup,
  IDS_piUntickGroup,
  IDS_piSaveList,
};

class TFrmSelect : public TTWWinWindow, private TTWSelectFilesView {
 public:
  explicit TFrmSelect(HWND Owner);  // created hidden; runs FormCreate
  ~TFrmSelect() override;

  bool SelectFiles(TTWFileList* List) { return FSelect.SelectFiles(List); }
  void TranslateForm(bool Retranslate);
  const TTWSelectFiles& Select() const { return FSelect; }
  // The popup menu of the list.
  HMENU PopupMenu() const { return pmFiles; }
  // The keys of the menu's items, which work while the menu is closed.
  HACCEL Accelerators() const { return FModalAccelerators; }
  // The captions and states the menu gets when it opens over the current row.
  void PreparePopup();

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

 private:
  // TTWSelectFilesView
  bool ShowModal() override;
  void ShowSizeText(const std::string& Text) override;
  void ShowSortColumn(int Column, bool Descending) override;
  void ShowOwnProperties(const std::string& Path) override;
  void ShowCountText(const std::string& Text) override;
  void ShowMethodText(const std::string& Text, bool Permanent) override;
  bool AskListFile(std::string& HostPath, TTWListFormat& Format) override;
  void ShowProblem(const std::string& Text) override;

  void FormCreate();
  void PlaceSize();
  void PlaceControls();
  // The focused row, the one the group items act on; -1 for none.
  int CurrentRow() const;
  LRESULT OnNotify(NMHDR* Header);
  static LRESULT CALLBACK ListProc(HWND List, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                   DWORD_PTR Self);

  TTWSelectFiles FSelect{*this};
  TTWWinFileList FList{FSelect.Rows()};
  HWND lblTickedFiles = nullptr;
  HWND lblFilter = nullptr;
  HWND edtFilter = nullptr;
  HWND lblCount = nullptr;
  HWND lvSelectFiles = nullptr;
  HWND lblTickedFilesSize = nullptr;
  HWND lblSize = nullptr;
  HWND lblMethod = nullptr;
  HWND btnNext = nullptr;
  HMENU pmFiles = nullptr;
  // The captions of the items (translated), before their keys.
  std::wstring FTickGroupText, FUntickGroupText;
};

extern TFrmSelect* FrmSelect;

// Sizes a label to its text, on one line or on as many as its breaks make.
void FitLabel(HWND Label);
// The height a label needs for its text, wrapped at Width pixels.
int WrappedHeight(HWND Label, int Width);
// A control's rectangle in the client coordinates of Window.
RECT ClientRectOf(HWND Control, HWND Window);
// A window of the program's own for the properties of an entry, where the desktop shows
// none: its name, path, size and modification, in a message box over Owner.
void ShowEntryProperties(HWND Owner, const std::string& Path);
