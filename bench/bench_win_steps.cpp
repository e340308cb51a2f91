// Where the Windows program's start-up spends its time: runs its entry sequence in this
// process and prints, for each step as it begins, the milliseconds since the process was
// created, then the time at which the main window has been painted first (the window is
// then closed).
//
//   bench_win_steps [tidewell arguments]
#include "app/win32/tw_win_api.h"
// After the Windows headers.
#include <cstdio>
#include <string>
#include <vector>

#include "app/win32/tw_frm_main.h"
#include "app/win32/tw_win_startup.h"

namespace {

double SinceCreation() {
  FILETIME Created, Exited, Kernel, User, Now;
  GetProcessTimes(GetCurrentProcess(), &Created, &Exited, &Kernel, &User);
  GetSystemTimePreciseAsFileTime(&Now);
  auto Ticks = [](const FILETIME& F) {
    return (static_cast<unsigned long long>(F.dwHighDateTime) << 32) | F.dwLowDateTime;
  };
  return static_cast<double>(Ticks(Now) - Ticks(Created)) / 1e4;
}

LRESULT CALLBACK MainProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR,
                          DWORD_PTR) {
  const LRESULT R = DefSubclassProc(Window, Msg, WParam, LParam);
  static bool Done = false;
  if (Msg == WM_PAINT && !Done) {
    Done = true;
    std::printf("%9.1f ms  main window painted\n", SinceCreation());
    PostMessageW(Window, WM_CLOSE, 0, 0);
  }
  return R;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%9.1f ms  main\n", SinceCreation());
  std::vector<std::string> Args(argv + 1, argv + argc);
  TTWWinStartupOptions Options;
  Options.OnStep = [](const std::string& Step) {
    std::printf("%9.1f ms  %s\n", SinceCreation(), Step.c_str());
  };
  Options.BeforeLoop = [] { SetWindowSubclass(FrmMain->Handle(), MainProc, 1, 0); };
  const int Code = TidewellWinMain(Args, Options);
  std::printf("%9.1f ms  end\n", SinceCreation());
  return Code;
}
