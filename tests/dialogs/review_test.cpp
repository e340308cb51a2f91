// The review windows without a toolkit: the rows over a found-file list, the Found files
// rules (sort, ticks and their total, Space, the buttons, group ticks, the filter,
// Properties, the containing folder, the saved list, the texts, the result) and the
// Deleted files rules (what is listed, the total, the outcome, the method, the entries
// not deleted and why, the sort), each driven through a recording view as a window of any
// toolkit would drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/tw_deleted_files.h"
#include "dialogs/tw_file_rows.h"
#include "dialogs/tw_list_export.h"
#include "dialogs/tw_select_files.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "support/null_platform.h"

namespace {

// Describes one entry for Fill. Add takes only path, size, kind and group, so Checked and Deleted
// are set on the added entry afterwards. Sizes are in bytes; the windows show them in KB and MB.
struct TEntrySpec {
  std::string Path;
  int64_t Size = 0;
  uint8_t Kind = TW_KIND_FILE;
  uint8_t Group = 0;
  bool Checked = false;
  bool Deleted = false;
};

// Records each path it is asked to show or open, and answers with Answers. Each system of a run
// can have its own instance with its own Root, which lets the several-systems test tell which
// platform was asked.
class TPropertiesPlatform : public TTWNullPlatform {
 public:
  bool ShowProperties(const std::string& Path) override {
    Shown.push_back(Path);
    return Answers;
  }
  bool ShowInFolder(const std::string& Path) override {
    Folders.push_back(Path);
    return Answers;
  }
  // The host path of an entry: its Windows path under /pfx, C:\gone excepted.
  bool GetHostPath(const std::string& Path, std::string& Host) override {
    // rfind from position 0 can only match at the start, so this is a prefix test. Every path
    // under C:\gone has no host path, and the saved list writes that as an empty field or null.
    if (Path.rfind("C:\\gone", 0) == 0) return false;
    // Drops the drive letter, colon and backslash, then turns backslashes into slashes:
    // "C:\Temp\a.tmp" with Root "/pfx/" becomes "/pfx/Temp/a.tmp".
    Host = Root + Path.substr(3);
    for (char& C : Host)
      if (C == '\\') C = '/';
    return true;
  }
  bool ReplaceFile(const std::string& HostPath, const std::string& Data) override {
    // With Writable false the write fails and nothing is stored, which the save test uses to make
    // the window report a problem.
    if (!Writable) return false;
    Written[HostPath] = Data;
    return true;
  }
  std::string Root = "/pfx/";
  std::vector<std::string> Shown, Folders;
  bool Answers = true;
  bool Writable = true;
  std::map<std::string, std::string> Written;
};

class ReviewTest : public ::testing::Test {
 protected:
  // The windows format sizes through the global Helper, so it points at this fixture's helper with
  // "." as separator; every expected label such as "1.5 MB" depends on this.
  void SetUp() override {
    FHelper.SetDecimalSeparator(".");
    Helper = &FHelper;
    FSettings.DeleteFiles.ConformationDialog = 1;
  }
  // Clears the global pointer so no later test reaches the helper of a destroyed fixture.
  void TearDown() override { Helper = nullptr; }

  // Each call replaces FList, so a reference from an earlier call dangles; the loops call Fill
  // once per case. Items(Count() - 1) is the entry Add just appended only while the specs' paths
  // are distinct, since Add can refuse a duplicate.
  TTWFileList& Fill(const std::vector<TEntrySpec>& Specs) {
    FList = std::make_unique<TTWFileList>(FSettings);
    for (const TEntrySpec& S : Specs) {
      FList->Add(S.Path, S.Size, S.Kind, S.Group);
      TTWRecordFile& E = FList->Items(FList->Count() - 1);
      E.Checked = S.Checked;
      E.Deleted = S.Deleted;
    }
    return *FList;
  }
  // Sums the ticked sizes straight from the list, apart from the window's own running total, so a
  // test can check that both agree.
  int64_t TickedSum() const {
    int64_t S = 0;
    for (int I = 0; I < FList->Count(); ++I)
      if (FList->Items(I).Checked) S += FList->Items(I).Size;
    return S;
  }

  // FPlatform is declared before FScoped, so it is built before ScopedPlatform installs it and
  // destroyed after it is removed. FSettings is declared before FList, which is built from it, so
  // it outlives the list.
  TPropertiesPlatform FPlatform;
  ScopedPlatform FScoped{FPlatform};
  TTWHelper FHelper;
  TTWRecordConfig FSettings;
  std::unique_ptr<TTWFileList> FList;
};

// Records what the window is told; its modal part runs the test's actions.
class TSelectView : public TTWSelectFilesView {
 public:
  // Runs when the window goes modal, the only time its rows exist. Its result is what SelectFiles
  // returns, so false and true model the two ways of closing the window.
  std::function<bool()> Modal = [] { return false; };
  std::string Size, Count, Method;
  bool Permanent = false;
  int SortColumn = -1;
  bool SortDescending = false;
  std::vector<std::string> OwnProperties, Problems;
  std::string ListFile;  // what AskListFile answers; empty: the user gave none
  TTWListFormat ListFormat = TTWListFormat::Csv;

