// The Options window without a toolkit: loading and storing through its controls, the
// delete method and the Recycle Bin box, the installed browsers, Default, and the rules
// of the mask lists, on controls that only hold what they are given.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/tw_config.h"
#include "dialogs/tw_options.h"
#include "support/null_platform.h"

namespace {

// A list box that keeps its lines where it is told; a line is 7 pixels a character.
class TMaskList : public TTWMaskListView {
 public:
  std::vector<std::string> Lines;
  std::vector<bool> Sel;
  int Current = -1;
  int Extent = 0;

  // Count, Line and Selected read straight from the vectors, so a row outside Lines is not checked
  // here.
  int Count() const override { return static_cast<int>(Lines.size()); }
  std::string Line(int I) const override { return Lines[static_cast<size_t>(I)]; }
  bool Selected(int I) const override { return Sel[static_cast<size_t>(I)]; }
  // Lines and Sel are cleared together, which keeps one selection flag per line; Current goes back
  // to -1 as after a fresh load.
  void Clear() override {
    Lines.clear();
    Sel.clear();
    Current = -1;
  }
  // Each inserted line starts unselected, so only a later SelectOnly or Select marks it.
  void Insert(int I, const std::string& Text) override {
    Lines.insert(Lines.begin() + I, Text);
    Sel.insert(Sel.begin() + I, false);
  }
  void Delete(int I) override {
    Lines.erase(Lines.begin() + I);
    Sel.erase(Sel.begin() + I);
  }
  void SelectOnly(int I) override {
    // Every flag is cleared first, so at most one row stays selected; with I = -1 none is, and
    // Current still records -1.
    Sel.assign(Lines.size(), false);
    Current = I;
    if (I >= 0) Sel[static_cast<size_t>(I)] = true;
  }
  int TextWidth(const std::string& Text) const override { return 7 * int(Text.size()); }
  int HorizontalExtent() const override { return Extent; }
  void SetHorizontalExtent(int E) override { Extent = E; }

  // Select is for the tests only: it marks exactly the given rows and leaves Current alone, so a
  // later check of Current shows what the dialog did.
  void Select(const std::vector<int>& Rows) {
    Sel.assign(Lines.size(), false);
    for (int R : Rows) Sel[static_cast<size_t>(R)] = true;
  }
  // Selected lines come back in row order.
  std::vector<std::string> SelectedLines() const {
    std::vector<std::string> Out;
    for (size_t I = 0; I < Lines.size(); ++I)
      if (Sel[I]) Out.push_back(Lines[I]);
    return Out;
  }
};

class TOptionsView : public TTWOptionsView {
 public:
  // A control missing from Ticks reads as unticked; reading Disabled with operator[] inserts
  // false, so a control never set reads as enabled.
  std::map<TTWOptionsControl, bool> Ticks, Disabled;
  bool Browsers[TW_BROWSER_COUNT] = {};
  // All start enabled, so after ShowInstalledBrowsers any false value was set by it.
  bool BrowserEnabled[TW_BROWSER_COUNT] = {true, true, true, true, true};
  // Indexed by TTWMaskListId cast to int; row 0 is the file search mask list that Masks() returns.
  TMaskList Lists[TW_MASK_LIST_COUNT];
  std::vector<std::string> Asked;  // caption and prompt of each input box
  // Every input box returns this text; the empty text stands for a cancelled box.
  std::string Answer;

  bool Ticked(TTWOptionsControl C) const override {
    auto It = Ticks.find(C);
    return It != Ticks.end() && It->second;
  }
  void SetTicked(TTWOptionsControl C, bool On) override {
    // Option boxes of one group: choosing one clears the others.
    const bool Radio = C == TTWOptionsControl::rbtnRemove ||
                       C == TTWOptionsControl::rbtnMoveToRecycleBin ||
                       C == TTWOptionsControl::rbtnShred;
    // Only ticking an option box clears the group; unticking one leaves the others as they are.
    if (Radio && On)
      for (auto R : {TTWOptionsControl::rbtnRemove, TTWOptionsControl::rbtnMoveToRecycleBin,
                     TTWOptionsControl::rbtnShred})
        Ticks[R] = false;
    Ticks[C] = On;
  }
  void SetEnabled(TTWOptionsControl C, bool On) override { Disabled[C] = !On; }
  bool BrowserTicked(int I) const override { return Browsers[I]; }
  void SetBrowserTicked(int I, bool On) override { Browsers[I] = On; }
  void SetBrowserEnabled(int I, bool On) override { BrowserEnabled[I] = On; }
  TTWMaskListView& MaskList(TTWMaskListId L) override { return Lists[static_cast<int>(L)]; }
  std::string InputLine(const std::string& Caption, const std::string& Prompt) override {
    // Caption and prompt are joined so that one comparison checks both.
    Asked.push_back(Caption + " | " + Prompt);
    return Answer;
  }
  TMaskList& Masks() { return Lists[0]; }
};

class OptionsTest : public ::testing::Test {
 protected:
  // Config is the global that the dialog reads; TearDown clears it before FConfig destroys the
  // object, so nothing points at a freed config.
  void SetUp() override {
    FConfig = std::make_unique<TTWConfig>("/tmp/unused-system.dat");
    Config = FConfig.get();
  }
  void TearDown() override { Config = nullptr; }

