// The Windows app's windows, driven as a person drives them: the program runs as it
// does for a user (its start-up, its message loop on the main thread) on the Windows
// system it runs on (a sample system under Wine in CI), and a script on a second thread
// clicks, ticks, types and reads back what the controls show, through window messages.
//
// Each test works in a folder of its own on drive C: (C:\twgui\<test>), with files the
// default masks find; a run finds the rest of the system's junk as well, which the tests
// leave unticked unless they delete everything (review off).
#include <gtest/gtest.h>

#include "win_driver.h"
// After the Windows headers.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/tw_languages.h"
#include "app/tw_run_progress.h"
#include "app/win32/tw_frm_about.h"
#include "app/win32/tw_frm_main.h"
#include "app/win32/tw_win_forms.h"
#include "app/win32/tw_win_startup.h"
#include "app/win32/tw_win_text.h"
#include "config/tw_config.h"
#include "delete/tw_outcome.h"
#include "dialogs/win32/tw_frm_deleted.h"
#include "dialogs/win32/tw_frm_options.h"
#include "dialogs/win32/tw_frm_select.h"
#include "dialogs/win32/tw_win_input.h"
#include "search/tw_helper.h"

namespace {

using namespace std::chrono_literals;

const std::string kRoot = "C:\\twgui";

std::wstring W(const std::string& Ansi) {
  return WideFromSystem(Ansi);
}

bool Exists(const std::string& Path) {
  return GetFileAttributesW(W(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFile(const std::string& Path, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  std::string Block(64 * 1024, 'x');
  while (Size > 0) {
    const size_t N = Size < Block.size() ? Size : Block.size();
    Out.write(Block.data(), static_cast<std::streamsize>(N));
    Size -= N;
  }
}

// The settings of a test: the defaults, with the delete method and the review as asked.
struct TSettings {
  uint8_t Method = 0;
  bool Review = true;
  std::string Language = "en";
  std::string ExtraMask;  // one more search mask (a malformed one, for the error)
};

TSettings With(uint8_t Method, bool Review = true, const char* ExtraMask = "") {
  TSettings S;
  S.Method = Method;
  S.Review = Review;
  S.ExtraMask = ExtraMask;
  return S;
}

std::string WriteSettings(const std::string& Name, const TSettings& S = TSettings()) {
  const std::string Path = kRoot + "\\" + Name + ".dat";
  DeleteFileW(W(Path).c_str());
  auto Helper_ = std::make_unique<TTWHelper>();
  Helper = Helper_.get();
  {
    TTWConfig Cfg(Path, false);
    Cfg.Current.DeleteFiles.DeleteMethod = S.Method;
    Cfg.Current.DeleteFiles.ConformationDialog = S.Review ? 1 : 0;
    Cfg.Current.Language = S.Language;
    if (!S.ExtraMask.empty()) Cfg.Current.FileSearchMasks.push_back(S.ExtraMask);
    Cfg.Save();
  }
  Helper = nullptr;
  return Path;
}

class WinGui : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = Info->name();
    for (char& C : Name)
      if (C == '/') C = '-';
    FDir = kRoot + "\\" + Name;
    CreateDirectoryW(W(kRoot).c_str(), nullptr);
    CreateDirectoryW(W(FDir).c_str(), nullptr);
  }

  std::string File(const std::string& Name) const { return FDir + "\\" + Name; }

  // Runs the program with Args on this thread until its window closes; Script runs on a
  // thread of its own meanwhile. Whatever Script leaves open is closed after it, so a
  // failed step never leaves the program waiting.
  int Run(const std::vector<std::string>& Args, const std::function<void()>& Script) {
    std::atomic<bool> Ended{false};
    std::thread Driver;
    TTWWinStartupOptions Options;
    Options.BeforeLoop = [&] {
      twd::MakeCaller();
      Driver = std::thread([&] {
        Script();
        // What the screen showed when a step failed, for the one who reads the log.
        if (::testing::Test::HasFailure()) {
          const std::wstring Picture = W(FDir) + L"-failed.png";
          if (twd::SavePicture(GetDesktopWindow(), Picture))
            std::printf("screen saved in %ls\n", Picture.c_str());
        }
        CloseEverything(Ended);
      });
    };
    const int Code = TidewellWinMain(Args, Options);
    Ended = true;
    if (Driver.joinable()) Driver.join();
    return Code;
  }

  static void CloseEverything(const std::atomic<bool>& Ended) {
    while (!Ended) {
      for (const wchar_t* Class :
           {L"TTWInputBox", L"#32770", L"TFrmSelect", L"TFrmDeleted", L"TFrmOptions", L"TFrmAbout"})
        if (HWND H = twd::TopWindow(Class)) PostMessageW(H, WM_CLOSE, 0, 0);
      if (HWND Main = twd::TopWindow(L"TFrmMain")) {
        if (HWND Cancel = twd::Control(Main, "bbtnCancel"); twd::Visible(Cancel))
          twd::Click(Cancel);
        PostMessageW(Main, WM_CLOSE, 0, 0);
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  static HWND Main() { return twd::WaitTopWindow(L"TFrmMain"); }
  static std::wstring Label(HWND Main) { return twd::Text(twd::Control(Main, "pnlStatusLabel")); }
  // The text the program shows for an English text in the language in effect.
  static std::wstring Shown(const char* English) {
    std::wstring Out;
    twd::OnUi([&] { Out = Wide(Translate(English)); });
    return Out;
  }
  static bool Idle(HWND Main) {
    return twd::Visible(twd::Control(Main, "btnRun")) &&
           !twd::Visible(twd::Control(Main, "bbtnCancel"));
  }
  // Once the main window is idle, a run up to its review: the Found files window, or null.
  static HWND RunToReview(HWND Main) {
    if (!twd::WaitFor([&] { return Idle(Main); })) return nullptr;
    twd::Click(twd::Control(Main, "btnRun"));
    return twd::WaitTopWindow(L"TFrmSelect");
  }

  std::string FDir;
};

// The rows of the Found files list that show the test's own files, ticked by a click on
// their boxes; false when one of them is not listed.
bool TickOwnRows(HWND List, const std::vector<std::string>& Paths) {
  for (const std::string& P : Paths) {
    const int Row = twd::FindRow(List, 2, W(P));
    if (Row < 0) return false;
    twd::ClickTick(List, Row);
    if (!twd::WaitFor([&] { return twd::RowTicked(List, twd::FindRow(List, 2, W(P))); }, 5000))
      return false;
  }
  return true;
}

// --- A whole run, with each delete method

class WholeRun : public WinGui, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(WholeRun, TicksInTheReviewAreDeletedAndReported) {
  const uint8_t Method = GetParam();
  const std::vector<std::string> Mine = {File("a.tmp"), File("b.bak"), File("c.old")};
  const std::string Kept = File("kept.tmp");
  for (const std::string& P : Mine) MakeFile(P, 3000);
  MakeFile(Kept, 100);
  const std::string Settings =
      WriteSettings(std::string("whole") + char('0' + Method), With(Method));

  std::vector<std::wstring> Reported;
  std::wstring Outcome, Total, Count;
  const int Code = Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(M);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M) && twd::Enabled(twd::Control(M, "btnRun")); }));
    twd::Click(twd::Control(M, "btnRun"));
    HWND S = twd::WaitTopWindow(L"TFrmSelect");
    ASSERT_TRUE(S);
    HWND List = twd::Control(S, "lvSelectFiles");
    // The review opens with nothing ticked and a total of 0 MB.
    EXPECT_GT(twd::RowCount(List), 3);
    for (int R = 0; R < twd::RowCount(List); ++R) EXPECT_FALSE(twd::RowTicked(List, R)) << R;
    EXPECT_EQ(twd::Text(twd::Control(S, "lblSize")), L"0 MB");
    // During the run the window cannot be closed: its Close items are off.
    EXPECT_FALSE(twd::MenuEnabled(GetSystemMenu(M, FALSE), SC_CLOSE));
    ASSERT_TRUE(TickOwnRows(List, Mine));
    EXPECT_EQ(twd::Text(twd::Control(S, "lblSize")), L"0.01 MB");
    twd::Click(twd::Control(S, "btnNext"));
    HWND D = twd::WaitTopWindow(L"TFrmDeleted");
    ASSERT_TRUE(D);
    HWND Done = twd::Control(D, "lvDeletedFiles");
    for (int R = 0; R < twd::RowCount(Done); ++R) Reported.push_back(twd::RowText(Done, R, 1));
    Outcome = twd::Text(twd::Control(D, "lblDeletedFiles"));
    Total = twd::Text(twd::Control(D, "lblSize"));
    // Nothing failed: no line and no list of entries not deleted.
    if (Method != 1) {
      EXPECT_FALSE(twd::Visible(twd::Control(D, "lblNotDeleted")));
      EXPECT_FALSE(twd::Visible(twd::Control(D, "lvNotDeleted")));
    }
    twd::Click(twd::Control(D, "bbtnClose"));
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    EXPECT_EQ(Label(M), L" " + Shown("Finished"));
    Count = twd::Text(twd::Control(M, "pnlStatusCount"));
    EXPECT_TRUE(twd::MenuEnabled(GetSystemMenu(M, FALSE), SC_CLOSE));
    twd::Click(twd::Control(M, "bbtnClose"));
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(Outcome, Wide(TTWDeletedFiles::OutcomeText(false)));
  // What the report lists is gone; a removal that failed (a Recycle Bin that refuses)
  // leaves the file, unlisted. The report lists nothing that was not ticked.
  for (const std::string& P : Mine) {
    const bool Listed = std::find(Reported.begin(), Reported.end(), W(P)) != Reported.end();
    EXPECT_NE(Listed, Exists(P)) << P;
    if (Method != 1) {
      EXPECT_TRUE(Listed) << P;
    }
  }
  EXPECT_EQ(Reported.size(), Method == 1 ? Reported.size() : Mine.size());
  EXPECT_TRUE(Exists(Kept));
  if (Method != 1) {
    EXPECT_EQ(Total, L"0.01 MB");
    // Beside the path, what the run freed.
    EXPECT_EQ(Count, L" " + Wide(OutcomeText(TTWRunOutcome{3, 9000, 0}, false)) + L" ");
  }
}

std::string MethodName(const ::testing::TestParamInfo<uint8_t>& Info) {
  const char* const Names[] = {"Remove", "RecycleBin", "Shred"};
  return Names[Info.param];
}

INSTANTIATE_TEST_SUITE_P(EachMethod, WholeRun, ::testing::Values(0, 1, 2), MethodName);

// --- The review's tools: filter, count, group ticks, the method, the saved list

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

int TickedRows(HWND List) {
  int N = 0;
  for (int R = 0; R < twd::RowCount(List); ++R) N += twd::RowTicked(List, R) ? 1 : 0;
  return N;
}

std::wstring ItemText(HMENU Menu, UINT Id) {
  wchar_t Buf[256] = L"";
  GetMenuStringW(Menu, Id, Buf, 256, MF_BYCOMMAND);
  return Buf;
}

// Types Name into the system's Save dialog and presses its Save button.
bool SaveAs(const std::wstring& Name) {
  HWND Dialog = twd::WaitTopWindow(L"#32770");
  if (!Dialog) return false;
  // The file name box: a combo box in the dialogs of today, an edit box in older ones.
  HWND Box = GetDlgItem(Dialog, 0x47c);
  if (!Box) Box = GetDlgItem(Dialog, 0x480);
  if (!Box) return false;
  SendMessageW(Box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Name.c_str()));
  twd::Click(GetDlgItem(Dialog, IDOK));
  return twd::WaitFor([&] { return !IsWindow(Dialog) || !IsWindowVisible(Dialog); });
}

