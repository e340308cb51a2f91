// What the Options window decides, without a toolkit: how its controls load and store
// the settings, Default, the mask lists (Add with its case-blind duplicate, Remove with
// its selection rule, the sorted order, the scroll extent), the Recycle Bin box that
// follows the delete method, the browser items enabled for the installed browsers, and
// the hints. The controls hold the edited copy, as the window keeps no state of its own:
// a window of any toolkit lends them through TTWOptionsView.
#pragma once

#include <string>

#include "config/tw_types.h"

// The tick and option boxes that hold a setting, by their component names.
enum class TTWOptionsControl {
  rbtnRemove,
  rbtnMoveToRecycleBin,
  rbtnShred,
  cbConformationDialog,
  cbCookies,
  cbCache,
  cbHistory,
  cbFileSearchMasks,
  cbTemporaryDirectory,
  cbRecentDocuments,
  cbRecycleBin,
  cbOldUpdates,
  cbSystemLog,
};
inline constexpr int TW_OPTIONS_CONTROL_COUNT = 13;
const char* OptionsControlName(TTWOptionsControl Control);

// The items of clbBrowsers, in the list's order, which is not the order of the settings.
enum TTWBrowserItem {
  TW_BROWSER_CHROME,
  TW_BROWSER_IE,
  TW_BROWSER_FIREFOX,
  TW_BROWSER_OPERA,
  TW_BROWSER_SAFARI,
  TW_BROWSER_COUNT
};
// The products' names; never translated.
const char* BrowserItemName(int Item);

// The three mask lists of the Advanced page.
enum class TTWMaskListId { FileSearchMasks, FileExceptions, DirectoryExceptions };
inline constexpr int TW_MASK_LIST_COUNT = 3;
// Component names of each list, of its group box and of its Add and Remove buttons; the
// box's caption (English; looked up when shown) and its left edge on the Advanced page.
struct TTWMaskListNames {
  const char* List;
  const char* Add;
  const char* Remove;
  const char* Box;
  const char* Caption;
  int Left;
};
// The lists in the order the Advanced page shows them, left to right.
inline constexpr TTWMaskListId kMaskListIds[TW_MASK_LIST_COUNT] = {
    TTWMaskListId::FileSearchMasks, TTWMaskListId::FileExceptions,
    TTWMaskListId::DirectoryExceptions};
TTWMaskListNames MaskListNames(TTWMaskListId List);
// The input box of each Add button: its caption and prompt (English; looked up when
// shown) and the longest line it takes.
struct TTWMaskPrompt {
  const char* Caption;
  const char* Prompt;
};
TTWMaskPrompt MaskPrompt(TTWMaskListId List);
inline constexpr int TW_MASK_INPUT_MAX = 255;

// Hints: shown in the status bar only, never as pop-up tips. Component name and English
// text, looked up when shown.
struct TTWHint {
  const char* Control;
  const char* Hint;
};
const TTWHint* OptionsHints(int& Count);
// The status bar's panel for a hint (already translated): two spaces, then the hint.
std::string HintPanelText(const std::string& Hint);

// Mask lines sort without regard to the case of ASCII letters (the letters a mask matches
// in either case); lines equal that way keep the order of their bytes. Negative, 0 or
// positive as in strcmp.
int CompareMaskLines(const std::string& A, const std::string& B);
bool SameMaskLine(const std::string& A, const std::string& B);

// A list box of mask lines as a window shows it: several lines selectable, a horizontal
// scroll extent set explicitly, as a list box of the system has. The lines are placed by
// TTWOptions, so they stay sorted; the list box does not sort by itself.
class TTWMaskListView {
 public:
  virtual ~TTWMaskListView() = default;
  virtual int Count() const = 0;
  virtual std::string Line(int Index) const = 0;
  virtual bool Selected(int Index) const = 0;
  virtual void Clear() = 0;
  virtual void Insert(int Index, const std::string& Text) = 0;
  virtual void Delete(int Index) = 0;
  // Clears the selection; then, when Index >= 0, selects that line alone and makes it
  // the current line.
  virtual void SelectOnly(int Index) = 0;
  // Pixel width of Text in the list box's font.
  virtual int TextWidth(const std::string& Text) const = 0;
  virtual int HorizontalExtent() const = 0;
  virtual void SetHorizontalExtent(int Extent) = 0;
};

class TTWOptionsView {
 public:
  virtual ~TTWOptionsView() = default;
  // An option box is ticked when it is the chosen one of its group.
  virtual bool Ticked(TTWOptionsControl Control) const = 0;
  virtual void SetTicked(TTWOptionsControl Control, bool Ticked) = 0;
  virtual void SetEnabled(TTWOptionsControl Control, bool Enabled) = 0;
  virtual bool BrowserTicked(int Item) const = 0;
  virtual void SetBrowserTicked(int Item, bool Ticked) = 0;
  // A disabled item is greyed and the user cannot tick it; its tick still loads and stores.
  virtual void SetBrowserEnabled(int Item, bool Enabled) = 0;
  virtual TTWMaskListView& MaskList(TTWMaskListId List) = 0;
  // The modal input box, centred on the screen, its field empty and limited to
  // TW_MASK_INPUT_MAX characters; the empty text when cancelled.
  virtual std::string InputLine(const std::string& Caption, const std::string& Prompt) = 0;
};

class TTWOptions {
 public:
  explicit TTWOptions(TTWOptionsView& View) : FView(View) {}

  // Fills every control from Settings.
  void LoadSettings(const TTWRecordConfig& Settings);
  // Writes every control into Settings.
  void StoreSettings(TTWRecordConfig& Settings) const;
  // Enables the browser items of the installed browsers only (after each translation).
  void ShowInstalledBrowsers(const TTWInstalledBrowsers& Installed);

  // A line for List: nothing when empty; a line equal without regard to case is only
  // selected; else Text is added at its sorted place and selected alone. The scroll
  // extent grows to fit it, never shrinks.
  void AddMask(const std::string& Text, TTWMaskListView& List);
  // Removes the selected lines and selects the line that took the first one's place
  // (the last when there is none); nothing when no line is selected.
  void RemoveSelectedMasks(TTWMaskListView& List);

  // Event handlers; those of the settings do nothing without a configuration.
  void FormShow();         // LoadSettings with the current settings
  void bbtnOKClick();      // StoreSettings into the current settings
  void btnDefaultClick();  // LoadSettings with the defaults
  // Add: the list's input box, then AddMask. Remove: RemoveSelectedMasks.
  void btnAddFileSearchMaskClick() { AddClick(TTWMaskListId::FileSearchMasks); }
  void btnRemoveFileSearchMaskClick() { RemoveClick(TTWMaskListId::FileSearchMasks); }
  void btnAddFileExceptionsClick() { AddClick(TTWMaskListId::FileExceptions); }
  void btnRemoveFileExceptionsClick() { RemoveClick(TTWMaskListId::FileExceptions); }
  void btnAddDirectoryExceptionsClick() { AddClick(TTWMaskListId::DirectoryExceptions); }
  void btnRemoveDirectoryExceptionsClick() { RemoveClick(TTWMaskListId::DirectoryExceptions); }
  void AddClick(TTWMaskListId List);
  void RemoveClick(TTWMaskListId List);
  // A delete method was chosen, by the user or by LoadSettings: the Recycle Bin box is
  // greyed exactly while the method is the Recycle Bin; its tick stays.
  void rbtnRemoveClick();
  void rbtnMoveToRecycleBinClick();
  void rbtnShredClick();

 private:
  TTWOptionsView& FView;
};
