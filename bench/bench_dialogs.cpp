// The Found files dialog with a large run.
//
//   bench_dialogs [--entries N] [--runs R]
//   bench_dialogs --steps [--entries N] [--runs R]
//
// Without --steps, against peers that do the least the same job needs:
// - select: SelectFiles from its call to the end of the list's first paint (fill, sort by
//   Name, layout, paint), on the offscreen platform, against sorting an index permutation
//   of rows that already hold their texts, by Name, with CompareItems alone; then a click
//   on "Size (KB)" in the open dialog (sort and repaint) against the same peer sorting by
//   that column.
// - filter: typing a text into the Filter field (the rows narrowed, the count, the
//   repaint) against a plain pass over the list that finds the text in each path.
// - group ticks: "Tick group" on a row (every row of its group ticked, the total, the
//   repaint) against a plain pass that ticks the entries of that group and sums them.
// Prints medians in milliseconds and the ratios.
//
// With --steps, what a user reviewing the list does, one line each, for scripts/bench.sh
// to set the same steps with the accessibility bridge on against off: "open", "sort"
// (a click on Size (KB)), "tick" (Space on the current row, then Enable all), "filter",
// "next" (Next, until SelectFiles has returned). Each step ends when its events are
// handled and the list is painted again.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "bench_found_rows.h"
#include "bench_util.h"
#include "config/tw_types.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/qt/tw_frm_select.h"
#include "platform/tw_platform.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

namespace {

// The text typed into the filter: a quarter of the paths hold it, in another case.
constexpr const char* kFilter = "chrome";
constexpr const char* kFilterPeer = "Chrome";

// Milliseconds from Start to the end of the first paint of the view that follows.
class TFirstPaint : public QObject {
 public:
  TFirstPaint(QWidget* Viewport, QDialog* Dialog) : FDialog(Dialog) {
    Viewport->installEventFilter(this);
  }
  QElapsedTimer Clock;
  double Ms = -1;

 protected:
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Paint && Ms < 0) {
      // Runs once the paint event has been handled.
      QTimer::singleShot(0, FDialog, [this] { Ms = Clock.nsecsElapsed() / 1e6; });
    }
    return false;
  }

 private:
  QDialog* FDialog;
};

volatile int64_t GSink = 0;  // keeps the peers' results alive

double PeerSort(const std::vector<TTWListRow>& Rows, int Column, int Kind) {
  return PlainSort(*Helper, Rows, Column, Kind);
}

// One pass over the list that finds the text in each path, as written.
double PeerFilter(const TTWFileList& List) {
  QElapsedTimer T;
  T.start();
  std::vector<int> Found;
  for (int I = 0; I < List.Count(); ++I)
    if (List.Items(I).Path.view().find(kFilterPeer) != std::string_view::npos) Found.push_back(I);
  const double Ms = T.nsecsElapsed() / 1e6;
  GSink = static_cast<int64_t>(Found.size());
  return Ms;
}

// One pass over the list that ticks the entries of Group and sums their sizes.
double PeerGroup(TTWFileList& List, uint8_t Group) {
  QElapsedTimer T;
  T.start();
  int64_t Sum = 0;
  for (int I = 0; I < List.Count(); ++I) {
    TTWRecordFile& E = List.Items(I);
    if (E.Group != Group || E.Checked) continue;
    E.Checked = true;
    Sum += E.Size;
  }
  const double Ms = T.nsecsElapsed() / 1e6;
  GSink = Sum;
  for (int I = 0; I < List.Count(); ++I) List.Items(I).Checked = false;
  return Ms;
}

// The time of Action itself (the handler, the change of the rows, the model's signals
// and the view's answer to them) and of the whole step: Action, then every event it
// caused handled and the list painted again. The paint of the rows in sight costs the
// same for 10 entries as for 100,000.
struct TStep {
  double Action = 0;
  double Total = 0;
};
TStep Timed(QTableView* View, const std::function<void()>& Action) {
  QElapsedTimer T;
  T.start();
  Action();
  TStep S;
  S.Action = T.nsecsElapsed() / 1e6;
  View->viewport()->update();
  QCoreApplication::processEvents();
  S.Total = T.nsecsElapsed() / 1e6;
  return S;
}

void Untick(TTWFileList& List) {
  for (int I = 0; I < List.Count(); ++I) List.Items(I).Checked = false;
}

}  // namespace

