// Deletion against the bare tools that delete the same files: the delete thread (after the
// finder, as tidewell-cli clean runs them) against `find -delete` of the same hits, and the
// move to the trash against `gio trash`, in turns in one process, on the tree of
// bench_delete_tree.h.
//
//   bench_delete make DIR --folders N --hits H
//   bench_delete refill DIR [--sync]
//   bench_delete check DIR [--trashed]
//   bench_delete run DIR --method remove|trash [--rounds R] [--status=none] [--burst=N]
//
// make lays out the prefix and the tree, and writes the settings tidewell-cli runs with:
// DIR/remove.dat and DIR/trash.dat, the one search mask "*.tmp", no review, drive C: only,
// every other step off, plain removal or the trash. refill puts back what a run removed
// (for hyperfine's --prepare; --sync then writes everything out); check says whether
// exactly the hits are gone (and, with --trashed, are in the trash).
//
// run times R rounds; each round runs the peer tool and the product once, each on a full
// tree after a sync, the order alternating. The product's run is the console front end's:
// the finder, then the delete thread, this thread receiving their messages through the
// real hand-off; its delete phase is timed alone, wall and CPU (the whole process: the
// delete thread and this one). The peer is timed as a child process, wall and CPU. Each
// run is checked. Prints the medians and their ratios, and what the hand-off did. With
// --status=none the delete thread handles its status texts itself (no hand-off), which
// shows what the hand-off costs; --burst=N makes N files of a folder ready together (by
// default as the product does; 1: each one on its own).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_delete_tree.h"
#include "bench_util.h"
#include "config/tw_config.h"
#include "delete/tw_random.h"
#include "delete/tw_thread_delete.h"
#include "platform/tw_messages.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "search/tw_thread_find.h"

namespace {

// Takes over the receiver on its own thread, so that every send is a direct call.
class TInlineDelete : public TTWThreadDelete {
 public:
  TInlineDelete(TTWFileList* List, const TTWConfig& Cfg, TTWMessageReceiver* Target)
      : TTWThreadDelete(List, Cfg, Target), FTarget(Target) {}
  ~TInlineDelete() override { WaitFor(); }

 protected:
  void Execute() override {
    FTarget->SetOwnerThread();
    TTWThreadDelete::Execute();
  }

