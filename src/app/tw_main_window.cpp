#include "app/tw_main_window.h"

#include "app/UtilFuncs.h"
#include "app/globals.h"
#include "app/tw_all_systems.h"
#include "app/tw_i18n.h"
#include "app/tw_languages.h"
#include "app/tw_run_progress.h"
#include "app/tw_shown_text.h"
#include "config/tw_config.h"
#include "delete/tw_random.h"
#include "delete/tw_thread_delete.h"
#include "search/Masks.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "search/tw_thread_find.h"

const std::string& HelpLink(TTWHelpItem Item) {
  switch (Item) {
    case TTWHelpItem::miHomepage:
      return GlobalVars.HelpContectLink;
    case TTWHelpItem::HowTosTutorialVideos1:
      return GlobalVars.HelpHowTosTutorialVideosLink;
    case TTWHelpItem::HomePage1:
      return GlobalVars.HelpHomePageLink;
    case TTWHelpItem::MoreFreeTools1:
      return GlobalVars.HelpMoreFreeToolsLink;
    case TTWHelpItem::CheckforUpdates1:
      return GlobalVars.HelpCheckForUpdatesLink;
    default:
      return GlobalVars.HelpSupportLink;
  }
}

std::string RunCleanerCaption(const std::string& Title) {
  return FormatText(Translate("Run %s"), {Title});
}

TTWMainWindow::TTWMainWindow(TTWMainView& View, TTWMessageTarget* Target)
    : FView(View), FTarget(Target) {}

TTWMainWindow::~TTWMainWindow() {
  // The threads go before the list they work on, the list before the systems it names.
  FThreadDelete.reset();
  FThreadFind.reset();
  FList.reset();
  CloseRunSystems();
  // The platform of the chosen system goes with the window; the one it was made with
  // comes back.
  if (FOpened && &Platform() == FOpened.get()) SetPlatform(FHost);
}

void TTWMainWindow::FormCreate() {
  // The configured language's item; nothing is applied.
  SelectLanguage(Config ? Config->Current.Language.substr(0, 2) : std::string(), false);
  // No run yet.
  FList.reset();
  FThreadFind.reset();
  FThreadDelete.reset();
  FCanceled = false;
  FAutoRun = false;
  // The shredder's generator.
  Randomize();
  // The systems, and the remembered one opened; then the drives of the one worked on.
  FindSystems();
  // Filling the list writes nothing back: the window is not showing yet.
  FDrives.Clear();
  if (Config) FDrives.Fill(Config->Current.Drives);
  UpdateRunEnabled(true);
}

void TTWMainWindow::FindSystems() {
  if (!FHost) FHost = &Platform();
  FSystems = FHost->FindSystems().Systems;
  const std::string current = Platform().CurrentSystem().Path;
  FCurrentSystem = -1;
  for (size_t i = 0; i < FSystems.size(); ++i)
    if (FSystems[i].Path == current) FCurrentSystem = static_cast<int>(i);
  if (Config) {
    const std::string remembered = ReadSystemChoice(SystemChoiceFileName(Config->FileName));
    for (size_t i = 0; i < FSystems.size(); ++i)
      if (!remembered.empty() && FSystems[i].Path == remembered &&
          static_cast<int>(i) != FCurrentSystem)
        OpenSystem(static_cast<int>(i));
  }
  ShowSystems();
}

int TTWMainWindow::AllSystemsIndex() const {
  int usable = 0;
  for (const TTWWindowsSystem& s : FSystems) usable += s.Usable() ? 1 : 0;
  return usable >= 2 ? static_cast<int>(FSystems.size()) : -1;
}

void TTWMainWindow::ShowSystems() {
  std::vector<TTWSystemItem> items;
  items.reserve(FSystems.size() + 1);
  for (const TTWWindowsSystem& s : FSystems) items.push_back(SystemItem(s));
  const int all = AllSystemsIndex();
  if (all >= 0) items.push_back({Translate("All Windows systems, one after the other"), true, ""});
  FView.ShowSystems(items, FAllSystems && all >= 0 ? all : FCurrentSystem);
}

