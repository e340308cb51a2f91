// The main window without a toolkit: the idle and running states of its controls, the
// drive list and Run, the refusal to close, the language menu and its switch, the help
// links, and every path of a cleaning run on an in-memory Windows system, with the
// workers' messages handled on the test thread as a window's loop would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/tw_all_systems.h"
#include "app/tw_i18n.h"
#include "app/tw_languages.h"
#include "app/tw_main_window.h"
#include "app/tw_run_progress.h"
#include "app/tw_system_choice.h"
#include "config/tw_config.h"
#include "platform/tw_messages.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "support/fake_fs_platform.h"
#include "support/sending_target.h"

// (In the namespace of the type, where the test framework looks for it.)
void PrintTo(const TTWSystemItem& I, std::ostream* Out) {
  *Out << I.Caption << (I.Enabled ? "" : " - ") << I.Why;
}

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"C:\\data\\one.twtest", "C:\\data\\two.twtest",
                              "C:\\data\\sub\\three.twtest", "C:\\data\\sub\\four.twtest",
                              "C:\\data\\five.twtest"};

// A system of its own: the drives it lists.
class TSystemPlatform : public TTWFakeFsPlatform {
 public:
  TTWWindowsSystem System;
  TTWWindowsSystem CurrentSystem() override { return System; }
  // Chrome, as its installer registers it, in this system only.
  bool Chrome = false;
  bool RegKeyExists(TTWHive, const std::string& Key) override {
    return Chrome && Key == kChromeKey;
  }
  bool RegQueryValue(TTWHive H, const std::string& Key, const std::string& Name, uint32_t& Type,
                     std::string& Data) override {
    if (!RegKeyExists(H, Key) || !Name.empty()) return false;
    Type = REG_SZ;
    Data = "Google Chrome";
    return true;
  }
  // A system that went since it was found: why.
  std::string Gone;
  bool SystemFound(std::string& Why) override {
    Why = Gone;
    return Gone.empty();
  }
  static constexpr const char* kChromeKey = "SOFTWARE\\Clients\\StartMenuInternet\\Google Chrome";
};

class TLinkPlatform : public TTWFakeFsPlatform {
 public:
  // The systems found: this one, a game's with drives C: and E:, and one of another
  // user's. Empty: the one system of the default.
  std::vector<TTWWindowsSystem> Found;
  std::vector<std::string> SystemsOpened;
  TTWWindowsSystem CurrentSystem() override {
    return Found.empty() ? TTWFakeFsPlatform::CurrentSystem() : Found[0];
  }
  TTWSystemList FindSystems() override {
    if (Found.empty()) return TTWFakeFsPlatform::FindSystems();
    TTWSystemList L;
    L.Systems = Found;
    return L;
  }
  std::unique_ptr<TTWPlatform> OpenSystem(const TTWWindowsSystem& S,
                                          const std::vector<TTWWindowsSystem>&) override {
    SystemsOpened.push_back(S.Path);
    auto P = std::make_unique<TSystemPlatform>();
    P->System = S;
    P->SetDrive('C', DRIVE_FIXED);
    if (S.Path == "/games/pfx") {
      P->SetDrive('E', DRIVE_FIXED);
      P->Chrome = true;
    }
    if (Lay) Lay(*P);
    Platforms.push_back(P.get());
    return P;
  }
  // Lays out the files of each system opened; every platform opened, in order.
  std::function<void(TSystemPlatform&)> Lay;
  std::vector<TSystemPlatform*> Platforms;

  void OpenLink(const std::string& Target) override { Opened.push_back(Target); }
  std::vector<std::string> Opened;
  // The clock, which a test moves on; a file whose removal is refused.
  uint32_t GetTickCount() override { return Ticks; }
  std::atomic<uint32_t> Ticks{1000};
  std::string Refuse;
  // Files taken for another user's, as the settings file would be.
  bool Foreign = false;
  TSettingsFile CheckSettingsFile(const std::string& P, std::string& Why) override {
    return Foreign ? TSettingsFile::Untrusted : TTWFakeFsPlatform::CheckSettingsFile(P, Why);
  }
  bool DeleteFile(const std::string& Path, const TTWFileId& Expected) override {
    if (Path != Refuse) return TTWFakeFsPlatform::DeleteFile(Path, Expected);
    SetLastFailure(TTWFailure::AccessDenied);
    return false;
  }
};

// Records what the window is told, and answers its dialogs as the test says.
class TMainView : public TTWMainView {
 public:
  TTWMainWindow* Main = nullptr;
  TTWMainControls Controls;
  int Applied = 0;
  std::string Label, Value;
  int Ticked = -1;
  std::vector<TTWWindow> Translated;
  std::vector<std::string> Dialogs;
  std::function<bool(TTWFileList&)> Review = [](TTWFileList&) { return true; };
  std::function<void(TTWFileList&, bool)> Report = [](TTWFileList&, bool) {};
  std::function<void(const std::string&)> OnValue;
  std::string MaskError;
  int Repaints = 0, CloseRequests = 0, Minimized = 0, RunsQueued = 0, WorkersStarting = 0;
  int OptionsShown = 0, AboutShown = 0;
  bool Closed = false;
  // Drive ticks the window was told to show, and the questions it asked.
  std::vector<std::pair<int, bool>> DriveTicks;
  std::vector<std::string> Questions;
  std::function<bool()> Answer = [] { return false; };
  std::function<void()> InOptions = [] {};

  void ApplyControls(const TTWMainControls& C) override {
    Controls = C;
    ++Applied;
  }
  void ShowStatusLabel(const std::string& Text) override { Label = Text; }
  void ShowStatusValue(const std::string& Text) override {
    Value = Text;
    if (OnValue) OnValue(Text);
  }
  void TickLanguage(int Index) override { Ticked = Index; }
  void TranslateWindow(TTWWindow W) override { Translated.push_back(W); }
  bool ShowFoundFiles(TTWFileList& List) override {
    Dialogs.push_back("FoundFiles");
    return Review(List);
  }
  void ShowDeletedFiles(TTWFileList& List, bool Canceled) override {
    Dialogs.push_back(Canceled ? "DeletedFiles canceled" : "DeletedFiles");
    Report(List, Canceled);
  }
  void ShowMaskError(const std::string& Text) override {
    Dialogs.push_back("MaskError");
    MaskError = Text;
  }
  void Repaint() override { ++Repaints; }
  void CloseWindow() override {
    ++CloseRequests;
    Closed = Closed || Main->FormClose();
  }
  void Minimize() override { ++Minimized; }
  void QueueRun() override { ++RunsQueued; }
  void WorkerStarting() override { ++WorkersStarting; }
  void ShowDriveTick(int Index, bool On) override { DriveTicks.emplace_back(Index, On); }
  bool ConfirmOutsideDrive(const std::string& Text) override {
    Questions.push_back(Text);
    return Answer();
  }
  void ShowOptions() override {
    ++OptionsShown;
    InOptions();
  }
  void ShowAbout() override { ++AboutShown; }
  // The count field's texts, in order, and the notifications, among the dialogs.
  std::vector<std::string> Counts;
  std::function<void(const std::string&)> OnCount;
  bool Active = true;
  void ShowStatusCount(const std::string& Text) override {
    Counts.push_back(Text);
    if (OnCount) OnCount(Text);
  }
  bool WindowActive() override { return Active; }
  void Notify(const std::string& Title, const std::string& Text) override {
    Dialogs.push_back("Notify " + Title + ": " + Text);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(&Fs);
    Fs.SetDrive('C', DRIVE_FIXED);
    Fs.SetDrive('D', DRIVE_REMOVABLE);
    for (const char* F : kFiles) Fs.AddFile(F, 1000);
    Fs.AddFile("C:\\data\\keep.txt", 10);
    FHelper = std::make_unique<TTWHelper>();
    Helper = FHelper.get();
    // Tests of this program and of other builds run side by side: a folder of its own.
    FDir = fs::temp_directory_path() / ("tw-main-window-" + std::to_string(std::random_device()()) +
                                        "-" + std::to_string(std::random_device()()));
    fs::create_directories(FDir);
    FConfig = std::make_unique<TTWConfig>((FDir / "system.dat").string());
    Config = FConfig.get();
    // A small, known run: the drive search for one mask on C:, nothing else.
    TTWRecordConfig& C = Config->Current;
    C.FileSearchMasks = {"*.twtest"};
    C.Exceptions.FileMasks.clear();
    C.Exceptions.DirectoryMasks.clear();
    C.Browsers = TTWRecordBrowsers{};
    C.AdditionalOptions = {1, 0, 0, 0, 0, 0};
    C.DeleteFiles.DeleteMethod = 0;
    C.DeleteFiles.ConformationDialog = 1;
    C.Drives.Entries = {{1, 'C'}, {0, 'D'}};
    View.Main = &Main;
  }
  void TearDown() override {
    Config = nullptr;
    FConfig.reset();
    Helper = nullptr;
    FHelper.reset();
    SetPlatform(nullptr);
    std::error_code Ignored;
    fs::remove_all(FDir, Ignored);
  }