  TTWNullPlatform FPlatform;
  // Members are built in declaration order: FScoped needs FPlatform already built, and Options
  // holds View, so reordering these fields would bind to unbuilt objects.
  ScopedPlatform FScoped{FPlatform};
  std::unique_ptr<TTWConfig> FConfig;
  TOptionsView View;
  TTWOptions Options{View};
};

// Values go into the controls with FormShow and come back out with OK; non-zero bytes such as 7,
// 200, 9 and 255 show as ticks and are stored back as 1.
TEST_F(OptionsTest, LoadThenStoreRoundTrip) {
  TTWRecordConfig& C = Config->Current;
  C.DeleteFiles.DeleteMethod = 2;
  C.DeleteFiles.ConformationDialog = 7;  // any non-zero byte is on
  C.Browsers = {};
  C.Browsers.Chrome = 1;
  C.Browsers.Opera = 200;
  C.Browsers.Options = {0, 9, 0};
  C.AdditionalOptions = {0, 1, 0, 255, 0, 1};
  C.FileSearchMasks = {"b.tmp", "A.bak", "*.old", "a.aaa", "C.x"};
  C.Exceptions.FileMasks = {"Zeta", "alpha", "Beta"};
  // "winsxs" and "WinSxS" fold to the same text; the tie is settled by bytes, 'W' (0x57) before
  // 'w' (0x77), and "$hf_mig$" sorts first because '$' is 0x24.
  C.Exceptions.DirectoryMasks = {"winsxs", "$hf_mig$", "WinSxS"};
  Options.FormShow();

  EXPECT_TRUE(View.Ticked(TTWOptionsControl::rbtnShred));
  EXPECT_FALSE(View.Ticked(TTWOptionsControl::rbtnRemove));
  EXPECT_TRUE(View.Ticked(TTWOptionsControl::cbConformationDialog));
  // The list's order: Chrome, Internet Explorer, Mozilla Firefox, Opera, Safari.
  EXPECT_TRUE(View.Browsers[TW_BROWSER_CHROME]);
  EXPECT_FALSE(View.Browsers[TW_BROWSER_IE]);
  EXPECT_TRUE(View.Browsers[TW_BROWSER_OPERA]);
  EXPECT_EQ(std::string(BrowserItemName(TW_BROWSER_FIREFOX)), "Mozilla Firefox");
  EXPECT_TRUE(View.Ticked(TTWOptionsControl::cbCache));
  EXPECT_FALSE(View.Ticked(TTWOptionsControl::cbCookies));
  EXPECT_TRUE(View.Ticked(TTWOptionsControl::cbRecycleBin));
  // Sorted with case folded: '*' (0x2A) comes before letters, "a.aaa" before "A.bak" at the third
  // byte, and "b.tmp" before "C.x".
  EXPECT_EQ(View.Masks().Lines, (TStringList{"*.old", "a.aaa", "A.bak", "b.tmp", "C.x"}));

  Options.bbtnOKClick();
  EXPECT_EQ(C.DeleteFiles.DeleteMethod, 2);
  EXPECT_EQ(C.DeleteFiles.ConformationDialog, 1);
  EXPECT_EQ(C.Browsers.Chrome, 1);
  EXPECT_EQ(C.Browsers.Opera, 1);
  EXPECT_EQ(C.Browsers.InternetExplorer, 0);
  EXPECT_EQ(C.Browsers.Options.Cache, 1);
  EXPECT_EQ(C.AdditionalOptions.RecycleBin, 1);
  EXPECT_EQ(C.AdditionalOptions.RecentDocuments, 0);
  EXPECT_EQ(C.FileSearchMasks, (TStringList{"*.old", "a.aaa", "A.bak", "b.tmp", "C.x"}));
  EXPECT_EQ(C.Exceptions.FileMasks, (TStringList{"alpha", "Beta", "Zeta"}));
  // Duplicates from the file are kept as they are, in their byte order.
  EXPECT_EQ(C.Exceptions.DirectoryMasks, (TStringList{"$hf_mig$", "WinSxS", "winsxs"}));
}

// Each loop reloads the same Options and View with FormShow, so no state from an earlier case is
// checked; method 9 is out of range, shows as Remove and is stored as 0.
TEST_F(OptionsTest, DeleteMethodAndTheRecycleBinBox) {
  const struct {
    int Method;
    TTWOptionsControl Button;
    int Stored;
  } Cases[] = {{0, TTWOptionsControl::rbtnRemove, 0},
               {1, TTWOptionsControl::rbtnMoveToRecycleBin, 1},
               {2, TTWOptionsControl::rbtnShred, 2},
               {9, TTWOptionsControl::rbtnRemove, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Method);
    Config->Current.DeleteFiles.DeleteMethod = static_cast<uint8_t>(C.Method);
    // RecycleBin is set to 1 each time so the tick can be checked also for method 1, where the box
    // is greyed.
    Config->Current.AdditionalOptions.RecycleBin = 1;
    Options.FormShow();
    EXPECT_TRUE(View.Ticked(C.Button));
    // Greyed exactly while the Recycle Bin is the method; the tick stays either way.
    EXPECT_EQ(View.Disabled[TTWOptionsControl::cbRecycleBin], C.Method == 1);
    EXPECT_TRUE(View.Ticked(TTWOptionsControl::cbRecycleBin));
    Options.bbtnOKClick();
    EXPECT_EQ(Config->Current.DeleteFiles.DeleteMethod, C.Stored);
    EXPECT_EQ(Config->Current.AdditionalOptions.RecycleBin, 1);
  }
  // The user's choices switch the box in turn.
  Options.rbtnShredClick();
  EXPECT_FALSE(View.Disabled[TTWOptionsControl::cbRecycleBin]);
  Options.rbtnMoveToRecycleBinClick();
  EXPECT_TRUE(View.Disabled[TTWOptionsControl::cbRecycleBin]);
  Options.rbtnRemoveClick();
  EXPECT_FALSE(View.Disabled[TTWOptionsControl::cbRecycleBin]);
}

TEST_F(OptionsTest, OnlyInstalledBrowsersCanBeTickedAndTheirTicksStay) {
  // Chrome, Firefox and Safari found; Internet Explorer and Opera not.
  Options.ShowInstalledBrowsers(TTWInstalledBrowsers{0, 1, 0, 1, 1});
  const bool Enabled[TW_BROWSER_COUNT] = {true, false, true, false, true};
  for (int I = 0; I < TW_BROWSER_COUNT; ++I) EXPECT_EQ(View.BrowserEnabled[I], Enabled[I]) << I;
  // Opera is not installed, yet its stored tick comes through FormShow and OK unchanged: greying a
  // box does not clear it.
  Config->Current.Browsers.Opera = 1;
  Options.FormShow();
  Options.bbtnOKClick();
  EXPECT_EQ(Config->Current.Browsers.Opera, 1);
}

TEST_F(OptionsTest, DefaultThenOkStoresTheDefaults) {
  Config->Current.FileSearchMasks = {"only.this"};
  Config->Current.DeleteFiles.DeleteMethod = 2;
  Config->Current.Browsers.Options.Cookies = 0;
  Options.FormShow();
  // Default fills only the controls; Config changes only when OK stores them.
  Options.btnDefaultClick();
  // Only the controls changed so far.
  EXPECT_EQ(Config->Current.FileSearchMasks, TStringList{"only.this"});
  Options.bbtnOKClick();
  const TTWRecordConfig& C = Config->Current;
  // 43 default file search masks, stored already in CompareMaskLines order as the loop below
  // checks pair by pair.
  EXPECT_EQ(C.FileSearchMasks.size(), 43u);
  EXPECT_EQ(C.Exceptions.DirectoryMasks, (TStringList{"$hf_mig$", "winsxs"}));
  EXPECT_EQ(C.DeleteFiles.DeleteMethod, 0);
  EXPECT_EQ(C.Browsers.Options.Cookies, 1);
  for (size_t I = 1; I < C.FileSearchMasks.size(); ++I)
    EXPECT_LE(CompareMaskLines(C.FileSearchMasks[I - 1], C.FileSearchMasks[I]), 0);
}

// AddMask inserts in sorted place and selects the new line; a line equal apart from case is not
// added again.
TEST_F(OptionsTest, AddMaskSteps) {
  TMaskList& L = View.Masks();
  Options.AddMask("*.tmp", L);
  Options.AddMask("*.bak", L);
  // The same text in other case only selects the existing line.
  Options.AddMask("*.TMP", L);
  EXPECT_EQ(L.Lines, (TStringList{"*.bak", "*.tmp"}));
  EXPECT_EQ(L.SelectedLines(), TStringList{"*.tmp"});
  EXPECT_EQ(L.Current, 1);
  // Empty adds nothing and keeps the selection; blanks are a line like any other.
  Options.AddMask("", L);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(L.SelectedLines(), TStringList{"*.tmp"});
  // Two spaces (0x20) sort before '*' (0x2A), so the new line takes row 0.
  Options.AddMask("  ", L);
  EXPECT_EQ(L.Lines, (TStringList{"  ", "*.bak", "*.tmp"}));
  EXPECT_EQ(L.SelectedLines(), TStringList{"  "});
}

// Each Add button asks with its own caption and prompt and adds only to its own list; all three
// lists start empty in this test.
TEST_F(OptionsTest, AddAsksTheListsInputBox) {
  const struct {
    TTWMaskListId List;
    void (TTWOptions::*Click)();
    const char* Asked;
  } Cases[] = {
      {TTWMaskListId::FileSearchMasks, &TTWOptions::btnAddFileSearchMaskClick,
       "File search mask | Assign file search mask (e.g. *.tmp)."},
      {TTWMaskListId::FileExceptions, &TTWOptions::btnAddFileExceptionsClick,
       "File exception | Assign a file exception (e.g. system.bak)."},
      {TTWMaskListId::DirectoryExceptions, &TTWOptions::btnAddDirectoryExceptionsClick,
       "Directory exception | Assign a directory exception (e.g. My Documents)."},
  };
  for (const auto& C : Cases) {
    View.Asked.clear();
    View.Answer = "Typed Line";
    (Options.*C.Click)();
    EXPECT_EQ(View.Asked, TStringList{C.Asked});
    TMaskList& L = View.Lists[static_cast<int>(C.List)];
    EXPECT_EQ(L.Lines, TStringList{"Typed Line"});
    // A cancelled box gives the empty text: nothing changes.
    View.Answer.clear();
    (Options.*C.Click)();
    EXPECT_EQ(L.Lines, TStringList{"Typed Line"});
  }
}

// In the cases below, after removal the line now at the first removed row is selected, or the last
// line when that row is past the end; an empty list gives -1, and with nothing selected Current
// keeps the -7 preset.
TEST_F(OptionsTest, RemoveSelectedMasks) {
  const TStringList Six = {"a", "b", "c", "d", "e", "f"};
  const struct {
    const char* Name;
    TStringList Start;
    std::vector<int> Select;
    TStringList Left;
    int Current;
  } Cases[] = {
      {"b and e", Six, {1, 4}, {"a", "c", "d", "f"}, 1},
      {"last line", Six, {5}, {"a", "b", "c", "d", "e"}, 4},
      {"only line", {"a"}, {0}, {}, -1},
      {"nothing selected", Six, {}, Six, -7},
      {"all", Six, {0, 1, 2, 3, 4, 5}, {}, -1},
      {"tail", Six, {3, 4, 5}, {"a", "b", "c"}, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMaskList& L = View.Masks();
    L.Clear();
    // Lines go in through AddMask so the list is sorted; Six is already sorted, so the Select
    // indices name the letters in place.
    for (const std::string& Line : C.Start) Options.AddMask(Line, L);
    L.Select(C.Select);
    // -7 is a marker: any value other than -7 afterwards means the dialog set a current row.
    L.Current = -7;
    Options.btnRemoveFileSearchMaskClick();
    EXPECT_EQ(L.Lines, C.Left);
    EXPECT_EQ(L.Current, C.Current);
    const TStringList Selected =
        C.Current >= 0 ? TStringList{C.Left[static_cast<size_t>(C.Current)]} : TStringList{};
    if (C.Select.empty())
      EXPECT_EQ(L.SelectedLines(), TStringList{});
    else
      EXPECT_EQ(L.SelectedLines(), Selected);
  }
}

// The extent changes only when a line is wider than the extent plus 10 and then becomes its width
// plus 10; removing lines never lowers it.
TEST_F(OptionsTest, ScrollExtentGrowsWithLinesAndNeverShrinks) {
  TMaskList& L = View.Masks();
  Config->Current.FileSearchMasks = {"a"};
  Options.FormShow();
  // Loaded lines count at once: 7 px wide, not more than 10 beyond the extent of 0.
  EXPECT_EQ(L.Extent, 0);
  const std::string Long(120, 'W');
  Options.AddMask(Long, L);
  // 120 bytes give 840 px, more than 0 + 10, so the extent becomes 850.
  EXPECT_EQ(L.Extent, 7 * 120 + 10);
  Options.AddMask("b", L);
  EXPECT_EQ(L.Extent, 7 * 120 + 10);
  L.Select({2});
  ASSERT_EQ(L.Line(2), Long);
  Options.RemoveSelectedMasks(L);
  EXPECT_EQ(L.Extent, 7 * 120 + 10);
  // Within 10 pixels of the extent nothing changes either.
  Options.AddMask(std::string(121, 'i'), L);
  // 121 bytes give 847 px, not more than 850 + 10, so 850 stays.
  EXPECT_EQ(L.Extent, 7 * 120 + 10);
  Options.AddMask(std::string(123, 'j'), L);
  // 123 bytes give 861 px, more than 860, so the extent becomes 871.
  EXPECT_EQ(L.Extent, 7 * 123 + 10);
  // A long line loaded from the file widens it as well.
  Config->Current.FileSearchMasks = {std::string(200, 'x')};
  Options.FormShow();
  // 200 bytes give 1400 px, more than 871 + 10, so 1410.
  EXPECT_EQ(L.Extent, 7 * 200 + 10);
}

// Letters fold to lower case: '[' (0x5B) and '_' (0x5F) sort before "a" (0x61), which would not
// hold if they folded to upper case; a prefix sorts first, equal folded text is settled by bytes
// (0x61 after 0x41), and bytes above 0x7F compare as they are.
TEST(MaskLines, SortWithoutRegardToTheCaseOfLetters) {
  // ASCII letters fold, as a mask matches them; other bytes (UTF-8 included) are their own.
  const struct {
    const char* A;
    const char* B;
    int Sign;
    bool Same;
  } Cases[] = {
      {"a.aaa", "A.bak", -1, false},
      {"*.old", "a", -1, false},
      {"Zeta", "alpha", 1, false},
      {"abc", "ABC", 1, true},
      {"ABC", "ABC", 0, true},
      {"ab", "ABC", -1, false},
      {"  ", "*.bak", -1, false},
      {"[", "a", -1, false},
      {"_", "A", -1, false},
      {"\xc3\xa9", "z", 1, false},
      {"\xc3\x89", "\xc3\xa9", -1, false},
  };
  for (const auto& C : Cases) {
    const int R = CompareMaskLines(C.A, C.B);
    // Only the sign of the result is specified, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((R > 0) - (R < 0), C.Sign) << C.A << " " << C.B;
    EXPECT_EQ(SameMaskLine(C.A, C.B), C.Same) << C.A << " " << C.B;
  }
}

TEST(OptionsHints, StatusBarPanelShowsTwoSpacesAndTheHint) {
  // Two spaces go before every hint, so an empty hint gives just the two spaces.
  EXPECT_EQ(HintPanelText(""), "  ");
  EXPECT_EQ(HintPanelText("Removes the browser cache."), "  Removes the browser cache.");
  int Count = 0;
  // Count is filled by OptionsHints; the table has 18 rows, and each name from OptionsControlName
  // must be among them.
  const TTWHint* Hints = OptionsHints(Count);
  ASSERT_EQ(Count, 18);
  // Every control that holds a setting has its hint.
  for (int I = 0; I < TW_OPTIONS_CONTROL_COUNT; ++I) {
    const std::string Name = OptionsControlName(static_cast<TTWOptionsControl>(I));
    bool Found = false;
    for (int H = 0; H < Count; ++H) Found = Found || Name == Hints[H].Control;
    EXPECT_TRUE(Found) << Name;
  }
}

}  // namespace
