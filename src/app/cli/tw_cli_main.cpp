// tidewell-cli: the console front end. It starts up as the desktop program does (helper,
// command line, settings, language), then runs the finder and, for "clean", the delete
// thread exactly as a run with the review switched off does, with this thread as the
// receiver of their messages. Nothing here touches the host directly except the terminal
// and the signals.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/tw_cli_text.h"
#include "app/tw_all_systems.h"
#include "app/tw_i18n.h"
#include "config/tw_config.h"
#include "delete/tw_outcome.h"
#include "delete/tw_random.h"
#include "delete/tw_thread_delete.h"
#include "platform/tw_console.h"
#include "platform/tw_messages.h"
#include "platform/tw_platform.h"
#include "search/Masks.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "search/tw_thread_find.h"

namespace {

using namespace twcli;
using TClock = std::chrono::steady_clock;

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt() {
  g_interrupted.store(true, std::memory_order_relaxed);
}

// The first Ctrl+C cancels the run cooperatively; a second one ends the process at once.
void InstallInterruptHandler() {
  ConsoleOnInterrupt(OnInterrupt);
}

// Names for machine-readable output: fixed English, whatever the interface language.
std::string KindId(uint8_t Kind) {
  return Kind == TW_KIND_DIRECTORY ? TTWHelper::EnglishKindName(Kind)
                                   : TTWHelper::EnglishKindName(TW_KIND_FILE);
}

// The progress line on a terminal's stderr. Show() runs inside the status handler, so it
// only copies the text and draws at most every 50 ms.
class TProgress {
 public:
  TProgress() : FOn(ConsoleIsTerminal()) { FText.reserve(1024); }
  void SetLabel(const char* Label) { FLabel = Label; }
  void Show(const char* Text) {
    if (!FOn) return;
    FText.assign(Text);
    const TClock::time_point now = TClock::now();
    if (now - FLast < std::chrono::milliseconds(50)) return;
    FLast = now;
    Draw();
  }
  void Clear() {
    if (FOn) std::fputs("\r\033[K", stderr);
  }

 private:
  void Draw() {
    const size_t width = ConsoleColumns();
    std::string line = FLabel + " ";
    size_t room = width > line.size() + 1 ? width - line.size() - 1 : 0;
    line += TailFit(TerminalSafe(FText), room);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
  }
  bool FOn;
  std::string FLabel;
  std::string FText;
  TClock::time_point FLast{};
};

// The receiving side of a run: this thread handles the workers' messages.
class TRun {
 public:
  TRun()
      : FReceiver([this](uint32_t Msg, TTWWParam, TTWLParam LParam) -> TTWLResult {
          if (Msg == WM_SHOWSTATUS)
            FProgress.Show(reinterpret_cast<const char*>(LParam));
          else if (Msg == WM_FINDFINISHED || Msg == WM_DELETEFINISHED)
            FEnded = true;
          return 0;
        }) {}

  TTWMessageReceiver* Receiver() { return &FReceiver; }

  // Handles messages until the thread's end message; a Ctrl+C asks it to stop.
  // Returns whether the run was cancelled.
  bool Await(TThread& Thread, const char* Label) {
    FEnded = false;
    FProgress.SetLabel(Label);
    Thread.Resume();
    bool asked = false;
    while (!FEnded) {
      if (!asked && g_interrupted.load(std::memory_order_relaxed)) {
        Thread.Terminate();
        asked = true;
      }
      if (FReceiver.WaitMessage(std::chrono::milliseconds(50))) FReceiver.DispatchMessages();
    }
    FProgress.Clear();
    return asked;
  }

 private:
  TProgress FProgress;
  bool FEnded = false;
  TTWMessageReceiver FReceiver;
};

// The review dialog's setting, off for the life of the guard: the list then ticks every
// entry as it is added, as in a run without review. The user's value comes back after
// the run, so nothing of this reaches the settings.
class TReviewOff {
 public:
  explicit TReviewOff(TTWBool& Flag) : FFlag(Flag), FSaved(Flag) { FFlag = 0; }
  ~TReviewOff() { FFlag = FSaved; }
  TReviewOff(const TReviewOff&) = delete;
  TReviewOff& operator=(const TReviewOff&) = delete;

