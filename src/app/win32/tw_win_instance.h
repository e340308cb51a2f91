// One instance per user session, as Windows programs do it: a named semaphore whose
// existence is the lock, and a registered window message that a later start broadcasts
// to every top-level window, so that the first instance's main window comes forward.
#pragma once

#include "app/win32/tw_win_api.h"

class TTWWinInstance {
 public:
  explicit TTWWinInstance(const char* Name) : FName(Name) {}
  ~TTWWinInstance() { Close(); }
  TTWWinInstance(const TTWWinInstance&) = delete;
  TTWWinInstance& operator=(const TTWWinInstance&) = delete;

  // RegisterWindowMessageA: the same number in every process of the session.
  UINT RegisterMessage();
  // CreateSemaphoreA (initial and maximum count 1); true when it existed already
  // (ERROR_ALREADY_EXISTS): another instance runs.
  bool AlreadyRunning();
  // PostMessageA to HWND_BROADCAST with the instance message, 0 and 0.
  void Broadcast();
  // CloseHandle on the semaphore.
  void Close();
  UINT Message() const { return FMessage; }

 private:
  const char* FName;
  UINT FMessage = 0;
  HANDLE FSemaphore = nullptr;
};