bool TTWMainWindow::OpenSystem(int Index) {
  const TTWWindowsSystem& system = FSystems[static_cast<size_t>(Index)];
  if (!system.Usable() || !Config) return false;
  std::unique_ptr<TTWPlatform> opened = FHost->OpenSystem(system, FSystems);
  std::string why;
  if (!opened || !opened->SystemFound(why)) {
    // Changed since it was found: shown as it is now.
    if (opened) FSystems[static_cast<size_t>(Index)] = opened->CurrentSystem();
    if (FSystems[static_cast<size_t>(Index)].Usable()) {
      FSystems[static_cast<size_t>(Index)].Problem = TTWSystemProblem::Unreadable;
      FSystems[static_cast<size_t>(Index)].Detail = why;
    }
    return false;
  }
  // Nothing refers to the drive entries while they are built again.
  FDrives.Clear();
  SetPlatform(opened.get());
  FOpened = std::move(opened);
  FCurrentSystem = Index;
  FollowSystem(*Config);
  FConfirmedFolders.clear();
  return true;
}

bool TTWMainWindow::ChooseSystem(int Index) {
  if (RunActive() || ModalOpen() || !Config) {
    ShowSystems();
    return false;
  }
  if (Index >= 0 && Index == AllSystemsIndex()) {
    if (FAllSystems) return false;
    // Each system's own drives are searched, as each ticks them by default: the list of
    // one system's drives has nothing to say here.
    FAllSystems = true;
    FDrives.Clear();
    FView.ShowDrives();
    UpdateRunEnabled(true);
    ShowSystems();
    return true;
  }
  const bool back = FAllSystems && Index == FCurrentSystem;
  if (Index < 0 || Index >= static_cast<int>(FSystems.size()) ||
      (Index == FCurrentSystem && !back) || (!back && !OpenSystem(Index))) {
    ShowSystems();
    return false;
  }
  FAllSystems = false;
  FDrives.Fill(Config->Current.Drives);
  FView.ShowDrives();
  UpdateRunEnabled(true);
  ShowSystems();
  WriteSystemChoice(SystemChoiceFileName(Config->FileName),
                    FSystems[static_cast<size_t>(Index)].Path);
  return true;
}

void TTWMainWindow::FormShow() {
  // Shown once per process; a later show (restored from the task bar) starts nothing.
  const bool First = !FShown;
  FShown = true;
  if (!First || !FAutoRun) return;
  FView.Minimize();
  // The run starts from the message loop, not from inside the show; it does not ask
  // whether Run is enabled, so it starts even with no drive ticked.
  FView.QueueRun();
}

bool TTWMainWindow::FormClose() {
  // Refused while any run object exists, whatever asked: the menu, the button, the
  // system menu, the window manager, a key.
  if (FThreadFind || FThreadDelete || ModalOpen()) return false;
  if (Config) Config->Save();
  return true;
}

void TTWMainWindow::lvDrivesChange(int Index, bool Ticked) {
  if (!FShown || Index < 0 || Index >= FDrives.Count()) return;
  const bool Was = FDrives.Ticked(Index);
  if (Ticked == Was) return;  // a change of selection or focus, or the tick shown again
  // The finder reads the ticks while it runs; a refused drive is never ticked.
  if (RunActive() || ModalOpen() || !FDrives.Item(Index).Enabled) {
    FView.ShowDriveTick(Index, Was);
    return;
  }
  const TTWDriveItem& Item = FDrives.Item(Index);
  if (Ticked && Item.Reach == TTWDriveReach::Outside && !FConfirmedFolders.count(Item.HostFolder)) {
    bool Yes = false;
    {
      TModal Modal(*this);
      Yes = FView.ConfirmOutsideDrive(FormatText(
          Translate("Drive %s: leads to %s, a folder outside this Windows system. Files "
                    "there that match the search masks will be found and can be deleted.\n\n"
                    "Search this drive?"),
          {std::string(1, Item.Entry->Letter), ShownText(InterfaceText(Item.HostFolder))}));
    }
    // The item may have been shown otherwise while the question was open.
    if (!Yes) {
      FView.ShowDriveTick(Index, false);
      return;
    }
    FConfirmedFolders.insert(Item.HostFolder);
    FView.ShowDriveTick(Index, true);
  }
  FDrives.SetTicked(Index, Ticked);
  UpdateRunEnabled(true);
}