  bool ShowModal() override { return Modal(); }
  void ShowSizeText(const std::string& Text) override { Size = Text; }
  void ShowSortColumn(int Column, bool Descending) override {
    SortColumn = Column;
    SortDescending = Descending;
  }
  void ShowOwnProperties(const std::string& Path) override { OwnProperties.push_back(Path); }
  void ShowCountText(const std::string& Text) override { Count = Text; }
  void ShowMethodText(const std::string& Text, bool IsPermanent) override {
    Method = Text;
    Permanent = IsPermanent;
  }
  bool AskListFile(std::string& HostPath, TTWListFormat& Format) override {
    HostPath = ListFile;
    Format = ListFormat;
    // An empty ListFile makes this return false, and the window then writes nothing.
    return !ListFile.empty();
  }
  void ShowProblem(const std::string& Text) override { Problems.push_back(Text); }
};

// Collects the paths in row order, which is what the sort and filter tests compare.
std::vector<std::string> Paths(const TTWFileRows& Rows) {
  std::vector<std::string> Out;
  for (int R = 0; R < Rows.RowCount(); ++R) Out.push_back(Rows.Entry(R).Path);
  return Out;
}

// kE ends in the UTF-8 bytes of é. Its first byte, 0xC3, is above every ASCII letter, so byte
// order puts it last.
const std::string kA = "C:\\a", kZ = "C:\\Z", kB = "C:\\b", kE = "C:\\\xc3\xa9";

// Sizes in KB: a 1024, Z 512, b 0, é 3072; Z and b arrive ticked.
std::vector<TEntrySpec> FourEntries() {
  // Group 16 shows as "Temporary directory", 18 as "Recycle Bin" and 0 as "Search masks" in the
  // texts checked below. Z is the only directory.
  return {{kA, 1048576, TW_KIND_FILE, 0, false},
          {kZ, 524288, TW_KIND_DIRECTORY, 16, true},
          {kB, 0, TW_KIND_FILE, 1, true},
          {kE, 3145728, TW_KIND_FILE, 18, false}};
}

// --- Found files

struct TSortCase {
  // Clicks are the column indices clicked in order once the window is modal; Order is the path
  // order of the rows after the last click.
  const char* Name;
  std::vector<int> Clicks;
  std::vector<std::string> Order;
};

TEST_F(ReviewTest, FoundFilesSortByColumnAndAlternateTheDirection) {
  // Text compares bytes: "Z" (0x5A) before "a", and é (0xC3 ...) last; the size column
  // compares numbers, so 512 sorts below 1024.
  const TSortCase Cases[] = {
      {"opened by Name ascending", {}, {kZ, kA, kB, kE}},
      {"first click descending", {2}, {kE, kB, kA, kZ}},
      {"second click ascending", {2, 2}, {kZ, kA, kB, kE}},
      {"size descending", {4}, {kE, kA, kZ, kB}},
      {"size ascending by number", {4, 4}, {kB, kZ, kA, kE}},
      {"direction alternates across columns", {2, 4}, {kB, kZ, kA, kE}},
      {"delete ascending, ticked first", {2, 0}, {kB, kZ, kE, kA}},
      {"delete descending, unticked first", {0}, {kA, kE, kZ, kB}},
      {"type descending", {1}, {kA, kB, kE, kZ}},
      {"group descending", {3}, {kZ, kA, kE, kB}},
      {"a column out of range changes nothing", {7}, {kZ, kA, kB, kE}},
  };
  // Each accepted click flips the direction, whatever its column, and ties keep the previous
  // order. After a descending path sort (é, b, a, Z), clicking Delete ascending puts the ticked b
  // and Z first in that order, then é and a. Type descending after the opening sort keeps a, b and
  // é together and puts the directory Z last.
  for (const TSortCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTWFileList& L = Fill(FourEntries());
    TSelectView View;
    TTWSelectFiles Select(View);
    std::vector<std::string> Seen;
    View.Modal = [&] {
      for (int Column : C.Clicks) Select.lvSelectFilesColumnClick(Column);
      Seen = Paths(Select.Rows());
      return false;
    };
    EXPECT_FALSE(Select.SelectFiles(&L));
    EXPECT_EQ(Seen, C.Order);
    const bool Valid = C.Clicks.empty() || C.Clicks.back() < TTWSelectFiles::ColumnCount;
    // Sorts counts the opening sort plus each accepted click. For {2, 4} that is 3, so the rows
    // end ascending; the ignored click on column 7 counts for nothing.
    const int Sorts = 1 + static_cast<int>(C.Clicks.size()) - (Valid ? 0 : 1);
    EXPECT_EQ(Select.SortColumn(), Valid && !C.Clicks.empty() ? C.Clicks.back() : 2);
    // The window's own flag is the opposite of the rows' direction. After the opening sort alone
    // (Sorts 1) the rows are ascending, the header is told false, and SortDescending() is true.
    EXPECT_EQ(Select.SortDescending(), Sorts % 2 == 1);
    // The header shows the direction the rows have.
    EXPECT_EQ(View.SortColumn, Select.SortColumn());
    EXPECT_EQ(View.SortDescending, Sorts % 2 == 0);
    // The rows are gone once the window closed; the entries stay in the list.
    EXPECT_EQ(Select.Rows().RowCount(), 0);
    EXPECT_EQ(L.Count(), 4);
  }
}

struct TTickCase {
  const char* Name;
  // Act gets the window and a lookup from a path to its current row, so a case can name entries
  // while the sort decides which row each one is on.
  std::function<void(TTWSelectFiles&, const std::function<int(const std::string&)>&)> Act;
  int64_t Total;
  std::string Label;
};

TEST_F(ReviewTest, TicksKeepTheTotalAndTheEntriesInStep) {
  using TRow = std::function<int(const std::string&)>;
  // Builds an action that presses Space with the rows of the given paths selected. The rows are
  // looked up only when the action runs inside the modal part, since rows exist only then.
  auto Space = [](std::vector<std::string> Paths) {
    return [Paths](TTWSelectFiles& S, const TRow& Row) {
      std::vector<int> Rows;
      for (const std::string& P : Paths) Rows.push_back(Row(P));
      EXPECT_TRUE(S.lvSelectFilesKeyDown(TW_VK_SPACE, Rows));
    };
  };
  // When opened, only Z's 512 KB counts, because b is 0 bytes. Space on a, Z and é adds 1024 KB,
  // takes away 512 KB and adds 3072 KB: 4194304 bytes, "4 MB". The second Enable all changes
  // nothing.
  const TTickCase Cases[] = {
      {"opened", [](TTWSelectFiles&, const TRow&) {}, 524288, "0.5 MB"},
      {"tick", [](TTWSelectFiles& S, const TRow& R) { S.lvSelectFilesTick(R(kA), true); }, 1572864,
       "1.5 MB"},
      {"untick and tick again",
       [](TTWSelectFiles& S, const TRow& R) {
         S.lvSelectFilesTick(R(kZ), false);
         S.lvSelectFilesTick(R(kZ), true);
       },
       524288, "0.5 MB"},
      {"tick an already ticked row",
       [](TTWSelectFiles& S, const TRow& R) { S.lvSelectFilesTick(R(kZ), true); }, 524288,
       "0.5 MB"},
      {"enable all twice",
       [](TTWSelectFiles& S, const TRow&) {
         S.btnEnableAllClick();
         S.btnEnableAllClick();
       },
       4718592, "4.5 MB"},
      {"disable all", [](TTWSelectFiles& S, const TRow&) { S.btnDisableAllClick(); }, 0, "0 MB"},
      {"space flips every selected row", Space({kA, kZ, kE}), 4194304, "4 MB"},
      {"space on a row selected twice flips it once", Space({kA, kA}), 1572864, "1.5 MB"},
      {"space with nothing selected", Space({}), 524288, "0.5 MB"},
      {"another key is not the list's",
       [](TTWSelectFiles& S, const TRow& R) {
         // Any key other than TW_VK_SPACE is left to the window: KeyDown returns false and no tick
         // changes.
         EXPECT_FALSE(S.lvSelectFilesKeyDown(0x0D, {R(kA)}));
       },
       524288, "0.5 MB"},
  };
  for (const TTickCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTWFileList& L = Fill(FourEntries());
    TSelectView View;
    TTWSelectFiles Select(View);
    View.Modal = [&] {
      // Returns -1 for a path with no row.
      auto Row = [&](const std::string& Path) {
        for (int R = 0; R < Select.Rows().RowCount(); ++R)
          if (Select.Rows().Entry(R).Path == Path) return R;
        return -1;
      };
      C.Act(Select, Row);
      EXPECT_EQ(Select.TickedTotal(), C.Total);
      EXPECT_EQ(TickedSum(), C.Total);
      EXPECT_EQ(View.Size, C.Label);
      // Returning true stands for the user going on, so SelectFiles must return true.
      return true;
    };
    EXPECT_TRUE(Select.SelectFiles(&L));
  }
}

TEST_F(ReviewTest, EmptyListShowsNothingTickedAndStillContinues) {
  TTWFileList& L = Fill({});
  TSelectView View;
  TTWSelectFiles Select(View);
  View.Modal = [&] {
    EXPECT_EQ(View.Size, "0 MB");
    // With no rows, Enable all and Space on a row 0 that does not exist change nothing, and the
    // total stays 0.
    Select.btnEnableAllClick();
    Select.lvSelectFilesKeyDown(TW_VK_SPACE, {0});
    return true;
  };
  EXPECT_TRUE(Select.SelectFiles(&L));
  EXPECT_EQ(Select.TickedTotal(), 0);
}

TEST_F(ReviewTest, PropertiesOpenTheLastRowThatReportedAChange) {
  TTWFileList& L = Fill(FourEntries());
  TSelectView View;
  TTWSelectFiles Select(View);
  // Reports while the window is not showing are not the user's.
  Select.lvSelectFilesChange(0);
  View.Modal = [&] {
    // No row has reported a change yet, so nothing is asked of the platform.
    Select.piPropertiesClick();
    EXPECT_TRUE(FPlatform.Shown.empty());
    Select.lvSelectFilesChange(3);
    Select.lvSelectFilesTick(0, false);  // a tick is a change of that row too
    // The rows are in name order (Z, a, b, é). Row 0, the last to report through its tick, is Z,
    // so row 3's earlier report is not the one opened.
    Select.piPropertiesClick();
    Select.lvSelectFilesChange(99);  // no such row
    FPlatform.Answers = false;       // no file manager takes it: the program's own
    // The platform declines, so the window shows its own properties for the same Z. The platform
    // was still asked first, hence Z twice in Shown.
    Select.piPropertiesClick();
    return false;
  };
  Select.SelectFiles(&L);
  EXPECT_EQ(FPlatform.Shown, (std::vector<std::string>{kZ, kZ}));
  EXPECT_EQ(View.OwnProperties, std::vector<std::string>{kZ});
  // The last path stays for the next showing.
  EXPECT_EQ(Select.LastPath(), kZ);
}

// The minimum is 600 by 300. A dimension below it is raised to it, a larger one is kept, and the
// resize is allowed either way.
TEST_F(ReviewTest, ResizingStopsAtTheMinimum) {
  int W = 10, H = 1000;
  EXPECT_TRUE(ReviewFormCanResize(W, H));
  EXPECT_EQ(W, 600);
  EXPECT_EQ(H, 1000);
  W = 900, H = 20;
  EXPECT_TRUE(ReviewFormCanResize(W, H));
  EXPECT_EQ(W, 900);
  EXPECT_EQ(H, 300);
}

// --- The rows

class TRecordingListener : public TTWFileRowsListener {
 public:
  std::vector<std::string> Calls;
  // After a sort, element i holds the new row of the entry that was at old row i.
  std::vector<int> NewRowOf;
  void RowsAboutToBeReset() override { Calls.push_back("about to reset"); }
  void RowsReset() override { Calls.push_back("reset"); }
  void RowsAboutToBeSorted() override { Calls.push_back("about to sort"); }
  void RowsSorted(const std::vector<int>& Map) override {
    Calls.push_back("sorted");
    NewRowOf = Map;
  }
  void RowsTicked(int First, int Last) override {
    Calls.push_back("ticked " + std::to_string(First) + "-" + std::to_string(Last));
  }
};

TEST_F(ReviewTest, RowsTellTheirViewWhatChanged) {
  TTWFileList& L = Fill(FourEntries());
  TTWFileRows Rows(TTWRowsLayout::Select);
  TRecordingListener Listener;
  Rows.SetListener(&Listener);
  // The rows index into the list; here every entry is used in list order (a, Z, b, é) before the
  // sort.
  Rows.SetRows(&L, {0, 1, 2, 3});
  std::vector<std::string> Before = Paths(Rows);
  Rows.Sort(2, [](const TTWListRow& A, const TTWListRow& B) {
    return Helper->CompareItems(A, B, 2, TW_COLUMN_TEXT, true);
  });
  // Each old row is told where its entry went.
  ASSERT_EQ(Listener.NewRowOf.size(), 4u);
  for (size_t Old = 0; Old < 4; ++Old)
    EXPECT_EQ(Rows.Entry(Listener.NewRowOf[Old]).Path.str(), Before[Old]);
  // Flip changes every row given that exists; the last one changed is reported.
  int64_t Want = 0;
  // Works the flip out from the ticks after the sort (Z, a, b, é). Row 3 é gains 3072 KB, row 0 Z
  // loses 512 KB and row 1 a gains 1024 KB, so Want is 3670016 and the ticked sum 4194304. Row 9
  // does not exist and is skipped.
  for (int R : {3, 0, 1}) Want += Rows.Ticked(R) ? -Rows.Entry(R).Size : Rows.Entry(R).Size;
  int Last = -1;
  EXPECT_EQ(Rows.SetTicks({3, 0, 1, 9}, TTWFileRows::TTick::Flip, Last), Want);
  // Last is the last row changed in the order given, not the highest row.
  EXPECT_EQ(Last, 1);
  EXPECT_EQ(TickedSum(), 524288 + Want);
  // Rows already as wanted are neither counted nor told again.
  Rows.SetTicks({0, 1, 2, 3}, TTWFileRows::TTick::On, Last);
  // Every row is ticked by now, so setting all changes nothing: the call returns 0 and Last is -1.
  EXPECT_EQ(Rows.SetAllTicks(true, Last), 0);
  EXPECT_EQ(Last, -1);
  Rows.Clear();
  EXPECT_EQ(Listener.Calls,
            (std::vector<std::string>{"about to reset", "reset", "about to sort", "sorted",
                                      "ticked 0-3", "ticked 1-3", "about to reset", "reset"}));
  EXPECT_EQ(TickedSum(), 1048576 + 524288 + 0 + 3145728);
}

struct TTextCase {
  TTWRowsLayout Layout;
  std::vector<std::string> Texts;
  std::vector<int> Kinds;
};

TEST_F(ReviewTest, ColumnsOfBothLayouts) {
  // One entry that is ticked and deleted: a 2048-byte directory in group 16, read through both
  // layouts.
  TTWFileList& L = Fill({{"C:\\t\\x.tmp", 2048, TW_KIND_DIRECTORY, 16, true, true}});
  const TTextCase Cases[] = {
      {TTWRowsLayout::Select,
       {"", "Directory", "C:\\t\\x.tmp", "Temporary directory", "2"},
       {TW_COLUMN_CHECKED, TW_COLUMN_TEXT, TW_COLUMN_TEXT, TW_COLUMN_TEXT, TW_COLUMN_NUMBER}},
      {TTWRowsLayout::Deleted,
       {"Directory", "C:\\t\\x.tmp", "Temporary directory", "2"},
       {TW_COLUMN_TEXT, TW_COLUMN_TEXT, TW_COLUMN_TEXT, TW_COLUMN_NUMBER}},
  };
  for (const TTextCase& C : Cases) {
    TTWFileRows Rows(C.Layout);
    Rows.SetRows(&L, {0});
    ASSERT_EQ(Rows.ColumnCount(), static_cast<int>(C.Texts.size()));
    for (int Col = 0; Col < Rows.ColumnCount(); ++Col) {
      EXPECT_EQ(Rows.ColumnText(0, Col), C.Texts[static_cast<size_t>(Col)]);
      EXPECT_EQ(Rows.ColumnKind(Col), C.Kinds[static_cast<size_t>(Col)]);
    }
    const TTWListRow R = Rows.ListRow(0);
    EXPECT_EQ(R.Caption, C.Texts[0]);
    // The Deleted layout has no tick column, and its rows report unticked even though the entry is
    // ticked.
    EXPECT_EQ(R.Checked, C.Layout == TTWRowsLayout::Select);
    // No tick boxes in the report: nothing to set there.
    int Last = -1;
    if (C.Layout == TTWRowsLayout::Deleted) {
      EXPECT_EQ(Rows.SetAllTicks(false, Last), 0);
      EXPECT_TRUE(L.Items(0).Checked);
    }
  }
}

// --- Deleted files

class TDeletedView : public TTWDeletedFilesView {
 public:
  // Runs while the report is modal, the only time its rows exist.
  std::function<void()> Modal = [] {};
  std::string Outcome, Size;
  bool Red = false;
  // Counts the showings, so a test can check the report appears once.
  int Shown = 0;
  void ShowModal() override {
    ++Shown;
    Modal();
  }
  void ShowOutcome(const std::string& Text, bool Canceled) override {
    Outcome = Text;
    Red = Canceled;
  }
  void ShowSizeText(const std::string& Text) override { Size = Text; }
  void ShowSortColumn(int, bool) override {}
};

// Ticked and deleted: two files and one directory; the rest not.
std::vector<TEntrySpec> AfterARun() {
  return {{"C:\\t", 0, TW_KIND_DIRECTORY, 16, true, false},  // still held a file
          {"C:\\t\\b.tmp", 1048576, TW_KIND_FILE, 16, true, true},
          {"C:\\t\\keep.tmp", 2097152, TW_KIND_FILE, 16, false, false},
          {"C:\\t\\A.tmp", 524288, TW_KIND_FILE, 0, true, true},
          {"C:\\u", 0, TW_KIND_DIRECTORY, 18, true, true},
          {"C:\\t\\odd.tmp", 4096, TW_KIND_FILE, 0, false, true}};  // unticked: not listed
}

TEST_F(ReviewTest, DeletedFilesListsOnlyTickedAndDeletedWithTheRunsOutcome) {
  for (bool Canceled : {false, true}) {
    SCOPED_TRACE(Canceled ? "cancelled" : "completed");
    TTWFileList& L = Fill(AfterARun());
    TDeletedView View;
    TTWDeletedFiles Deleted(View);
    std::vector<std::string> Listed;
    View.Modal = [&] { Listed = Paths(Deleted.Rows()); };
    Deleted.ShowDeletedFiles(&L, Canceled);
    EXPECT_EQ(View.Shown, 1);
    EXPECT_EQ(Listed, (std::vector<std::string>{"C:\\t\\A.tmp", "C:\\t\\b.tmp", "C:\\u"}));
    // 1024 KB plus 512 KB plus the empty directory's 0 give 1572864 bytes, "1.5 MB".
    EXPECT_EQ(Deleted.DeletedTotal(), 1572864);
    EXPECT_EQ(View.Size, "1.5 MB");
    EXPECT_EQ(View.Outcome, Canceled ? "Following files have been already deleted."
                                     : "Following files have been successfully deleted.");
    EXPECT_EQ(View.Red, Canceled);
    EXPECT_EQ(Deleted.Rows().RowCount(), 0);
  }
}

TEST_F(ReviewTest, DeletedFilesSort) {
  const std::string A = "C:\\t\\A.tmp", B = "C:\\t\\b.tmp", U = "C:\\u";
  // With no tick column, the columns are type 0, path 1, group 2 and size 3. By size descending
  // the order is b (1024 KB), A (512 KB), u (0). A following type click sorts ascending,
  // "Directory" before "File", so u moves first while b and A keep their order.
  const TSortCase Cases[] = {
      {"opened by Name ascending", {}, {A, B, U}},
      {"first click descending", {1}, {U, B, A}},
      {"size descending", {3}, {B, A, U}},
      {"size then type", {3, 0}, {U, B, A}},
  };
  for (const TSortCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTWFileList& L = Fill(AfterARun());
    TDeletedView View;
    TTWDeletedFiles Deleted(View);
    std::vector<std::string> Seen;
    View.Modal = [&] {
      for (int Column : C.Clicks) Deleted.lvDeletedFilesColumnClick(Column);
      Seen = Paths(Deleted.Rows());
    };
    Deleted.ShowDeletedFiles(&L, false);
    EXPECT_EQ(Seen, C.Order);
    // As in the Found files window, the flag is the opposite of the rows' direction: it is true
    // after the opening ascending sort.
    EXPECT_EQ(Deleted.SortDescending(), C.Clicks.size() % 2 == 0);
  }
}

TEST_F(ReviewTest, NothingDeletedShowsAnEmptyListUnderTheSameText) {
  // The entry is ticked but not deleted, so the list is empty and the total is "0 MB", yet a run
  // that was not cancelled still gets the success text.
  TTWFileList& L = Fill({{"C:\\a", 10, TW_KIND_FILE, 0, true, false}});
  TDeletedView View;
  TTWDeletedFiles Deleted(View);
  Deleted.ShowDeletedFiles(&L, false);
  EXPECT_EQ(View.Size, "0 MB");
  EXPECT_EQ(View.Outcome, "Following files have been successfully deleted.");
}

// --- Filter, group ticks, texts, the saved list, the containing folder

// Sizes in KB: a 1024, b 2048, c 512, rtl 256; a and c arrive ticked.
const std::string kTa = "C:\\Temp\\a.tmp", kCb = "C:\\Chrome\\Cache\\b", kCc = "C:\\chrome\\x.log",
                  kRtl = "C:\\t\\rtl\xe2\x80\xaegnp.tmp";
std::vector<TEntrySpec> Mixed() {
  return {{kTa, 1048576, TW_KIND_FILE, 16, true},
          {kCb, 2097152, TW_KIND_FILE, 14, false},
          {kCc, 524288, TW_KIND_FILE, 14, true},
          {kRtl, 262144, TW_KIND_FILE, 0, false}};
}

TEST_F(ReviewTest, FilterNarrowsTheRowsShownAndKeepsEveryTick) {
  struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Shown;  // by Name, ascending
    std::string Count;
  } const Cases[] = {
      {"none", "", {kCb, kTa, kCc, kRtl}, "4 entries"},
      {"either case", "chrome", {kCb, kCc}, "2 of 4 entries shown"},
      {"across a separator", "CHROME\\CACHE", {kCb}, "1 of 4 entries shown"},
      {"the raw name", "gnp.tmp", {kRtl}, "1 of 4 entries shown"},
      {"the code the list shows", "\\u202E", {kRtl}, "1 of 4 entries shown"},
      {"nothing", "zzz", {}, "0 of 4 entries shown"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTWFileList& L = Fill(Mixed());
    TSelectView View;
    TTWSelectFiles Select(View);
    View.Modal = [&] {
      EXPECT_EQ(View.Count, "4 entries");
      Select.edtFilterChange(C.Text);
      EXPECT_EQ(Paths(Select.Rows()), C.Shown);
      EXPECT_EQ(View.Count, C.Count);
      // TotalCount counts every row that was set, whether shown or filtered away.
      EXPECT_EQ(Select.Rows().TotalCount(), 4);
      // Enable all ticks the rows shown; the others keep their ticks, and the total counts
      // every ticked entry.
      Select.btnEnableAllClick();
      int64_t Want = 0;
      for (const TEntrySpec& E : Mixed()) {
        const bool Shown = std::find(C.Shown.begin(), C.Shown.end(), E.Path) != C.Shown.end();
        if (Shown || E.Checked) Want += E.Size;
      }
      EXPECT_EQ(Select.TickedTotal(), Want);
      EXPECT_EQ(TickedSum(), Want);
      Select.btnDisableAllClick();
      Want = 0;
      for (const TEntrySpec& E : Mixed()) {
        const bool Shown = std::find(C.Shown.begin(), C.Shown.end(), E.Path) != C.Shown.end();
        if (!Shown && E.Checked) Want += E.Size;
      }
      EXPECT_EQ(Select.TickedTotal(), Want);
      EXPECT_EQ(TickedSum(), Want);
      // Cleared, every row is back in the order of the sort.
      Select.edtFilterChange("");
      EXPECT_EQ(Paths(Select.Rows()), (std::vector<std::string>{kCb, kTa, kCc, kRtl}));
      return true;
    };
    // The second argument is the deletion method, which the window describes in its method text; 0
    // here.
    Select.SelectFiles(&L, 0);
  }
}

// The search of the filter: either case of ASCII letters, a match at either end, after
// a near miss, and bytes beyond ASCII as they are; a filter on no rows shows none.
TEST_F(ReviewTest, TheFilterFindsItsTextAnywhereInThePath) {
  struct {
    const char* Filter;
    const char* Path;
    bool Passes;
  } const Cases[] = {
      {"chrome", "C:\\Chrome\\x", true},
      {"CHROME", "c:\\chrome", true},
      {"c:\\", "C:\\x", true},
      {"log", "C:\\x.LOG", true},
      {"x.log", "C:\\x.lo", false},
      {"aab", "C:\\aaab", true},
      {"mmz", "C:\\mmmMz", true},
      {"mmz", "C:\\mMm", false},
      {"\\", "C:", false},
      {"longer than the path", "C:\\a", false},
      {"caf\xc3\xa9", "C:\\CAF\xc3\xa9.tmp", true},
      {"caf\xc3\xa9", "C:\\caf\xc3\x89.tmp", false},
      {"42", "C:\\t\\a-4-2-42", true},
      {"", "C:\\anything", true},
  };
  // No list is set, so the rows stay empty and PassesFilter tests each path on its own.
  TTWFileRows Rows(TTWRowsLayout::Select);
  // "mmz" passes in "mmmMz" because, after the near miss at the first "mm", "mMz" matches with
  // case ignored. "É" is not folded to "é", since bytes above ASCII are compared as they are.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Filter) + " in " + C.Path);
    Rows.SetFilter(C.Filter);
    EXPECT_EQ(Rows.PassesFilter(C.Path), C.Passes);
    EXPECT_EQ(Rows.RowCount(), 0);
  }
}

