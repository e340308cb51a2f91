// A deletion run from the main window on the offscreen platform, with the real status
// panel, against the console front end's way of running it (the finder, then the delete
// thread, this thread serving their messages, the handler copying the text), on the tree
// of bench_delete_tree.h, in turns in one process.
//
//   bench_gui_delete DIR [--runs N]
//
// The settings are DIR/remove.dat (no review, plain removal). The window's run is timed
// from the press of Run until the Deleted files dialog shows (it is then closed); the
// console's from the start of the finder until the delete thread's end message. Before
// each run the tree is filled again; after it, exactly the hits must be gone.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/qt/tw_frm_main.h"
#include "bench_delete_tree.h"
#include "bench_util.h"
#include "config/tw_config.h"
#include "delete/tw_random.h"
#include "delete/tw_thread_delete.h"
#include "dialogs/qt/tw_frm_deleted.h"
#include "dialogs/qt/tw_frm_select.h"
#include "platform/tw_messages.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"
#include "search/tw_thread_find.h"

namespace {

double ConsoleRun(TTWConfig& Cfg) {
  std::string shown;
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
  const TClock::time_point start = TClock::now();
  TTWFileList list(Cfg.Current);
  {
    TTWThreadFind find(&list, Cfg, &receiver);
    await(find);
  }
  Randomize();
  TTWThreadDelete del(&list, Cfg, &receiver);
  await(del);
  return Ms(TClock::now() - start);
}

// Takes the time when the Deleted files dialog shows, then closes it.
class TReportWatch : public QObject {
 public:
  TClock::time_point Shown;
  bool Seen = false;
  bool eventFilter(QObject* O, QEvent* E) override {
    if (E->type() == QEvent::Show && O == FrmDeleted) {
      Shown = TClock::now();
      Seen = true;
      QTimer::singleShot(0, FrmDeleted, [] { FrmDeleted->reject(); });
    }
    return false;
  }
};

void Fresh(const TDeleteTree& T) {
  T.Refill();
  sync();
}

bool Gone(const TDeleteTree& T, const char* Who) {
  std::string why;
  if (T.Check(false, why)) return true;
  std::fprintf(stderr, "bench_gui_delete: after the %s run: %s\n", Who, why.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (dir.empty() && a[0] != '-')
      dir = a;
    else
      dir.clear(), i = argc;
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: bench_gui_delete DIR [--runs N]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tidewell");
  try {
    const TDeleteTree tree = TDeleteTree::Open(dir);
    setenv("WINEPREFIX", dir.c_str(), 1);
    setenv("USER", "tester", 1);
    TTWHelper helper;
    Helper = &helper;
    TTWConfig cfg(dir + "/remove.dat");
    cfg.Load();
    Config = &cfg;

    auto* main = new TFrmMain();
    FrmMain = main;
    FrmSelect = new TFrmSelect(main);
    FrmDeleted = new TFrmDeleted(main);
    main->show();
    app.processEvents();
    TReportWatch watch;
    FrmDeleted->installEventFilter(&watch);

    std::vector<double> console, window, pairs;
    int status = 0;
    for (int r = 0; r < runs && status == 0; ++r) {
      Fresh(tree);
      console.push_back(ConsoleRun(cfg));
      if (!Gone(tree, "console")) status = 1;

      Fresh(tree);
      watch.Seen = false;
      const TClock::time_point start = TClock::now();
      main->findChild<QPushButton*>("btnRun")->click();
      while (!watch.Seen) app.processEvents(QEventLoop::WaitForMoreEvents);
      while (main->RunActive()) app.processEvents(QEventLoop::WaitForMoreEvents);
      window.push_back(Ms(watch.Shown - start));
      if (!Gone(tree, "window")) status = 1;
      pairs.push_back(window.back() / console.back());
      std::fprintf(stderr, "run %d: console %.1f ms, window %.1f ms\n", r + 1, console.back(),
                   window.back());
    }
    Fresh(tree);
    if (status == 0) {
      std::printf("deletion runs of %ld files, medians of %d: console %.1f ms, window %.1f ms\n",
                  tree.Total(), runs, Median(console), Median(window));
      std::printf(
          "ratio window/console: of the medians %.2f, median of the pairs %.2f (target <= 1.20)\n",
          Median(window) / Median(console), Median(pairs));
    }
    FrmSelect = nullptr;
    FrmDeleted = nullptr;
    FrmMain = nullptr;
    delete main;
    Config = nullptr;
    Helper = nullptr;
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_gui_delete: %s\n", e.what());
    return 1;
  }
}