TEST_F(WinGui, TheFilterNarrowsTheRowsAndKeepsTheTicksAndGroupsTickWhole) {
  // Names no other file of the system has, in a folder of the test's own.
  const std::vector<std::string> Mine = {File("twq1.tmp"), File("twq2.tmp"), File("twz.bak")};
  constexpr int64_t kSize = 300000;
  for (const std::string& P : Mine) MakeFile(P, kSize);
  const std::string Settings = WriteSettings("filter");
  const std::string Folder = FDir.substr(FDir.find_last_of('\\') + 1);
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    HWND List = twd::Control(S, "lvSelectFiles");
    HWND Filter = twd::Control(S, "edtFilter");
    HWND Count = twd::Control(S, "lblCount");
    HWND Size = twd::Control(S, "lblSize");
    auto Total = [](int64_t Bytes) {
      std::wstring Text;
      twd::OnUi([&] { Text = Wide(ReviewSizeText(Bytes)); });
      return Text;
    };
    ASSERT_TRUE(Filter);
    EXPECT_EQ(twd::Text(twd::Control(S, "lblFilter")), Shown("&Filter:"));
    const int All = twd::RowCount(List);
    ASSERT_GT(All, 3);
    std::wstring Expected;
    twd::OnUi([&] { Expected = Wide(ReviewCountText(All, All)); });
    EXPECT_EQ(twd::Text(Count), Expected);
    ASSERT_TRUE(TickOwnRows(List, {Mine[0]}));

    // Typing narrows the rows to the paths that hold the text, in either case.
    auto Type = [&](const std::wstring& Text, int Rows) {
      SendMessageW(Filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
      return twd::WaitFor([&] { return twd::RowCount(List) == Rows; }, 5000);
    };
    ASSERT_TRUE(Type(L"TWQ", 2));
    twd::OnUi([&] { Expected = Wide(ReviewCountText(2, All)); });
    EXPECT_EQ(twd::Text(Count), Expected);
    for (int R = 0; R < 2; ++R)
      EXPECT_NE(twd::RowText(List, R, 2).find(L"twq"), std::wstring::npos);
    EXPECT_TRUE(twd::RowTicked(List, twd::FindRow(List, 2, W(Mine[0]))));
    // Untick all acts on the rows shown; the total counts every ticked row.
    ASSERT_TRUE(Type(W(Folder), 3));
    twd::Click(twd::Control(S, "btnEnableAll"));
    ASSERT_TRUE(twd::WaitFor([&] { return TickedRows(List) == 3; }));
    ASSERT_TRUE(Type(L"twz", 1));
    twd::Click(twd::Control(S, "btnDisableAll"));
    ASSERT_TRUE(twd::WaitFor([&] { return TickedRows(List) == 0; }));
    EXPECT_EQ(twd::Text(Size), Total(2 * kSize)) << "the two ticked rows filtered away count";
    ASSERT_TRUE(Type(L"", All));
    EXPECT_EQ(TickedRows(List), 2);
    EXPECT_TRUE(twd::RowTicked(List, twd::FindRow(List, 2, W(Mine[1]))));
    EXPECT_FALSE(twd::RowTicked(List, twd::FindRow(List, 2, W(Mine[2]))));

    // The group items name the group of the focused row, with their keys.
    HMENU Menu = nullptr;
    twd::OnUi([&] { Menu = FrmSelect->PopupMenu(); });
    twd::OnUi([&] { FrmSelect->PreparePopup(); });
    EXPECT_FALSE(twd::MenuEnabled(Menu, IDS_piTickGroup)) << "no row is current yet";
    ASSERT_TRUE(Type(W(Folder), 3));
    twd::SelectRows(List, {twd::FindRow(List, 2, W(Mine[2]))});
    twd::OnUi([&] { FrmSelect->PreparePopup(); });
    EXPECT_TRUE(twd::MenuEnabled(Menu, IDS_piTickGroup));
    EXPECT_EQ(ItemText(Menu, IDS_piTickGroup), L"Tick group: Search masks\tCtrl+G");
    EXPECT_EQ(ItemText(Menu, IDS_piUntickGroup), L"Untick group: Search masks\tCtrl+Shift+G");
    // Ctrl+G, as the accelerator turns it into the item's command: the group's rows shown.
    int Keys = 0;
    ACCEL Table[8];
    twd::OnUi([&] { Keys = CopyAcceleratorTableW(FrmSelect->Accelerators(), Table, 8); });
    const struct {
      BYTE Flags;
      WORD Key;
      WORD Command;
    } Wanted[] = {{FCONTROL | FVIRTKEY, 'G', IDS_piTickGroup},
                  {FCONTROL | FSHIFT | FVIRTKEY, 'G', IDS_piUntickGroup},
                  {FCONTROL | FVIRTKEY, 'S', IDS_piSaveList}};
    for (const auto& K : Wanted)
      EXPECT_TRUE(std::any_of(Table, Table + Keys, [&](const ACCEL& A) {
        return (A.fVirt & ~FNOINVERT) == K.Flags && A.key == K.Key && A.cmd == K.Command;
      })) << K.Command;
    PostMessageW(S, WM_COMMAND, MAKEWPARAM(IDS_piTickGroup, 1), 0);
    ASSERT_TRUE(twd::WaitFor([&] { return TickedRows(List) == 3; }));
    EXPECT_EQ(twd::Text(Size), Total(3 * kSize));
    ASSERT_TRUE(Type(L"", All));
    EXPECT_EQ(TickedRows(List), 3) << "the group's rows filtered away keep their ticks";
    // From the menu, with no filter: every row of the group.
    twd::SelectRows(List, {twd::FindRow(List, 2, W(Mine[0]))});
    twd::Command(S, IDS_piUntickGroup);
    ASSERT_TRUE(twd::WaitFor([&] { return TickedRows(List) == 0; }));
    EXPECT_EQ(twd::Text(Size), L"0 MB");
    PostMessageW(S, WM_CLOSE, 0, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
  });
  for (const std::string& P : Mine) EXPECT_TRUE(Exists(P)) << P;
}

