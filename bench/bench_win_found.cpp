// The Found files window of the Windows program with a large run: SelectFiles from its
// call to the end of the list's first paint (fill, sort by Name, show, paint), against
// sorting an index permutation of rows that already hold their texts, by Name, with
// CompareItems alone. Prints the medians and the ratio.
//
//   bench_win_found [--entries N] [--runs R]
#include "app/win32/tw_win_api.h"
// After the Windows headers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/tw_i18n.h"
#include "app/win32/tw_win_window.h"
#include "bench_found_rows.h"
#include "bench_util.h"
#include "dialogs/win32/tw_frm_select.h"
#include "search/tw_helper.h"

namespace {

// The end of the list's first paint after Start; then the window is declined.
struct TProbe {
  TClock::time_point Start;
  double Ms = -1;
  HWND Window = nullptr;
};

LRESULT CALLBACK ListProc(HWND List, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR,
                          DWORD_PTR Data) {
  const LRESULT R = DefSubclassProc(List, Msg, WParam, LParam);
  auto* P = reinterpret_cast<TProbe*>(Data);
  if (Msg == WM_PAINT && P->Ms < 0) {
    P->Ms = Ms(TClock::now() - P->Start);
    PostMessageW(P->Window, WM_CLOSE, 0, 0);
  }
  return R;
}

}  // namespace

int main(int argc, char** argv) {
  int N = 100000;
  int Runs = 7;
  for (int I = 1; I < argc; ++I) {
    if (!std::strcmp(argv[I], "--entries") && I + 1 < argc) {
      N = std::atoi(argv[++I]);
    } else if (!std::strcmp(argv[I], "--runs") && I + 1 < argc) {
      Runs = std::atoi(argv[++I]);
    } else {
      std::fprintf(stderr, "usage: bench_win_found [--entries N] [--runs R]\n");
      return 2;
    }
  }
  if (N < 1 || Runs < 1) return 2;
  INITCOMMONCONTROLSEX Controls{sizeof Controls,
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  SetInterfaceTextsUtf8(true);
  TTWHelper TheHelper;
  TheHelper.SetDecimalSeparator(".");
  Helper = &TheHelper;

  TTWRecordConfig Settings;
  TTWFileList List(Settings);
  FillFoundList(List, N);

  TFrmSelect Window(nullptr);
  TProbe Probe;
  Probe.Window = Window.Handle();
  HWND View = GetDlgItem(Window.Handle(), IDS_lvSelectFiles);
  if (!View) {
    std::fprintf(stderr, "bench_win_found: the window has no list\n");
    return 1;
  }
  SetWindowSubclass(View, ListProc, 1, reinterpret_cast<DWORD_PTR>(&Probe));

  std::vector<double> Open;
  for (int Run = 0; Run <= Runs; ++Run) {  // run 0 warms up (first window, fonts)
    Probe.Ms = -1;
    Probe.Start = TClock::now();
    Window.SelectFiles(&List);
    if (Probe.Ms < 0) {
      std::fprintf(stderr, "bench_win_found: the list was not painted\n");
      return 1;
    }
    if (Run > 0) Open.push_back(Probe.Ms);
  }
  RemoveWindowSubclass(View, ListProc, 1);

  const std::vector<TTWListRow> Rows = PlainRows(List, TheHelper);
  std::vector<double> Peer;
  for (int Run = 0; Run < Runs; ++Run)
    Peer.push_back(PlainSort(TheHelper, Rows, 2, TW_COLUMN_TEXT));
  const double O = Median(Open), P = Median(Peer);
  std::printf("== Found files window (Windows API), %d entries, median of %d runs\n", N, Runs);
  std::printf("%-48s %9.1f ms\n", "select: fill, sort by Name, first paint", O);
  std::printf("%-48s %9.1f ms\n", "peer: CompareItems sort by Name", P);
  std::printf("ratio select/peer-name %.2f (target <= 3.00)\n", O / P);
  Helper = nullptr;
  return 0;
}