TEST_F(ReviewTest, SortingUnderAFilterSortsEveryRow) {
  TTWFileList& L = Fill(Mixed());
  TSelectView View;
  TTWSelectFiles Select(View);
  View.Modal = [&] {
    // The filter narrows from "c" to "chrome". The size click sorts every row, so clearing the
    // filter shows all four by size descending: b 2048, a 1024, c 512, rtl 256 KB.
    Select.edtFilterChange("c");  // every path holds "C:"
    Select.edtFilterChange("chrome");
    Select.lvSelectFilesColumnClick(4);  // size, descending
    EXPECT_EQ(Paths(Select.Rows()), (std::vector<std::string>{kCb, kCc}));
    Select.edtFilterChange("");
    EXPECT_EQ(Paths(Select.Rows()), (std::vector<std::string>{kCb, kTa, kCc, kRtl}));
    // A new filter on a list of other rows starts empty.
    return false;
  };
  Select.SelectFiles(&L, 0);
  // A second showing of the same list starts with no filter and all four rows.
  View.Modal = [&] {
    EXPECT_EQ(Select.Rows().Filter(), "");
    EXPECT_EQ(Select.Rows().RowCount(), 4);
    return false;
  };
  Select.SelectFiles(&L, 0);
}

TEST_F(ReviewTest, GroupTicksActOnTheRowsShownOfTheRowsGroup) {
  struct {
    const char* Name;
    std::string Filter;
    bool Tick;
    int64_t Total;
  } const Cases[] = {
      // Chrome/Cache (group 14): b and c.
      {"tick", "", true, 1048576 + 2097152 + 524288},
      {"untick", "", false, 1048576},
      {"tick under a filter", "cache", true, 1048576 + 2097152 + 524288},
      {"untick under a filter", "x.log", false, 1048576},
      {"untick, the other filtered away", "cache", false, 1048576 + 524288},
  };
  // Group ticks act only on the rows shown. Under "cache" only b is shown, so unticking leaves c's
  // 512 KB ticked beside a's 1024 KB. Under "x.log" only c is shown, and unticking it leaves a
  // alone, since b was unticked already.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTWFileList& L = Fill(Mixed());
    TSelectView View;
    TTWSelectFiles Select(View);
    View.Modal = [&] {
      Select.edtFilterChange(C.Filter);
      int Row = -1;
      // Takes the last shown row of group 14; a filter hiding both of its entries would leave it
      // at -1, which no case does.
      for (int R = 0; R < Select.Rows().RowCount(); ++R)
        if (Select.Rows().Entry(R).Group == 14) Row = R;
      // The menu text names the group of the given row: "Chrome/Cache" for group 14.
      EXPECT_EQ(Select.GroupItemText(Row, C.Tick),
                C.Tick ? "Tick group: Chrome/Cache" : "Untick group: Chrome/Cache");
      if (C.Tick)
        Select.piTickGroupClick(Row);
      else
        Select.piUntickGroupClick(Row);
      EXPECT_EQ(Select.TickedTotal(), C.Total);
      EXPECT_EQ(TickedSum(), C.Total);
      // No row, no group.
      Select.piTickGroupClick(-1);
      Select.piUntickGroupClick(99);
      EXPECT_EQ(Select.GroupItemText(-1, true), "");
      EXPECT_EQ(TickedSum(), C.Total);
      return false;
    };
    Select.SelectFiles(&L, 0);
  }
}