TEST_F(WinGui, SaveListAsWritesTheRowsShownThroughTheSaveDialog) {
  const std::vector<std::string> Mine = {File("twsave1.tmp"), File("twsave2.tmp"),
                                         File("twother.bak")};
  for (const std::string& P : Mine) MakeFile(P, 2000);
  const std::string Settings = WriteSettings("savelist");
  std::string JsonShown, CsvShown;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    HWND List = twd::Control(S, "lvSelectFiles");
    ASSERT_TRUE(TickOwnRows(List, {Mine[1]}));
    SendMessageW(twd::Control(S, "edtFilter"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"twsave"));
    ASSERT_TRUE(twd::WaitFor([&] { return twd::RowCount(List) == 2; }));
    twd::OnUi([&] {
      JsonShown = ReviewListText(FrmSelect->Select().Rows(), TTWListFormat::Json);
      CsvShown = ReviewListText(FrmSelect->Select().Rows(), TTWListFormat::Csv);
    });
    // The name decides the format; without an extension, the filter chosen (CSV first),
    // and no extension is added.
    twd::Command(S, IDS_piSaveList);
    ASSERT_TRUE(SaveAs(W(File("list.json"))));
    ASSERT_TRUE(twd::WaitFor([&] { return Exists(File("list.json")); }));
    PostMessageW(S, WM_COMMAND, MAKEWPARAM(IDS_piSaveList, 1), 0);
    ASSERT_TRUE(SaveAs(W(File("list"))));
    ASSERT_TRUE(twd::WaitFor([&] { return Exists(File("list")); }));
    // A cancelled dialog writes nothing.
    twd::Command(S, IDS_piSaveList);
    HWND Dialog = twd::WaitTopWindow(L"#32770");
    ASSERT_TRUE(Dialog);
    EXPECT_EQ(twd::Text(Dialog), Shown("Save list as"));
    PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return twd::TopWindow(L"TFrmSelect", true) == S; }));
    PostMessageW(S, WM_CLOSE, 0, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
  });
  const std::string Json = ReadFile(File("list.json"));
  EXPECT_EQ(Json, JsonShown);
  // Two rows, the ticked one ticked; the row filtered away is not saved.
  const size_t Ticked = Json.find("twsave2.tmp\",\"host_path\"");
  ASSERT_NE(Ticked, std::string::npos) << Json;
  const std::string Record = Json.substr(Ticked, Json.find('}', Ticked) - Ticked);
  EXPECT_TRUE(Record.ends_with("\"ticked\":true")) << Record;
  EXPECT_NE(Json.find("twsave1.tmp"), std::string::npos);
  EXPECT_EQ(Json.find("twother.bak"), std::string::npos);
  EXPECT_EQ(ReadFile(File("list")), CsvShown);
  EXPECT_EQ(CsvShown.rfind("path,host_path,kind,group,group_id,size,ticked\r\n", 0), 0u);
  EXPECT_FALSE(Exists(File("list.csv")));
}

