// The main window's own handle as the workers' message target: WM_SHOWSTATUS is sent
// (SendMessageA: the worker waits until the window's thread has handled it) and the end
// messages are posted (PostMessageA), each after every status its thread sent.
#pragma once

#include "app/win32/tw_win_api.h"

class TTWWindowTarget final : public TTWMessageTarget {
 public:
  explicit TTWWindowTarget(HWND Window) : FWindow(Window) {}
  // Set once the window exists, before any worker starts.
  void SetWindow(HWND Window) { FWindow = Window; }
  TTWLResult SendMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    return SendMessageA(FWindow, Msg, WParam, LParam);
  }
  void PostMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    PostMessageA(FWindow, Msg, WParam, LParam);
  }

 private:
  HWND FWindow;
};
