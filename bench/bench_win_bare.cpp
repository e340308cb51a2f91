// The peer of the Windows program's start-up: a bare Windows API window that shows one
// label, and nothing else. It runs until it is closed (bench_win_launch closes it once it
// has been painted).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

LRESULT CALLBACK Proc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int Show) {
  WNDCLASSW Class{};
  Class.lpfnWndProc = Proc;
  Class.hInstance = Instance;
  Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Class.lpszClassName = L"TWBenchBare";
  RegisterClassW(&Class);
  HWND Window = CreateWindowExW(0, L"TWBenchBare", L"Tidewell", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 662, 462, nullptr, nullptr, Instance, nullptr);
  if (!Window) return 1;
  CreateWindowExW(0, L"STATIC", L"Tidewell", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 8, 200, 16, Window,
                  nullptr, Instance, nullptr);
  ShowWindow(Window, Show);
  UpdateWindow(Window);
  MSG M;
  while (GetMessageW(&M, nullptr, 0, 0) > 0) {
    TranslateMessage(&M);
    DispatchMessageW(&M);
  }
  return 0;
}