TEST_F(WinGui, OpenContainingFolderSaysWhenTheFolderIsGone) {
  const std::string Sub = File("sub");
  CreateDirectoryW(W(Sub).c_str(), nullptr);
  const std::string Gone = Sub + "\\twgone.tmp";
  MakeFile(Gone, 10);
  TSettings German;
  German.Language = "de";
  const std::string Settings = WriteSettings("openfolder", German);
  std::wstring Message;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    // At its least size, in a language of longer texts, nothing overlaps: the heading
    // (on two lines), the filter, the list, what Next does, the buttons, top to bottom.
    SetWindowPos(S, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    auto Rect = [&](const char* Name) {
      RECT R{};
      GetWindowRect(twd::Control(S, Name), &R);
      return R;
    };
    EXPECT_GT(Rect("lblTickedFiles").bottom - Rect("lblTickedFiles").top,
              Rect("lblTickedFilesSize").bottom - Rect("lblTickedFilesSize").top);
    EXPECT_LE(Rect("lblTickedFiles").bottom, Rect("edtFilter").top);
    EXPECT_LE(Rect("edtFilter").bottom, Rect("lvSelectFiles").top);
    EXPECT_LE(Rect("lvSelectFiles").bottom, Rect("lblMethod").top);
    EXPECT_LE(Rect("lblMethod").bottom, Rect("btnNext").top);
    EXPECT_LE(Rect("edtFilter").right, Rect("lblCount").left);
    EXPECT_LE(Rect("lblTickedFiles").right, Rect("lvSelectFiles").right + 16);
    HMENU Menu = nullptr;
    twd::OnUi([&] {
      Menu = FrmSelect->PopupMenu();
      FrmSelect->PreparePopup();
    });
    // No entry picked yet: nothing to open.
    EXPECT_FALSE(twd::MenuEnabled(Menu, IDS_piOpenFolder));
    EXPECT_FALSE(twd::MenuEnabled(Menu, IDS_piProperties));
    ASSERT_TRUE(TickOwnRows(twd::Control(S, "lvSelectFiles"), {Gone}));
    twd::OnUi([&] { FrmSelect->PreparePopup(); });
    EXPECT_TRUE(twd::MenuEnabled(Menu, IDS_piOpenFolder));
    // The entry and its folder went after the search: the user is told.
    DeleteFileW(W(Gone).c_str());
    RemoveDirectoryW(W(Sub).c_str());
    twd::Command(S, IDS_piOpenFolder);
    HWND Box = twd::WaitTopWindow(L"#32770");
    ASSERT_TRUE(Box);
    HWND Static = FindWindowExW(Box, nullptr, L"Static", nullptr);
    while (Static && twd::Text(Static).empty())
      Static = FindWindowExW(Box, Static, L"Static", nullptr);
    Message = twd::Text(Static);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return twd::TopWindow(L"TFrmSelect", true) == S; }));
    PostMessageW(S, WM_CLOSE, 0, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
  });
  EXPECT_EQ(Message, Wide(FormatText(Translate("The folder of %s could not be opened."), {Gone})));
}

TEST_F(WinGui, TheReportSaysHowTheRunDeletedAndWhatWasNotDeletedAndWhy) {
  const std::string Gone = File("a.tmp");
  const std::string Stays = File("readonly.tmp");
  MakeFile(Gone, 10);
  MakeFile(Stays, 10);
  const std::string Settings = WriteSettings("notdeleted");
  std::wstring Method, MethodAfter, Line, Reason, Listed, Count, Deleted;
  bool Bold = false, LineShown = false, ListShown = false;
  int Rows = 0;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    HWND Said = twd::Control(S, "lblMethod");
    Method = twd::Text(Said);
    LOGFONTW Font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Said, WM_GETFONT, 0, 0)), sizeof Font, &Font);
    Bold = Font.lfWeight >= FW_BOLD;
    ASSERT_TRUE(TickOwnRows(twd::Control(S, "lvSelectFiles"), {Gone, Stays}));
    // Made read-only after it was found (the search passes such files over), it is
    // refused, as the system's own delete refuses it.
    ASSERT_TRUE(SetFileAttributesW(W(Stays).c_str(), FILE_ATTRIBUTE_READONLY));
    twd::Click(twd::Control(S, "btnNext"));
    HWND D = twd::WaitTopWindow(L"TFrmDeleted");
    ASSERT_TRUE(D);
    HWND Failed = twd::Control(D, "lvNotDeleted");
    MethodAfter = twd::Text(twd::Control(D, "lblMethod"));
    Count = twd::Text(twd::Control(D, "lblCount"));
    Deleted = twd::RowText(twd::Control(D, "lvDeletedFiles"), 0, 1);
    Line = twd::Text(twd::Control(D, "lblNotDeleted"));
    LineShown = twd::Visible(twd::Control(D, "lblNotDeleted"));
    ListShown = twd::Visible(Failed);
    Rows = twd::RowCount(Failed);
    Listed = twd::RowText(Failed, 0, 1);
    Reason = twd::RowText(Failed, 0, 4);
    // Its header sorts it, as the other list's does.
    twd::ClickHeader(Failed, 2);
    bool Sorted = false;
    EXPECT_TRUE(twd::WaitFor([&] {
      twd::OnUi([&] { Sorted = FrmDeleted->Deleted().NotDeletedSortColumn() == 2; });
      return Sorted;
    }));
    twd::Click(twd::Control(D, "bbtnClose"));
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
  });
  SetFileAttributesW(W(Stays).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Method, Wide(TTWSelectFiles::MethodText(0)));
  EXPECT_TRUE(Bold) << "files that go for good are said in bold";
  EXPECT_EQ(MethodAfter, Wide(TTWDeletedFiles::MethodText(0)));
  EXPECT_EQ(Count, Wide(ReviewCountText(1, 1)));
  EXPECT_EQ(Deleted, W(Gone));
  EXPECT_TRUE(LineShown);
  EXPECT_TRUE(ListShown);
  EXPECT_EQ(Line, Wide(TTWDeletedFiles::NotDeletedText(1)));
  EXPECT_EQ(Rows, 1);
  EXPECT_EQ(Listed, W(Stays));
  EXPECT_EQ(Reason, Wide(Translate(FailureText(TTWFailure::AccessDenied))));
  EXPECT_FALSE(Exists(Gone));
  EXPECT_TRUE(Exists(Stays));
}