void TTWMainWindow::UpdateRunEnabled(bool Allow) {
  FControls.RunEnabled = Allow && (FAllSystems || FDrives.AnyTicked());
  FView.ApplyControls(FControls);
}

void TTWMainWindow::EnableControls(bool Idle) {
  FControls.RunVisible = Idle;
  FControls.CancelVisible = !Idle;
  FControls.CancelEnabled = !Idle;
  FControls.OptionsEnabled = Idle;
  FControls.CloseEnabled = Idle;
  FControls.LanguageEnabled = Idle;
  FControls.DrivesEnabled = Idle;
  if (Idle) {
    UpdateRunEnabled(true);
  } else {
    FControls.RunEnabled = false;
    FView.ApplyControls(FControls);
  }
}

void TTWMainWindow::SetStatusLabel(const std::string& Text) {
  FView.ShowStatusLabel(" " + Text);
}

void TTWMainWindow::SetStatusValue(const std::string& Text) {
  FView.ShowStatusValue(" " + Text);
}

void TTWMainWindow::SelectLanguage(const std::string& Code, bool Apply) {
  if (Apply && ModalOpen()) {
    // Refused: the item of the language in effect stays ticked.
    FView.TickLanguage(LanguageItemFor(Config ? Config->Current.Language.substr(0, 2) : ""));
    return;
  }
  // Exactly one item ticked: the code's, English for any other code.
  FView.TickLanguage(LanguageItemFor(Code));
  if (!Apply) return;
  // The layer, the setting, this window, the names, then the other windows in order.
  UseLanguage(Code);
  if (Config) Config->Current.Language = Code;
  FView.TranslateWindow(TTWWindow::Main);
  // The chooser's own item is a text of the program's.
  if (AllSystemsIndex() >= 0) ShowSystems();
  if (Helper) Helper->LoadNames();
  for (TTWWindow W : {TTWWindow::About, TTWWindow::Options, TTWWindow::Select, TTWWindow::Deleted})
    FView.TranslateWindow(W);
}

void TTWMainWindow::OpenHelp(TTWHelpItem Item) const {
  if (ModalOpen()) return;
  OpenLink(HelpLink(Item));
}

void TTWMainWindow::bbtnCloseClick() {
  if (ModalOpen()) return;
  FView.CloseWindow();
}

void TTWMainWindow::btnOptionsClick() {
  // Nothing may change the settings that a run reads.
  if (ModalOpen() || RunActive()) return;
  TModal Modal(*this);
  FView.ShowOptions();
}

void TTWMainWindow::miAboutClick() {
  if (ModalOpen()) return;
  TModal Modal(*this);
  FView.ShowAbout();
}

// --- The cleaning run

void TTWMainWindow::btnRunClick() {
  if (RunActive() || ModalOpen()) return;  // at most one run
  EnableControls(false);
  StartFind();
}