  void Open(bool AutoRun = false) {
    Main.FormCreate();
    Main.SetAutoRun(AutoRun);
    Main.FormShow();
  }
  // Handles the workers' messages until the run is over.
  void Finish() {
    Receiver.RunUntil([this] { return !Main.RunActive(); });
  }
  // A report that counts the ticked entries recorded as deleted, each recorded so exactly
  // when it is gone.
  std::function<void(TTWFileList&, bool)> CountGone(int& Listed) {
    return [this, &Listed](TTWFileList& L, bool) {
      for (int I = 0; I < L.Count(); ++I) {
        const TTWRecordFile& E = L.Items(I);
        if (E.Checked && E.Deleted) ++Listed;
        EXPECT_EQ(E.Deleted, !Fs.Exists(E.Path)) << E.Path.str();
      }
    };
  }
  int Remaining() {
    int N = 0;
    for (const char* F : kFiles) N += Fs.Exists(F) ? 1 : 0;
    return N;
  }
  bool Saved() const { return fs::exists(FDir / "system.dat"); }

  static TTWMainControls Idle(bool RunAllowed) {
    TTWMainControls C;
    C.RunEnabled = RunAllowed;
    return C;
  }
  static TTWMainControls Running() {
    TTWMainControls C;
    C.RunEnabled = false;
    C.RunVisible = false;
    C.CancelVisible = true;
    C.CancelEnabled = true;
    C.OptionsEnabled = C.CloseEnabled = C.LanguageEnabled = C.DrivesEnabled = false;
    return C;
  }

  TLinkPlatform Fs;
  std::unique_ptr<TTWHelper> FHelper;
  fs::path FDir;
  std::unique_ptr<TTWConfig> FConfig;
  TMainView View;
  TTWMessageReceiver Receiver{[this](uint32_t Msg, TTWWParam W, TTWLParam L) -> TTWLResult {
    Handling->HandleMessage(Msg, W, L);
    return 0;
  }};
  // The workers wait for each status here, so a test can act on each one; the program's
  // receiver takes the delete thread's statuses without holding it.
  TTWSendingTarget Sending{Receiver};
  TTWMainWindow Main{View, &Sending};
  TTWMainWindow* Handling = &Main;
};

TEST_F(MainWindowTest, ControlsOfTheIdleAndRunningStates) {
  Main.FormCreate();
  EXPECT_EQ(View.Controls, Idle(true));
  Main.EnableControls(false);
  EXPECT_EQ(View.Controls, Running());
  // Run stays off while running, whatever the drives say.
  Main.UpdateRunEnabled(false);
  EXPECT_FALSE(View.Controls.RunEnabled);
  Main.EnableControls(true);
  EXPECT_EQ(View.Controls, Idle(true));
  Main.UpdateRunEnabled(false);
  EXPECT_EQ(View.Controls, Idle(false));
}

TEST_F(MainWindowTest, DrivesDecideRunAndTheirTicksGoIntoTheSettings) {
  Main.FormCreate();
  const TTWDriveList& D = Main.Drives();
  ASSERT_EQ(D.Count(), 2);
  EXPECT_EQ(D.Item(0).Caption, TTWHelper::GetDriveDisplayName('C'));
  EXPECT_EQ(D.Item(0).Icon, TW_DRIVE_ICON_FIXED);
  EXPECT_EQ(D.Item(1).Icon, TW_DRIVE_ICON_REMOVABLE);
  // Reports before the window shows are the list being filled: nothing is written.
  Main.lvDrivesChange(0, false);
  EXPECT_EQ(Config->Current.Drives.Entries[0].Selected, 1);
  Main.FormShow();
  // Unticking the last ticked drive disables Run; ticking any enables it.
  Main.lvDrivesChange(0, false);
  EXPECT_EQ(Config->Current.Drives.Entries[0].Selected, 0);
  EXPECT_EQ(View.Controls, Idle(false));
  Main.lvDrivesChange(1, true);
  EXPECT_EQ(Config->Current.Drives.Entries[1].Selected, 1);
  EXPECT_EQ(View.Controls, Idle(true));
  Main.lvDrivesChange(5, true);  // no such item
  // The ticks are saved with the settings.
  EXPECT_TRUE(Main.FormClose());
  TTWConfig Again(Config->FileName);
  Again.Load();
  EXPECT_EQ(Again.Current.Drives.Entries[0].Selected, 0);
  EXPECT_EQ(Again.Current.Drives.Entries[1].Selected, 1);
}

