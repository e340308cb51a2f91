// The review windows without a toolkit: the rows over a found-file list, the Found files
// rules (sort, ticks and their total, Space, the buttons, Properties, the result) and the
// Deleted files rules (what is listed, the total, the outcome, the sort), each driven
// through a recording view as a window of any toolkit would drive them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/tw_deleted_files.h"
#include "dialogs/tw_file_rows.h"
#include "dialogs/tw_select_files.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "support/null_platform.h"

namespace {

struct TEntrySpec {
  std::string Path;
  int64_t Size = 0;
  uint8_t Kind = TW_KIND_FILE;
  uint8_t Group = 0;
  bool Checked = false;
  bool Deleted = false;
};

class TPropertiesPlatform : public TTWNullPlatform {
 public:
  bool ShowProperties(const std::string& Path) override {
    Shown.push_back(Path);
    return Answers;
  }
  std::vector<std::string> Shown;
  bool Answers = true;
};

class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FHelper.SetDecimalSeparator(".");
    Helper = &FHelper;
    FSettings.DeleteFiles.ConformationDialog = 1;
  }
  void TearDown() override { Helper = nullptr; }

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
  int64_t TickedSum() const {
    int64_t S = 0;
    for (int I = 0; I < FList->Count(); ++I)
      if (FList->Items(I).Checked) S += FList->Items(I).Size;
    return S;
  }

  TPropertiesPlatform FPlatform;
  ScopedPlatform FScoped{FPlatform};
  TTWHelper FHelper;
  TTWRecordConfig FSettings;
  std::unique_ptr<TTWFileList> FList;
};

// Records what the window is told; its modal part runs the test's actions.
class TSelectView : public TTWSelectFilesView {
 public:
  std::function<bool()> Modal = [] { return false; };
  std::string Size;
  int SortColumn = -1;
  bool SortDescending = false;
  std::vector<std::string> OwnProperties;

  bool ShowModal() override { return Modal(); }
  void ShowSizeText(const std::string& Text) override { Size = Text; }
  void ShowSortColumn(int Column, bool Descending) override {
    SortColumn = Column;
    SortDescending = Descending;
  }
  void ShowOwnProperties(const std::string& Path) override { OwnProperties.push_back(Path); }
};

std::vector<std::string> Paths(const TTWFileRows& Rows) {
  std::vector<std::string> Out;
  for (int R = 0; R < Rows.RowCount(); ++R) Out.push_back(Rows.Entry(R).Path);
  return Out;
}

const std::string kA = "C:\\a", kZ = "C:\\Z", kB = "C:\\b", kE = "C:\\\xc3\xa9";

// Sizes in KB: a 1024, Z 512, b 0, é 3072; Z and b arrive ticked.
std::vector<TEntrySpec> FourEntries() {
  return {{kA, 1048576, TW_KIND_FILE, 0, false},
          {kZ, 524288, TW_KIND_DIRECTORY, 16, true},
          {kB, 0, TW_KIND_FILE, 1, true},
          {kE, 3145728, TW_KIND_FILE, 18, false}};
}

// --- Found files

struct TSortCase {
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
    const int Sorts = 1 + static_cast<int>(C.Clicks.size()) - (Valid ? 0 : 1);
    EXPECT_EQ(Select.SortColumn(), Valid && !C.Clicks.empty() ? C.Clicks.back() : 2);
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
  std::function<void(TTWSelectFiles&, const std::function<int(const std::string&)>&)> Act;
  int64_t Total;
  std::string Label;
};

TEST_F(ReviewTest, TicksKeepTheTotalAndTheEntriesInStep) {
  using TRow = std::function<int(const std::string&)>;
  auto Space = [](std::vector<std::string> Paths) {
    return [Paths](TTWSelectFiles& S, const TRow& Row) {
      std::vector<int> Rows;
      for (const std::string& P : Paths) Rows.push_back(Row(P));
      EXPECT_TRUE(S.lvSelectFilesKeyDown(TW_VK_SPACE, Rows));
    };
  };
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
      auto Row = [&](const std::string& Path) {
        for (int R = 0; R < Select.Rows().RowCount(); ++R)
          if (Select.Rows().Entry(R).Path == Path) return R;
        return -1;
      };
      C.Act(Select, Row);
      EXPECT_EQ(Select.TickedTotal(), C.Total);
      EXPECT_EQ(TickedSum(), C.Total);
      EXPECT_EQ(View.Size, C.Label);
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
    Select.piPropertiesClick();
    EXPECT_TRUE(FPlatform.Shown.empty());
    Select.lvSelectFilesChange(3);
    Select.lvSelectFilesTick(0, false);  // a tick is a change of that row too
    Select.piPropertiesClick();
    Select.lvSelectFilesChange(99);  // no such row
    FPlatform.Answers = false;       // no file manager takes it: the program's own
    Select.piPropertiesClick();
    return false;
  };
  Select.SelectFiles(&L);
  EXPECT_EQ(FPlatform.Shown, (std::vector<std::string>{kZ, kZ}));
  EXPECT_EQ(View.OwnProperties, std::vector<std::string>{kZ});
  // The last path stays for the next showing.
  EXPECT_EQ(Select.LastPath(), kZ);
}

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
  for (int R : {3, 0, 1}) Want += Rows.Ticked(R) ? -Rows.Entry(R).Size : Rows.Entry(R).Size;
  int Last = -1;
  EXPECT_EQ(Rows.SetTicks({3, 0, 1, 9}, TTWFileRows::TTick::Flip, Last), Want);
  EXPECT_EQ(Last, 1);
  EXPECT_EQ(TickedSum(), 524288 + Want);
  // Rows already as wanted are neither counted nor told again.
  Rows.SetTicks({0, 1, 2, 3}, TTWFileRows::TTick::On, Last);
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
  std::function<void()> Modal = [] {};
  std::string Outcome, Size;
  bool Red = false;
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
    EXPECT_EQ(Deleted.SortDescending(), C.Clicks.size() % 2 == 0);
  }
}

TEST_F(ReviewTest, NothingDeletedShowsAnEmptyListUnderTheSameText) {
  TTWFileList& L = Fill({{"C:\\a", 10, TW_KIND_FILE, 0, true, false}});
  TDeletedView View;
  TTWDeletedFiles Deleted(View);
  Deleted.ShowDeletedFiles(&L, false);
  EXPECT_EQ(View.Size, "0 MB");
  EXPECT_EQ(View.Outcome, "Following files have been successfully deleted.");
}

}  // namespace