void TTWMainWindow::StartFind() {
  FCanceled = false;
  FSummed = 0;
  FFoundBytes = 0;
  FDeleteTotal = 0;
  FWorked = 0;
  FPhaseStart = Platform().GetTickCount();
  FView.ShowStatusDetail(std::string());
  try {
    FList = std::make_unique<TTWFileList>(Config->Current);
    SetStatusLabel(Translate("Find Files:"));
    if (FAllSystems) {
      OpenRunSystems();
      FRunSystem = 0;
      if (!FRunSystems.empty()) StartSystemFind(0);
    } else {
      FThreadFind = std::make_unique<TTWThreadFind>(FList.get(), *Config, FTarget);
    }
  } catch (const EMaskException& e) {
    // No end message will come for this run: leave the running state here.
    FThreadFind.reset();
    FList.reset();
    CloseRunSystems();
    SetStatusLabel(std::string());
    SetStatusValue(std::string());
    FView.ShowStatusCount(std::string());
    EnableControls(true);
    // The message in the interface language; the exception keeps its English text, and the
    // mask is the settings' own text.
    {
      TModal Modal(*this);
      FView.ShowMaskError(
          e.MaskText.empty() && e.Position == 0
              ? ShownText(InterfaceText(e.what()))
              : FormatText(Translate("'%s' is an invalid mask at (%d)"),
                           {ShownText(InterfaceText(e.MaskText)), std::to_string(e.Position)}));
    }
    if (FAutoRun) FView.CloseWindow();
    return;
  }
  FView.ShowStatusCount(FoundSoFarText(0, 0));
  if (!FThreadFind) {
    // None of the systems could be opened any more: a run that found nothing.
    WMFindFinished();
    return;
  }
  FView.WorkerStarting();
  FThreadFind->Resume();
}

void TTWMainWindow::OpenRunSystems() {
  CloseRunSystems();
  TTWSystemList found;
  found.Systems = FSystems;
  bool changed = false;
  for (const TTWWindowsSystem* s : UsableSystems(found)) {
    TTWWindowsSystem now;
    std::unique_ptr<TTWPlatform> p = OpenForRun(*FHost, *s, FSystems, now);
    if (!p) {
      // Changed since it was found: passed by, and the chooser says why.
      for (TTWWindowsSystem& f : FSystems)
        if (f.Path == s->Path) f = now;
      changed = true;
      continue;
    }
    // Its own browsers and drives, each drive with the tick a new system gives it; every
    // other setting is the window's.
    SetPlatform(p.get());
    auto cfg = std::make_unique<TTWConfig>(Config->FileName);
    TTWRecordConfig settings = Config->Current;
    settings.Drives = cfg->Current.Drives;
    cfg->Current = std::move(settings);
    FRunSystems.push_back(TRunSystem{now, std::move(p), std::move(cfg)});
  }
  SetPlatform(WindowPlatform());
  if (changed) ShowSystems();
}

void TTWMainWindow::StartSystemFind(int Index) {
  TRunSystem& s = FRunSystems[static_cast<size_t>(Index)];
  // The finder reads the platform in use: this system's until its end message.
  SetPlatform(s.Platform.get());
  FList->BeginSystem(s.System.Name, s.Platform.get());
  FThreadFind = std::make_unique<TTWThreadFind>(FList.get(), *s.Cfg, FTarget);
}

void TTWMainWindow::StartSystemDelete(int Index) {
  TRunSystem& s = FRunSystems[static_cast<size_t>(Index)];
  SetPlatform(s.Platform.get());
  FThreadDelete = std::make_unique<TTWThreadDelete>(FList.get(), *s.Cfg, FTarget);
  FThreadDelete->SetRange(FList->Systems()[static_cast<size_t>(Index)].First,
                          FList->SystemEnd(Index));
}

void TTWMainWindow::CloseRunSystems() {
  if (FRunSystems.empty()) return;
  SetPlatform(WindowPlatform());
  FRunSystems.clear();
}

void TTWMainWindow::bbtnCancelClick() {
  // While the review or the report is open no worker runs, and the dialog decides.
  if (ModalOpen()) return;
  CancelRun();
}

void TTWMainWindow::CancelRun() {
  if (FThreadFind) FThreadFind->Terminate();
  if (FThreadDelete) FThreadDelete->Terminate();
  FCanceled = true;
  SetStatusLabel(Translate("Canceled"));
  SetStatusValue(std::string());
  FView.ShowStatusCount(std::string());
}

bool TTWMainWindow::HandleMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) {
  switch (Msg) {
    case WM_SHOWSTATUS:
      WMShowStatus(reinterpret_cast<const char*>(LParam), WParam);
      return true;
    case WM_FINDFINISHED:
      WMFindFinished();
      return true;
    case WM_DELETEFINISHED:
      WMDeleteFinished();
      return true;
    default:
      return false;
  }
}

