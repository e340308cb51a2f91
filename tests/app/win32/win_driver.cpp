/*
 * Drives the program's Win32 windows from a test thread and records what they show. TopWindow and
 * WaitTopWindow find a visible top-level window of this process by class name. Text, the menu and
 * list readers take the state of what was found. Click, Command, Key, ClickTick and ClickHeader
 * post their messages and return at once, so a test follows them with WaitFor to see the effect.
 * MakeCaller makes a message-only window on the thread that calls it, and OnUi then runs work on
 * that thread. SavePicture copies a window's area of the screen into a PNG file.
 */
#include "win_driver.h"

#include <wincodec.h>

#include <chrono>
#include <thread>

#include "app/win32/tw_win_picture.h"
#include "app/win32/tw_win_window.h"

namespace twd {

namespace {

// Null until MakeCaller runs; OnUi sends to it.
HWND g_caller = nullptr;
// A message number in the WM_APP range, which the system keeps for the program's own use.
constexpr UINT WM_CALL = WM_APP + 40;

// Passed to FindTop through EnumWindows: the class and filter go in, and Found comes out, left
// null when nothing matches.
struct TFind {
  const wchar_t* Class;
  bool MustBeEnabled;
  HWND Found;
};

BOOL CALLBACK FindTop(HWND Window, LPARAM Data) {
  auto* F = reinterpret_cast<TFind*>(Data);
  DWORD Pid = 0;
  GetWindowThreadProcessId(Window, &Pid);
  // Windows of other processes and hidden windows are passed over.
  if (Pid != GetCurrentProcessId() || !IsWindowVisible(Window)) return TRUE;
  wchar_t Class[128] = L"";
  // A class name longer than 127 characters is cut off, so it can never match.
  GetClassNameW(Window, Class, 128);
  if (lstrcmpW(Class, F->Class) != 0) return TRUE;
  // Skips a window that is disabled, as an owner is while its modal window is open.
  if (F->MustBeEnabled && !IsWindowEnabled(Window)) return TRUE;
  F->Found = Window;
  // FALSE stops the enumeration, so the first match is kept.
  return FALSE;
}

// LParam points to a std::function owned by the OnUi caller. It stays valid because SendMessageW
// does not return until this call ends.
LRESULT CALLBACK CallerProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_CALL) {
    (*reinterpret_cast<const std::function<void()>*>(LParam))();
    return 0;
  }
  return DefWindowProcW(Window, Msg, WParam, LParam);
}

}  // namespace

