// tidewell.exe: the desktop program on the Windows API.
#include "app/win32/tw_win_api.h"
// After the Windows headers.
#include <cstdio>
#include <string>
#include <vector>

#include "app/tw_usage.h"
#include "app/win32/tw_win_startup.h"
#include "app/win32/tw_win_text.h"

namespace {

// A program of the windows subsystem has no console: --help and --version write to the
// one it was started from, when there is one, or to where its output was sent.
void UseParentConsole() {
  const HANDLE Out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (Out && Out != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::FILE* Ignored = nullptr;
  Ignored = std::freopen("CONOUT$", "w", stdout);
  Ignored = std::freopen("CONOUT$", "w", stderr);
  (void)Ignored;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The arguments as the system has them, in the program's 8-bit text, exactly: a path
  // that the code page cannot hold is refused rather than changed into another one.
  int Count = 0;
  LPWSTR* Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::vector<std::string> Args;
  bool Unfit = false;
  for (int I = 1; Wide && I < Count; ++I) {
    std::string A;
    if (!SystemText(Wide[I], A)) Unfit = true;
    Args.push_back(A);
  }
  if (Wide) LocalFree(Wide);

  // Answered before anything starts: no window, no instance lock, no settings.
  switch (FindInfoRequest(Args)) {
    case TTWInfoRequest::Help:
      UseParentConsole();
      std::fputs(TidewellHelp().c_str(), stdout);
      std::fflush(stdout);
      return 0;
    case TTWInfoRequest::Version:
      UseParentConsole();
      std::fputs(VersionText("tidewell").c_str(), stdout);
      std::fflush(stdout);
      return 0;
    case TTWInfoRequest::None:
      break;
  }
  if (Unfit) {
    UseParentConsole();
    const char* Text = "an argument holds characters that the system's code page cannot hold";
    std::fprintf(stderr, "tidewell: %s\n", Text);
    MessageBoxW(nullptr, L"An argument holds characters that the system's code page cannot hold.",
                L"Tidewell", MB_OK | MB_ICONERROR);
    return kTidewellExitUsage;
  }
  return TidewellWinMain(Args);
}