void TTWMainWindow::WMShowStatus(const char* Text, TTWWParam Done) {
  // The delete thread publishes its paths without waiting: one it published before it saw
  // the Cancel can come after it, and the fields keep saying the run was cancelled.
  if (FThreadDelete && FCanceled) return;
  // The text belongs to the worker and lives only during this call: copied here. Over
  // several systems a path says whose it is.
  std::string shown = InterfaceText(Text ? std::string(Text) : std::string());
  if (!shown.empty() && !FRunSystems.empty() && (FThreadFind || FThreadDelete) && FRunSystem >= 0 &&
      FRunSystem < static_cast<int>(FRunSystems.size())) {
    std::string marked = "[";
    marked += ShownText(FRunSystems[static_cast<size_t>(FRunSystem)].System.Name);
    marked += "] ";
    marked += shown;
    shown = std::move(marked);
  }
  SetStatusValue(shown);
  if (!FList || FCanceled) return;
  if (FThreadDelete) {
    // The delete thread says with each text how many entries are done; its texts may run
    // a burst ahead of its removals, so the path shown is not counted.
    const int64_t done = std::min<int64_t>(FDoneBefore + static_cast<int64_t>(Done), FDeleteTotal);
    FView.ShowStatusCount(DeletedSoFarText(done, FDeleteTotal));
  } else if (FThreadFind) {
    // The finder waits for this message to be handled: its list holds still meanwhile.
    UpdateFound();
  }
}

void TTWMainWindow::UpdateFound() {
  for (; FSummed < FList->Count(); ++FSummed) FFoundBytes += FList->Items(FSummed).Size;
  FView.ShowStatusCount(FoundSoFarText(FList->Count(), FFoundBytes));
}

void TTWMainWindow::EndPhase() {
  FWorked += Platform().GetTickCount() - FPhaseStart;
}

void TTWMainWindow::NotifyIfAway(const std::string& Title, const std::string& Text) {
  if (FWorked >= TW_NOTIFY_AFTER_MS && !FView.WindowActive()) FView.Notify(Title, Text);
}

void TTWMainWindow::WMFindFinished() {
  if (!FList) return;  // not a run of ours
  if (!FCanceled && FThreadFind && FRunSystem + 1 < static_cast<int>(FRunSystems.size())) {
    // The next system's search, into the same list.
    UpdateFound();
    FThreadFind.reset();  // its end message was its last act
    try {
      StartSystemFind(++FRunSystem);
    } catch (const EMaskException&) {
      // The same masks compiled for the first system: never here.
    }
    if (FThreadFind) {
      FView.WorkerStarting();
      FThreadFind->Resume();
      return;
    }
  }
  // The review on the window's platform: each entry knows its own system's.
  if (!FRunSystems.empty()) SetPlatform(WindowPlatform());
  bool Proceed = !FCanceled;
  if (Proceed) UpdateFound();
  EndPhase();
  if (Proceed && Config->Current.DeleteFiles.ConformationDialog) {
    NotifyIfAway(Translate("Found files wait for your review"),
                 FoundSoFarText(FList->Count(), FFoundBytes));
    // The finder has ended: the list is the main thread's until the deletion starts.
    bool Confirmed = false;
    {
      TModal Modal(*this);
      Confirmed = FView.ShowFoundFiles(*FList);
    }
    if (!Confirmed) {
      CancelRun();
      Proceed = false;
    }
    FView.Repaint();
  }
  // A cancel that was accepted cancels the run, however it arrived.
  Proceed = Proceed && !FCanceled;
  if (Proceed) {
    StartDelete();
    return;
  }
  ReleaseRun();
  EnableControls(true);
}