// Where each drive leads decides how it is shown and whether it can be ticked: a drive
// to the host's own folders never, whatever the settings file ticks; one to another folder
// outside the system only after the user agreed, once for that folder.
TEST_F(MainWindowTest, DrivesOutsideTheSystem) {
  Fs.SetDrive('E', DRIVE_FIXED);
  Fs.SetDrive('Z', DRIVE_FIXED);
  Fs.OutsideDrives = "E";
  Fs.RefusedDrives = "Z";
  Config->Current.Drives.Entries = {{0, 'C'}, {0, 'D'}, {0, 'E'}, {1, 'Z'}};
  Open();
  const TTWDriveList& D = Main.Drives();
  ASSERT_EQ(D.Count(), 4);
  const struct {
    int Index;
    bool Enabled;
    TTWDriveReach Reach;
    const char* Reason;
  } Shown[] = {{0, true, TTWDriveReach::Inside, ""},
               {2, true, TTWDriveReach::Outside, "/mnt/E"},
               {3, false, TTWDriveReach::Refused, "/, outside this Windows system"}};
  for (const auto& S : Shown) {
    SCOPED_TRACE(S.Index);
    EXPECT_EQ(D.Item(S.Index).Enabled, S.Enabled);
    EXPECT_EQ(D.Item(S.Index).Reach, S.Reach);
    EXPECT_EQ(D.Item(S.Index).Reason, S.Reason);
  }
  // Z: ticked by the file is shown unticked, keeps the file's tick and allows no run.
  EXPECT_FALSE(D.Ticked(3));
  EXPECT_EQ(Config->Current.Drives.Entries[3].Selected, 1);
  EXPECT_EQ(View.Controls, Idle(false));
  Main.lvDrivesChange(3, true);
  EXPECT_EQ(View.DriveTicks, (std::vector<std::pair<int, bool>>{{3, false}}));
  EXPECT_FALSE(D.Ticked(3));
  EXPECT_TRUE(View.Questions.empty());

  // E: asks, naming the folder; a no leaves it unticked and is asked again next time.
  View.DriveTicks.clear();
  Main.lvDrivesChange(2, true);
  ASSERT_EQ(View.Questions.size(), 1u);
  EXPECT_NE(View.Questions[0].find("E:"), std::string::npos) << View.Questions[0];
  EXPECT_NE(View.Questions[0].find("/mnt/E"), std::string::npos) << View.Questions[0];
  EXPECT_EQ(Config->Current.Drives.Entries[2].Selected, 0);
  EXPECT_EQ(View.DriveTicks, (std::vector<std::pair<int, bool>>{{2, false}}));
  EXPECT_EQ(View.Controls, Idle(false));
  View.Answer = [] { return true; };
  Main.lvDrivesChange(2, true);
  EXPECT_EQ(View.Questions.size(), 2u);
  EXPECT_EQ(Config->Current.Drives.Entries[2].Selected, 1);
  EXPECT_EQ(View.Controls, Idle(true));
  // Once agreed, unticking and ticking again asks nothing.
  Main.lvDrivesChange(2, false);
  Main.lvDrivesChange(2, true);
  EXPECT_EQ(View.Questions.size(), 2u);
  EXPECT_EQ(Config->Current.Drives.Entries[2].Selected, 1);
  // An inside drive never asks.
  Main.lvDrivesChange(0, true);
  EXPECT_EQ(View.Questions.size(), 2u);
  EXPECT_EQ(Config->Current.Drives.Entries[0].Selected, 1);

  // The finder searches what is ticked, and never the refused drive.
  Fs.AddFile("E:\\game\\save.twtest", 10);
  Fs.AddFile("Z:\\home\\u\\thesis.twtest", 10);
  Config->Current.DeleteFiles.ConformationDialog = 0;
  Main.btnRunClick();
  Finish();
  EXPECT_FALSE(Fs.Exists("E:\\game\\save.twtest"));
  EXPECT_TRUE(Fs.Exists("Z:\\home\\u\\thesis.twtest"));
}

// While a modal window of the main window is open, no action of the main window takes
// effect, whatever triggers it; the run goes on as the dialog decides.
TEST_F(MainWindowTest, ActionsAreRefusedWhileAModalWindowIsOpen) {
  const TGlobalVars SavedVars = GlobalVars;
  GlobalVars.HelpContectLink = "help";
  // Every action the window offers, and how to tell that it took effect.
  const std::vector<std::pair<const char*, std::function<void()>>> Actions = {
      {"Cancel", [&] { Main.bbtnCancelClick(); }},
      {"Run", [&] { Main.btnRunClick(); }},
      {"Close", [&] { Main.bbtnCloseClick(); }},
      {"FormClose", [&] { EXPECT_FALSE(Main.FormClose()); }},
      {"Options", [&] { Main.btnOptionsClick(); }},
      {"About", [&] { Main.miAboutClick(); }},
      {"Language", [&] { Main.miGermanClick(); }},
      {"Help", [&] { Main.OpenHelp(TTWHelpItem::miHomepage); }},
      {"Drive", [&] { Main.lvDrivesChange(1, true); }},
  };
  auto TryAll = [&](const char* Where) {
    SCOPED_TRACE(Where);
    EXPECT_TRUE(Main.ModalOpen());
    const size_t Ticks = View.DriveTicks.size();
    for (const auto& [Name, Act] : Actions) {
      SCOPED_TRACE(Name);
      Act();
    }
    EXPECT_FALSE(Main.Canceled());
    EXPECT_EQ(View.CloseRequests, 0);
    EXPECT_EQ(View.OptionsShown + View.AboutShown, 0);
    EXPECT_TRUE(View.Translated.empty());
    EXPECT_TRUE(Fs.Opened.empty());
    EXPECT_EQ(Config->Current.Drives.Entries[1].Selected, 0);
    // The refused tick is shown as it was.
    ASSERT_EQ(View.DriveTicks.size(), Ticks + 1);
    EXPECT_EQ(View.DriveTicks.back(), std::make_pair(1, false));
  };
  Open();
  View.Review = [&](TTWFileList& L) {
    TryAll("review");
    for (int I = 0; I < L.Count(); ++I) L.Items(I).Checked = true;
    return true;
  };
  View.Report = [&](TTWFileList&, bool Canceled) {
    EXPECT_FALSE(Canceled);
    TryAll("report");
  };
  Main.btnRunClick();
  Finish();
  // Next still deleted what was ticked, and the run ended as usual.
  EXPECT_EQ(View.Dialogs, (std::vector<std::string>{"FoundFiles", "DeletedFiles"}));
  EXPECT_EQ(Remaining(), 0);
  EXPECT_EQ(View.Label, " Finished");
  EXPECT_FALSE(Main.ModalOpen());

  // Options and About count as well; the run does not start behind them.
  View.InOptions = [&] {
    Main.btnRunClick();
    Main.miAboutClick();
  };
  Main.btnOptionsClick();
  EXPECT_EQ(View.OptionsShown, 1);
  EXPECT_EQ(View.AboutShown, 0);
  EXPECT_FALSE(Main.RunActive());
  // Outside any modal window the actions work again.
  Main.miAboutClick();
  Main.OpenHelp(TTWHelpItem::miHomepage);
  EXPECT_EQ(View.AboutShown, 1);
  EXPECT_EQ(Fs.Opened, std::vector<std::string>{"help"});
  // Options are never opened during a run.
  View.Review = [&](TTWFileList&) { return false; };
  Main.btnRunClick();
  Main.btnOptionsClick();
  EXPECT_EQ(View.OptionsShown, 1);
  Finish();
  GlobalVars = SavedVars;
}

TEST_F(MainWindowTest, DriveIcons) {
  EXPECT_EQ(TTWDriveList::IconFor(DRIVE_FIXED), 0);
  EXPECT_EQ(TTWDriveList::IconFor(DRIVE_REMOVABLE), 2);
  EXPECT_EQ(TTWDriveList::IconFor(DRIVE_REMOTE), 1);
  EXPECT_EQ(TTWDriveList::IconFor(DRIVE_CDROM), 1);
}

