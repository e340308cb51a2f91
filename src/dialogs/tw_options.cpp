/*
 * Maps the Options window's controls to the settings record and back, and keeps the three mask
 * lists sorted and free of case-blind duplicates. Static tables tie each tick box, browser item
 * and mask list to its setting through FlagOf, MasksOf and member pointers, so LoadSettings and
 * StoreSettings walk the same tables in opposite directions. The edited values live only in the
 * view's controls: FormShow and Default load into them, and only OK writes them back into
 * Config->Current. Mask lines are placed by a binary search that needs the list already in
 * CompareMaskLines order, which every insertion here keeps.
 */
#include "dialogs/tw_options.h"

#include <iterator>

#include "app/tw_i18n.h"
#include "config/tw_config.h"
#include "search/tw_helper.h"

namespace {

// Indexed by the TTWOptionsControl value, so the names must stay in the enum's order for
// OptionsControlName to return the right one.
const char* const kControlNames[TW_OPTIONS_CONTROL_COUNT] = {"rbtnRemove",
                                                             "rbtnMoveToRecycleBin",
                                                             "rbtnShred",
                                                             "cbConformationDialog",
                                                             "cbCookies",
                                                             "cbCache",
                                                             "cbHistory",
                                                             "cbFileSearchMasks",
                                                             "cbTemporaryDirectory",
                                                             "cbRecentDocuments",
                                                             "cbRecycleBin",
                                                             "cbOldUpdates",
                                                             "cbSystemLog"};

// One item of clbBrowsers: its product name and member pointers to its tick in the settings and to
// its flag among the installed browsers, so one loop serves load, store and enabling.
struct TBrowser {
  const char* Name;
  TTWBool TTWRecordBrowsers::*Setting;
  TTWBool TTWInstalledBrowsers::*Installed;
};
// Entries follow TTWBrowserItem order; the member pointers, not the position, pick the setting,
// which is how the list's order can differ from the settings' order.
const TBrowser kBrowsers[TW_BROWSER_COUNT] = {
    {"Chrome", &TTWRecordBrowsers::Chrome, &TTWInstalledBrowsers::Chrome},
    {"Internet Explorer", &TTWRecordBrowsers::InternetExplorer,
     &TTWInstalledBrowsers::InternetExplorer},
    {"Mozilla Firefox", &TTWRecordBrowsers::Firefox, &TTWInstalledBrowsers::Firefox},
    {"Opera", &TTWRecordBrowsers::Opera, &TTWInstalledBrowsers::Opera},
    {"Safari", &TTWRecordBrowsers::Safari, &TTWInstalledBrowsers::Safari},
};

// The tick boxes, each holding one flag.
const TTWOptionsControl kFlagBoxes[] = {TTWOptionsControl::cbConformationDialog,
                                        TTWOptionsControl::cbCookies,
                                        TTWOptionsControl::cbCache,
                                        TTWOptionsControl::cbHistory,
                                        TTWOptionsControl::cbFileSearchMasks,
                                        TTWOptionsControl::cbTemporaryDirectory,
                                        TTWOptionsControl::cbRecentDocuments,
                                        TTWOptionsControl::cbRecycleBin,
                                        TTWOptionsControl::cbOldUpdates,
                                        TTWOptionsControl::cbSystemLog};

// Returns a reference into S, const when S is const, so LoadSettings reads and StoreSettings
// assigns through the same switch. Any control not listed, the three delete-method boxes included,
// lands on SystemLog, so it must only be called with members of kFlagBoxes.
template <class TSettings>
auto& FlagOf(TSettings& S, TTWOptionsControl Box) {
  switch (Box) {
    case TTWOptionsControl::cbConformationDialog:
      return S.DeleteFiles.ConformationDialog;
    case TTWOptionsControl::cbCookies:
      return S.Browsers.Options.Cookies;
    case TTWOptionsControl::cbCache:
      return S.Browsers.Options.Cache;
    case TTWOptionsControl::cbHistory:
      return S.Browsers.Options.History;
    case TTWOptionsControl::cbFileSearchMasks:
      return S.AdditionalOptions.FileSearchMasks;
    case TTWOptionsControl::cbTemporaryDirectory:
      return S.AdditionalOptions.TemporaryDirectory;
    case TTWOptionsControl::cbRecentDocuments:
      return S.AdditionalOptions.RecentDocuments;
    case TTWOptionsControl::cbRecycleBin:
      return S.AdditionalOptions.RecycleBin;
    case TTWOptionsControl::cbOldUpdates:
      return S.AdditionalOptions.OldUpdateFiles;
    default:
      return S.AdditionalOptions.SystemLog;
  }
}

// Any value other than the two exception lists yields FileSearchMasks.
template <class TSettings>
auto& MasksOf(TSettings& S, TTWMaskListId List) {
  switch (List) {
    case TTWMaskListId::FileExceptions:
      return S.Exceptions.FileMasks;
    case TTWMaskListId::DirectoryExceptions:
      return S.Exceptions.DirectoryMasks;
    default:
      return S.FileSearchMasks;
  }
}

// The order LoadSettings and StoreSettings visit the lists; each list is handled on its own, so
// the order does not change the result.
const TTWMaskListId kMaskLists[TW_MASK_LIST_COUNT] = {TTWMaskListId::FileSearchMasks,
                                                      TTWMaskListId::FileExceptions,
                                                      TTWMaskListId::DirectoryExceptions};

// N_ only marks the English texts for translation; the lookup happens when a hint is shown.
const TTWHint kHints[] = {
    {"btnDefault", N_("Resets settings to default values.")},
    {"rbtnRemove", N_("Removes files (recovery tool might be able to recover deleted files).")},
    {"rbtnMoveToRecycleBin", N_("Moves deleted files to recycle bin.")},
    {"rbtnShred", N_("Overwrites files with random data and erases them to make sure that the "
                     "files are permanently gone.")},
    {"cbConformationDialog", N_("Displays a delete conformation dialog.")},
    {"clbBrowsers",
     N_("Choose browser which you would like to inlcude into the cleaning process.")},
    {"cbCookies", N_("Removes the browser cookies.")},
    {"cbCache", N_("Removes the browser cache.")},
    {"cbHistory", N_("Removes the browser history.")},
    {"cbFileSearchMasks", N_("Deletes all files which fit to one of the file search masks.")},
    {"cbTemporaryDirectory", N_("Empties the temporary directory.")},
    {"cbRecentDocuments", N_("Removes the list from recently used documents.")},
    {"cbRecycleBin", N_("Empties the Recycle Bin.")},
    {"cbOldUpdates", N_("Removes unused old system update files.")},
    {"cbSystemLog", N_("Removes the Windows system log.")},
    {"lbFileSearchMasks", N_("Every file which fits one off this mask will be deleted.")},
    {"lbFileExceptions",
     N_("Every file which fits one off this exception masks won't be deleted.")},
    {"lbDirectoryExceptions", N_("Every directory with its content which fits one off this "
                                 "exception masks won't be deleted.")},
};

// Lower-cases ASCII A to Z only; bytes from 128 up, such as the parts of UTF-8 letters, come back
// unchanged, so non-ASCII letters stay case-sensitive.
unsigned char Folded(char C) {
  const auto U = static_cast<unsigned char>(C);
  return U >= 'A' && U <= 'Z' ? static_cast<unsigned char>(U - 'A' + 'a') : U;
}

// Compares byte by byte after Folded, as unsigned values; on a common prefix the shorter string
// comes first. Example: "ABC" against "abd" gives 'c' - 'd' = -1; "ab" against "ABC" gives -1 by
// length.
int CompareFolded(const std::string& A, const std::string& B) {
  const size_t N = A.size() < B.size() ? A.size() : B.size();
  for (size_t I = 0; I < N; ++I) {
    const int D = static_cast<int>(Folded(A[I])) - static_cast<int>(Folded(B[I]));
    if (D != 0) return D;
  }
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

// The first place after every line that sorts before or with Text.
int SortedPlace(const TTWMaskListView& List, const std::string& Text) {
  // Upper-bound binary search: lines equal by CompareMaskLines stay before the new one. Example:
  // lines "a", "c" and Text "b": Mid 1 compares "c" > "b", so High becomes 1; Mid 0 compares "a"
  // <= "b", so Low becomes 1 and "b" goes at index 1.
  int Low = 0;
  int High = List.Count();
  while (Low < High) {
    const int Mid = Low + (High - Low) / 2;
    if (CompareMaskLines(List.Line(Mid), Text) <= 0)
      Low = Mid + 1;
    else
      High = Mid;
  }
  return Low;
}

// No duplicate check here, so FillList keeps every line from the settings, even lines equal
// without regard to case.
void InsertSorted(TTWMaskListView& List, const std::string& Text) {
  List.Insert(SortedPlace(List, Text), Text);
}

// Lines may arrive in any order; each is inserted at its sorted place, so the list ends sorted
// whatever order the settings held.
void FillList(TTWMaskListView& List, const TStringList& Lines) {
  List.Clear();
  for (const std::string& Line : Lines) InsertSorted(List, Line);
  // Loaded lines get their scroll extent at once, not only after the next edit.
  int Extent = List.HorizontalExtent();
  // The extent starts from the list's current value and is passed through GetScrollWidth with each
  // line's pixel width in turn.
  for (const std::string& Line : Lines)
    Extent = TTWHelper::GetScrollWidth(List.TextWidth(Line), Extent);
  List.SetHorizontalExtent(Extent);
}

// Copies the lines in the list's order, so the settings receive them sorted, not in the order they
// were added.
void StoreList(const TTWMaskListView& List, TStringList& Lines) {
  Lines.clear();
  for (int I = 0; I < List.Count(); ++I) Lines.push_back(List.Line(I));
}

}  // namespace

// A value outside the enum's range, as from a cast of another integer, gives the empty string
// rather than an index past the table.
const char* OptionsControlName(TTWOptionsControl Control) {
  const int I = static_cast<int>(Control);
  return I >= 0 && I < TW_OPTIONS_CONTROL_COUNT ? kControlNames[I] : "";
}

// Item is a TTWBrowserItem value; outside 0 to TW_BROWSER_COUNT - 1 the name is empty.
const char* BrowserItemName(int Item) {
  return Item >= 0 && Item < TW_BROWSER_COUNT ? kBrowsers[Item].Name : "";
}

// The last field is the group box's left edge; 8, 205 and 402 grow in the left-to-right order of
// kMaskListIds. Any value other than the two exception lists gets the file search masks' names.
TTWMaskListNames MaskListNames(TTWMaskListId List) {
  switch (List) {
    case TTWMaskListId::FileExceptions:
      return {"lbFileExceptions",
              "btnAddFileExceptions",
              "btnRemoveFileExceptions",
              "gbFileExceptions",
              N_("File exceptions (wildcards)"),
              205};
    case TTWMaskListId::DirectoryExceptions:
      return {"lbDirectoryExceptions",
              "btnAddDirectoryExceptions",
              "btnRemoveDirectoryExceptions",
              "gbDirectoryExceptions",
              N_("Directory exceptions (wildcards)"),
              402};
    default:
      return {"lbFileSearchMasks",
              "btnAddFileSearchMask",
              "btnRemoveFileSearchMask",
              "gbFileSearchMasks",
              N_("File search masks (wildcards)"),
              8};
  }
}

// Again any other value falls to the file search masks; the texts stay English and AddClick
// translates them.
TTWMaskPrompt MaskPrompt(TTWMaskListId List) {
  switch (List) {
    case TTWMaskListId::FileExceptions:
      return {N_("File exception"), N_("Assign a file exception (e.g. system.bak).")};
    case TTWMaskListId::DirectoryExceptions:
      return {N_("Directory exception"), N_("Assign a directory exception (e.g. My Documents).")};
    default:
      return {N_("File search mask"), N_("Assign file search mask (e.g. *.tmp).")};
  }
}

// Count receives the table's length; the pointer refers to the static table, valid for the
// program's life.
const TTWHint* OptionsHints(int& Count) {
  Count = static_cast<int>(std::size(kHints));
  return kHints;
}

std::string HintPanelText(const std::string& Hint) {
  return "  " + Hint;
}

// Ties after folding break by plain byte order, so "A.TMP" sorts before "a.tmp" ('A' is 0x41, 'a'
// 0x61) and only identical strings compare 0.
int CompareMaskLines(const std::string& A, const std::string& B) {
  const int C = CompareFolded(A, B);
  return C != 0 ? C : A.compare(B);
}

// Case-blind equality with no byte tie-break: "*.TMP" and "*.tmp" count as the same line.
bool SameMaskLine(const std::string& A, const std::string& B) {
  return CompareFolded(A, B) == 0;
}

void TTWOptions::LoadSettings(const TTWRecordConfig& Settings) {
  // DeleteMethod 1 is the Recycle Bin and 2 is Shred; 0 and any other value, such as 7 from an
  // edited file, select Remove.
  TTWOptionsControl Method = TTWOptionsControl::rbtnRemove;
  if (Settings.DeleteFiles.DeleteMethod == 1) Method = TTWOptionsControl::rbtnMoveToRecycleBin;
  if (Settings.DeleteFiles.DeleteMethod == 2) Method = TTWOptionsControl::rbtnShred;
  FView.SetTicked(Method, true);
  // Choosing a method here counts as the user's choice, also when it was chosen already.
  if (Method == TTWOptionsControl::rbtnMoveToRecycleBin)
    rbtnMoveToRecycleBinClick();
  else
    rbtnRemoveClick();

  // Any non-zero flag ticks the box, not only 1.
  for (TTWOptionsControl B : kFlagBoxes) FView.SetTicked(B, FlagOf(Settings, B) != 0);
  for (int I = 0; I < TW_BROWSER_COUNT; ++I)
    FView.SetBrowserTicked(I, Settings.Browsers.*kBrowsers[I].Setting != 0);
  // Each list is cleared and refilled, so Default also drops lines the user added since the window
  // opened.
  for (TTWMaskListId L : kMaskLists) FillList(FView.MaskList(L), MasksOf(Settings, L));
}

void TTWOptions::StoreSettings(TTWRecordConfig& Settings) const {
  // Recycle Bin is checked before Shred; when neither is ticked the method stored is 0, Remove.
  Settings.DeleteFiles.DeleteMethod = FView.Ticked(TTWOptionsControl::rbtnMoveToRecycleBin) ? 1
                                      : FView.Ticked(TTWOptionsControl::rbtnShred)          ? 2
                                                                                            : 0;
  // A ticked box stores 1, whatever other value the file had.
  for (TTWOptionsControl B : kFlagBoxes) FlagOf(Settings, B) = FView.Ticked(B) ? 1 : 0;
  // Items greyed by ShowInstalledBrowsers keep their tick, so a setting for a browser that is not
  // installed survives a save.
  for (int I = 0; I < TW_BROWSER_COUNT; ++I)
    Settings.Browsers.*kBrowsers[I].Setting = FView.BrowserTicked(I) ? 1 : 0;
  for (TTWMaskListId L : kMaskLists) StoreList(FView.MaskList(L), MasksOf(Settings, L));
}

// Only the enabled state changes; ticks are untouched.
void TTWOptions::ShowInstalledBrowsers(const TTWInstalledBrowsers& Installed) {
  for (int I = 0; I < TW_BROWSER_COUNT; ++I)
    FView.SetBrowserEnabled(I, Installed.*kBrowsers[I].Installed != 0);
}

void TTWOptions::AddMask(const std::string& Text, TTWMaskListView& List) {
  // An empty Text, which is also what a cancelled input box returns, changes nothing.
  if (Text.empty()) return;
  int Line = -1;
  // The first case-blind match is kept as it is spelled and Text does not replace it. Example:
  // with "*.tmp" listed, adding "*.TMP" only selects "*.tmp".
  for (int I = 0; I < List.Count() && Line < 0; ++I)
    if (SameMaskLine(List.Line(I), Text)) Line = I;
  if (Line < 0) {
    // Text goes after any lines it sorts with, and Line becomes its new index for the selection.
    Line = SortedPlace(List, Text);
    List.Insert(Line, Text);
  }
  List.SelectOnly(Line);
  // The extent is widened for Text's width even when only a match was selected.
  List.SetHorizontalExtent(
      TTWHelper::GetScrollWidth(List.TextWidth(Text), List.HorizontalExtent()));
}

void TTWOptions::RemoveSelectedMasks(TTWMaskListView& List) {
  // The lowest selected index, taken before any deletion, decides which line is selected
  // afterwards.
  int First = -1;
  for (int I = 0; I < List.Count() && First < 0; ++I)
    if (List.Selected(I)) First = I;
  if (First < 0) return;
  // Deleting from the end keeps the indices not yet visited valid; a forward loop would skip the
  // line after each deleted one.
  for (int I = List.Count() - 1; I >= 0; --I)
    if (List.Selected(I)) List.Delete(I);
  // The extent is recomputed over the remaining lines, starting from the current value.
  int Extent = List.HorizontalExtent();
  for (int I = 0; I < List.Count(); ++I)
    Extent = TTWHelper::GetScrollWidth(List.TextWidth(List.Line(I)), Extent);
  List.SetHorizontalExtent(Extent);
  const int Count = List.Count();
  List.SelectOnly(Count > 0 ? (First < Count ? First : Count - 1) : -1);
}

void TTWOptions::FormShow() {
  // Without a configuration the controls keep whatever they hold.
  if (Config) LoadSettings(Config->Current);
}

void TTWOptions::bbtnOKClick() {
  // Of this file's methods, only this one writes into Config->Current.
  if (Config) StoreSettings(Config->Current);
}

void TTWOptions::btnDefaultClick() {
  // Fills the controls from Config->Defaults only; Config->Current changes only when OK stores
  // them.
  if (Config) LoadSettings(Config->Defaults);
}

void TTWOptions::AddClick(TTWMaskListId List) {
  const TTWMaskPrompt P = MaskPrompt(List);
  // Caption and prompt are translated at the moment of asking, so they follow the current
  // language.
  AddMask(FView.InputLine(Translate(P.Caption), Translate(P.Prompt)), FView.MaskList(List));
}

void TTWOptions::RemoveClick(TTWMaskListId List) {
  RemoveSelectedMasks(FView.MaskList(List));
}

void TTWOptions::rbtnRemoveClick() {
  FView.SetEnabled(TTWOptionsControl::cbRecycleBin, true);
}

void TTWOptions::rbtnMoveToRecycleBinClick() {
  // Only moving to the recycle bin greys the Recycle Bin box; Remove and Shred both leave it
  // usable.
  FView.SetEnabled(TTWOptionsControl::cbRecycleBin, false);
}

void TTWOptions::rbtnShredClick() {
  FView.SetEnabled(TTWOptionsControl::cbRecycleBin, true);
}
