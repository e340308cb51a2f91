// What the main window decides, without a toolkit: the drive list and Run, the idle and
// running states of its controls, the status fields, the whole cleaning run (list,
// finder, review, deletion, report, cancel, autorun), the refusal to close during a run,
// the language menu and its switch, and the help links. A window of any toolkit shows it
// through TTWMainView, hands it the user's actions and routes the workers' messages to
// it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/tw_drive_list.h"
#include "app/tw_system_choice.h"
#include "platform/tw_messages.h"

class TTWFileList;
class TTWMessageTarget;
class TTWThreadDelete;
class TTWThreadFind;

// The main window is resizable, never below this size.
inline constexpr int TW_MAIN_MIN_WIDTH = 222;
inline constexpr int TW_MAIN_MIN_HEIGHT = 276;

// The state of every control that EnableControls switches. Help and About stay enabled.
struct TTWMainControls {
  bool RunEnabled = false;      // btnRun, miRun
  bool RunVisible = true;       // btnRun
  bool CancelVisible = false;   // bbtnCancel
  bool CancelEnabled = false;   // miCancel
  bool OptionsEnabled = true;   // btnOptions, miOptions
  bool CloseEnabled = true;     // bbtnClose, miExit, the system menu's Close (SC_CLOSE)
  bool LanguageEnabled = true;  // miLanguage
  bool DrivesEnabled = true;    // lvDrives
  bool operator==(const TTWMainControls&) const = default;
};

// The five windows, in the order a language switch translates them again.
enum class TTWWindow { Main, About, Options, Select, Deleted };

// The Help menu's items and the branding value each opens.
enum class TTWHelpItem {
  miHomepage,
  HowTosTutorialVideos1,
  HomePage1,
  MoreFreeTools1,
  CheckforUpdates1,
  ContactTechnicalSupport1,
};
const std::string& HelpLink(TTWHelpItem Item);

// The caption of gbRunCleaner: the translated "Run %s" with the application title.
std::string RunCleanerCaption(const std::string& Title);

class TTWMainView {
 public:
  virtual ~TTWMainView() = default;
  virtual void ApplyControls(const TTWMainControls& Controls) = 0;
  virtual void ShowStatusLabel(const std::string& Text) = 0;  // pnlStatusLabel
  virtual void ShowStatusValue(const std::string& Text) = 0;  // pnlStatusValue
  // Unticks every language item, then ticks the one at Index (TTWLanguageItem order).
  virtual void TickLanguage(int Index) = 0;
  // TranslateForm (true) of that window.
  virtual void TranslateWindow(TTWWindow Window) = 0;
  // The Found files window, modally, with List; true when confirmed with Next.
  virtual bool ShowFoundFiles(TTWFileList& List) = 0;
  // The Deleted files window, modally.
  virtual void ShowDeletedFiles(TTWFileList& List, bool Canceled) = 0;
  // An error box titled with the application title.
  virtual void ShowMaskError(const std::string& Text) = 0;
  // Paints the window at once (after a dialog closed over it).
  virtual void Repaint() = 0;
  // Closes the window as bbtnClose does (the close asks FormClose).
  virtual void CloseWindow() = 0;
  virtual void Minimize() = 0;
  // Calls btnRunClick from the message loop, once the current handler has returned.
  virtual void QueueRun() = 0;
  // A worker is about to start: its messages are to be served from now on.
  virtual void WorkerStarting() {}
  // The drive item at Index shows this tick (a change the window refused, or one it asked
  // about first).
  virtual void ShowDriveTick(int Index, bool Ticked) {
    (void)Index;
    (void)Ticked;
  }
  // Asks, modally, whether a drive that leads outside the system is to be searched; true
  // for yes. Text names the drive and the folder it leads to.
  virtual bool ConfirmOutsideDrive(const std::string& Text) {
    (void)Text;
    return false;
  }
  // The Options and About windows, modally.
  virtual void ShowOptions() {}
  virtual void ShowAbout() {}
  // The status field beside the path: what the run has found or deleted so far, and at its
  // end what it freed; empty when there is nothing to tell.
  virtual void ShowStatusCount(const std::string& Text) { (void)Text; }
  // Whether the window has the user's attention (it is the active window).
  virtual bool WindowActive() { return true; }
  // The Windows systems found, Current the one worked on (-1: none of them); the drive
  // list is to be shown again from Drives() (after a switch of system).
  virtual void ShowSystems(const std::vector<TTWSystemItem>& Items, int Current) {
    (void)Items;
    (void)Current;
  }
  virtual void ShowDrives() {}
  // Beside the run's count, what it tells for each system of a run over several; empty
  // for none.
  virtual void ShowStatusDetail(const std::string& Text) { (void)Text; }
  // A desktop notification with a title and a text.
  virtual void Notify(const std::string& Title, const std::string& Text) {
    (void)Title;
    (void)Text;
  }
};