// --- Cancel, and a declined review

TEST_F(WinGui, CancelWhileFindingShowsNoReviewAndDeletesNothing) {
  // Enough folders that the search is still walking when Cancel comes.
  for (int I = 0; I < 300; ++I) {
    const std::string D = File("f" + std::to_string(I));
    CreateDirectoryW(W(D).c_str(), nullptr);
    MakeFile(D + "\\x.tmp", 10);
  }
  const std::string Settings = WriteSettings("cancelfind");
  bool ReviewShown = false;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    twd::Click(twd::Control(M, "btnRun"));
    HWND Value = twd::Control(M, "pnlStatusValue");
    // The finder is at work: it reports its folders.
    ASSERT_TRUE(twd::WaitFor([&] { return twd::Text(Value).size() > 3; }));
    twd::Click(twd::Control(M, "bbtnCancel"));
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    ReviewShown = twd::TopWindow(L"TFrmSelect") != nullptr;
    EXPECT_EQ(Label(M), L" " + Shown("Canceled"));
    EXPECT_EQ(twd::Text(Value), L" ");
    bool Active = true;
    twd::OnUi([&] { Active = FrmMain->RunActive(); });
    EXPECT_FALSE(Active);
  });
  EXPECT_FALSE(ReviewShown);
  EXPECT_TRUE(Exists(File("f0\\x.tmp")));
  EXPECT_TRUE(Exists(File("f299\\x.tmp")));
}

TEST_F(WinGui, ClosingTheReviewCancelsTheRun) {
  MakeFile(File("a.tmp"), 10);
  const std::string Settings = WriteSettings("decline");
  bool ReportShown = false;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    HWND List = twd::Control(S, "lvSelectFiles");
    ASSERT_TRUE(TickOwnRows(List, {File("a.tmp")}));
    // The window's close button.
    PostMessageW(S, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    ReportShown = twd::TopWindow(L"TFrmDeleted") != nullptr;
    EXPECT_EQ(Label(M), L" " + Shown("Canceled"));
  });
  EXPECT_FALSE(ReportShown);
  EXPECT_TRUE(Exists(File("a.tmp")));
}

TEST_F(WinGui, CancelWhileDeletingReportsWhatWasDeleted) {
  // Shredding writes each file five times over: slow enough to cancel in between.
  std::vector<std::string> Mine;
  for (int I = 0; I < 12; ++I) {
    Mine.push_back(File("big" + std::to_string(I) + ".tmp"));
    MakeFile(Mine.back(), 8u << 20);
  }
  const std::string Settings = WriteSettings("canceldelete", With(2));
  std::vector<std::wstring> Reported;
  std::wstring Outcome;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    ASSERT_TRUE(TickOwnRows(twd::Control(S, "lvSelectFiles"), Mine));
    twd::Click(twd::Control(S, "btnNext"));
    HWND Value = twd::Control(M, "pnlStatusValue");
    ASSERT_TRUE(twd::WaitFor([&] { return twd::Text(Value).find(L"big") != std::wstring::npos; }));
    twd::Click(twd::Control(M, "bbtnCancel"));
    HWND D = twd::WaitTopWindow(L"TFrmDeleted");
    ASSERT_TRUE(D);
    HWND Done = twd::Control(D, "lvDeletedFiles");
    for (int R = 0; R < twd::RowCount(Done); ++R) Reported.push_back(twd::RowText(Done, R, 1));
    Outcome = twd::Text(twd::Control(D, "lblDeletedFiles"));
    twd::Click(twd::Control(D, "bbtnClose"));
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    // "Finished" replaces the "Canceled" of the deletion.
    EXPECT_EQ(Label(M), L" " + Shown("Finished"));
  });
  EXPECT_EQ(Outcome, Wide(TTWDeletedFiles::OutcomeText(true)));
  int Left = 0;
  for (const std::string& P : Mine) {
    const bool Listed = std::find(Reported.begin(), Reported.end(), W(P)) != Reported.end();
    EXPECT_NE(Listed, Exists(P)) << P;
    Left += Exists(P) ? 1 : 0;
  }
  EXPECT_GT(Left, 0) << "the cancel came after the last file";
}

// --- Autorun

TEST_F(WinGui, AutorunWithTheReviewOnShowsItMinimisedAndEndsWithoutTheReport) {
  MakeFile(File("a.tmp"), 10);
  MakeFile(File("b.tmp"), 10);
  const std::string Settings = WriteSettings("autoreview");
  bool Minimised = false, ReportShown = false;
  const int Code = Run({"/autorun", "/f", Settings}, [&] {
    HWND S = twd::WaitTopWindow(L"TFrmSelect");
    ASSERT_TRUE(S);
    Minimised = IsIconic(twd::TopWindow(L"TFrmMain")) != FALSE;
    ASSERT_TRUE(TickOwnRows(twd::Control(S, "lvSelectFiles"), {File("a.tmp")}));
    twd::Click(twd::Control(S, "btnNext"));
    // The program ends by itself after the deletion, with no report.
    twd::WaitFor([&] {
      ReportShown = ReportShown || twd::TopWindow(L"TFrmDeleted");
      return !twd::TopWindow(L"TFrmMain");
    });
  });
  EXPECT_EQ(Code, 0);
  EXPECT_TRUE(Minimised);
  EXPECT_FALSE(ReportShown);
  EXPECT_FALSE(Exists(File("a.tmp")));
  EXPECT_TRUE(Exists(File("b.tmp")));
  EXPECT_TRUE(Exists(Settings));
}

TEST_F(WinGui, AutorunWithTheReviewOffDeletesEverythingFoundAndEnds) {
  MakeFile(File("a.tmp"), 10);
  MakeFile(File("keep.txt"), 10);
  const std::string Settings = WriteSettings("autoplain", With(0, false));
  bool WindowSeen = false;
  const int Code = Run({"/f", Settings, "/autorun"}, [&] {
    // Nothing to do: the window shows, the run goes by itself over the whole drive, and
    // the program ends after it.
    ASSERT_TRUE(Main());
    twd::WaitFor(
        [&] {
          WindowSeen =
              WindowSeen || twd::TopWindow(L"TFrmSelect") || twd::TopWindow(L"TFrmDeleted");
          return !twd::TopWindow(L"TFrmMain");
        },
        120000);
  });
  EXPECT_EQ(Code, 0);
  EXPECT_FALSE(WindowSeen);
  EXPECT_FALSE(Exists(File("a.tmp")));
  EXPECT_TRUE(Exists(File("keep.txt")));
}

// --- Main window states

