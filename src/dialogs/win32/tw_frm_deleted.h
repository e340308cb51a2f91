// The Deleted files window on the Windows API: the entries that were deleted in an
// owner-data list view, the outcome of the run and the total, over TTWDeletedFiles.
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

  void FormCreate();
  void PlaceSize();

  TTWDeletedFiles FDeleted{*this};
  TTWWinFileList FList{FDeleted.Rows()};
  HWND lblDeletedFiles = nullptr;
  HWND lvDeletedFiles = nullptr;
  HWND lblDeletedFilesSize = nullptr;
  HWND lblSize = nullptr;
  HWND bbtnClose = nullptr;
  bool FCanceled = false;
  HBRUSH FRed = nullptr;
  HICON FCloseIcon = nullptr;
};

extern TFrmDeleted* FrmDeleted;
