// The Found files window on the Windows API: an owner-data list view with tick boxes
// over the run's entries, sortable headers, the ticked total and the buttons, over
// TTWSelectFiles, which decides the ticks, the total, the sort and Space.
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
  IDS_piProperties = 2201,
};

class TFrmSelect : public TTWWinWindow, private TTWSelectFilesView {
 public:
  explicit TFrmSelect(HWND Owner);  // created hidden; runs FormCreate
  ~TFrmSelect() override;

  bool SelectFiles(TTWFileList* List) { return FSelect.SelectFiles(List); }
  void TranslateForm(bool Retranslate);
  const TTWSelectFiles& Select() const { return FSelect; }
  // The popup menu of the list (piProperties).
  HMENU PopupMenu() const { return pmFiles; }

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

 private:
  // TTWSelectFilesView
  bool ShowModal() override;
  void ShowSizeText(const std::string& Text) override;
  void ShowSortColumn(int Column, bool Descending) override;
  void ShowOwnProperties(const std::string& Path) override;

  void FormCreate();
  void PlaceSize();
  LRESULT OnNotify(NMHDR* Header);
  static LRESULT CALLBACK ListProc(HWND List, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                   DWORD_PTR Self);

  TTWSelectFiles FSelect{*this};
  TTWWinFileList FList{FSelect.Rows()};
  HWND lblTickedFiles = nullptr;
  HWND lvSelectFiles = nullptr;
  HWND lblTickedFilesSize = nullptr;
  HWND lblSize = nullptr;
  HMENU pmFiles = nullptr;
};

extern TFrmSelect* FrmSelect;

// Sizes a label to its text, on one line or on as many as its breaks make.
void FitLabel(HWND Label);
// A window of the program's own for the properties of an entry, where the desktop shows
// none: its name, path, size and modification, in a message box over Owner.
void ShowEntryProperties(HWND Owner, const std::string& Path);