int main(int argc, char** argv) {
  int N = 100000;
  int Runs = 7;
  bool Steps = false;
  for (int I = 1; I < argc; ++I) {
    if (!std::strcmp(argv[I], "--entries") && I + 1 < argc) {
      N = std::atoi(argv[++I]);
    } else if (!std::strcmp(argv[I], "--runs") && I + 1 < argc) {
      Runs = std::atoi(argv[++I]);
    } else if (!std::strcmp(argv[I], "--steps")) {
      Steps = true;
    } else {
      std::fprintf(stderr, "usage: bench_dialogs [--steps] [--entries N] [--runs R]\n");
      return 2;
    }
  }
  if (N < 1 || Runs < 1) return 2;
  if (!Steps && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  TTWHelper TheHelper;
  TheHelper.SetDecimalSeparator(".");
  Helper = &TheHelper;

  TTWRecordConfig Settings;
  TTWFileList List(Settings);
  FillFoundList(List, N);

  TFrmSelect Dialog;
  auto* View = Dialog.findChild<QTableView*>(QStringLiteral("lvSelectFiles"));
  auto* Filter = Dialog.findChild<QLineEdit*>(QStringLiteral("edtFilter"));
  auto* TickGroup = Dialog.findChild<QAction*>(QStringLiteral("piTickGroup"));
  auto* EnableAll = Dialog.findChild<QPushButton*>(QStringLiteral("btnEnableAll"));
  auto* NextButton = Dialog.findChild<QPushButton*>(QStringLiteral("btnNext"));

  std::map<std::string, std::vector<double>> Times;
  for (int Run = 0; Run <= Runs; ++Run) {  // run 0 warms up (first window, fonts)
    Untick(List);
    std::map<std::string, double> This;
    TFirstPaint Probe(View->viewport(), &Dialog);
    QElapsedTimer NextClock;
    QTimer::singleShot(0, &Dialog, [&] {
      // Waits for the first paint, then takes the steps.
      if (Steps) {
        // A screen reader follows the focus: the window and its list have it.
        Dialog.activateWindow();
        View->setFocus();
      }
      QElapsedTimer Waiting;
      Waiting.start();
      auto Step = [&, Waiting](auto&& Self) -> void {
        const bool Active = !Steps || Dialog.isActiveWindow() || Waiting.elapsed() > 3000;
        if (Probe.Ms < 0 || !Active) {
          QTimer::singleShot(1, &Dialog, [&, Self] { Self(Self); });
          return;
        }
        auto Keep = [&](const char* Name, const TStep& S) {
          This[Name] = S.Total;
          This[std::string(Name) + "-action"] = S.Action;
        };
        Keep("sort", Timed(View, [&] { Dialog.lvSelectFilesColumnClick(4); }));
        if (Steps) {
          // Down to the next row and tick it, as a keyboard user does, then Enable all.
          Keep("tick", Timed(View, [&] {
                 for (const auto& [Key, Text] : {std::pair{Qt::Key_Down, QString()},
                                                 std::pair{Qt::Key_Space, QStringLiteral(" ")}}) {
                   QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
                   QCoreApplication::sendEvent(View, &Press);
                 }
                 EnableAll->click();
               }));
          Keep("filter", Timed(View, [&] { Filter->setText(QString::fromLatin1(kFilter)); }));
          NextClock.start();
          NextButton->click();
          return;
        }
        Keep("filter", Timed(View, [&] { Filter->setText(QString::fromLatin1(kFilter)); }));
        Filter->clear();
        View->setCurrentIndex(View->model()->index(0, 0));
        Keep("group", Timed(View, [&] { TickGroup->trigger(); }));
        Dialog.reject();
      };
      Step(Step);
    });
    Probe.Clock.start();
    Dialog.SelectFiles(&List);
    if (Steps) {
      QCoreApplication::processEvents();
      This["next"] = NextClock.nsecsElapsed() / 1e6;
    }
    This["open"] = Probe.Ms;
    if (Run == 0) continue;
    for (const auto& [Name, Ms] : This) Times[Name].push_back(Ms);
  }

  if (Steps) {
    std::printf("== Found files list, %d entries, median of %d runs (ms)\n", N, Runs);
    for (const char* Name : {"open", "sort", "tick", "filter", "next"})
      std::printf("step %-8s %9.1f\n", Name, Median(Times[Name]));
    return 0;
  }

  // The rows a per-item list would hold, with all their texts, for the sort peer.
  const std::vector<TTWListRow> Rows = PlainRows(List, TheHelper);
  // The group "Tick group" acted on: that of the first row after the sort by size.
  std::vector<double> PeerName, PeerSize, PeerFind, PeerTick;
  uint8_t Group = 0;
  {
    int64_t Largest = -1;
    for (int I = 0; I < N; ++I)
      if (List.Items(I).Size > Largest) Largest = List.Items(I).Size, Group = List.Items(I).Group;
  }
  for (int Run = 0; Run < Runs; ++Run) {
    PeerName.push_back(PeerSort(Rows, 2, TW_COLUMN_TEXT));
    PeerSize.push_back(PeerSort(Rows, 4, TW_COLUMN_NUMBER));
    PeerFind.push_back(PeerFilter(List));
    PeerTick.push_back(PeerGroup(List, Group));
  }
  const double O = Median(Times["open"]), C = Median(Times["sort"]),
               F = Median(Times["filter-action"]), G = Median(Times["group-action"]),
               PN = Median(PeerName), PS = Median(PeerSize), PF = Median(PeerFind),
               PG = Median(PeerTick);
  std::printf("== Found files list, %d entries, median of %d runs\n", N, Runs);
  std::printf("%-48s %9s\n", "", "ms");
  std::printf("%-48s %9.1f\n", "select: fill, sort by Name, first paint", O);
  std::printf("%-48s %9.1f\n", "peer: CompareItems sort by Name", PN);
  std::printf("%-48s %9.1f\n", "click Size (KB): sort and repaint", C);
  std::printf("%-48s %9.1f\n", "peer: CompareItems sort by Size (KB)", PS);
  std::printf("%-48s %9.2f\n", "filter: type a text, rows narrowed, view told", F);
  std::printf("%-48s %9.2f\n", "  the same and the list painted again", Median(Times["filter"]));
  std::printf("%-48s %9.2f\n", "peer: one pass finding the text in each path", PF);
  std::printf("%-48s %9.2f\n", "group ticks: tick a group, total, view told", G);
  std::printf("%-48s %9.2f\n", "  the same and the list painted again", Median(Times["group"]));
  std::printf("%-48s %9.2f\n", "peer: one pass ticking the group's entries", PG);
  std::printf(
      "ratios: select/peer-name %.2f  click-size/peer-size %.2f  filter/peer %.2f  "
      "group/peer %.2f  (target <= 3)\n",
      O / PN, C / PS, F / PF, G / PG);
  return 0;
}