TEST_F(WinGui, RunFollowsTheDriveTicksAndCloseIsRefusedDuringARun) {
  const std::string Settings = WriteSettings("states");
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    HWND Drives = twd::Control(M, "lvDrives");
    HWND RunButton = twd::Control(M, "btnRun");
    const int C = twd::FindRow(Drives, 0, L"(C:)") >= 0 ? twd::FindRow(Drives, 0, L"(C:)") : 0;
    ASSERT_TRUE(twd::RowTicked(Drives, C));
    EXPECT_TRUE(twd::Enabled(RunButton));
    // Unticking every drive turns Run off, button and menu; ticking one turns it on.
    for (int R = 0; R < twd::RowCount(Drives); ++R)
      if (twd::RowTicked(Drives, R)) ListView_SetCheckState(Drives, R, FALSE);
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Enabled(RunButton); }));
    HMENU Menu = nullptr;
    twd::OnUi([&] { Menu = GetSubMenu(FrmMain->Menu(), 0); });
    EXPECT_FALSE(twd::MenuEnabled(Menu, IDM_miRun));
    ListView_SetCheckState(Drives, C, TRUE);
    ASSERT_TRUE(twd::WaitFor([&] { return twd::Enabled(RunButton); }));
    EXPECT_TRUE(twd::MenuEnabled(Menu, IDM_miRun));
    // The window keeps its minimum size.
    SetWindowPos(M, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    RECT R;
    GetWindowRect(M, &R);
    EXPECT_GE(R.right - R.left, TW_MAIN_MIN_WIDTH);
    EXPECT_GE(R.bottom - R.top, TW_MAIN_MIN_HEIGHT);
    // A run: a close from outside is refused until the run is over.
    twd::Click(RunButton);
    HWND S = twd::WaitTopWindow(L"TFrmSelect");
    ASSERT_TRUE(S);
    PostMessageW(M, WM_CLOSE, 0, 0);
    EXPECT_FALSE(twd::MenuEnabled(Menu, IDM_miExit));
    EXPECT_FALSE(twd::MenuEnabled(Menu, IDM_miRun));
    EXPECT_TRUE(twd::MenuEnabled(Menu, IDM_miCancel));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(twd::Visible(M));
    PostMessageW(S, WM_CLOSE, 0, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    EXPECT_TRUE(twd::Visible(M));
  });
  // The ticks went into the settings file when the window closed.
  std::ifstream In(Settings);
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_NE(Text.find("<Drive>C</Drive>"), std::string::npos) << Text;
}

TEST_F(WinGui, AMalformedMaskIsShownAndTheWindowStaysIdle) {
  const std::string Settings = WriteSettings("badmask", With(0, true, "[a"));
  std::wstring Message;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    twd::Click(twd::Control(M, "btnRun"));
    HWND Box = twd::WaitTopWindow(L"#32770");
    ASSERT_TRUE(Box);
    HWND Static = FindWindowExW(Box, nullptr, L"Static", nullptr);
    while (Static && twd::Text(Static).empty())
      Static = FindWindowExW(Box, Static, L"Static", nullptr);
    Message = twd::Text(Static);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M) && twd::Enabled(M); }));
  });
  EXPECT_NE(Message.find(L"'[a'"), std::wstring::npos) << Utf8(Message);
}

// --- Options

TEST_F(WinGui, OptionsOkStoresCancelDropsDefaultLoadsTheDefaults) {
  const std::string Settings = WriteSettings("options");
  uint8_t MethodAfterCancel = 9, MethodAfterOk = 9, MethodAfterDefault = 9;
  bool ReviewAfterOk = true;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    auto Open = [&] {
      twd::Click(twd::Control(M, "btnOptions"));
      return twd::WaitTopWindow(L"TFrmOptions");
    };
    auto Method = [] {
      uint8_t Out = 9;
      twd::OnUi([&] { Out = Config->Current.DeleteFiles.DeleteMethod; });
      return Out;
    };
    HWND O = Open();
    ASSERT_TRUE(O);
    HWND Recycle = twd::Control(O, "cbRecycleBin");
    EXPECT_TRUE(twd::Checked(twd::Control(O, "rbtnRemove")));
    EXPECT_TRUE(twd::Enabled(Recycle));
    // The Recycle Bin box is greyed while the Recycle Bin is the method; its tick stays.
    twd::Click(twd::Control(O, "rbtnMoveToRecycleBin"));
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Enabled(Recycle); }));
    EXPECT_TRUE(twd::Checked(Recycle));
    twd::Click(twd::Control(O, "bbtnCancel"));
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Visible(O); }));
    MethodAfterCancel = Method();

    O = Open();
    ASSERT_TRUE(O);
    EXPECT_TRUE(twd::Checked(twd::Control(O, "rbtnRemove"))) << "cancelled edits are gone";
    twd::Click(twd::Control(O, "rbtnShred"));
    twd::Click(twd::Control(O, "cbConformationDialog"));
    ASSERT_TRUE(
        twd::WaitFor([&] { return !twd::Checked(twd::Control(O, "cbConformationDialog")); }));
    twd::Click(twd::Control(O, "bbtnOK"));
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Visible(O); }));
    MethodAfterOk = Method();
    twd::OnUi([&] { ReviewAfterOk = Config->Current.DeleteFiles.ConformationDialog != 0; });

    O = Open();
    ASSERT_TRUE(O);
    EXPECT_TRUE(twd::Checked(twd::Control(O, "rbtnShred")));
    twd::Click(twd::Control(O, "btnDefault"));
    ASSERT_TRUE(twd::WaitFor([&] { return twd::Checked(twd::Control(O, "rbtnRemove")); }));
    EXPECT_TRUE(twd::Checked(twd::Control(O, "cbConformationDialog")));
    twd::Click(twd::Control(O, "bbtnCancel"));
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Visible(O); }));
    MethodAfterDefault = Method();
  });
  EXPECT_EQ(MethodAfterCancel, 0);
  EXPECT_EQ(MethodAfterOk, 2);
  EXPECT_FALSE(ReviewAfterOk);
  EXPECT_EQ(MethodAfterDefault, 2) << "Default followed by Cancel changes nothing";
}

