// What the Found files window decides, without a toolkit: its rows, the ticks and their
// total, the sort column and direction, Space on the selected rows, Enable all and
// Disable all, and the path Properties opens. A window of any toolkit shows it through
// TTWSelectFilesView and hands it the user's actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/tw_file_rows.h"

class TTWFileList;

// The Space key (virtual key 0x20), the one key the list handles itself.
inline constexpr int TW_VK_SPACE = 0x20;

class TTWSelectFilesView {
 public:
  virtual ~TTWSelectFilesView() = default;
  // Shows the window modally, the rows filled; true when it was closed with Next.
  virtual bool ShowModal() = 0;
  // The text of lblSize.
  virtual void ShowSizeText(const std::string& Text) = 0;
  // The list is now sorted by Column in that direction (for the header's mark).
  virtual void ShowSortColumn(int Column, bool Descending) = 0;
  // A properties window of the program's own, where the desktop shows none.
  virtual void ShowOwnProperties(const std::string& Path) = 0;
};

class TTWSelectFiles {
 public:
  // Column kinds of the list: tick state, three texts, a number.
  static constexpr int ColumnCount = 5;
  static constexpr int NameColumn = 2;

  explicit TTWSelectFiles(TTWSelectFilesView& View) : FView(View) {}

  // Fills the rows from List, shows the window modally, removes the rows again; true
  // exactly when it was closed with Next. The entries keep their ticks.
  bool SelectFiles(TTWFileList* List);

  // Sorts by Column in the current direction, then flips the direction.
  void SortByColumn(int Column);
  // Stores Bytes as the ticked total and shows it in MB.
  void ShowTickedSize(int64_t Bytes);

  // Event handlers.
  // A row reported a change (selection, focus or tick): its path becomes the last path.
  void lvSelectFilesChange(int Row);
  // The user set the tick box of Row (a click on it, or the list's own toggle).
  void lvSelectFilesTick(int Row, bool Ticked);
  void lvSelectFilesColumnClick(int Column) { SortByColumn(Column); }
  int lvSelectFilesCompare(const TTWListRow& Item1, const TTWListRow& Item2) const;
  // Key is a virtual key code; Selected the selected rows. True when the key was
  // handled and must not reach the list.
  bool lvSelectFilesKeyDown(int Key, const std::vector<int>& Selected);
  void btnEnableAllClick();
  void btnDisableAllClick();
  void piPropertiesClick();
  bool FormCanResize(int& NewWidth, int& NewHeight) const {
    return ReviewFormCanResize(NewWidth, NewHeight);
  }

  TTWFileRows& Rows() { return FRows; }
  const TTWFileRows& Rows() const { return FRows; }
  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  int64_t TickedTotal() const { return FTickedTotal; }
  const std::string& LastPath() const { return FLastPath; }
  bool Showing() const { return FShowing; }

 private:
  void ApplyTicks(int64_t Delta, int LastChanged);

  TTWSelectFilesView& FView;
  TTWFileRows FRows{TTWRowsLayout::Select};
  int FSortColumn = NameColumn;
  bool FSortDescending = false;
  int64_t FTickedTotal = 0;
  std::string FLastPath;
  bool FShowing = false;
};