// Polls Ready every 5 ms on the calling thread, and returns true as soon as it holds. Ready is
// called before the deadline is checked, so a check that already holds gives true even with a
// timeout of 0. False comes only once the deadline has passed with Ready still false.
bool WaitFor(const std::function<bool()>& Ready, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Ready()) {
    if (std::chrono::steady_clock::now() > End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

HWND TopWindow(const wchar_t* Class, bool MustBeEnabled) {
  TFind F{Class, MustBeEnabled, nullptr};
  EnumWindows(FindTop, reinterpret_cast<LPARAM>(&F));
  return F.Found;
}

HWND WaitTopWindow(const wchar_t* Class, int TimeoutMs) {
  HWND Found = nullptr;
  // Only an enabled window counts, and the result is null on timeout.
  WaitFor([&] { return (Found = TopWindow(Class, true)) != nullptr; }, TimeoutMs);
  return Found;
}

HWND Control(HWND Window, const char* Name) {
  return FindControl(Window, Name);
}

// WM_GETTEXT copies at most the buffer size minus one characters, followed by a terminator, and
// returns the count copied. For "OK" the length is 2, the buffer holds 3, and the result is
// resized to 2. A zero or negative answer gives an empty string.
std::wstring Text(HWND Window) {
  const LRESULT N = SendMessageW(Window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring Out(static_cast<size_t>(N > 0 ? N : 0) + 1, L'\0');
  const LRESULT Got =
      SendMessageW(Window, WM_GETTEXT, Out.size(), reinterpret_cast<LPARAM>(Out.data()));
  Out.resize(static_cast<size_t>(Got > 0 ? Got : 0));
  return Out;
}

std::string Utf8Text(HWND Window) {
  const std::wstring W = Text(Window);
  // Returned early because a conversion of zero characters gives no length to size the buffer
  // with.
  if (W.empty()) return std::string();
  // The first call, with no buffer, returns the byte count, and the second call fills exactly that
  // many.
  const int N = WideCharToMultiByte(CP_UTF8, 0, W.data(), static_cast<int>(W.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string Out(static_cast<size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, W.data(), static_cast<int>(W.size()), Out.data(), N, nullptr,
                      nullptr);
  return Out;
}

// A null window gives false without calling the system.
bool Visible(HWND Window) {
  return Window && IsWindowVisible(Window);
}

bool Enabled(HWND Window) {
  return Window && IsWindowEnabled(Window);
}

bool Checked(HWND Button) {
  return SendMessageW(Button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Posted, so a click that opens a modal window does not hold up the test thread.
void Click(HWND Button) {
  PostMessageW(Button, BM_CLICK, 0, 0);
}

void Command(HWND Window, UINT Id) {
  // A notification code of 0 in the high word is what a menu command sends.
  PostMessageW(Window, WM_COMMAND, MAKEWPARAM(Id, 0), 0);
}

void Key(HWND Window, UINT VirtualKey) {
  // Repeat count 1. The key-up value also sets the previous-state and transition bits.
  PostMessageW(Window, WM_KEYDOWN, VirtualKey, 1);
  PostMessageW(Window, WM_KEYUP, VirtualKey, 0xC0000001);
}

bool MenuEnabled(HMENU Menu, UINT Id) {
  // GetMenuState gives -1 for an Id that is not in the menu, and that reads as neither enabled nor
  // checked.
  const UINT State = GetMenuState(Menu, Id, MF_BYCOMMAND);
  return State != static_cast<UINT>(-1) && !(State & (MF_GRAYED | MF_DISABLED));
}

bool MenuChecked(HMENU Menu, UINT Id) {
  const UINT State = GetMenuState(Menu, Id, MF_BYCOMMAND);
  return State != static_cast<UINT>(-1) && (State & MF_CHECKED);
}

int RowCount(HWND List) {
  return static_cast<int>(SendMessageW(List, LVM_GETITEMCOUNT, 0, 0));
}

// Text is cut at 1023 characters, and a row that does not exist leaves the string empty.
std::wstring RowText(HWND List, int Row, int Column) {
  wchar_t Buf[1024] = L"";
  LVITEMW Item{};
  Item.iSubItem = Column;
  Item.pszText = Buf;
  Item.cchTextMax = 1024;
  SendMessageW(List, LVM_GETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&Item));
  return Buf;
}

bool RowTicked(HWND List, int Row) {
  const LRESULT State =
      SendMessageW(List, LVM_GETITEMSTATE, static_cast<WPARAM>(Row), LVIS_STATEIMAGEMASK);
  // The state image index sits in bits 12 to 15. In a check-box list, 1 is the empty box and 2 the
  // ticked one.
  return ((State & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Gives the first row whose text in Column equals Text exactly, or -1 if there is none.
int FindRow(HWND List, int Column, const std::wstring& Text) {
  const int N = RowCount(List);
  for (int R = 0; R < N; ++R)
    if (RowText(List, R, Column) == Text) return R;
  return -1;
}

void ClickTick(HWND List, int Row) {
  // Scrolls the row into view first, so that its rectangle and the click fall within the list's
  // client area.
  SendMessageW(List, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Row), FALSE);
  RECT R{};
  R.left = LVIR_BOUNDS;
  SendMessageW(List, LVM_GETITEMRECT, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&R));
  // The box sits at the left of the row, before the first column's text.
  POINT P{R.left + 9, (R.top + R.bottom) / 2};
  LVHITTESTINFO Hit{};
  Hit.pt = P;
  SendMessageW(List, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&Hit));
  // If the first guess misses the box, this scans from 2 to 39 pixels in and stops at the first
  // point on the state icon. If nothing is hit, the guess is clicked.
  for (int X = R.left + 2; X < R.left + 40 && !(Hit.flags & LVHT_ONITEMSTATEICON); ++X) {
    Hit.pt = {X, P.y};
    SendMessageW(List, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&Hit));
    if (Hit.flags & LVHT_ONITEMSTATEICON) P = Hit.pt;
  }
  const LPARAM At = MAKELPARAM(P.x, P.y);
  PostMessageW(List, WM_LBUTTONDOWN, MK_LBUTTON, At);
  PostMessageW(List, WM_LBUTTONUP, 0, At);
}

void ClickHeader(HWND List, int Column) {
  HWND Header = reinterpret_cast<HWND>(SendMessageW(List, LVM_GETHEADER, 0, 0));
  RECT R{};
  SendMessageW(Header, HDM_GETITEMRECT, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&R));
  // The middle of the column's header item, in the header's own coordinates.
  const LPARAM At = MAKELPARAM((R.left + R.right) / 2, (R.top + R.bottom) / 2);
  PostMessageW(Header, WM_LBUTTONDOWN, MK_LBUTTON, At);
  PostMessageW(Header, WM_LBUTTONUP, 0, At);
}

void SelectRows(HWND List, const std::vector<int>& Rows) {
  LVITEMW Item{};
  Item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  Item.state = 0;
  // Row index -1 applies the state to every row, so the selection and focus are cleared before the
  // listed rows are set.
  SendMessageW(List, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&Item));
  for (int R : Rows) {
    Item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    Item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List, LVM_SETITEMSTATE, static_cast<WPARAM>(R), reinterpret_cast<LPARAM>(&Item));
  }
}

void ChoosePage(HWND Tabs, int Index) {
  // TCM_SETCURSEL does not send TCN_SELCHANGE, so the notification is sent by hand to the top
  // window. Its page-change code then runs as it would after a click.
  SendMessageW(Tabs, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
  NMHDR N{};
  N.hwndFrom = Tabs;
  N.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Tabs));
  N.code = TCN_SELCHANGE;
  SendMessageW(GetAncestor(Tabs, GA_ROOT), WM_NOTIFY, N.idFrom, reinterpret_cast<LPARAM>(&N));
}

void MakeCaller() {
  WNDCLASSW C{};
  C.lpfnWndProc = CallerProc;
  C.hInstance = GetModuleHandleW(nullptr);
  C.lpszClassName = L"TwTestCaller";
  // The result is not checked. The window is made only on the first call, and HWND_MESSAGE keeps
  // it hidden from TopWindow.
  RegisterClassW(&C);
  if (!g_caller)
    g_caller = CreateWindowExW(0, L"TwTestCaller", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
}

void OnUi(const std::function<void()>& Work) {
  // Blocks until Work has run on the thread that called MakeCaller, which has to be handling its
  // messages.
  SendMessageW(g_caller, WM_CALL, 0, reinterpret_cast<LPARAM>(&Work));
}

bool SavePicture(HWND Window, const std::wstring& File) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // Repaints the window and its children, then waits, so that the copy of the screen shows the
  // finished painting.
  RedrawWindow(Window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RECT R;
  GetWindowRect(Window, &R);
  const int W = R.right - R.left, H = R.bottom - R.top;
  // An empty or inverted rectangle gives false before anything is made.
  if (W <= 0 || H <= 0) return false;
  HDC Screen = GetDC(nullptr);
  HDC Mem = CreateCompatibleDC(Screen);
  void* Bits = nullptr;
  HBITMAP Bitmap = MakeDib(W, H, &Bits);
  HGDIOBJ Old = SelectObject(Mem, Bitmap);
  // A copy of the screen under the window's rectangle, so anything lying over the window is copied
  // too. CAPTUREBLT includes layered windows.
  BitBlt(Mem, 0, 0, W, H, Screen, R.left, R.top, SRCCOPY | CAPTUREBLT);
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  ReleaseDC(nullptr, Screen);
  // Opaque: the screen has no transparency.
  auto* P = static_cast<BYTE*>(Bits);
  // Sets the fourth byte of each four-byte pixel, its alpha, to opaque.
  for (int I = 0; I < W * H; ++I) P[I * 4 + 3] = 255;

  bool Ok = false;
  IWICImagingFactory* F = nullptr;
  IWICStream* S = nullptr;
  IWICBitmapEncoder* E = nullptr;
  IWICBitmapFrameEncode* Frame = nullptr;
  // Each step runs only if the one before it succeeded. Whatever was made is released below,
  // whether or not the chain finished.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICImagingFactory, reinterpret_cast<void**>(&F))) &&
      SUCCEEDED(F->CreateStream(&S)) &&
      SUCCEEDED(S->InitializeFromFilename(File.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(F->CreateEncoder(GUID_ContainerFormatPng, nullptr, &E)) &&
      SUCCEEDED(E->Initialize(S, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(E->CreateNewFrame(&Frame, nullptr)) && SUCCEEDED(Frame->Initialize(nullptr)) &&
      SUCCEEDED(Frame->SetSize(static_cast<UINT>(W), static_cast<UINT>(H)))) {
    WICPixelFormatGUID Format = GUID_WICPixelFormat32bppBGRA;
    // The stride is W times 4 bytes, and the whole buffer holds W times H times 4 bytes.
    Ok = SUCCEEDED(Frame->SetPixelFormat(&Format)) &&
         SUCCEEDED(Frame->WritePixels(static_cast<UINT>(H), static_cast<UINT>(W) * 4,
                                      static_cast<UINT>(W * H * 4), static_cast<BYTE*>(Bits))) &&
         SUCCEEDED(Frame->Commit()) && SUCCEEDED(E->Commit());
  }
  if (Frame) Frame->Release();
  if (E) E->Release();
  if (S) S->Release();
  if (F) F->Release();
  DeleteObject(Bitmap);
  return Ok;
}

}  // namespace twd