TEST_F(WinGui, MaskListsAddThroughTheInputBoxAndRemove) {
  const std::string Settings = WriteSettings("masks");
  std::vector<std::string> Stored;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    twd::Click(twd::Control(M, "btnOptions"));
    HWND O = twd::WaitTopWindow(L"TFrmOptions");
    ASSERT_TRUE(O);
    twd::ChoosePage(twd::Control(O, "pgcOptions"), 1);
    HWND List = twd::Control(O, "lbFileSearchMasks");
    const int Before = static_cast<int>(SendMessageW(List, LB_GETCOUNT, 0, 0));
    auto Add = [&](const wchar_t* Text, bool Ok) {
      twd::Click(twd::Control(O, "btnAddFileSearchMask"));
      HWND Box = twd::WaitTopWindow(L"TTWInputBox");
      ASSERT_TRUE(Box);
      EXPECT_EQ(twd::Text(Box), Shown("File search mask"));
      SendMessageW(twd::Control(Box, "edtValue"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text));
      twd::Click(twd::Control(Box, Ok ? "btnOK" : "btnCancel"));
      ASSERT_TRUE(twd::WaitFor([&] { return !twd::TopWindow(L"TTWInputBox"); }));
    };
    Add(L"*.zzz", true);
    ASSERT_TRUE(twd::WaitFor([&] { return SendMessageW(List, LB_GETCOUNT, 0, 0) == Before + 1; }));
    // Sorted in, and selected alone.
    const int At = static_cast<int>(SendMessageW(List, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(L"*.zzz")));
    ASSERT_GE(At, 0);
    EXPECT_EQ(SendMessageW(List, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageW(List, LB_GETSEL, static_cast<WPARAM>(At), 0), 0);
    // The same line in other letters only selects the one there; a cancelled box adds
    // nothing.
    Add(L"*.ZZZ", true);
    Add(L"*.yyy", false);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(SendMessageW(List, LB_GETCOUNT, 0, 0), Before + 1);
    // Remove takes the selected line.
    twd::Click(twd::Control(O, "btnRemoveFileSearchMask"));
    ASSERT_TRUE(twd::WaitFor([&] { return SendMessageW(List, LB_GETCOUNT, 0, 0) == Before; }));
    Add(L"*.zzz", true);
    twd::Click(twd::Control(O, "bbtnOK"));
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Visible(O); }));
    twd::OnUi([&] { Stored = Config->Current.FileSearchMasks; });
  });
  EXPECT_NE(std::find(Stored.begin(), Stored.end(), "*.zzz"), Stored.end());
  EXPECT_EQ(std::find(Stored.begin(), Stored.end(), "*.yyy"), Stored.end());
  // OK stores the lines in the list's order, case-blind alphabetical.
  for (size_t I = 1; I < Stored.size(); ++I)
    EXPECT_LE(CompareMaskLines(Stored[I - 1], Stored[I]), 0) << Stored[I - 1] << " " << Stored[I];
}

TEST_F(WinGui, HintsOfTheOptionsShowInTheStatusBar) {
  const std::string Settings = WriteSettings("hints");
  const std::wstring Expected =
      L"  " + Wide(Translate("Overwrites files with random data and erases them to "
                             "make sure that the files are permanently gone."));
  std::wstring Hint;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    twd::Click(twd::Control(M, "btnOptions"));
    HWND O = twd::WaitTopWindow(L"TFrmOptions");
    ASSERT_TRUE(O);
    // The mouse over a tick box: the pointer itself, as the system reports its moves too.
    HWND Shred = twd::Control(O, "rbtnShred");
    RECT R;
    GetWindowRect(Shred, &R);
    SetCursorPos(R.left + 5, R.top + 5);
    HWND Bar = twd::Control(O, "sbOptions");
    twd::WaitFor([&] {
      PostMessageW(Shred, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
      wchar_t Buf[512] = L"";
      // The simple part reads as part 0.
      SendMessageW(Bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(Buf));
      Hint = Buf;
      // A move the pointer made before may still show the hint of another control.
      return Hint == Expected;
    });
    twd::Click(twd::Control(O, "bbtnCancel"));
  });
  EXPECT_EQ(Hint, Expected);
}

// --- Languages

TEST_F(WinGui, ALanguageItemSwitchesEveryWindow) {
  const std::string Settings = WriteSettings("language");
  std::wstring RunDe, OptionsTitleDe, AboutTitleDe, RunJa, RunEn;
  bool GermanTicked = false, EnglishTicked = true;
  std::string Stored;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    HMENU Languages = nullptr;
    twd::OnUi([&] { Languages = FrmMain->LanguageMenu(); });
    auto Choose = [&](const char* Name) {
      const std::wstring Old = twd::Text(twd::Control(M, "btnRun"));
      twd::Command(M, MainMenuItemId(Name));
      twd::WaitFor([&] { return twd::Text(twd::Control(M, "btnRun")) != Old; }, 5000);
    };
    // Options is built before the switch and follows it; About is built after it.
    twd::OnUi([&] { OptionsForm(); });
    Choose("miGerman");
    RunDe = twd::Text(twd::Control(M, "btnRun"));
    GermanTicked = twd::MenuChecked(Languages, MainMenuItemId("miGerman"));
    EnglishTicked = twd::MenuChecked(Languages, MainMenuItemId("miEnglish"));
    twd::OnUi([&] { OptionsTitleDe = twd::Text(FrmOptions->Handle()); });
    twd::OnUi([&] { AboutTitleDe = twd::Text(AboutForm().Handle()); });
    Choose("miJapanese");
    RunJa = twd::Text(twd::Control(M, "btnRun"));
    Choose("miEnglish");
    RunEn = twd::Text(twd::Control(M, "btnRun"));
    twd::OnUi([&] { Stored = Config->Current.Language; });
  });
  EXPECT_TRUE(GermanTicked);
  EXPECT_FALSE(EnglishTicked);
  EXPECT_NE(RunDe, L"&Run");
  EXPECT_EQ(OptionsTitleDe, L"Optionen");
  EXPECT_EQ(AboutTitleDe, L"\u00dcber...");
  // Japanese shows whatever the system's code page: the texts go through the wide API.
  EXPECT_NE(RunJa.find(L'\x5b9f'), std::wstring::npos) << Utf8(RunJa);
  EXPECT_EQ(RunEn, L"&Run");
  EXPECT_EQ(Stored, "en");
}

// --- About

TEST_F(WinGui, AboutShowsTheBrandingAndKeepsTheLastPage) {
  const std::string Settings = WriteSettings("about");
  std::wstring Title, Web;
  int PageAtSecondOpen = -1;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    twd::Command(M, IDM_miAbout);
    HWND A = twd::WaitTopWindow(L"TFrmAbout");
    ASSERT_TRUE(A);
    Title = twd::Text(twd::Control(A, "LabalTitle"));
    Web = twd::Text(twd::Control(A, "LabelWeb"));
    twd::ChoosePage(twd::Control(A, "PageControlMain"), 2);
    twd::Click(twd::Control(A, "ButtonOK"));
    ASSERT_TRUE(twd::WaitFor([&] { return !twd::Visible(A); }));
    twd::Command(M, IDM_miAbout);
    ASSERT_TRUE(twd::WaitFor([&] { return twd::Visible(A); }));
    PageAtSecondOpen =
        static_cast<int>(SendMessageW(twd::Control(A, "PageControlMain"), TCM_GETCURSEL, 0, 0));
    PostMessageW(A, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Title.rfind(L"Tidewell ", 0), 0u) << Utf8(Title);
  EXPECT_EQ(Web.rfind(L"https://", 0), 0u) << Utf8(Web);
  EXPECT_EQ(PageAtSecondOpen, 2);
}