// A run that worked at least this long (searching and deleting, not waiting for the user)
// tells the user by a notification when it waits for them or ends while the window is not
// active.
inline constexpr uint32_t TW_NOTIFY_AFTER_MS = 5000;

class TTWMainWindow {
 public:
  // Target receives the workers' messages; the view routes them to HandleMessage.
  TTWMainWindow(TTWMainView& View, TTWMessageTarget* Target);
  ~TTWMainWindow();
  TTWMainWindow(const TTWMainWindow&) = delete;
  TTWMainWindow& operator=(const TTWMainWindow&) = delete;

  // The creation steps that decide something: the language item of the configured
  // language, no run, the drive list, Run per the drives. The view shows the drive list
  // afterwards from Drives().
  void FormCreate();
  // The window is being shown: the first time under autorun, minimise and start a run.
  void FormShow();
  // Whether the window may close; when it may, the settings are saved. Refused during a
  // run and while one of its modal windows is open.
  bool FormClose();
  void SetAutoRun(bool Value) { FAutoRun = Value; }

  // A drive item changed (its tick, selection or focus); ignored until the window shows.
  // A change is refused (and the item shown as it was) during a run, while a modal window
  // is open, and for a drive that leads where the finder never searches; ticking a drive
  // that leads elsewhere outside the system asks first, once for each folder.
  void lvDrivesChange(int Index, bool Ticked);
  void UpdateRunEnabled(bool Allow);
  void EnableControls(bool Idle);
  void SetStatusLabel(const std::string& Text);
  void SetStatusValue(const std::string& Text);
  void SelectLanguage(const std::string& Code, bool Apply);