TEST_F(MainWindowTest, ReviewConfirmedDeletesOnlyTheTicked) {
  Open();
  bool ArrivedUnticked = false;
  View.Review = [&](TTWFileList& L) {
    // The review list is shown in the running state, and its entries arrive unticked.
    EXPECT_EQ(View.Controls, Running());
    EXPECT_TRUE(Main.ThreadFind() && !Main.ThreadDelete());
    ArrivedUnticked = L.Count() == 5;
    for (int I = 0; I < L.Count(); ++I) {
      ArrivedUnticked = ArrivedUnticked && !L.Items(I).Checked;
      L.Items(I).Checked = L.Items(I).Path.str().ends_with("one.twtest") ||
                           L.Items(I).Path.str().ends_with("four.twtest");
    }
    return true;
  };
  int Listed = -1;
  View.Report = [&](TTWFileList& L, bool) {
    Listed = 0;
    for (int I = 0; I < L.Count(); ++I) Listed += L.Items(I).Checked && L.Items(I).Deleted;
  };
  Main.btnRunClick();
  EXPECT_EQ(View.Label, " Find Files:");
  EXPECT_EQ(View.Controls, Running());
  // Close is refused while any run object exists, and nothing is saved.
  EXPECT_FALSE(Main.FormClose());
  EXPECT_FALSE(Saved());
  // A second Run does nothing while one is under way.
  Main.btnRunClick();
  Finish();
  EXPECT_TRUE(ArrivedUnticked);
  EXPECT_EQ(View.Dialogs, (std::vector<std::string>{"FoundFiles", "DeletedFiles"}));
  EXPECT_EQ(Listed, 2);
  EXPECT_FALSE(Fs.Exists(kFiles[0]));
  EXPECT_FALSE(Fs.Exists(kFiles[3]));
  EXPECT_EQ(Remaining(), 3);
  EXPECT_EQ(View.Repaints, 2);
  EXPECT_EQ(View.WorkersStarting, 2);
  EXPECT_EQ(View.Label, " Finished");
  EXPECT_EQ(View.Value, " ");
  EXPECT_EQ(View.Controls, Idle(true));
  EXPECT_FALSE(Main.RunActive());
  EXPECT_EQ(View.CloseRequests, 0);
}

TEST_F(MainWindowTest, ReviewOffDeletesEverythingFound) {
  Config->Current.DeleteFiles.ConformationDialog = 0;
  Open();
  Main.btnRunClick();
  Finish();
  EXPECT_EQ(View.Dialogs, std::vector<std::string>{"DeletedFiles"});
  EXPECT_EQ(Remaining(), 0);
  EXPECT_TRUE(Fs.Exists("C:\\data\\keep.txt"));
  EXPECT_EQ(View.Label, " Finished");
}

TEST_F(MainWindowTest, DeclinedReviewCancelsTheRun) {
  Open();
  View.Review = [](TTWFileList& L) {
    for (int I = 0; I < L.Count(); ++I) L.Items(I).Checked = true;
    return false;
  };
  Main.btnRunClick();
  Finish();
  EXPECT_EQ(View.Dialogs, std::vector<std::string>{"FoundFiles"});
  EXPECT_EQ(Remaining(), 5);
  EXPECT_TRUE(Main.Canceled());
  EXPECT_EQ(View.Label, " Canceled");
  EXPECT_EQ(View.Value, " ");
  EXPECT_EQ(View.Repaints, 1);
  EXPECT_EQ(View.Controls, Idle(true));
}

TEST_F(MainWindowTest, CancelWhileFinding) {
  Open();
  Main.btnRunClick();
  // The finder waits on its first status text until this thread handles it.
  Main.bbtnCancelClick();
  EXPECT_EQ(View.Label, " Canceled");
  EXPECT_EQ(View.Value, " ");
  Finish();
  EXPECT_TRUE(View.Dialogs.empty());
  EXPECT_EQ(Remaining(), 5);
  EXPECT_EQ(View.Label, " Canceled");
  EXPECT_FALSE(Main.ThreadFind() || Main.RunList());
  EXPECT_EQ(View.Controls, Idle(true));
}

TEST_F(MainWindowTest, CancelWhileDeleting) {
  Config->Current.DeleteFiles.ConformationDialog = 0;
  Open();
  // Cancel as the second removal is announced: it still goes ahead, the rest do not.
  int Announced = 0;
  View.OnValue = [&](const std::string& Text) {
    if (View.Label != " Delete Files:" || Text == " ") return;
    EXPECT_TRUE(Main.ThreadFind() && Main.ThreadDelete());  // the finder's object stays
    if (++Announced == 2) Main.bbtnCancelClick();
  };
  int Listed = 0;
  View.Report = CountGone(Listed);
  Main.btnRunClick();
  Finish();
  EXPECT_EQ(View.Dialogs, std::vector<std::string>{"DeletedFiles canceled"});
  EXPECT_EQ(Listed, 2);
  EXPECT_EQ(Remaining(), 3);
  EXPECT_EQ(View.Label, " Finished");
}