// The Update page shows its whole text, above the button it names, in every language.
class UpdatePage : public WinGui, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdatePage, ShowsItsWholeTextAboveTheUpdatesButton) {
  TSettings S;
  S.Language = GetParam();
  const std::string Settings = WriteSettings(std::string("update-") + GetParam(), S);
  RECT Label{}, Button{}, Sheet{};
  RECT Need{0, 0, 0, 0};
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
    twd::Command(M, IDM_miAbout);
    HWND A = twd::WaitTopWindow(L"TFrmAbout");
    ASSERT_TRUE(A);
    twd::ChoosePage(twd::Control(A, "PageControlMain"), 2);
    HWND Check = twd::Control(A, "LabelCheck");
    GetWindowRect(Check, &Label);
    GetWindowRect(twd::Control(A, "ButtonUpdates"), &Button);
    GetWindowRect(twd::Control(A, "TabSheetUpdate"), &Sheet);
    // What the text needs at the label's width, in the label's font, as a static
    // control breaks it.
    twd::OnUi([&] {
      const std::wstring Text = twd::Text(Check);
      HDC Dc = GetDC(Check);
      HGDIOBJ Old =
          SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Check, WM_GETFONT, 0, 0)));
      Need.right = Label.right - Label.left;
      DrawTextW(Dc, Text.c_str(), -1, &Need,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
      SelectObject(Dc, Old);
      ReleaseDC(Check, Dc);
    });
    PostMessageW(A, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_GE(Label.bottom - Label.top, Need.bottom);
  EXPECT_LE(Label.bottom, Button.top);
  EXPECT_LE(Button.bottom, Sheet.bottom);
  EXPECT_LE(Button.right, Sheet.right);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, UpdatePage,
                         ::testing::Values("en", "de", "fr", "ja", "nl", "tr"));

// --- Found files: every column holds its caption, and the size column its figures

int StringWidth(HWND List, const std::wstring& Text) {
  return static_cast<int>(
      SendMessageW(List, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(Text.c_str())));
}

TEST_F(WinGui, FoundFilesColumnsHoldTheirCaptionsAndSizes) {
  MakeFile(File("large.tmp"), 5000000);
  const std::string Settings = WriteSettings("columns");
  std::vector<std::wstring> Cut;
  int Rows = 0;
  Run({"/f", Settings}, [&] {
    HWND M = Main();
    HWND S = RunToReview(M);
    ASSERT_TRUE(S);
    HWND List = twd::Control(S, "lvSelectFiles");
    HWND Header = ListView_GetHeader(List);
    Rows = twd::RowCount(List);
    // The header's margins on both sides, and a cell's.
    constexpr int kMargins = 12;
    for (int C = 0; C < Header_GetItemCount(Header); ++C) {
      wchar_t Caption[64] = L"";
      HDITEMW Item{};
      Item.mask = HDI_TEXT;
      Item.pszText = Caption;
      Item.cchTextMax = 64;
      SendMessageW(Header, HDM_GETITEMW, static_cast<WPARAM>(C), reinterpret_cast<LPARAM>(&Item));
      const int Width = ListView_GetColumnWidth(List, C);
      if (StringWidth(List, Caption) + kMargins > Width) Cut.push_back(Caption);
      if (C != 4) continue;
      for (int R = 0; R < Rows; ++R) {
        const std::wstring Size = twd::RowText(List, R, 4);
        if (StringWidth(List, Size) + kMargins > Width) Cut.push_back(Size);
      }
    }
    PostMessageW(S, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(twd::WaitFor([&] { return Idle(M); }));
  });
  EXPECT_GT(Rows, 0);
  for (const std::wstring& C : Cut) ADD_FAILURE() << "cut: " << Utf8(C);
}

// --- A second start: two processes

std::wstring ProgramBeside(const wchar_t* Name) {
  wchar_t Self[MAX_PATH];
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  std::wstring Dir(Self);
  return Dir.substr(0, Dir.find_last_of(L'\\') + 1) + Name;
}

HANDLE Start(const std::wstring& Program, const std::wstring& Args) {
  std::wstring Line = L"\"" + Program + L"\" " + Args;
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  PROCESS_INFORMATION Pi{};
  if (!CreateProcessW(Program.c_str(), Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &Si, &Pi))
    return nullptr;
  CloseHandle(Pi.hThread);
  return Pi.hProcess;
}

BOOL CALLBACK FindMain(HWND H, LPARAM Out) {
  wchar_t Class[64] = L"";
  GetClassNameW(H, Class, 64);
  if (lstrcmpW(Class, L"TFrmMain") == 0 && IsWindowVisible(H)) {
    *reinterpret_cast<HWND*>(Out) = H;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CountMain(HWND H, LPARAM N) {
  wchar_t Class[64] = L"";
  GetClassNameW(H, Class, 64);
  if (lstrcmpW(Class, L"TFrmMain") == 0) ++*reinterpret_cast<int*>(N);
  return TRUE;
}

HWND OtherProcessMain() {
  HWND Found = nullptr;
  EnumWindows(FindMain, reinterpret_cast<LPARAM>(&Found));
  return Found;
}

TEST_F(WinGui, ASecondStartBringsTheFirstWindowForwardAndEnds) {
  const std::wstring Program = ProgramBeside(L"tidewell.exe");
  ASSERT_NE(GetFileAttributesW(Program.c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string Settings = WriteSettings("second");
  HANDLE First = Start(Program, L"/f " + W(Settings));
  ASSERT_TRUE(First);
  HWND M = nullptr;
  ASSERT_TRUE(twd::WaitFor([&] { return (M = OtherProcessMain()) != nullptr; }));
  ShowWindow(M, SW_MINIMIZE);
  ASSERT_TRUE(twd::WaitFor([&] { return IsIconic(M) != FALSE; }));
  // The second start, with /autorun even: it shows nothing and ends at once.
  HANDLE Second = Start(Program, L"/autorun /f " + W(Settings));
  ASSERT_TRUE(Second);
  EXPECT_EQ(WaitForSingleObject(Second, 20000), WAIT_OBJECT_0);
  DWORD Code = 99;
  GetExitCodeProcess(Second, &Code);
  EXPECT_EQ(Code, 0u);
  CloseHandle(Second);
  EXPECT_TRUE(twd::WaitFor([&] { return !IsIconic(M) && GetForegroundWindow() == M; }));
  int Windows = 0;
  EnumWindows(CountMain, reinterpret_cast<LPARAM>(&Windows));
  EXPECT_EQ(Windows, 1);
  PostMessageW(M, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(First, 20000), WAIT_OBJECT_0);
  GetExitCodeProcess(First, &Code);
  EXPECT_EQ(Code, 0u);
  CloseHandle(First);
}

}  // namespace