  // The user's actions. While a modal window that this window opened is open (the review,
  // the report, Options, About, a question or an error box), each of them is refused,
  // whatever triggers it: the modal window owns the user's attention, and an action
  // reaching this window around it (an accessibility client, a script) must not change
  // the run behind it.
  bool ModalOpen() const { return FModal > 0; }
  void btnRunClick();
  void bbtnCancelClick();
  void bbtnCloseClick();
  void btnOptionsClick();
  void miAboutClick();
  // The run's messages (WM_SHOWSTATUS, WM_FINDFINISHED, WM_DELETEFINISHED); false for
  // any other message, which the window handles itself.
  bool HandleMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam);
  void WMFindFinished();
  void WMDeleteFinished();
  // Done: how many ticked entries the deletion has finished (the finder sends 0).
  void WMShowStatus(const char* Text, TTWWParam Done = 0);

  // Tearing the window down during a run (never in the program, where it cannot close
  // then): asks the workers to stop and calls Serve until they have ended, so that none
  // stays blocked on a message.
  void AbandonRun(const std::function<void()>& Serve);

  void OpenHelp(TTWHelpItem Item) const;
  void miDutchClick() { SelectLanguage("nl", true); }
  void miEnglishClick() { SelectLanguage("en", true); }
  void miFrenchClick() { SelectLanguage("fr", true); }
  void miGermanClick() { SelectLanguage("de", true); }
  void miJapaneseClick() { SelectLanguage("ja", true); }
  void miTurkishClick() { SelectLanguage("tr", true); }

  // The Windows systems, found by the platform installed when the window was made. A
  // switch is refused during a run, while a modal window is open and for a system that
  // cannot be worked on; an accepted one installs a platform for that system, builds the
  // drive list from it and remembers the choice. False when nothing changed.
  //
  // After the systems found the chooser holds one item more where two or more can be
  // worked on: every one of them, one after the other (AllSystemsIndex). A run then finds
  // in each in turn, with its own drives as each ticks them by default, on a platform of
  // its own that keeps the others out; the review shows every entry marked with its
  // system, and each entry is deleted through the platform of the system it was found in.
  bool ChooseSystem(int Index);
  const std::vector<TTWWindowsSystem>& Systems() const { return FSystems; }
  int CurrentSystem() const { return FCurrentSystem; }
  // The chooser's index of the run over every system; -1 when it is not offered.
  int AllSystemsIndex() const;
  bool AllSystems() const { return FAllSystems; }

  const TTWDriveList& Drives() const { return FDrives; }
  const TTWMainControls& Controls() const { return FControls; }
  bool AutoRun() const { return FAutoRun; }
  TTWFileList* RunList() const { return FList.get(); }
  TTWThreadFind* ThreadFind() const { return FThreadFind.get(); }
  TTWThreadDelete* ThreadDelete() const { return FThreadDelete.get(); }
  bool Canceled() const { return FCanceled; }
  bool RunActive() const { return FList || FThreadFind || FThreadDelete; }

 private:
  // Counts a modal window of this one as open for its lifetime.
  class TModal {
   public:
    explicit TModal(TTWMainWindow& W) : FW(W) { ++FW.FModal; }
    ~TModal() { --FW.FModal; }
    TModal(const TModal&) = delete;
    TModal& operator=(const TModal&) = delete;

   private:
    TTWMainWindow& FW;
  };

  // Finds the systems and opens the remembered one (nothing is written).
  void FindSystems();
  bool OpenSystem(int Index);
  void ShowSystems();

  void StartFind();
  void StartDelete();
  // A run over every system: each usable system opened with settings of its own; its
  // finder, and its deletion over its own entries, on its platform.
  void OpenRunSystems();
  void StartSystemFind(int Index);
  void StartSystemDelete(int Index);
  // The platform the window works on when no worker of a system runs; the run's systems
  // closed.
  TTWPlatform* WindowPlatform() const { return FOpened ? FOpened.get() : FHost; }
  void CloseRunSystems();
  // Per system: its name and what its deletion did.
  std::string SystemsOutcomeText() const;
  void ReleaseRun();
  void CancelRun();
  // Adds the sizes of the entries found since the last count and shows the count.
  void UpdateFound();
  // The time worked since the current phase began is added to the run's.
  void EndPhase();
  // A notification when the run worked long enough and the window is not active.
  void NotifyIfAway(const std::string& Title, const std::string& Text);

  TTWMainView& FView;
  TTWMessageTarget* FTarget;
  TTWDriveList FDrives;
  TTWMainControls FControls;
  std::unique_ptr<TTWFileList> FList;
  std::unique_ptr<TTWThreadFind> FThreadFind;
  std::unique_ptr<TTWThreadDelete> FThreadDelete;
  bool FCanceled = false;
  bool FAutoRun = false;
  bool FShown = false;
  int FModal = 0;
  // Host folders of drives outside the system that the user agreed to have searched.
  std::set<std::string> FConfirmedFolders;
  // The run's counts: the bytes of the entries found up to FSummed; the ticked entries the
  // deletion works on and the status texts it sent; the time it worked.
  int FSummed = 0;
  int64_t FFoundBytes = 0;
  int64_t FDeleteTotal = 0;
  uint32_t FPhaseStart = 0;
  uint32_t FWorked = 0;
  // The platform the window was made with, which finds the systems; the one opened for
  // the chosen system, installed while the window lives.
  TTWPlatform* FHost = nullptr;
  std::unique_ptr<TTWPlatform> FOpened;
  std::vector<TTWWindowsSystem> FSystems;
  int FCurrentSystem = -1;
  // The run over every system: chosen; the systems of the run under way, in the order
  // found, each with its platform and its own settings; the one whose worker runs; the
  // ticked entries of the systems whose deletion has ended.
  bool FAllSystems = false;
  struct TRunSystem {
    TTWWindowsSystem System;
    std::unique_ptr<TTWPlatform> Platform;
    std::unique_ptr<TTWConfig> Cfg;
  };
  std::vector<TRunSystem> FRunSystems;
  int FRunSystem = 0;
  int64_t FDoneBefore = 0;
};