 private:
  TTWBool& FFlag;
  TTWBool FSaved;
};

// The system a run works on, when a run goes over several.
struct TSystemTag {
  std::string Name, Path;
  TTWSystemSource Source = TTWSystemSource::Windows;
};

void PrintJsonEntry(const TTWRecordFile& E, bool WithOutcome, const TSystemTag* System) {
  std::printf("{\"kind\":\"%s\",\"group\":\"%s\",\"group_id\":%d,\"size\":%lld,\"path\":\"%s\"",
              KindId(E.Kind).c_str(), TTWHelper::EnglishGroupName(E.Group).c_str(), E.Group,
              static_cast<long long>(E.Size), JsonEscape(E.Path).c_str());
  if (WithOutcome) {
    std::printf(",\"deleted\":%s", E.Deleted ? "true" : "false");
    if (E.Checked && !E.Deleted && E.Failure != TTWFailure::None)
      std::printf(",\"reason\":\"%s\",\"message\":\"%s\"", FailureId(E.Failure),
                  JsonEscape(FailureText(E.Failure)).c_str());
  }
  if (System) std::printf(",\"system\":\"%s\"", JsonEscape(System->Path).c_str());
  std::puts("}");
}

void Pad(const std::string& Text, size_t Width) {
  std::fputs(Text.c_str(), stdout);
  for (size_t n = Text.size(); n < Width; ++n) std::fputc(' ', stdout);
}

// Kind and group names are translated, so they come from a catalog file.
std::string KindText(uint8_t Kind) {
  return TerminalSafe(Helper->GetKindName(Kind));
}
std::string GroupText(int Group) {
  return TerminalSafe(Helper->GetGroupName(Group));
}

// What became of an entry of a deletion: a failure is never shown as anything else.
const char* ResultWord(const TTWRecordFile& E) {
  if (E.Deleted) return "deleted";
  if (E.Failure != TTWFailure::None) return "failed";
  return E.Checked ? "not reached" : "kept";
}

void PrintTable(const TTWFileList& List, bool WithOutcome) {
  size_t kindWidth = 4, groupWidth = 5;
  for (int i = 0; i < List.Count(); ++i) {
    const TTWRecordFile& e = List.Items(i);
    kindWidth = std::max(kindWidth, KindText(e.Kind).size());
    groupWidth = std::max(groupWidth, GroupText(e.Group).size());
  }
  if (WithOutcome) Pad("Result", 12);
  Pad("Kind", kindWidth + 2);
  Pad("Group", groupWidth + 2);
  std::printf("%14s  %s\n", "Size (bytes)", "Path");
  for (int i = 0; i < List.Count(); ++i) {
    const TTWRecordFile& e = List.Items(i);
    if (WithOutcome) Pad(ResultWord(e), 12);
    Pad(KindText(e.Kind), kindWidth + 2);
    Pad(GroupText(e.Group), groupWidth + 2);
    std::printf("%14lld  %s\n", static_cast<long long>(e.Size), TerminalSafe(e.Path).c_str());
  }
}

using TTotals = TTWRunTotals;

// Each ticked entry that could not be deleted, with why, on stderr beside the table.
void PrintFailures(const TTWFileList& List) {
  for (int i = 0; i < List.Count(); ++i) {
    const TTWRecordFile& e = List.Items(i);
    if (!e.Checked || e.Deleted || e.Failure == TTWFailure::None) continue;
    std::fprintf(stderr, "tidewell-cli: not deleted: %s: %s\n", TerminalSafe(e.Path).c_str(),
                 TerminalSafe(Translate(FailureText(e.Failure))).c_str());
  }
}

// One location the search left out: a line on stderr beside the table, or a JSON object
// ({"skipped":true,...}) among the entries. Every text from the system goes through here.
void PrintSkipped(const TTWSkippedLocation& S, bool Json) {
  const bool drive = S.Reason == TTWSkipReason::DriveRefused;
  if (Json) {
    std::printf(
        "{\"skipped\":true,\"group\":\"%s\",\"group_id\":%d,\"path\":\"%s\",\"reason\":\"%s\","
        "\"message\":\"%s\"",
        TTWHelper::EnglishGroupName(S.Group).c_str(), S.Group, JsonEscape(S.Path).c_str(),
        SkipReasonId(S.Reason), JsonEscape(SkipReasonText(S.Reason)).c_str());
    if (drive)
      std::printf(",\"drive\":\"%c\",\"host\":\"%s\"", S.Path.empty() ? '?' : S.Path[0],
                  JsonEscape(S.HostFolder).c_str());
    std::puts("}");
    return;
  }
  if (drive) {
    std::fprintf(stderr, "tidewell-cli: skipped drive %s (%s): %s\n", TerminalSafe(S.Path).c_str(),
                 TerminalSafe(S.HostFolder).c_str(), SkipReasonText(S.Reason));
    return;
  }
  std::fprintf(stderr, "tidewell-cli: skipped %s location %s: %s\n",
               Helper->GetGroupName(S.Group).c_str(),
               TerminalSafe(S.Path.empty() ? std::string("(none)") : S.Path).c_str(),
               SkipReasonText(S.Reason));
}

// Head is the object's opening ("{\"summary\":true" or "{\"total\":true"); Extra, when
// given, follows the command (the system, or the count of systems).
void PrintJsonSummary(const char* Head, const char* Command, const std::string& Extra,
                      const TTotals& T, bool Cleaned, bool Cancelled) {
  std::printf("%s,\"command\":\"%s\"%s,\"entries\":%d,\"size\":%lld", Head, Command, Extra.c_str(),
              T.Entries, static_cast<long long>(T.Size));
  if (Cleaned)
    std::printf(",\"deleted\":%d,\"failed\":%d,\"not_reached\":%d,\"freed\":%lld",
                T.Deletion.Deleted, T.Deletion.Failed, T.Deletion.NotReached,
                static_cast<long long>(T.Deletion.Freed));
  std::printf(",\"cancelled\":%s}\n", Cancelled ? "true" : "false");
}

// The closing line of a run: "12 entries, 3456 bytes (0 MB)", or for a clean "2 of 3
// entries deleted, 10 bytes (0 MB) freed", with what could not be deleted or was not
// reached.
std::string TotalsText(const TTotals& T, bool Clean) {
  if (!Clean)
    return std::to_string(T.Entries) + " entries, " + std::to_string(T.Size) + " bytes (" +
           Helper->SizeToMB(T.Size) + " MB)";
  const TTWDeleteSummary& d = T.Deletion;
  std::string text = std::to_string(d.Deleted) + " of " + std::to_string(T.Entries) +
                     " entries deleted, " + std::to_string(d.Freed) + " bytes (" +
                     Helper->SizeToMB(d.Freed) + " MB) freed";
  if (d.Failed > 0) text += "; " + std::to_string(d.Failed) + " could not be deleted";
  if (d.NotReached > 0) text += "; " + std::to_string(d.NotReached) + " not reached";
  return text;
}

std::string SystemJsonFields(const TSystemTag& S) {
  return ",\"system\":\"" + JsonEscape(S.Path) + "\",\"name\":\"" + JsonEscape(S.Name) +
         "\",\"source\":\"" + SystemSourceId(S.Source) + "\"";
}

struct TRunOutcome {
  int Rc = 0;
  TTotals Totals;
  bool Cancelled = false;
};

// One run on the platform in use. System, when given, marks what the run prints as one
// of several systems' (each entry, and the summary).
TRunOutcome RunCleaning(TTWConfig& Cfg, bool Clean, bool Json, const TSystemTag* System) {
  TRunOutcome outcome;
  TRun run;
  TReviewOff reviewOff(Cfg.Current.DeleteFiles.ConformationDialog);
  std::unique_ptr<TTWFileList> list;
  std::unique_ptr<TTWThreadFind> find;
  try {
    list = std::make_unique<TTWFileList>(Cfg.Current);
    find = std::make_unique<TTWThreadFind>(list.get(), Cfg, run.Receiver());
  } catch (const EMaskException& e) {
    // The mask comes from the settings file: it must not drive the terminal.
    std::fprintf(stderr, "tidewell-cli: %s\n", TerminalSafe(e.what()).c_str());
    outcome.Rc = kExitBadMask;
    return outcome;
  }
  // Translated texts come from catalog files, and are filtered as every such text is.
  bool cancelled = run.Await(*find, TerminalSafe(Translate("Find Files:")).c_str());
  cancelled = cancelled || g_interrupted.load();
  if (!Json)
    for (const TTWSkippedLocation& skipped : find->Skipped()) PrintSkipped(skipped, false);

  std::unique_ptr<TTWThreadDelete> del;
  if (Clean && !cancelled) {
    Randomize();
    del = std::make_unique<TTWThreadDelete>(list.get(), Cfg, run.Receiver());
    cancelled = run.Await(*del, TerminalSafe(Translate("Delete Files:")).c_str());
  }
  // A cancelled search is discarded, as the desktop program does; a cancelled deletion
  // lists what went before the stop.
  bool showEntries = !(Clean && del == nullptr);
  if (showEntries) {
    if (Json) {
      for (int i = 0; i < list->Count(); ++i) PrintJsonEntry(list->Items(i), Clean, System);
    } else {
      PrintTable(*list, Clean);
    }
  }
  TTotals totals = showEntries ? SumEntries(*list) : TTotals{};
  if (Json) {
    for (const TTWSkippedLocation& skipped : find->Skipped()) PrintSkipped(skipped, true);
    PrintJsonSummary("{\"summary\":true", Clean ? "clean" : "preview",
                     System ? SystemJsonFields(*System) : std::string(), totals, Clean, cancelled);
  } else if (Clean && del == nullptr) {
    std::printf("Cancelled during the search; nothing was deleted.\n");
  } else {
    if (Clean) PrintFailures(*list);
    std::printf("%s%s\n", cancelled ? "Cancelled: " : "", TotalsText(totals, Clean).c_str());
  }
  std::fflush(stdout);
  del.reset();
  find.reset();
  list.reset();
  outcome.Totals = totals;
  outcome.Cancelled = cancelled;
  outcome.Rc = cancelled ? kExitCancelled : totals.Deletion.Failed > 0 ? kExitNotAllDeleted : 0;
  return outcome;
}

// --- Windows systems

void PrintSystemProblem(const char* Lead, const TTWWindowsSystem& S, bool Json) {
  const std::string message = SystemProblemMessage(S.Problem, S.Detail);
  if (Json) {
    std::printf(
        "{\"system_skipped\":true,\"name\":\"%s\",\"source\":\"%s\",\"path\":\"%s\","
        "\"reason\":\"%s\",\"message\":\"%s\"}\n",
        JsonEscape(S.Name).c_str(), SystemSourceId(S.Source), JsonEscape(S.Path).c_str(),
        SystemProblemId(S.Problem), JsonEscape(message).c_str());
    return;
  }
  std::fprintf(stderr, "tidewell-cli: %s %s (%s) at %s: %s\n", Lead, TerminalSafe(S.Name).c_str(),
               SystemSourceText(S.Source), TerminalSafe(S.Path).c_str(),
               TerminalSafe(message).c_str());
}

void PrintSystemNote(const TTWSystemNote& N, bool Json, bool ToStdout) {
  const std::string message = SystemProblemMessage(N.Problem, N.Detail);
  if (Json) {
    std::printf(
        "{\"note\":true,\"source\":\"%s\",\"path\":\"%s\",\"reason\":\"%s\",\"message\":\"%s\"}\n",
        SystemSourceId(N.Source), JsonEscape(N.Path).c_str(), SystemProblemId(N.Problem),
        JsonEscape(message).c_str());
    return;
  }
  std::fprintf(ToStdout ? stdout : stderr, "%s%s file %s %s\n",
               ToStdout ? "" : "tidewell-cli: ", SystemSourceText(N.Source),
               TerminalSafe(N.Path).c_str(), TerminalSafe(message).c_str());
}

// "systems": every system found, usable or not and why, then what was not read.
int ListSystems(bool Json) {
  const TTWSystemList found = Platform().FindSystems();
  int usable = 0;
  for (const TTWWindowsSystem& s : found.Systems) usable += s.Usable() ? 1 : 0;
  if (Json) {
    for (const TTWWindowsSystem& s : found.Systems) {
      std::printf("{\"name\":\"%s\",\"source\":\"%s\",\"path\":\"%s\",\"usable\":%s",
                  JsonEscape(s.Name).c_str(), SystemSourceId(s.Source), JsonEscape(s.Path).c_str(),
                  s.Usable() ? "true" : "false");
      if (!s.Usable())
        std::printf(",\"reason\":\"%s\",\"message\":\"%s\"", SystemProblemId(s.Problem),
                    JsonEscape(SystemProblemMessage(s.Problem, s.Detail)).c_str());
      std::puts("}");
    }
    for (const TTWSystemNote& n : found.Notes) PrintSystemNote(n, true, true);
    std::printf("{\"summary\":true,\"command\":\"systems\",\"systems\":%d,\"usable\":%d}\n",
                static_cast<int>(found.Systems.size()), usable);
    return 0;
  }
  size_t sourceWidth = 6, nameWidth = 4;
  for (const TTWWindowsSystem& s : found.Systems) {
    sourceWidth = std::max(sourceWidth, std::string(SystemSourceText(s.Source)).size());
    nameWidth = std::max(nameWidth, TerminalSafe(s.Name).size());
  }
  Pad("Usable", 8);
  Pad("Source", sourceWidth + 2);
  Pad("Name", nameWidth + 2);
  std::puts("Path");
  for (const TTWWindowsSystem& s : found.Systems) {
    Pad(s.Usable() ? "yes" : "no", 8);
    Pad(SystemSourceText(s.Source), sourceWidth + 2);
    Pad(TerminalSafe(s.Name), nameWidth + 2);
    std::puts(TerminalSafe(s.Path).c_str());
    if (!s.Usable())
      std::printf("        why: %s\n",
                  TerminalSafe(SystemProblemMessage(s.Problem, s.Detail)).c_str());
  }
  if (!found.Notes.empty()) std::puts("Not read:");
  for (const TTWSystemNote& n : found.Notes) {
    std::fputs("  ", stdout);
    PrintSystemNote(n, false, true);
  }
  const int count = static_cast<int>(found.Systems.size());
  std::printf("%d system%s found, %d can be cleaned\n", count, count == 1 ? "" : "s", usable);
  return 0;
}

// The platform for the system at Path, or null (said on stderr) when it cannot be used.
std::unique_ptr<TTWPlatform> OpenChosenSystem(const std::string& Path) {
  const TTWSystemList found = Platform().FindSystems();
  const TTWWindowsSystem chosen = Platform().CheckSystem(Path);
  if (!chosen.Usable()) {
    std::fprintf(stderr, "tidewell-cli: no Windows system at %s: %s\n", TerminalSafe(Path).c_str(),
                 TerminalSafe(SystemProblemMessage(chosen.Problem, chosen.Detail)).c_str());
    return nullptr;
  }
  std::unique_ptr<TTWPlatform> p = Platform().OpenSystem(chosen, found.Systems);
  if (!p)
    std::fprintf(stderr, "tidewell-cli: the Windows system at %s cannot be opened\n",
                 TerminalSafe(Path).c_str());
  return p;
}

// Sets the platform for the life of the guard.
class TUsePlatform {
 public:
  explicit TUsePlatform(TTWPlatform* P) { SetPlatform(P); }
  ~TUsePlatform() { SetPlatform(nullptr); }
  TUsePlatform(const TUsePlatform&) = delete;
  TUsePlatform& operator=(const TUsePlatform&) = delete;
};

int WriteSettings(TTWConfig& Cfg, bool Json) {
  Cfg.Save();
  // Save reports nothing; only the file itself shows whether it holds these settings (an
  // older file left by a refused save must not count as written).
  std::string data;
  if (!Platform().ReadWholeFile(Cfg.FileName, data) || data != Cfg.AsText()) {
    std::fprintf(stderr, "tidewell-cli: the settings could not be written to %s\n",
                 TerminalSafe(Cfg.FileName).c_str());
    return kExitFailure;
  }
  if (Json)
    std::printf("{\"settings\":\"%s\",\"written\":true}\n", JsonEscape(Cfg.FileName).c_str());
  else
    std::printf("Settings written to %s\n", TerminalSafe(Cfg.FileName).c_str());
  return 0;
}

// --all-systems: the run over every system that can be cleaned, one after the other,
// each on a platform of its own that keeps the others out; a total at the end.
int RunAllSystems(const TCliOptions& Options) {
  const bool clean = Options.Command == TCommand::Clean;
  const bool json = Options.Json;
  TTWPlatform& host = Platform();
  const TTWSystemList found = host.FindSystems();
  const std::vector<const TTWWindowsSystem*> usable = UsableSystems(found);
  for (const TTWWindowsSystem& s : found.Systems)
    if (!s.Usable()) PrintSystemProblem("skipped system", s, json);
  for (const TTWSystemNote& n : found.Notes) PrintSystemNote(n, json, false);
  if (usable.empty()) {
    std::fprintf(stderr, "tidewell-cli: no Windows system that can be cleaned was found\n");
    return kExitNoSystem;
  }

  InstallInterruptHandler();
  TTWHelper helper;
  Helper = &helper;
  TTotals total;
  int done = 0, rc = 0;
  bool cancelled = false, first = true;
  for (const TTWWindowsSystem* s : usable) {
    TTWWindowsSystem now;
    std::unique_ptr<TTWPlatform> p = OpenForRun(host, *s, found.Systems, now);
    if (!p) {
      // Changed since it was found.
      PrintSystemProblem("skipped system", now, json);
      continue;
    }
    TUsePlatform use(p.get());
    const TSystemTag tag{s->Name, now.Path, s->Source};
    TTWConfig cfg(Options.Core.ConfigPath, Options.Core.ConfigInUserFolder);
    Config = &cfg;
    cfg.Load();
    if (first) {
      const std::string warning = ReadStopWarning(cfg.FileName, cfg.LastReadStop);
      if (!warning.empty()) std::fprintf(stderr, "tidewell-cli: %s\n", warning.c_str());
      UseLanguage(cfg.Current.Language);
      helper.LoadNames();
      first = false;
    }
    if (!json)
      std::printf("%s== %s (%s): %s\n", done ? "\n" : "", TerminalSafe(tag.Name).c_str(),
                  SystemSourceText(tag.Source), TerminalSafe(tag.Path).c_str());
    const TRunOutcome outcome = RunCleaning(cfg, clean, json, &tag);
    Config = nullptr;
    if (outcome.Rc == kExitBadMask) {
      rc = kExitBadMask;
      break;
    }
    ++done;
    total.Add(outcome.Totals);
    if (outcome.Cancelled || g_interrupted.load()) {
      cancelled = true;
      break;
    }
  }
  if (rc == 0) {
    if (json)
      PrintJsonSummary("{\"total\":true", clean ? "clean" : "preview",
                       ",\"systems\":" + std::to_string(done), total, clean, cancelled);
    else
      std::printf("\n%sTotal over %d system%s: %s\n", cancelled ? "Cancelled: " : "", done,
                  done == 1 ? "" : "s", TotalsText(total, clean).c_str());
  }
  std::fflush(stdout);
  Helper = nullptr;
  if (rc) return rc;
  if (cancelled) return kExitCancelled;
  return total.Deletion.Failed > 0 ? kExitNotAllDeleted : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Windows' C runtime leaves a stream to a character device (a console, NUL) without a
  // buffer and writes each character alone: a listing of thousands of entries took
  // seconds. Each run flushes what it wrote when it ends.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  TCliOptions options;
  try {
    options = ParseCli(args);
  } catch (const ECommandLineError& e) {
    std::fprintf(stderr, "tidewell-cli: %s\n%s", TerminalSafe(e.what()).c_str(), kUsage);
    return kExitUsage;
  }
  if (options.Help) {
    std::fputs(CliHelp().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::fputs(VersionText("tidewell-cli").c_str(), stdout);
    return 0;
  }

  if (options.Command == TCommand::Systems) return ListSystems(options.Json);
  std::unique_ptr<TTWPlatform> chosen;
  if (options.HaveSystem) {
    chosen = OpenChosenSystem(options.SystemPath);
    if (!chosen) return kExitNoSystem;
  }
  TUsePlatform use(chosen.get());
  if (options.AllSystems) return RunAllSystems(options);

  if (options.Command != TCommand::Settings) {
    std::string why;
    if (!Platform().SystemFound(why)) {
      std::fprintf(stderr, "tidewell-cli: no Windows system found: %s\n",
                   TerminalSafe(why).c_str());
      return kExitNoSystem;
    }
  }

  InstallInterruptHandler();
  TTWHelper helper;
  Helper = &helper;
  int rc;
  {
    TTWConfig cfg(options.Core.ConfigPath, options.Core.ConfigInUserFolder);
    Config = &cfg;
    cfg.Load();
    const std::string warning = ReadStopWarning(cfg.FileName, cfg.LastReadStop);
    if (!warning.empty()) std::fprintf(stderr, "tidewell-cli: %s\n", warning.c_str());
    UseLanguage(cfg.Current.Language);
    helper.LoadNames();
    if (cfg.LoadProblem != TTWLoadProblem::None) {
      // Without a review, the defaults could delete what the user's own settings spare;
      // and the file, kept as it is, is not written over.
      std::fprintf(stderr, "tidewell-cli: %s; nothing was searched or written\n",
                   TerminalSafe(cfg.LoadProblem == TTWLoadProblem::Unreadable
                                    ? "the settings file " + cfg.FileName + " could not be read"
                                    : "the settings file " + cfg.FileName +
                                          " is not used: " + cfg.LoadProblemWhy)
                       .c_str());
      rc = kExitSettingsNotRead;
    } else if (options.Command == TCommand::Settings)
      rc = WriteSettings(cfg, options.Json);
    else
      rc = RunCleaning(cfg, options.Command == TCommand::Clean, options.Json, nullptr).Rc;
    Config = nullptr;
  }
  Helper = nullptr;
  return rc;
}