TEST_F(ReviewTest, TheWindowsSayWhatTheRunDoesOrDid) {
  struct {
    uint8_t Method;
    const char* Next;
    const char* Done;
    bool Permanent;
  } const Cases[] = {
      {0, "Next deletes the ticked entries permanently: they do not go to the recycle bin.",
       "Deleted permanently, not moved to the recycle bin.", true},
      {1, "Next moves the ticked entries to the recycle bin.", "Moved to the recycle bin.", false},
      {2, "Next shreds the ticked files: overwrites them, then deletes them permanently.",
       "Shredded: overwritten, then deleted permanently.", true},
      // Any other value deletes as 0 does.
      {7, "Next deletes the ticked entries permanently: they do not go to the recycle bin.",
       "Deleted permanently, not moved to the recycle bin.", true},
  };
  // Method 1 is the only one that is not permanent, and 2 shreds. 0 and any value not listed
  // delete permanently.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Method);
    TTWFileList& L = Fill(Mixed());
    TSelectView View;
    TTWSelectFiles Select(View);
    // The method text and its permanent flag reach the view within SelectFiles, even though Modal
    // returns false at once.
    Select.SelectFiles(&L, C.Method);
    EXPECT_EQ(View.Method, C.Next);
    EXPECT_EQ(View.Permanent, C.Permanent);
    EXPECT_EQ(TTWDeletedFiles::MethodText(C.Method), C.Done);
  }
  // When the shown count equals the total, the text is a plain count, singular for 1. When fewer
  // are shown, it reads shown "of" total.
  EXPECT_EQ(ReviewCountText(1, 1), "1 entry");
  EXPECT_EQ(ReviewCountText(0, 0), "0 entries");
  EXPECT_EQ(ReviewCountText(1, 2), "1 of 2 entries shown");
}