 private:
  TTWMessageReceiver* FTarget;
};

bool g_inline = false;

struct TTimes {
  double Wall = 0;  // ms
  double Cpu = 0;   // ms, user + system
};

double CpuMs(const rusage& R) {
  return (R.ru_utime.tv_sec + R.ru_stime.tv_sec) * 1e3 +
         (R.ru_utime.tv_usec + R.ru_stime.tv_usec) / 1e3;
}

void UsePrefix(const TDeleteTree& T) {
  setenv("WINEPREFIX", T.Dir.c_str(), 1);
  setenv("USER", "tester", 1);
  // gio uses the home trash only for files on the home folder's file system.
  setenv("HOME", (T.Dir + "/xdg").c_str(), 1);
  setenv("XDG_DATA_HOME", (T.Dir + "/xdg").c_str(), 1);
}

void WriteSettings(const TDeleteTree& T, const std::string& Name, uint8_t Method) {
  TTWConfig cfg(T.Dir + "/" + Name);
  TTWRecordConfig& s = cfg.Current;
  s.FileSearchMasks = {"*.tmp"};
  s.DeleteFiles.DeleteMethod = Method;
  s.DeleteFiles.ConformationDialog = 0;
  s.AdditionalOptions = {};
  s.AdditionalOptions.FileSearchMasks = 1;
  s.AdditionalOptions.TemporaryDirectory = 0;
  s.AdditionalOptions.RecentDocuments = 0;
  s.AdditionalOptions.RecycleBin = 0;
  s.AdditionalOptions.OldUpdateFiles = 0;
  s.AdditionalOptions.SystemLog = 0;
  s.Browsers.InternetExplorer = s.Browsers.Firefox = s.Browsers.Opera = s.Browsers.Safari =
      s.Browsers.Chrome = 0;
  for (auto& d : s.Drives.Entries) d.Selected = d.Letter == 'C';
  cfg.Save();
}

// The peer as a child process: wall time and its CPU time.
TTimes RunChild(const std::vector<std::string>& Args) {
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const TClock::time_point start = TClock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(Args[0] + " failed");
  return {Ms(TClock::now() - start), CpuMs(ru)};
}

// The console front end's run: the finder, then the delete thread, this thread receiving
// their messages. Returns the delete phase.
TTimes RunProduct(const TDeleteTree& T, const std::string& Settings, TTWMessageStats& Stats,
                  int& Entries) {
  TTWConfig cfg(T.Dir + "/" + Settings);
  cfg.Load();
  std::string shown;  // the status text, as a window would keep it
  shown.reserve(4096);
  bool ended = false;
  TTWMessageReceiver receiver([&](uint32_t Msg, TTWWParam, TTWLParam LParam) -> TTWLResult {
    if (Msg == WM_SHOWSTATUS)
      shown.assign(reinterpret_cast<const char*>(LParam));
    else if (Msg == WM_FINDFINISHED || Msg == WM_DELETEFINISHED)
      ended = true;
    return 0;
  });
  auto await = [&](TThread& Thread) {
    ended = false;
    Thread.Resume();
    while (!ended)
      if (receiver.WaitMessage(std::chrono::milliseconds(50))) receiver.DispatchMessages();
  };
  TTWFileList list(cfg.Current);
  {
    TTWThreadFind find(&list, cfg, &receiver);
    await(find);
  }
  Entries = list.Count();
  const TTWMessageStats before = receiver.Stats();
  rusage r0{}, r1{};
  getrusage(RUSAGE_SELF, &r0);
  const TClock::time_point start = TClock::now();
  if (g_inline) {
    Randomize();
    TInlineDelete del(&list, cfg, &receiver);
    del.Resume();
    del.WaitFor();
    receiver.SetOwnerThread();
  } else {
    Randomize();
    TTWThreadDelete del(&list, cfg, &receiver);
    await(del);
  }
  const double wall = Ms(TClock::now() - start);
  getrusage(RUSAGE_SELF, &r1);
  const TTWMessageStats after = receiver.Stats();
  Stats.Sent = after.Sent - before.Sent;
  Stats.SenderSleeps = after.SenderSleeps - before.SenderSleeps;
  Stats.ReceiverSleeps = after.ReceiverSleeps - before.ReceiverSleeps;
  Stats.Wakes = after.Wakes - before.Wakes;
  Stats.Published = after.Published - before.Published;
  Stats.Shown = after.Shown - before.Shown;
  for (int i = 0; i < list.Count(); ++i)
    if (!list.Items(i).Deleted)
      throw std::runtime_error("not deleted: " + std::string(list.Items(i).Path));
  return {wall, CpuMs(r1) - CpuMs(r0)};
}

void Prepare(const TDeleteTree& T) {
  T.Refill();
  sync();
}

void Checked(const TDeleteTree& T, bool Trashed, const char* Who) {
  std::string why;
  if (!T.Check(Trashed, why)) throw std::runtime_error(std::string(Who) + ": " + why);
}

int Run(const TDeleteTree& T, bool Trash, int Rounds) {
  UsePrefix(T);
  TTWHelper helper;
  Helper = &helper;
  const std::string settings = Trash ? "trash.dat" : "remove.dat";
  std::vector<std::string> peerArgs;
  if (Trash) {
    peerArgs = {"gio", "trash"};
    for (const std::string& p : T.HitPaths()) peerArgs.push_back(p);
  } else {
    peerArgs = {"find", T.DriveC(), "-iname", "*.tmp", "-type", "f", "-delete"};
  }
  setenv("LC_ALL", "C", 1);  // find's -iname at its fastest
  std::vector<double> pw, pc, dw, dc;
  TTWMessageStats stats{};
  int entries = 0;
  for (int r = 0; r < Rounds; ++r) {
    for (int turn = 0; turn < 2; ++turn) {
      Prepare(T);
      if ((turn == 0) == (r % 2 == 0)) {
        const TTimes t = RunChild(peerArgs);
        Checked(T, Trash, peerArgs[0].c_str());
        pw.push_back(t.Wall);
        pc.push_back(t.Cpu);
      } else {
        const TTimes t = RunProduct(T, settings, stats, entries);
        Checked(T, Trash, "the product");
        dw.push_back(t.Wall);
        dc.push_back(t.Cpu);
      }
    }
    std::fprintf(stderr, "round %d: %s %.1f ms (cpu %.1f), delete phase %.1f ms (cpu %.1f)\n",
                 r + 1, peerArgs[0].c_str(), pw.back(), pc.back(), dw.back(), dc.back());
  }
  Prepare(T);
  const char* peer = Trash ? "gio trash" : "find -delete";
  const double n = static_cast<double>(T.Total());
  std::printf(
      "%s of %ld files, medians of %d: %s %.1f ms (cpu %.1f), delete phase %.1f ms (cpu %.1f)"
      "; %.2f us a file against %.2f\n",
      Trash ? "trash" : "removal", T.Total(), Rounds, peer, Median(pw), Median(pc), Median(dw),
      Median(dc), Median(dw) * 1e3 / n, Median(pw) * 1e3 / n);
  std::printf("ratios: delete phase / %s: wall %.2f, cpu %.2f (target <= %s)\n", peer,
              Median(dw) / Median(pw), Median(dc) / Median(pc), Trash ? "1.00" : "2.00");
  std::printf(
      "hand-off in the last delete phase: %d entries, %llu status texts sent, %llu published "
      "(%llu shown), sender sleeps %llu, receiver sleeps %llu, wakes %llu\n",
      entries, static_cast<unsigned long long>(stats.Sent),
      static_cast<unsigned long long>(stats.Published),
      static_cast<unsigned long long>(stats.Shown),
      static_cast<unsigned long long>(stats.SenderSleeps),
      static_cast<unsigned long long>(stats.ReceiverSleeps),
      static_cast<unsigned long long>(stats.Wakes));
  Helper = nullptr;
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_delete make DIR --folders N --hits H\n"
               "       bench_delete refill DIR [--sync]\n"
               "       bench_delete check DIR [--trashed]\n"
               "       bench_delete run DIR --method remove|trash [--rounds R] [--status=none] "
               "[--burst=N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string what = argv[1], dir = argv[2];
  int folders = 0, hits = 0, rounds = 5;
  bool trashed = false, trash = false, flush = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--folders" && i + 1 < argc)
      folders = std::atoi(argv[++i]);
    else if (a == "--hits" && i + 1 < argc)
      hits = std::atoi(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--trashed")
      trashed = true;
    else if (a == "--sync")
      flush = true;
    else if (a == "--status=none")
      g_inline = true;
    else if (a.rfind("--burst=", 0) == 0)
      TTWThreadDelete::BurstFiles.store(std::atoi(a.c_str() + 8));
    else if (a == "--method" && i + 1 < argc &&
             (std::strcmp(argv[i + 1], "remove") == 0 || std::strcmp(argv[i + 1], "trash") == 0))
      trash = std::strcmp(argv[++i], "trash") == 0;
    else
      return Usage();
  }
  try {
    if (what == "make") {
      if (folders <= 0 || hits <= 0) return Usage();
      const TDeleteTree t = TDeleteTree::Make(dir, folders, hits);
      UsePrefix(t);
      WriteSettings(t, "remove.dat", TW_DELETE_REMOVE);
      WriteSettings(t, "trash.dat", TW_DELETE_RECYCLE);
      return 0;
    }
    const TDeleteTree t = TDeleteTree::Open(dir);
    if (what == "refill") {
      t.Refill();
      if (flush) sync();
      return 0;
    }
    if (what == "check") {
      std::string why;
      if (t.Check(trashed, why)) return 0;
      std::fprintf(stderr, "bench_delete: %s\n", why.c_str());
      return 1;
    }
    if (what == "run") return Run(t, trash, rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_delete: %s\n", e.what());
    return 1;
  }
  return Usage();
}
