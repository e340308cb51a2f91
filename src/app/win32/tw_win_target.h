// The main window's own handle as the workers' message target: WM_SHOWSTATUS is sent
// (SendMessageA: the worker waits until the window's thread has handled it; a path that
// comes within 15 ms of the last one sent is left out) and the end
// messages are posted (PostMessageA), each after every status its thread sent. A
// published status is kept here and the window told with a posted WM_TW_STATUS, once
// until it takes it: the worker never waits for the window.
#pragma once

#include <atomic>
#include <mutex>

#include "app/win32/tw_win_api.h"
#include "app/win32/tw_win_window.h"

// A worker's path is shown at most this often, in ms, whether sent or published.
constexpr DWORD kTWStatusEveryMs = 15;

class TTWWindowTarget final : public TTWMessageTarget {
 public:
  explicit TTWWindowTarget(HWND Window) : FWindow(Window) {}
  // Set once the window exists, before any worker starts.
  void SetWindow(HWND Window) { FWindow = Window; }
  TTWLResult SendMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    // A path that comes within kTWStatusEveryMs of the last one sent is not sent: a round
    // trip to the window's thread costs more than the folder it names (under Wine several
    // server requests). An empty text, which clears the field, always goes.
    if (Msg == WM_SHOWSTATUS && LParam && *reinterpret_cast<const char*>(LParam) != '\0') {
      const ULONGLONG Now = GetTickCount64();
      if (Now - FLastSentStatus.load(std::memory_order_relaxed) < kTWStatusEveryMs) return 0;
      FLastSentStatus.store(Now, std::memory_order_relaxed);
    }
    return SendMessageA(FWindow, Msg, WParam, LParam);
  }
  void PostMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    PostMessageA(FWindow, Msg, WParam, LParam);
  }
  void PublishStatus(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    bool tell;
    {
      std::lock_guard<std::mutex> guard(FLock);
      FMsg = Msg;
      FWParam = WParam;
      FLParam = LParam;
      FWaiting = true;
      tell = !FTold;
      FTold = true;
    }
    if (tell) PostMessageA(FWindow, WM_TW_STATUS, 0, 0);
  }

  // The window's thread: takes the waiting status, if there is one. The next one
  // published tells the window again.
  bool TakeStatus(uint32_t& Msg, TTWWParam& WParam, TTWLParam& LParam) {
    std::lock_guard<std::mutex> guard(FLock);
    FTold = false;
    if (!FWaiting) return false;
    FWaiting = false;
    Msg = FMsg;
    WParam = FWParam;
    LParam = FLParam;
    return true;
  }

 private:
  HWND FWindow;
  std::atomic<ULONGLONG> FLastSentStatus{0};
  std::mutex FLock;
  bool FWaiting = false;  // a status is kept
  bool FTold = false;     // a WM_TW_STATUS is on its way, or the window waits to take it
  uint32_t FMsg = 0;
  TTWWParam FWParam = 0;
  TTWLParam FLParam = 0;
};