TEST_F(ReviewTest, NamesAreShownWithWhatHidesOrReordersThemWrittenOut) {
  struct {
    std::string Name, Shown;
  } const Cases[] = {
      {"C:\\a.tmp", "C:\\a.tmp"},
      {"C:\\\xc3\xa9", "C:\\\xc3\xa9"},
      {"rtl\xe2\x80\xaegnp.tmp", "rtl\\u202egnp.tmp"},
      {"a\xe2\x81\xa6"
       "b\xef\xbb\xbf",
       "a\\u2066b\\ufeff"},
      {"a\nb\x7f",
       "a\xe2\x90\x8a"
       "b\xe2\x90\xa1"},
      {"a\xff", "a\xef\xbf\xbd"},
      {"a\xe2\x80", "a\xef\xbf\xbd"},  // a cut sequence is one mark
      {"<b>&amp;", "<b>&amp;"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReviewDisplayName(C.Name), C.Shown) << C.Shown;
}

TEST_F(ReviewTest, TheWidestSizeTextHoldsEveryRowsDigits) {
  TTWFileList& L = Fill({{"C:\\a", 5000000000}, {"C:\\b", 1536}, {"C:\\c", 0}, {"C:\\d", -2048}});
  TTWFileRows Rows(TTWRowsLayout::Select);
  Rows.SetRows(&L, {0, 1, 2, 3});
  // 5000000000 bytes are 4882812.5 KB.
  EXPECT_EQ(Rows.WidestSizeText(), "-0000000.00");
  Rows.SetRows(&L, {1, 2});
  // 1536 bytes are 1.50 KB and 0 is 0.00, so one integer digit is enough.
  EXPECT_EQ(Rows.WidestSizeText(), "0.00");
  FHelper.SetDecimalSeparator(",");
  // The separator is read when the text is made, not when the rows were set.
  EXPECT_EQ(Rows.WidestSizeText(), "0,00");
}

TEST_F(ReviewTest, TheSavedListHoldsTheRowsShownAndNothingBreaksItsFields) {
  // A path holding a quote, a comma, a line break, an invalid byte and an override, to check that
  // each format keeps its field whole.
  const std::string Odd = "C:\\t\\a \"q\",\nb\xff\xe2\x80\xae.tmp";
  TTWFileList& L = Fill({{kTa, 1048576, TW_KIND_FILE, 16, true},
                         {Odd, 10, TW_KIND_DIRECTORY, 18, false},
                         {"C:\\gone\\x", 0, TW_KIND_FILE, 0, false}});
  TTWFileRows Rows(TTWRowsLayout::Select);
  Rows.SetRows(&L, {0, 1, 2});
  // The CSV has a header, CRLF line ends, text fields quoted with inner quotes doubled, and bare
  // numbers and booleans. Both path fields use the shown name, so the line break becomes a mark
  // instead of ending the record. C:\gone has no host path and gets "".
  EXPECT_EQ(ReviewListText(Rows, TTWListFormat::Csv),
            "path,host_path,kind,group,group_id,size,ticked\r\n"
            "\"C:\\Temp\\a.tmp\",\"/pfx/Temp/a.tmp\",\"File\",\"Temporary directory\",16,1048576,"
            "true\r\n"
            "\"C:\\t\\a \"\"q\"\",\xe2\x90\x8a"
            "b\xef\xbf\xbd\\u202e.tmp\",\"/pfx/t/a \"\"q\"\",\xe2\x90\x8a"
            "b\xef\xbf\xbd\\u202e.tmp\",\"Directory\",\"Recycle Bin\",18,10,false\r\n"
            "\"C:\\gone\\x\",\"\",\"File\",\"Search masks\",0,0,false\r\n");
  // The JSON has one object per row, with backslashes and quotes escaped. The escape the display
  // writes out has its backslash doubled, and a row with no host path gets null.
  EXPECT_EQ(
      ReviewListText(Rows, TTWListFormat::Json),
      "[\n"
      "  {\"path\":\"C:\\\\Temp\\\\a.tmp\",\"host_path\":\"/pfx/Temp/a.tmp\",\"kind\":\"File\","
      "\"group\":\"Temporary directory\",\"group_id\":16,\"size\":1048576,\"ticked\":true},\n"
      "  {\"path\":\"C:\\\\t\\\\a \\\"q\\\",\xe2\x90\x8a"
      "b\xef\xbf\xbd\\\\u202e.tmp\",\"host_path\":\"/pfx/t/a \\\"q\\\",\xe2\x90\x8a"
      "b\xef\xbf\xbd\\\\u202e.tmp\",\"kind\":\"Directory\",\"group\":\"Recycle Bin\","
      "\"group_id\":18,\"size\":10,\"ticked\":false},\n"
      "  {\"path\":\"C:\\\\gone\\\\x\",\"host_path\":null,\"kind\":\"File\",\"group\":"
      "\"Search masks\",\"group_id\":0,\"size\":0,\"ticked\":false}\n"
      "]\n");
  // A filter hiding every row leaves only the CSV header and an empty JSON array, so the list
  // holds just the rows shown.
  Rows.SetFilter("nothing");
  EXPECT_EQ(ReviewListText(Rows, TTWListFormat::Json), "[\n]\n");
  EXPECT_EQ(ReviewListText(Rows, TTWListFormat::Csv),
            "path,host_path,kind,group,group_id,size,ticked\r\n");
  // Without a chosen format, the last extension decides with case ignored, and a name without one
  // gives CSV.
  EXPECT_EQ(ReviewListFormatOf("/x/list.JSON"), TTWListFormat::Json);
  EXPECT_EQ(ReviewListFormatOf("/x/list.json.csv"), TTWListFormat::Csv);
  EXPECT_EQ(ReviewListFormatOf("/x/list"), TTWListFormat::Csv);
}

TEST(ReviewListFormat, TheNameDecidesWhenItNamesAFormatElseTheChosenFilter) {
  const struct {
    const char* Name;
    TTWListFormat Chosen, Expected;
  } Cases[] = {
      {"/x/list.csv", TTWListFormat::Json, TTWListFormat::Csv},
      {"C:\\x\\LIST.CSV", TTWListFormat::Json, TTWListFormat::Csv},
      {"/x/list.Json", TTWListFormat::Csv, TTWListFormat::Json},
      {"/x/list", TTWListFormat::Json, TTWListFormat::Json},
      {"/x/list", TTWListFormat::Csv, TTWListFormat::Csv},
      {"/x/list.txt", TTWListFormat::Json, TTWListFormat::Json},
      {"/x/list.json.bak", TTWListFormat::Csv, TTWListFormat::Csv},
      {"/x/csv", TTWListFormat::Json, TTWListFormat::Json},
      {"", TTWListFormat::Json, TTWListFormat::Json},
  };
  // The name decides when its last extension is .csv or .json in any case. Otherwise the chosen
  // format is kept: for ".txt", ".bak", no extension, an empty name, and "/x/csv", which has no
  // dot.
  for (const auto& C : Cases) EXPECT_EQ(ReviewListFormatOf(C.Name, C.Chosen), C.Expected) << C.Name;
}

TEST_F(ReviewTest, SaveListWritesTheFileTheUserChoseOrSaysItCouldNot) {
  TTWFileList& L = Fill(Mixed());
  TSelectView View;
  TTWSelectFiles Select(View);
  View.Modal = [&] {
    Select.edtFilterChange("chrome");
    // The user gave no file: nothing is written.
    Select.piSaveListClick();
    EXPECT_TRUE(FPlatform.Written.empty());
    // The name has no extension, so the chosen JSON is used. The text is that of the two rows the
    // filter shows, stored by ReplaceFile under that host path.
    View.ListFile = "/home/u/list";
    View.ListFormat = TTWListFormat::Json;
    Select.piSaveListClick();
    EXPECT_EQ(FPlatform.Written.size(), 1u);
    EXPECT_EQ(FPlatform.Written["/home/u/list"],
              ReviewListText(Select.Rows(), TTWListFormat::Json));
    EXPECT_TRUE(View.Problems.empty());
    FPlatform.Writable = false;
    // The problem text names the file as displayed, with the override written out.
    View.ListFile = "/ro/l\xe2\x80\xae.csv";
    Select.piSaveListClick();
    EXPECT_EQ(View.Problems,
              std::vector<std::string>{"The list could not be saved to /ro/l\\u202e.csv."});
    return false;
  };
  Select.SelectFiles(&L, 0);
}

TEST_F(ReviewTest, OpenContainingFolderAsksForTheLastPath) {
  TTWFileList& L = Fill(Mixed());
  TSelectView View;
  TTWSelectFiles Select(View);
  View.Modal = [&] {
    Select.piOpenFolderClick();  // no row has reported a change yet
    EXPECT_TRUE(FPlatform.Folders.empty());
    // Row 3 in name order is kRtl, so its folder is asked for.
    Select.lvSelectFilesChange(3);
    Select.piOpenFolderClick();
    EXPECT_EQ(FPlatform.Folders, std::vector<std::string>{kRtl});
    EXPECT_TRUE(View.Problems.empty());
    FPlatform.Answers = false;
    // The platform fails, so the window reports it, naming the path as displayed.
    Select.piOpenFolderClick();
    EXPECT_EQ(View.Problems, std::vector<std::string>{
                                 "The folder of C:\\t\\rtl\\u202egnp.tmp could not be opened."});
    return false;
  };
  Select.SelectFiles(&L, 0);
}

// Entries of a run over several systems: the same path in two systems is two files, so
// each row says whose it is, sorts with its system's, and is looked up, shown in its folder
// and saved with its host path in its own system, never in the one the window works on.
TEST_F(ReviewTest, EntriesOfSeveralSystemsSayWhoseTheyAre) {
  TPropertiesPlatform Wine, Game;
  Wine.Root = "/wine/";
  Game.Root = "/game/";
  FList = std::make_unique<TTWFileList>(FSettings);
  // BeginSystem starts a section whose entries belong to that system and its platform. SystemEnd
  // gives one past the index of the section's last entry.
  FList->BeginSystem("Wine", &Wine);
  FList->Add("C:\\a.tmp", 1024, TW_KIND_FILE, 0);
  FList->Add("C:\\z.tmp", 1024, TW_KIND_FILE, 0);
  FList->BeginSystem("Portal 2", &Game);
  // No identity: only the path tells, and it is another system's object.
  EXPECT_TRUE(FList->Add("C:\\a.tmp", 2048, TW_KIND_FILE, 0));
  // Within one system a duplicate is refused with case ignored, so the list keeps three entries.
  EXPECT_FALSE(FList->Add("C:\\A.TMP", 2048, TW_KIND_FILE, 0));
  ASSERT_EQ(FList->Count(), 3);
  EXPECT_EQ(FList->SystemOf(1), 0);
  EXPECT_EQ(FList->SystemOf(2), 1);
  EXPECT_EQ(FList->SystemEnd(0), 2);
  EXPECT_EQ(FList->SystemEnd(1), 3);
  EXPECT_EQ(&FList->PlatformOf(2), &Game);

  TSelectView View;
  TTWSelectFiles Select(View);
  View.Modal = [&] {
    const TTWFileRows& Rows = Select.Rows();
    std::vector<std::string> Shown;
    // The path column shows each path after its system's name in brackets, so the sort puts
    // "[Portal 2]" before "[Wine]" and separates the two C:\a.tmp rows by system.
    for (int R = 0; R < Rows.RowCount(); ++R) Shown.push_back(Rows.ShownText(R, Rows.PathColumn()));
    // Sorted by the path as shown: each system's entries together.
    EXPECT_EQ(Shown, (std::vector<std::string>{"[Portal 2] C:\\a.tmp", "[Wine] C:\\a.tmp",
                                               "[Wine] C:\\z.tmp"}));
    // The saved list keeps the bare path and takes each host path from the Root of the entry's own
    // platform.
    EXPECT_EQ(ReviewListText(Rows, TTWListFormat::Csv),
              "path,host_path,kind,group,group_id,size,ticked\r\n"
              "\"C:\\a.tmp\",\"/game/a.tmp\",\"File\",\"Search masks\",0,2048,false\r\n"
              "\"C:\\a.tmp\",\"/wine/a.tmp\",\"File\",\"Search masks\",0,1024,false\r\n"
              "\"C:\\z.tmp\",\"/wine/z.tmp\",\"File\",\"Search masks\",0,1024,false\r\n");
    // Row 0 is Portal 2's a.tmp, so its properties and folder go to Game; row 2 is Wine's z.tmp,
    // so its folder goes to Wine.
    Select.lvSelectFilesChange(0);
    Select.piPropertiesClick();
    Select.piOpenFolderClick();
    Select.lvSelectFilesChange(2);
    Select.piOpenFolderClick();
    // Each asked in its own system, and the window's platform is back.
    EXPECT_EQ(&Platform(), &FPlatform);
    return false;
  };
  Select.SelectFiles(FList.get(), 0);
  EXPECT_EQ(Game.Shown, std::vector<std::string>{"C:\\a.tmp"});
  EXPECT_EQ(Game.Folders, std::vector<std::string>{"C:\\a.tmp"});
  EXPECT_EQ(Wine.Folders, std::vector<std::string>{"C:\\z.tmp"});
  EXPECT_TRUE(FPlatform.Shown.empty());
  EXPECT_TRUE(FPlatform.Folders.empty());
}

// --- Entries not deleted

class TNotDeletedView : public TDeletedView {
 public:
  // Besides what TDeletedView records, keeps the method text, the count of listed rows, and the
  // line about entries not deleted together with whether there are any.
  std::string Method, Count, NotDeleted;
  bool Any = false;
  int Calls = 0;
  void ShowMethodText(const std::string& Text) override { Method = Text; }
  void ShowCountText(const std::string& Text) override { Count = Text; }
  void ShowNotDeleted(const std::string& Text, bool IsAny) override {
    NotDeleted = Text;
    Any = IsAny;
    ++Calls;
  }
};

TEST_F(ReviewTest, TickedEntriesNotDeletedAreListedWithWhyAndNeverAsSuccess) {
  struct TFail {
    std::string Path;
    bool Deleted;
    TTWFailure Failure;
  };
  struct {
    const char* Name;
    std::vector<TFail> Ticked;
    std::vector<std::string> Listed, NotDeleted, Reasons;
    std::string Line;
  } const Cases[] = {
      {"all deleted",
       {{"C:\\a", true, TTWFailure::None}, {"C:\\b", true, TTWFailure::None}},
       {"C:\\a", "C:\\b"},
       {},
       {},
       ""},
      {"some failed, one left by a cancel",
       {{"C:\\a", true, TTWFailure::None},
        {"C:\\z", false, TTWFailure::InUse},
        {"C:\\b", false, TTWFailure::AccessDenied},
        {"C:\\c", false, TTWFailure::None}},
       {"C:\\a"},
       {"C:\\b", "C:\\z"},
       {"access denied", "in use by another program"},
       "2 ticked entries could not be deleted."},
      {"all failed",
       {{"C:\\m", false, TTWFailure::LinkOrMount}},
       {},
       {"C:\\m"},
       {"a link or mount point"},
       "1 ticked entry could not be deleted."},
  };
  // C:\c is ticked, not deleted and has no failure, as for an entry a cancel stopped before it was
  // reached. It appears in neither list and is not counted in the line. The not-deleted rows sort
  // by path, so b comes before z, and their reasons follow that order.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The unticked entry comes first, so the ticked entries start at index 1 and their failures
    // are set at I + 1. It is never listed.
    std::vector<TEntrySpec> Specs = {{"C:\\unticked", 5, TW_KIND_FILE, 0, false, false}};
    for (const TFail& F : C.Ticked)
      Specs.push_back({F.Path, 1024, TW_KIND_FILE, 0, true, F.Deleted});
    TTWFileList& L = Fill(Specs);
    for (size_t I = 0; I < C.Ticked.size(); ++I)
      L.Items(static_cast<int>(I + 1)).Failure = C.Ticked[I].Failure;
    TNotDeletedView View;
    TTWDeletedFiles Deleted(View);
    std::vector<std::string> Listed, NotDeleted, Reasons;
    View.Modal = [&] {
      Listed = Paths(Deleted.Rows());
      NotDeleted = Paths(Deleted.NotDeletedRows());
      for (int R = 0; R < Deleted.NotDeletedRows().RowCount(); ++R)
        Reasons.push_back(Deleted.NotDeletedRows().ColumnText(R, 4));
    };
    // The third argument, 1, is the method, so the report says the entries went to the recycle
    // bin.
    Deleted.ShowDeletedFiles(&L, false, 1);
    EXPECT_EQ(Listed, C.Listed);
    EXPECT_EQ(NotDeleted, C.NotDeleted);
    EXPECT_EQ(Reasons, C.Reasons);
    EXPECT_EQ(View.NotDeleted, C.Line);
    EXPECT_EQ(View.Any, !C.NotDeleted.empty());
    EXPECT_EQ(View.Method, "Moved to the recycle bin.");
    // The count covers only the deleted rows, not those that failed.
    EXPECT_EQ(View.Count, ReviewCountText(static_cast<int>(C.Listed.size()),
                                          static_cast<int>(C.Listed.size())));
    // The Part's outcome text stays as it was.
    EXPECT_EQ(View.Outcome, "Following files have been successfully deleted.");
    // Both lists are emptied once the report closes.
    EXPECT_EQ(Deleted.NotDeletedRows().RowCount(), 0);
  }
}

