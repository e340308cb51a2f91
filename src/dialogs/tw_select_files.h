// What the Found files window decides, without a toolkit: its rows, the ticks and their
// total, the sort column and direction, Space on the selected rows, Enable all and
// Disable all, the ticks of a whole group, the filter, the path Properties and Open
// containing folder act on, the saved list, and the texts that say how many entries
// there are and what Next does with the ticked ones. A window of any toolkit shows it
// through TTWSelectFilesView and hands it the user's actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/tw_file_rows.h"
#include "dialogs/tw_list_export.h"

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
  // How many entries there are (and are shown), after every fill and filter.
  virtual void ShowCountText(const std::string& Text) { (void)Text; }
  // What Next does with the ticked entries; Permanent when they will not go to the
  // recycle bin, for a view that marks it.
  virtual void ShowMethodText(const std::string& Text, bool Permanent) {
    (void)Text;
    (void)Permanent;
  }
  // Asks where to save the list: a host path the user chose (the view asks before it
  // replaces a file that is there) and the format chosen. False when the user gave none.
  virtual bool AskListFile(std::string& HostPath, TTWListFormat& Format) {
    (void)HostPath;
    (void)Format;
    return false;
  }
  // Tells the user something went wrong (a list not saved, a folder not opened).
  virtual void ShowProblem(const std::string& Text) { (void)Text; }
};

class TTWSelectFiles {
 public:
  // Column kinds of the list: tick state, three texts, a number.
  static constexpr int ColumnCount = 5;
  static constexpr int NameColumn = 2;

  explicit TTWSelectFiles(TTWSelectFilesView& View) : FView(View) {}

  // Fills the rows from List, shows the window modally, removes the rows again; true
  // exactly when it was closed with Next. The entries keep their ticks. DeleteMethod is
  // the run's (DeleteFiles.DeleteMethod); without it, the current settings'.
  bool SelectFiles(TTWFileList* List, uint8_t DeleteMethod);
  bool SelectFiles(TTWFileList* List);

  // Sorts by Column in the current direction, then flips the direction.
  void SortByColumn(int Column);
  // Stores Bytes as the ticked total and shows it in MB.
  void ShowTickedSize(int64_t Bytes);
  // The count and method texts again, in the current language (after a switch).
  void ShowTexts();
  // What Next does with the ticked entries under DeleteMethod.
  static std::string MethodText(uint8_t DeleteMethod);
  // The captions of the group items for Row ("Tick group: Temporary directory"); empty
  // when Row is no row.
  std::string GroupItemText(int Row, bool Tick) const;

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
  // Enable all and Disable all set the rows shown; the filter keeps the others as they are.
  void btnEnableAllClick();
  void btnDisableAllClick();
  void piPropertiesClick();
  // The folder of the last path, with it picked out.
  void piOpenFolderClick();
  // Tick or untick every row shown of the group of Row (the current row).
  void piTickGroupClick(int Row);
  void piUntickGroupClick(int Row);
  // The rows shown, to the file the user chooses.
  void piSaveListClick();
  // The filter's text changed.
  void edtFilterChange(const std::string& Text);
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
  uint8_t DeleteMethod() const { return FDeleteMethod; }

 private:
  void ApplyTicks(int64_t Delta, int LastChanged);
  void TickGroup(int Row, bool Ticked);

  TTWSelectFilesView& FView;
  TTWFileRows FRows{TTWRowsLayout::Select};
  int FSortColumn = NameColumn;
  bool FSortDescending = false;
  int64_t FTickedTotal = 0;
  std::string FLastPath;
  TTWPlatform* FLastPlatform = nullptr;  // the system FLastPath is of
  bool FShowing = false;
  uint8_t FDeleteMethod = 0;
};
