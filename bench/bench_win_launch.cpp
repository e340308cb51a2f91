// Times whole Windows processes, from CreateProcess until a window of theirs has shown
// and painted (or until they end), running the cases in turns, round after round, so
// that a machine whose speed drifts weighs on every case alike. Prints the medians and
// the ratios asked for.
//
//   bench_win_launch [--runs N] [--warmup W] --case NAME WAIT COMMAND_LINE ...
//                    [--ratio NAME OVER_NAME TARGET] ...
//
// WAIT is what ends a run:
//   shown   a visible top-level window of the process, painted: the window and every
//           visible child have no update region left after the process has handled a
//           message sent to the window; the window is then closed (WM_CLOSE);
//   review  the same for the process's Found files window (class TFrmSelect), which is
//           then closed, declining the review (the program, under /autorun, then ends);
//   exit    the end of the process.
// The time after the end condition (closing, the process's own exit) is not counted;
// each process has ended before the next starts. Standard output and error go to NUL.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TCase {
  std::string Name;
  std::string Wait;
  std::wstring Line;
  std::vector<double> Ms;
};

struct TRatio {
  std::string Num, Den;
  double Target = 0;
};

std::wstring Wide(const char* S) {
  const int N = MultiByteToWideChar(CP_UTF8, 0, S, -1, nullptr, 0);
  std::wstring W(static_cast<size_t>(N > 0 ? N : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, S, -1, W.data(), N);
  W.resize(W.size() - 1);
  return W;
}

struct TFind {
  DWORD Pid = 0;
  const wchar_t* Class = nullptr;
  HWND Found = nullptr;
};

BOOL CALLBACK FindTop(HWND H, LPARAM P) {
  auto* F = reinterpret_cast<TFind*>(P);
  DWORD Pid = 0;
  GetWindowThreadProcessId(H, &Pid);
  if (Pid != F->Pid || !IsWindowVisible(H)) return TRUE;
  if (F->Class) {
    wchar_t Class[64] = L"";
    GetClassNameW(H, Class, 64);
    if (lstrcmpW(Class, F->Class) != 0) return TRUE;
  }
  F->Found = H;
  return FALSE;
}

BOOL CALLBACK ChildPending(HWND H, LPARAM P) {
  if (IsWindowVisible(H) && GetUpdateRect(H, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(P) = true;
    return FALSE;
  }
  return TRUE;
}

// The window has been through its owner's message loop and nothing of it waits to be
// painted.
bool Painted(HWND H) {
  DWORD_PTR Result = 0;
  if (!SendMessageTimeoutW(H, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &Result)) return false;
  if (GetUpdateRect(H, nullptr, FALSE)) return false;
  bool Pending = false;
  EnumChildWindows(H, ChildPending, reinterpret_cast<LPARAM>(&Pending));
  return !Pending;
}

HANDLE Nul() {
  SECURITY_ATTRIBUTES Sa{sizeof Sa, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa, OPEN_EXISTING,
                     0, nullptr);
}

// One run of Case: its time in milliseconds, or a negative number when it failed.
double RunOnce(const TCase& Case) {
  static const HANDLE Out = Nul();
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESTDHANDLES;
  Si.hStdInput = Out;
  Si.hStdOutput = Out;
  Si.hStdError = Out;
  PROCESS_INFORMATION Pi{};
  std::wstring Line = Case.Line;
  const TClock::time_point Start = TClock::now();
  if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Si,
                      &Pi)) {
    std::fprintf(stderr, "%s: cannot start (error %lu)\n", Case.Name.c_str(), GetLastError());
    return -1;
  }
  CloseHandle(Pi.hThread);
  double Ms = -1;
  const TClock::time_point Limit = Start + std::chrono::seconds(300);
  if (Case.Wait == "exit") {
    WaitForSingleObject(Pi.hProcess, 300000);
    DWORD Code = 0;
    GetExitCodeProcess(Pi.hProcess, &Code);
    if (Code == STILL_ACTIVE)
      std::fprintf(stderr, "%s: did not end\n", Case.Name.c_str());
    else if (Code != 0)
      std::fprintf(stderr, "%s: ended with %lu\n", Case.Name.c_str(), Code);
    else
      Ms = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
  } else {
    TFind F;
    F.Pid = Pi.dwProcessId;
    F.Class = Case.Wait == "review" ? L"TFrmSelect" : nullptr;
    while (TClock::now() < Limit) {
      F.Found = nullptr;
      EnumWindows(FindTop, reinterpret_cast<LPARAM>(&F));
      if (F.Found && Painted(F.Found)) {
        Ms = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
        break;
      }
      if (WaitForSingleObject(Pi.hProcess, 2) == WAIT_OBJECT_0) {
        std::fprintf(stderr, "%s: ended before its window showed\n", Case.Name.c_str());
        break;
      }
    }
    if (F.Found) PostMessageW(F.Found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(Pi.hProcess, 60000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "%s: did not end after its window was closed\n", Case.Name.c_str());
      TerminateProcess(Pi.hProcess, 1);
      WaitForSingleObject(Pi.hProcess, 10000);
      Ms = -1;
    }
  }
  CloseHandle(Pi.hProcess);
  return Ms;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_win_launch [--runs N] [--warmup W] --case NAME shown|review|exit "
               "COMMAND_LINE ... [--ratio NAME OVER_NAME TARGET] ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int Runs = 9, Warmup = 1;
  std::vector<TCase> Cases;
  std::vector<TRatio> Ratios;
  for (int I = 1; I < argc; ++I) {
    if (!std::strcmp(argv[I], "--runs") && I + 1 < argc) {
      Runs = std::atoi(argv[++I]);
    } else if (!std::strcmp(argv[I], "--warmup") && I + 1 < argc) {
      Warmup = std::atoi(argv[++I]);
    } else if (!std::strcmp(argv[I], "--case") && I + 3 < argc) {
      TCase C;
      C.Name = argv[I + 1];
      C.Wait = argv[I + 2];
      C.Line = Wide(argv[I + 3]);
      if (C.Wait != "shown" && C.Wait != "review" && C.Wait != "exit") return Usage();
      Cases.push_back(C);
      I += 3;
    } else if (!std::strcmp(argv[I], "--ratio") && I + 3 < argc) {
      Ratios.push_back({argv[I + 1], argv[I + 2], std::atof(argv[I + 3])});
      I += 3;
    } else {
      return Usage();
    }
  }
  if (Cases.empty() || Runs < 1 || Warmup < 0) return Usage();
  for (int Round = 0; Round < Warmup + Runs; ++Round) {
    for (TCase& C : Cases) {
      const double Ms = RunOnce(C);
      if (Ms < 0) return 1;
      if (Round >= Warmup) C.Ms.push_back(Ms);
    }
  }
  for (const TCase& C : Cases) {
    const auto [Min, Max] = std::minmax_element(C.Ms.begin(), C.Ms.end());
    std::printf("%-24s median %8.1f ms  (min %.1f, max %.1f, %d runs)\n", C.Name.c_str(),
                Median(C.Ms), *Min, *Max, Runs);
  }
  for (const TRatio& R : Ratios) {
    double Num = -1, Den = -1;
    for (const TCase& C : Cases) {
      if (C.Name == R.Num) Num = Median(C.Ms);
      if (C.Name == R.Den) Den = Median(C.Ms);
    }
    if (Num < 0 || Den <= 0) return Usage();
    std::printf("ratio %s/%s %.2f (target <= %.2f)\n", R.Num.c_str(), R.Den.c_str(), Num / Den,
                R.Target);
  }
  std::fflush(stdout);
  return 0;
}