void TTWMainWindow::StartDelete() {
  SetStatusLabel(Translate("Delete Files:"));
  FPhaseStart = Platform().GetTickCount();
  FDeleteTotal = 0;
  for (int i = 0; i < FList->Count(); ++i) FDeleteTotal += FList->Items(i).Checked ? 1 : 0;
  FView.ShowStatusCount(DeletedSoFarText(0, FDeleteTotal));
  FDoneBefore = 0;
  if (!FRunSystems.empty() && !FList->Systems().empty()) {
    // Backwards through the list, as one deletion goes: the last system first.
    FRunSystem = static_cast<int>(FList->Systems().size()) - 1;
    StartSystemDelete(FRunSystem);
  } else {
    FThreadDelete = std::make_unique<TTWThreadDelete>(FList.get(), *Config, FTarget);
  }
  FView.WorkerStarting();
  FThreadDelete->Resume();
}

std::string TTWMainWindow::SystemsOutcomeText() const {
  std::string text;
  const bool toTrash = Config->Current.DeleteFiles.DeleteMethod == TW_DELETE_RECYCLE;
  for (size_t i = 0; i < FList->Systems().size(); ++i) {
    const TTWRunTotals t =
        SumEntries(*FList, FList->Systems()[i].First, FList->SystemEnd(static_cast<int>(i)));
    if (!text.empty()) text += "\n";
    text += ShownText(FList->Systems()[i].Name) + ": " +
            OutcomeText({t.Deletion.Deleted, t.Deletion.Freed, t.Deletion.Failed}, toTrash);
  }
  return text;
}

void TTWMainWindow::WMDeleteFinished() {
  if (!FList) return;  // not a run of ours
  if (!FCanceled && FThreadDelete && !FRunSystems.empty() && FRunSystem > 0) {
    // The system before, through its own platform.
    const TTWRunTotals t =
        SumEntries(*FList, FList->Systems()[static_cast<size_t>(FRunSystem)].First,
                   FList->SystemEnd(FRunSystem));
    FDoneBefore += t.Deletion.Ticked;
    FThreadDelete.reset();
    StartSystemDelete(--FRunSystem);
    FView.WorkerStarting();
    FThreadDelete->Resume();
    return;
  }
  if (!FRunSystems.empty()) SetPlatform(WindowPlatform());
  EndPhase();
  // What the run did, counted before its list goes: files it could not delete are said.
  // Over several systems this is the total; each system's is told beside it.
  std::string outcome = OutcomeText(RunOutcome(*FList),
                                    Config->Current.DeleteFiles.DeleteMethod == TW_DELETE_RECYCLE);
  std::string detail;
  if (!FList->Systems().empty()) {
    const size_t n = FList->Systems().size();
    outcome = FormatText(TranslatePlural("%s in %s Windows system", "%s in %s Windows systems", n),
                         {outcome, CountText(static_cast<int64_t>(n))});
    detail = SystemsOutcomeText();
  }
  NotifyIfAway(Translate("Cleaning finished"), outcome);
  if (!FAutoRun) {
    {
      TModal Modal(*this);
      FView.ShowDeletedFiles(*FList, FCanceled);
    }
    FView.Repaint();
  }
  ReleaseRun();
  EnableControls(true);
  // Also replaces a "Canceled" set during the deletion.
  SetStatusLabel(Translate("Finished"));
  SetStatusValue(std::string());
  FView.ShowStatusCount(outcome);
  FView.ShowStatusDetail(detail);
}

void TTWMainWindow::ReleaseRun() {
  // Each end message was its thread's last act: these waits are short.
  FThreadFind.reset();
  FThreadDelete.reset();
  FList.reset();
  CloseRunSystems();
  // No run object is left, so the close is accepted (and saves the settings).
  if (FAutoRun) bbtnCloseClick();
}

void TTWMainWindow::AbandonRun(const std::function<void()>& Serve) {
  for (TThread* T :
       {static_cast<TThread*>(FThreadFind.get()), static_cast<TThread*>(FThreadDelete.get())}) {
    if (!T) continue;
    T->Terminate();
    while (T->Started() && !T->Finished()) Serve();
  }
  FThreadDelete.reset();
  FThreadFind.reset();
  FList.reset();
  CloseRunSystems();
}
