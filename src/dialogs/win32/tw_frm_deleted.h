// The Deleted files window on the Windows API: the entries that were deleted in an
// owner-data list view, the outcome of the run, the total, the count and how the run
// deleted, and the ticked entries that were not deleted with why, over TTWDeletedFiles.
#pragma once

#include "app/win32/tw_win_window.h"
#include "dialogs/tw_deleted_files.h"
#include "dialogs/win32/tw_win_file_list.h"

#include <string>

enum TTWDeletedId {
  IDD_lblDeletedFiles = 1301,
  IDD_lvDeletedFiles,
  IDD_lblDeletedFilesSize,
  IDD_lblSize,
  IDD_bbtnClose,
  IDD_lblCount,
  IDD_lblMethod,
  IDD_lblNotDeleted,
  IDD_lvNotDeleted,
};

class TFrmDeleted : public TTWWinWindow, private TTWDeletedFilesView {
 public:
  explicit TFrmDeleted(HWND Owner);  // created hidden; runs FormCreate
  ~TFrmDeleted() override;

  void ShowDeletedFiles(TTWFileList* List, bool Canceled) {
    FDeleted.ShowDeletedFiles(List, Canceled);
  }
  void TranslateForm(bool Retranslate);
  const TTWDeletedFiles& Deleted() const { return FDeleted; }

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

 private:
  // TTWDeletedFilesView
  void ShowModal() override;
  void ShowOutcome(const std::string& Text, bool Canceled) override;
  void ShowSizeText(const std::string& Text) override;
  void ShowSortColumn(int Column, bool Descending) override;
  void ShowMethodText(const std::string& Text) override;
  void ShowCountText(const std::string& Text) override;
  void ShowNotDeleted(const std::string& Text, bool Any) override;
  void ShowNotDeletedSortColumn(int Column, bool Descending) override;

  void FormCreate();
  void PlaceSize();
  void PlaceControls();

  TTWDeletedFiles FDeleted{*this};
  TTWWinFileList FList{FDeleted.Rows()};
  TTWWinFileList FNotDeletedList{FDeleted.NotDeletedRows()};
  HWND lblDeletedFiles = nullptr;
  HWND lvDeletedFiles = nullptr;
  HWND lblNotDeleted = nullptr;
  HWND lvNotDeleted = nullptr;
  HWND lblDeletedFilesSize = nullptr;
  HWND lblSize = nullptr;
  HWND lblCount = nullptr;
  HWND lblMethod = nullptr;
  HWND bbtnClose = nullptr;
  bool FCanceled = false;
  bool FAnyNotDeleted = false;
  HBRUSH FRed = nullptr;
  HICON FCloseIcon = nullptr;
};

extern TFrmDeleted* FrmDeleted;