// With the statuses published as in the program, a path the delete thread published
// before it saw the Cancel never shows after it: the fields say the run was cancelled
// until it ends, and what is reported as deleted is what went.
TEST_F(MainWindowTest, PublishedStatusesAfterCancelLeaveTheFieldsCanceled) {
  TTWMainWindow Published{View, &Receiver};
  Handling = &Published;
  View.Main = &Published;
  Config->Current.DeleteFiles.ConformationDialog = 0;
  Fs.OnDeleteFile = [](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  Published.FormCreate();
  Published.FormShow();
  bool canceled = false;
  std::vector<std::string> after;
  View.OnValue = [&](const std::string& Text) {
    if (canceled && Text != " ") after.push_back(Text);
    if (!canceled && View.Label == " Delete Files:" && Text != " ") {
      // Cancel once the thread has published the next path: that one is still to come.
      const uint64_t seen = Receiver.Stats().Published;
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (Receiver.Stats().Published == seen && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
      canceled = true;
      Published.bbtnCancelClick();
    }
  };
  int Listed = 0;
  View.Report = CountGone(Listed);
  Published.btnRunClick();
  Receiver.RunUntil([&] { return !Published.RunActive(); });
  Fs.OnDeleteFile = nullptr;
  Handling = &Main;
  View.Main = &Main;
  EXPECT_TRUE(canceled);
  EXPECT_TRUE(after.empty()) << after.front();
  EXPECT_EQ(View.Dialogs, std::vector<std::string>{"DeletedFiles canceled"});
  EXPECT_EQ(Listed, 5 - Remaining());
  EXPECT_EQ(Remaining(), 3);  // the one shown, and the one in hand at the Cancel
  EXPECT_EQ(View.Label, " Finished");
}

TEST(RunProgressTest, Texts) {
  const struct {
    int64_t Bytes;
    const char* Text;
  } Amounts[] = {{0, "0 bytes"},
                 {1, "1 byte"},
                 {1023, "1,023 bytes"},
                 {1024, "1.0 KB"},
                 {5000, "4.9 KB"},
                 {1048524, "1,023.9 KB"},
                 {1048525, "1.0 MB"},  // 1023.95 KB and more rounds into the next unit
                 {59454259, "56.7 MB"},
                 {int64_t{1288490189}, "1.2 GB"},
                 {int64_t{5} << 50, "5,120.0 TB"}};
  for (const auto& A : Amounts) EXPECT_EQ(AmountText(A.Bytes), A.Text) << A.Bytes;
  const struct {
    int64_t Count;
    const char* Text;
  } Counts[] = {{0, "0"},        {999, "999"},        {1000, "1,000"},
                {1234, "1,234"}, {123456, "123,456"}, {1234567, "1,234,567"}};
  for (const auto& C : Counts) EXPECT_EQ(CountText(C.Count), C.Text) << C.Count;
  EXPECT_EQ(FoundSoFarText(1, 10), "1 entry, 10 bytes");
  EXPECT_EQ(FoundSoFarText(1234, 59454259), "1,234 entries, 56.7 MB");
  EXPECT_EQ(DeletedSoFarText(12, 340), "12 of 340 done");
  const struct {
    TTWRunOutcome Outcome;
    bool ToTrash;
    const char* Text;
  } Outcomes[] = {
      {{1234, 59454259, 0}, false, "1,234 files, 56.7 MB freed"},
      {{1, 10, 0}, false, "1 file, 10 bytes freed"},
      {{0, 0, 3}, false, "0 files, 0 bytes freed; 3 could not be deleted"},
      {{2, 2048, 1}, true, "2 files, 2.0 KB moved to the trash; 1 could not be deleted"}};
  for (const auto& O : Outcomes) EXPECT_EQ(OutcomeText(O.Outcome, O.ToTrash), O.Text);
  // Where the decimal mark is a comma, the thousands take a point.
  TTWHelper H;
  H.SetDecimalSeparator(",");
  Helper = &H;
  EXPECT_EQ(AmountText(1288490189), "1,2 GB");
  EXPECT_EQ(CountText(1234567), "1.234.567");
  Helper = nullptr;
}

// Beside the path the status counts what was found so far, then how far the deletion is,
// and at the end what was freed, never leaving out a file that could not be deleted.
TEST_F(MainWindowTest, StatusCountsTheRunAndItsOutcome) {
  const struct {
    uint8_t Method;
    const char* Refuse;
    const char* Outcome;
  } Cases[] = {{0, "", "5 files, 4.9 KB freed"},
               {0, "C:\\data\\two.twtest", "4 files, 3.9 KB freed; 1 could not be deleted"},
               {2, "", "5 files, 4.9 KB freed"},
               {1, "", "5 files, 4.9 KB moved to the trash"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Outcome);
    View = TMainView();
    View.Main = &Main;
    for (const char* F : kFiles) Fs.AddFile(F, 1000);
    Fs.Refuse = C.Refuse;
    Config->Current.DeleteFiles.DeleteMethod = C.Method;
    Config->Current.DeleteFiles.ConformationDialog = 0;
    // A count never runs ahead of what has gone (or stayed for good, as the refused file).
    std::vector<int> Done;
    View.OnCount = [&](const std::string& Text) {
      int N = -1;
      if (Text.find(" of 5 done") == std::string::npos) return;
      std::sscanf(Text.c_str(), "%d", &N);
      Done.push_back(N);
      EXPECT_LE(N, 5 - Remaining() + (*C.Refuse ? 1 : 0)) << Text;
    };
    Open();
    Main.btnRunClick();
    Finish();
    ASSERT_GE(View.Counts.size(), 3u);
    EXPECT_EQ(View.Counts.front(), "0 entries, 0 bytes");
    // Finds are counted up to all five; then the deletion, up to the last one begun.
    const auto begun = std::find(View.Counts.begin(), View.Counts.end(), "0 of 5 done");
    ASSERT_NE(begun, View.Counts.begin());
    ASSERT_NE(begun, View.Counts.end());
    EXPECT_EQ(*(begun - 1), "5 entries, 4.9 KB");
    for (auto I = View.Counts.begin() + 1; I != begun; ++I)
      EXPECT_NE(I->find("entr"), std::string::npos);
    // One count as the deletion begins, then one with each path shown, rising to at most
    // the four before the last.
    ASSERT_EQ(Done.size(), 6u);
    EXPECT_EQ(Done.front(), 0);
    EXPECT_TRUE(std::is_sorted(Done.begin(), Done.end()));
    EXPECT_LE(Done.back(), 4);
    EXPECT_EQ(std::vector<std::string>(begun, View.Counts.end() - 1).size(), Done.size());
    EXPECT_EQ(View.Counts.back(), C.Outcome);
    EXPECT_EQ(View.Label, " Finished");
  }
  // A cancel empties the field; so does a declined review.
  View = TMainView();
  View.Main = &Main;
  Config->Current.DeleteFiles.ConformationDialog = 1;
  View.Review = [](TTWFileList&) { return false; };
  Main.btnRunClick();
  Finish();
  EXPECT_EQ(View.Counts.back(), "");
}

// A run that worked longer than a few seconds says so on the desktop when it waits for the
// review or ends while the window is not active; the time spent in the review is not work.
TEST_F(MainWindowTest, NotificationWhenALongRunEndsAway) {
  const struct {
    uint32_t FindMs, ReviewMs, DeleteMs;
    bool Active;
    std::vector<std::string> Dialogs;
  } Cases[] = {
      {6000,
       0,
       0,
       false,
       {"Notify Found files wait for your review: 5 entries, 4.9 KB", "FoundFiles",
        "Notify Cleaning finished: 5 files, 4.9 KB freed", "DeletedFiles"}},
      {2000,
       60000,
       3500,
       false,
       {"FoundFiles", "Notify Cleaning finished: 5 files, 4.9 KB freed", "DeletedFiles"}},
      {2000, 60000, 2000, false, {"FoundFiles", "DeletedFiles"}},
      {6000, 0, 6000, true, {"FoundFiles", "DeletedFiles"}},
  };
  for (const auto& C : Cases) {
    View = TMainView();
    View.Main = &Main;
    for (const char* F : kFiles) Fs.AddFile(F, 1000);
    View.Active = C.Active;
    bool FindTimed = false, DeleteTimed = false;
    View.OnCount = [&](const std::string& Text) {
      if (Text == "0 entries, 0 bytes") FindTimed = false;
      if (!FindTimed && Text.find("entr") != std::string::npos && Text != "0 entries, 0 bytes") {
        Fs.Ticks += C.FindMs;
        FindTimed = true;
      }
      // The deletion's time, once, as it begins.
      if (Text == "0 of 5 done" && !DeleteTimed) {
        Fs.Ticks += C.DeleteMs;
        DeleteTimed = true;
      }
    };
    View.Review = [&](TTWFileList& L) {
      Fs.Ticks += C.ReviewMs;
      for (int I = 0; I < L.Count(); ++I) L.Items(I).Checked = true;
      return true;
    };
    Open();
    Main.btnRunClick();
    Finish();
    EXPECT_EQ(View.Dialogs, C.Dialogs) << C.FindMs << "/" << C.DeleteMs;
  }
}

// A view that keeps what the system chooser and the status detail were last told.
struct TSystemsView : TMainView {
  std::vector<TTWSystemItem> Items;
  int Current = -2;
  int DrivesShown = 0;
  std::string Detail;
  void ShowSystems(const std::vector<TTWSystemItem>& I, int C) override {
    Items = I;
    Current = C;
  }
  void ShowDrives() override { ++DrivesShown; }
  void ShowStatusDetail(const std::string& T) override { Detail = T; }
};

// A main window of its own over View, with the receiver that hands it its workers'
// messages.
struct TOwnWindow {
  explicit TOwnWindow(TMainView& View) : W(View, &R) { View.Main = &W; }
  TTWMessageReceiver R{[this](uint32_t M, TTWWParam A, TTWLParam B) -> TTWLResult {
    W.HandleMessage(M, A, B);
    return 0;
  }};
  TTWMainWindow W;
};

// The systems found are listed, one that cannot be worked on with why; a switch opens the
// chosen one, lists its drives with the ticks their letters had, and is remembered for the
// next start. Nothing switches during a run, behind a modal window, or to an unusable one.
TEST_F(MainWindowTest, SwitchesBetweenWindowsSystems) {
  auto System = [](const char* Name, TTWSystemSource Source, const char* Path) {
    TTWWindowsSystem S;
    S.Name = Name;
    S.Source = Source;
    S.Path = Path;
    return S;
  };
  const TTWWindowsSystem Wine = System("Wine", TTWSystemSource::Wine, "/home/u/.wine");
  const TTWWindowsSystem Game = System("Portal 2", TTWSystemSource::Steam, "/games/pfx");
  TTWWindowsSystem Foreign = System("Other", TTWSystemSource::Bottles, "/b/other");
  Foreign.Problem = TTWSystemProblem::NotOwned;
  Fs.Found = {Wine, Game, Foreign};
  const std::string Choice = (FDir / "system-choice").string();
  {
    TSystemsView V;
    TOwnWindow Own(V);
    TTWMainWindow& W = Own.W;
    TTWMessageReceiver& R = Own.R;
    const std::vector<TTWSystemItem>& Items = V.Items;
    const int& Current = V.Current;
    const int& DrivesShown = V.DrivesShown;
    W.FormCreate();
    W.FormShow();
    // Two can be worked on: both, one after the other, come last.
    EXPECT_EQ(Items,
              (std::vector<TTWSystemItem>{{"Wine (/home/u/.wine)", true, ""},
                                          {"Portal 2 (/games/pfx)", true, ""},
                                          {"Other (/b/other)", false, "is owned by another user"},
                                          {"All Windows systems, one after the other", true, ""}}));
    EXPECT_EQ(Current, 0);
    EXPECT_EQ(&Platform(), &Fs);
    // Refused: the unusable one, the one in use, and anything behind a modal window.
    EXPECT_FALSE(W.ChooseSystem(2));
    EXPECT_FALSE(W.ChooseSystem(0));
    bool Behind = true;
    V.InOptions = [&] { Behind = W.ChooseSystem(1); };
    W.btnOptionsClick();
    EXPECT_FALSE(Behind);
    EXPECT_EQ(&Platform(), &Fs);
    EXPECT_TRUE(Fs.SystemsOpened.empty());
    EXPECT_FALSE(fs::exists(Choice));
    // The game's system: C: keeps its tick, E: is new and unticked.
    ASSERT_TRUE(W.ChooseSystem(1));
    EXPECT_EQ(Current, 1);
    EXPECT_EQ(DrivesShown, 1);
    EXPECT_NE(&Platform(), &Fs);
    EXPECT_EQ(Platform().CurrentSystem().Path, "/games/pfx");
    ASSERT_EQ(W.Drives().Count(), 2);
    EXPECT_EQ(W.Drives().Item(0).Entry->Letter, 'C');
    EXPECT_TRUE(W.Drives().Ticked(0));
    EXPECT_EQ(W.Drives().Item(1).Entry->Letter, 'E');
    EXPECT_FALSE(W.Drives().Ticked(1));
    EXPECT_EQ(Config->Current.Drives.Entries.size(), 2u);
    // The browsers are the chosen system's: the finder and Options see its Chrome, and the
    // defaults follow; the user's own choices stay.
    EXPECT_EQ(Config->Installed.Chrome, 1);
    EXPECT_EQ(Config->Defaults.Browsers.Chrome, 1);
    EXPECT_EQ(Config->Current.Browsers.Chrome, 0);
    std::string Data;
    ASSERT_TRUE(Fs.ReadWholeFile(Choice, Data));
    EXPECT_EQ(Data, "/games/pfx\n");
    // A run works on the chosen system, and no switch happens during it.
    W.btnRunClick();
    EXPECT_FALSE(W.ChooseSystem(0));
    R.RunUntil([&] { return !W.RunActive(); });
    EXPECT_EQ(Current, 1);
  }
  // The window gone, the platform it was made with is back.
  EXPECT_EQ(&Platform(), &Fs);
  // The next start opens the remembered system, and writes nothing.
  Fs.SystemsOpened.clear();
  {
    TSystemsView V;
    TOwnWindow Own(V);
    TTWMainWindow& W = Own.W;
    W.FormCreate();
    EXPECT_EQ(Fs.SystemsOpened, std::vector<std::string>{"/games/pfx"});
    EXPECT_EQ(V.Current, 1);
    EXPECT_EQ(W.Drives().Count(), 2);
    EXPECT_EQ(Config->Installed.Chrome, 1);
    // Back on a system without it, Chrome is gone again.
    ASSERT_TRUE(W.ChooseSystem(0));
    EXPECT_EQ(Config->Installed.Chrome, 0);
    EXPECT_EQ(Config->Defaults.Browsers.Chrome, 0);
  }
  EXPECT_EQ(&Platform(), &Fs);
}

// Every system that can be worked on, one after the other: the chooser offers it after the
// systems found; a run finds in each with its own drives as each ticks them by default,
// the review shows every entry marked with its system, each entry is deleted through its
// own system's platform (the same path in another system is another file), and the end
// gives the total over the systems and each one's beside it.
TEST_F(MainWindowTest, RunsOverEverySystem) {
  auto System = [](const char* Name, const char* Path, TTWSystemProblem Problem) {
    TTWWindowsSystem S;
    S.Name = Name;
    S.Path = Path;
    S.Problem = Problem;
    return S;
  };
  Fs.Found = {System("Wine", "/home/u/.wine", TTWSystemProblem::None),
              System("Portal 2", "/games/pfx", TTWSystemProblem::None),
              System("Other", "/b/other", TTWSystemProblem::NotOwned),
              System("Gone", "/gone/pfx", TTWSystemProblem::None)};
  Fs.Lay = [](TSystemPlatform& P) {
    if (P.System.Path == "/gone/pfx") P.Gone = "The folder is gone.";
    const bool Game = P.System.Path == "/games/pfx";
    // Files of different systems are different objects.
    const uint64_t Dev = Game ? 2 : 3;
    P.AddFile("C:\\data\\same.twtest", Game ? 4000 : 40).Id.Dev = Dev;
    if (Game) {
      P.AddFile("C:\\data\\game.twtest", 2048).Id.Dev = Dev;
      // E: is not ticked by default: never searched.
      P.AddFile("E:\\elsewhere.twtest", 10).Id.Dev = Dev;
    } else {
      P.AddFile("C:\\data\\wine.twtest", 1000).Id.Dev = Dev;
    }
  };
  TSystemsView V;
  TOwnWindow Own(V);
  TTWMainWindow& W = Own.W;
  TTWMessageReceiver& R = Own.R;
  const std::vector<TTWSystemItem>& Items = V.Items;
  const int& Current = V.Current;
  const std::string& Detail = V.Detail;
  W.FormCreate();
  W.FormShow();
  ASSERT_EQ(Items.size(), 5u);
  EXPECT_EQ(Items[4], (TTWSystemItem{"All Windows systems, one after the other", true, ""}));
  EXPECT_EQ(W.AllSystemsIndex(), 4);
  ASSERT_TRUE(W.ChooseSystem(4));
  EXPECT_FALSE(W.ChooseSystem(4));
  EXPECT_TRUE(W.AllSystems());
  EXPECT_EQ(Current, 4);
  EXPECT_EQ(W.Drives().Count(), 0);
  EXPECT_TRUE(V.Controls.RunEnabled);
  // Nothing is opened before a run, nor remembered.
  EXPECT_TRUE(Fs.Platforms.empty());
  EXPECT_FALSE(fs::exists(FDir / "system-choice"));

  std::vector<std::string> Reviewed;
  V.Review = [&](TTWFileList& L) {
    for (int I = 0; I < L.Count(); ++I) {
      const int S = L.SystemOf(I);
      Reviewed.push_back((S < 0 ? std::string("?") : L.Systems()[static_cast<size_t>(S)].Name) +
                         " " + L.Items(I).Path.str());
      // The game's copy of the shared name stays.
      L.Items(I).Checked = !(S == 1 && L.Items(I).Path == "C:\\data\\same.twtest");
    }
    // The review works on the window's platform; each entry names its own.
    EXPECT_EQ(&Platform(), &Fs);
    EXPECT_EQ(&L.PlatformOf(0), Fs.Platforms.at(0));
    return true;
  };
  bool Checked = false;
  V.Report = [&](TTWFileList&, bool Canceled) {
    EXPECT_FALSE(Canceled);
    // The one that went was opened, found gone and passed by.
    ASSERT_EQ(Fs.Platforms.size(), 3u);
    TSystemPlatform& Wine = *Fs.Platforms[0];
    TSystemPlatform& Game = *Fs.Platforms[1];
    EXPECT_FALSE(Wine.Exists("C:\\data\\same.twtest"));
    EXPECT_FALSE(Wine.Exists("C:\\data\\wine.twtest"));
    EXPECT_TRUE(Game.Exists("C:\\data\\same.twtest"));
    EXPECT_FALSE(Game.Exists("C:\\data\\game.twtest"));
    EXPECT_TRUE(Game.Exists("E:\\elsewhere.twtest"));
    // Nothing of the window's own system was touched.
    EXPECT_EQ(Remaining(), 5);
    Checked = true;
  };
  // The paths in the status say whose they are, in both phases.
  std::set<std::string> Marks;
  V.OnValue = [&](const std::string& T) {
    if (T.size() > 1) Marks.insert(T.substr(0, T.find(']') + 1));
  };
  W.btnRunClick();
  R.RunUntil([&] { return !W.RunActive(); });
  EXPECT_TRUE(Checked);
  EXPECT_EQ(Marks, (std::set<std::string>{" [Portal 2]", " [Wine]"}));
  std::sort(Reviewed.begin(), Reviewed.end());
  EXPECT_EQ(Reviewed, (std::vector<std::string>{
                          "Portal 2 C:\\data\\game.twtest", "Portal 2 C:\\data\\same.twtest",
                          "Wine C:\\data\\same.twtest", "Wine C:\\data\\wine.twtest"}));
  ASSERT_FALSE(V.Counts.empty());
  EXPECT_EQ(V.Counts.back(), "3 files, 3.0 KB freed in 2 Windows systems");
  EXPECT_EQ(Detail, "Wine: 2 files, 1.0 KB freed\nPortal 2: 1 file, 2.0 KB freed");
  EXPECT_EQ(V.Label, " Finished");
  // The chooser now shows why the one that went was passed by.
  EXPECT_FALSE(Items.at(3).Enabled);
  EXPECT_NE(Items.at(3).Why, "");
  // The run's systems are closed; the window is back on its own.
  EXPECT_EQ(&Platform(), &Fs);
  // Back to one system: its drives again, as they were.
  ASSERT_TRUE(W.ChooseSystem(0));
  EXPECT_FALSE(W.AllSystems());
  EXPECT_EQ(Current, 0);
  EXPECT_EQ(W.Drives().Count(), 2);
  EXPECT_TRUE(W.Drives().Ticked(0));
}

// The totals of one system's entries, or of the whole list, as both front ends count them.
TEST(RunTotals, CountWhatWasFoundAndWhatTheDeletionDid) {
  TTWRecordConfig Settings;
  TTWFileList L(Settings);
  struct {
    const char* Path;
    int64_t Size;
    bool Checked, Deleted;
    TTWFailure Failure;
  } const Entries[] = {{"C:\\a", 10, true, true, TTWFailure::None},
                       {"C:\\b", 20, true, false, TTWFailure::AccessDenied},
                       {"C:\\c", 40, true, false, TTWFailure::None},
                       {"C:\\d", 80, false, false, TTWFailure::None}};
  for (const auto& E : Entries) {
    L.Add(E.Path, E.Size, TW_KIND_FILE, 0);
    TTWRecordFile& R = L.Items(L.Count() - 1);
    R.Checked = E.Checked;
    R.Deleted = E.Deleted;
    R.Failure = E.Failure;
  }
  const TTWRunTotals All = SumEntries(L);
  EXPECT_EQ(All.Entries, 4);
  EXPECT_EQ(All.Size, 150);
  EXPECT_EQ(All.Deletion.Ticked, 3);
  EXPECT_EQ(All.Deletion.Deleted, 1);
  EXPECT_EQ(All.Deletion.Failed, 1);
  EXPECT_EQ(All.Deletion.NotReached, 1);
  EXPECT_EQ(All.Deletion.Freed, 10);
  const TTWRunTotals Part = SumEntries(L, 1, 3);
  EXPECT_EQ(Part.Entries, 2);
  EXPECT_EQ(Part.Size, 60);
  EXPECT_EQ(Part.Deletion.Deleted, 0);
  TTWRunTotals Sum = SumEntries(L, 0, 1);
  Sum.Add(SumEntries(L, 1, -1));
  EXPECT_EQ(Sum.Entries, All.Entries);
  EXPECT_EQ(Sum.Size, All.Size);
  EXPECT_EQ(Sum.Deletion.Freed, All.Deletion.Freed);
  EXPECT_EQ(Sum.Deletion.NotReached, All.Deletion.NotReached);
}

// The remembered choice is one line of a small file; anything else is no choice.
TEST_F(MainWindowTest, RememberedSystemFile) {
  const std::string F = (FDir / "system-choice").string();
  EXPECT_EQ(SystemChoiceFileName((FDir / "system.dat").string()), F);
  EXPECT_EQ(ReadSystemChoice(F), "");
  const struct {
    std::string Content, Read;
  } Cases[] = {{"/a/b\n", "/a/b"},
               {"/a/b\r\nmore\n", "/a/b"},
               {"", ""},
               {std::string("/a\0b\n", 6), ""},
               {std::string(5000, 'x'), ""}};
  for (const auto& C : Cases) {
    ASSERT_TRUE(Fs.ReplaceFile(F, C.Content));
    EXPECT_EQ(ReadSystemChoice(F), C.Read) << C.Content.size();
  }
  EXPECT_TRUE(WriteSystemChoice(F, "/games/pfx"));
  EXPECT_EQ(ReadSystemChoice(F), "/games/pfx");
  // A path with a line break is never written half.
  EXPECT_FALSE(WriteSystemChoice(F, "/a\nb"));
  EXPECT_EQ(ReadSystemChoice(F), "/games/pfx");
  // Another user's file decides nothing and is not written.
  Fs.Foreign = true;
  EXPECT_EQ(ReadSystemChoice(F), "");
  EXPECT_FALSE(WriteSystemChoice(F, "/other"));
  Fs.Foreign = false;
  EXPECT_EQ(ReadSystemChoice(F), "/games/pfx");
}

TEST_F(MainWindowTest, TwoRunsInARowTakeTheSettingsOfTheirStart) {
  Config->Current.DeleteFiles.ConformationDialog = 0;
  Config->Current.FileSearchMasks = {"one.twtest"};
  Open();
  std::vector<int> Counts;
  View.Report = [&](TTWFileList& L, bool) { Counts.push_back(L.Count()); };
  Main.btnRunClick();
  Finish();
  Config->Current.FileSearchMasks = {"*.twtest"};
  Main.btnRunClick();
  Finish();
  EXPECT_EQ(Counts, (std::vector<int>{1, 4}));
  EXPECT_EQ(Remaining(), 0);
}

TEST_F(MainWindowTest, MalformedMaskLeavesTheRunningStateAtOnce) {
  for (bool AutoRun : {false, true}) {
    SCOPED_TRACE(AutoRun ? "under autorun" : "from Run");
    View = TMainView();
    View.Main = &Main;
    Config->Current.FileSearchMasks = {"*.twtest", "[abc"};
    Open(AutoRun);
    Main.btnRunClick();
    EXPECT_EQ(View.Dialogs, std::vector<std::string>{"MaskError"});
    EXPECT_EQ(View.MaskError, "'[abc' is an invalid mask at (5)");
    EXPECT_FALSE(Main.RunActive());
    EXPECT_EQ(View.Controls, Idle(true));
    EXPECT_EQ(View.Closed, AutoRun);
    EXPECT_EQ(Saved(), AutoRun);
    EXPECT_EQ(Remaining(), 5);
  }
}

struct TAutoRunCase {
  const char* Name;
  bool Ticked, Review, Confirm;
  int Remaining;
  std::vector<std::string> Dialogs;
};

void PrintTo(const TAutoRunCase& C, std::ostream* Out) {
  *Out << C.Name;
}

class AutoRunTest : public MainWindowTest, public ::testing::WithParamInterface<TAutoRunCase> {};

TEST_P(AutoRunTest, RunsOnceMinimisedAndEndsTheProgram) {
  const TAutoRunCase& C = GetParam();
  Config->Current.DeleteFiles.ConformationDialog = C.Review ? 1 : 0;
  // An autorun starts even with no drive ticked (and then finds nothing on the drives).
  Config->Current.Drives.Entries = {{C.Ticked ? TTWBool(1) : TTWBool(0), 'C'}, {0, 'D'}};
  Main.FormCreate();
  Main.SetAutoRun(true);
  EXPECT_EQ(View.Controls.RunEnabled, C.Ticked);
  View.Review = [&](TTWFileList& L) {
    EXPECT_EQ(View.Minimized, 1);
    for (int I = 0; I < L.Count(); ++I) L.Items(I).Checked = true;
    return C.Confirm;
  };
  Main.FormShow();
  EXPECT_EQ(View.Minimized, 1);
  ASSERT_EQ(View.RunsQueued, 1);
  Main.btnRunClick();  // the queued run
  Finish();
  EXPECT_EQ(View.Dialogs, C.Dialogs);
  EXPECT_EQ(Remaining(), C.Remaining);
  // However the run ended, the window closed and the settings were saved.
  EXPECT_TRUE(View.Closed);
  EXPECT_TRUE(Saved());
  // Shown again (restored): nothing starts.
  Main.FormShow();
  EXPECT_EQ(View.RunsQueued, 1);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, AutoRunTest,
    ::testing::Values(TAutoRunCase{"ReviewConfirmed", true, true, true, 0, {"FoundFiles"}},
                      TAutoRunCase{"ReviewDeclined", true, true, false, 5, {"FoundFiles"}},
                      TAutoRunCase{"ReviewOff", true, false, true, 0, {}},
                      TAutoRunCase{"NoDriveTicked", false, true, true, 5, {"FoundFiles"}}),
    [](const ::testing::TestParamInfo<TAutoRunCase>& I) { return std::string(I.param.Name); });

TEST_F(MainWindowTest, WithoutAutoRunShowingStartsNothing) {
  Open(false);
  EXPECT_EQ(View.Minimized, 0);
  EXPECT_EQ(View.RunsQueued, 0);
}

TEST_F(MainWindowTest, StrayEndMessagesAreIgnored) {
  Open();
  EXPECT_TRUE(Main.HandleMessage(WM_FINDFINISHED, 0, 0));
  EXPECT_TRUE(Main.HandleMessage(WM_DELETEFINISHED, 0, 0));
  EXPECT_FALSE(Main.HandleMessage(WM_SHOWMAIN, 0, 0));
  EXPECT_TRUE(View.Dialogs.empty());
  EXPECT_FALSE(Main.RunActive());
  Main.WMShowStatus(nullptr);
  EXPECT_EQ(View.Value, " ");
}

TEST_F(MainWindowTest, LanguageItemsAndTheSwitch) {
  const struct {
    const char* Code;
    const char* Item;
  } Cases[] = {{"de", "miGerman"},  {"ja", "miJapanese"}, {"nl", "miDutch"},
               {"tr", "miTurkish"}, {"fr", "miFrench"},   {"en", "miEnglish"},
               {"pt", "miEnglish"}, {"", "miEnglish"},    {"de_DE", "miEnglish"},
               {"DE", "miEnglish"}};
  for (const auto& C : Cases) {
    Main.SelectLanguage(C.Code, false);
    EXPECT_EQ(std::string(LanguageItem(View.Ticked).Name), C.Item) << C.Code;
  }
  EXPECT_TRUE(View.Translated.empty());
  // The configured language's first two letters tick its item at creation.
  Config->Current.Language = "de_AT";
  Main.FormCreate();
  EXPECT_EQ(std::string(LanguageItem(View.Ticked).Name), "miGerman");
  EXPECT_TRUE(View.Translated.empty());
  EXPECT_EQ(Config->Current.Language, "de_AT");
  // A switch: the layer, the setting, this window, the names, then the others in order.
  const std::string Before = CurrentLanguage();
  Main.miFrenchClick();
  EXPECT_EQ(std::string(LanguageItem(View.Ticked).Name), "miFrench");
  EXPECT_EQ(CurrentLanguage(), "fr");
  EXPECT_EQ(Config->Current.Language, "fr");
  EXPECT_EQ(View.Translated,
            (std::vector<TTWWindow>{TTWWindow::Main, TTWWindow::About, TTWWindow::Options,
                                    TTWWindow::Select, TTWWindow::Deleted}));
  UseLanguage(Before);
  // The items' captions are the languages' names, with their codes.
  const char* const Names[] = {"Dutch", "English", "French", "German", "Japanese", "Turkish"};
  const char* const Codes[] = {"nl", "en", "fr", "de", "ja", "tr"};
  for (int I = 0; I < TW_LANGUAGE_COUNT; ++I) {
    EXPECT_EQ(std::string(LanguageItem(I).Caption), Names[I]);
    EXPECT_EQ(std::string(LanguageItem(I).Code), Codes[I]);
    EXPECT_EQ(LanguageItemFor(Codes[I]), I);
  }
}

TEST_F(MainWindowTest, HelpItemsOpenTheirBrandingValues) {
  const TGlobalVars Saved = GlobalVars;
  GlobalVars.HelpContectLink = "help";
  GlobalVars.HelpHowTosTutorialVideosLink = "howtos";
  GlobalVars.HelpHomePageLink = "home";
  GlobalVars.HelpMoreFreeToolsLink = "tools";
  GlobalVars.HelpCheckForUpdatesLink = "updates";
  GlobalVars.HelpSupportLink = "";
  for (TTWHelpItem I : {TTWHelpItem::miHomepage, TTWHelpItem::HowTosTutorialVideos1,
                        TTWHelpItem::HomePage1, TTWHelpItem::MoreFreeTools1,
                        TTWHelpItem::CheckforUpdates1, TTWHelpItem::ContactTechnicalSupport1})
    Main.OpenHelp(I);
  GlobalVars = Saved;
  EXPECT_EQ(Fs.Opened,
            (std::vector<std::string>{"help", "howtos", "home", "tools", "updates", ""}));
  EXPECT_EQ(RunCleanerCaption("Tidewell"), "Run Tidewell");
}

}  // namespace
