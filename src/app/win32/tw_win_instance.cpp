#include "app/win32/tw_win_instance.h"

UINT TTWWinInstance::RegisterMessage() {
  FMessage = RegisterWindowMessageA(FName);
  return FMessage;
}

bool TTWWinInstance::AlreadyRunning() {
  // Never waited on and never released: the name alone is the lock.
  SetLastError(0);
  FSemaphore = CreateSemaphoreA(nullptr, 1, 1, FName);
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

void TTWWinInstance::Broadcast() {
  if (FMessage != 0) PostMessageA(HWND_BROADCAST, FMessage, 0, 0);
}

void TTWWinInstance::Close() {
  if (FSemaphore) CloseHandle(FSemaphore);
  FSemaphore = nullptr;
}