TEST_F(ReviewTest, EntriesNotDeletedSortByTheirColumns) {
  TTWFileList& L = Fill({{"C:\\b", 2048, TW_KIND_FILE, 0, true, false},
                         {"C:\\a", 1024, TW_KIND_FILE, 0, true, false},
                         {"C:\\c", 4096, TW_KIND_FILE, 0, true, false}});
  // Each entry is ticked and not deleted, and each gets a different failure.
  L.Items(0).Failure = TTWFailure::InUse;
  L.Items(1).Failure = TTWFailure::Gone;
  L.Items(2).Failure = TTWFailure::AccessDenied;
  TNotDeletedView View;
  TTWDeletedFiles Deleted(View);
  std::vector<std::vector<std::string>> Seen;
  View.Modal = [&] {
    Seen.push_back(Paths(Deleted.NotDeletedRows()));
    Deleted.lvNotDeletedColumnClick(3);  // size, descending
    Seen.push_back(Paths(Deleted.NotDeletedRows()));
    Deleted.lvNotDeletedColumnClick(4);  // reason, ascending
    Seen.push_back(Paths(Deleted.NotDeletedRows()));
    Deleted.lvNotDeletedColumnClick(9);  // no such column
    Seen.push_back(Paths(Deleted.NotDeletedRows()));
  };
  Deleted.ShowDeletedFiles(&L, true, 0);
  // The first order is by path ascending. Size descending gives c (4096), b (2048), a (1024). The
  // reason sort keeps that order, with c's "access denied" before b's "in use by another program",
  // and the click on column 9 changes nothing.
  const std::vector<std::vector<std::string>> Want = {{"C:\\a", "C:\\b", "C:\\c"},
                                                      {"C:\\c", "C:\\b", "C:\\a"},
                                                      {"C:\\c", "C:\\b", "C:\\a"},
                                                      {"C:\\c", "C:\\b", "C:\\a"}};
  EXPECT_EQ(Seen, Want);
}

}  // namespace
