// An owner-data list view of the system over TTWFileRows: the control holds no rows of
// its own, it asks for the texts (and the ticks) of the rows it shows by index, so that
// 100,000 entries cost the control nothing. Sorting permutes the rows; the selection
// follows its entries.
#pragma once

#include "app/win32/tw_win_api.h"
#include "dialogs/tw_file_rows.h"

#include <string>
#include <vector>

class TTWWinFileList : public TTWFileRowsListener {
 public:
  explicit TTWWinFileList(TTWFileRows& Rows);
  ~TTWWinFileList() override;
  TTWWinFileList(const TTWWinFileList&) = delete;
  TTWWinFileList& operator=(const TTWWinFileList&) = delete;

  // The list view to serve; its columns are made here (Widths in design pixels, the
  // size column right-aligned).
  void Attach(HWND List, const int* Widths);
  HWND Handle() const { return FList; }
  // The column captions (translated).
  void SetCaption(int Column, const std::wstring& Caption);
  // Widens the columns whose caption or widest text (a kind, a group, a size) the design
  // width would cut, taking the room from the Name column as far as it can give it.
  void FitColumns();
  // The header's mark of the sort.
  void ShowSortColumn(int Column, bool Descending);
  // The selected rows, in list order.
  std::vector<int> SelectedRows() const;
  // No row selected or focused, the top row in view.
  void ResetView();
  // The list is being set up by the program: its change reports are not the user's.
  bool Quiet() const { return FQuiet; }
  // The list's notifications (the rows' texts and ticks); true when handled.
  bool OnNotify(NMHDR* Header, LRESULT& Result);

  // TTWFileRowsListener
  void RowsReset() override;
  void RowsAboutToBeSorted() override;
  void RowsSorted(const std::vector<int>& NewRowOf) override;
  void RowsTicked(int First, int Last) override;

 private:
  TTWFileRows& FRows;
  HWND FList = nullptr;
  std::vector<int> FDesignWidths;
  std::vector<int> FSortSelected;
  int FSortFocused = -1;
  bool FQuiet = false;
};
