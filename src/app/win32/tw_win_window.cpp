/*
 * Holds what the program's Windows windows share: DPI scaling, the fonts of the current language,
 * control names kept as window properties, and accessible names and roles. It also holds
 * TTWWinWindow, the base that creates frames, panels and controls, lays them out and translates
 * their texts. CreateFrame passes the object through CreateWindowExW, so Proc can tie the handle
 * to it at WM_NCCREATE and forward later messages to the virtual WndProc until WM_NCDESTROY unties
 * them. Each added control records its design rectangle in 96-DPI units, which Anchor and
 * ApplyAnchors use to resize controls together. Texts are kept with their English form and a
 * setter, so TranslateTexts can reapply them when the language changes.
 */
#include "app/win32/tw_win_window.h"

#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "app/tw_i18n.h"
#include "app/win32/tw_win_text.h"
#include "platform/win32/win_unmacro.h"

namespace {

// Properties by atom: a property named by a string takes a reference on its atom each
// time it is set.
LPCWSTR NameProp() {
  // Made on the first call and kept for the process; the atom's value, cast to a pointer, is what
  // names the property.
  static const ATOM Atom = GlobalAddAtomW(L"TidewellName");
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(Atom));
}
LPCWSTR WhiteProp() {
  static const ATOM Atom = GlobalAddAtomW(L"TidewellWhite");
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(Atom));
}

// Pixels per logical inch, read once from the screen and cached; zero means not read yet.
int g_dpi = 0;

int Dpi() {
  if (g_dpi == 0) {
    HDC Dc = GetDC(nullptr);
    // Without a screen DC, or with a non-positive answer, 96 is used, which makes Scaled return
    // its input unchanged.
    g_dpi = Dc ? GetDeviceCaps(Dc, LOGPIXELSY) : 96;
    if (Dc) ReleaseDC(nullptr, Dc);
    if (g_dpi <= 0) g_dpi = 96;
  }
  return g_dpi;
}

// --- Fonts

struct TFonts {
  HFONT Normal = nullptr;
  HFONT Bold = nullptr;
  HFONT Link = nullptr;
  std::wstring Face;
};
TFonts g_fonts;

// Enumeration stops at the first match: setting the flag and returning 0 is all that is needed to
// know the face exists.
int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) {
  *reinterpret_cast<bool*>(Found) = true;
  return 0;
}

bool FontInstalled(const wchar_t* Face) {
  HDC Dc = GetDC(nullptr);
  if (!Dc) return false;
  LOGFONTW Lf{};
  Lf.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE - 1 characters are copied into the zeroed LOGFONTW, so the last slot stays
  // a terminator and a longer name is cut.
  wcsncpy(Lf.lfFaceName, Face, LF_FACESIZE - 1);
  bool Found = false;
  EnumFontFamiliesExW(Dc, &Lf, FontFound, reinterpret_cast<LPARAM>(&Found), 0);
  ReleaseDC(nullptr, Dc);
  return Found;
}

std::wstring FaceForLanguage(const std::string& Language) {
  // Only language codes beginning with "ja" try other faces. A shorter code compares unequal, and
  // every other language, or a Japanese one with none of these faces installed, gets Tahoma.
  if (Language.compare(0, 2, "ja") == 0) {
    // The faces of Japanese Windows first, then those a Linux host lends to Wine.
    for (const wchar_t* Face : {L"Meiryo UI", L"MS UI Gothic", L"Yu Gothic UI", L"IPAPGothic",
                                L"IPAGothic", L"Noto Sans CJK JP", L"VL PGothic", L"TakaoPGothic"})
      if (FontInstalled(Face)) return Face;
  }
  return L"Tahoma";
}

HFONT MakeFont(const std::wstring& Face, bool Bold, bool Underline) {
  LOGFONTW Lf{};
  // 8 points at the screen's DPI, as a negative character height: at 96 DPI, -MulDiv(8, 96, 72) =
  // -11 pixels; at 144 DPI it is -16.
  Lf.lfHeight = -MulDiv(8, Dpi(), 72);
  Lf.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  Lf.lfUnderline = Underline ? TRUE : FALSE;
  Lf.lfCharSet = DEFAULT_CHARSET;
  Lf.lfQuality = DEFAULT_QUALITY;
  wcsncpy(Lf.lfFaceName, Face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&Lf);
}

// --- Application messages

UINT g_appMessage = 0;
// The registered message and the callback it runs, which Proc checks before any window's own
// procedure; a zero message turns the check off.
std::function<void()> g_appHook;

// --- Assistive technology

IAccPropServices* AccProps() {
  // Made once, on the first call, and kept for good. COM must already be initialised on the
  // thread; otherwise null is kept for the program's life and the accessibility setters do
  // nothing.
  static IAccPropServices* Props = [] {
    IAccPropServices* P = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&P))))
      return static_cast<IAccPropServices*>(nullptr);
    return P;
  }();
  return Props;
}

}  // namespace

// Design pixels (96 DPI) to screen pixels, rounded: at 120 DPI, 100 becomes 125; at 144 DPI, 11
// becomes 17 (16.5 rounded).
int Scaled(int Pixels) {
  return MulDiv(Pixels, Dpi(), 96);
}

// The property holds the very pointer passed to CreateFrame, AddControl or AddPanel, not a copy,
// so a name must outlive its window; null for an unnamed window.
const char* ControlName(HWND Control) {
  return static_cast<const char*>(GetPropW(Control, NameProp()));
}

namespace {

struct TSearch {
  const char* Name;
  HWND Found;
};

BOOL CALLBACK SearchChild(HWND Child, LPARAM Data) {
  auto* S = reinterpret_cast<TSearch*>(Data);
  const char* N = ControlName(Child);
  // Returning FALSE stops at the first match. EnumChildWindows visits all descendants, so controls
  // inside nested panels are found too.
  if (N && std::strcmp(N, S->Name) == 0) {
    S->Found = Child;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The window's own name is checked first; otherwise the result is the first named descendant in
// enumeration order, or null.
HWND FindControl(HWND Window, const char* Name) {
  if (!Window || !Name) return nullptr;
  const char* Own = ControlName(Window);
  if (Own && std::strcmp(Own, Name) == 0) return Window;
  TSearch Search{Name, nullptr};
  EnumChildWindows(Window, SearchChild, reinterpret_cast<LPARAM>(&Search));
  return Search.Found;
}

// Sets the name assistive tools read for the control's client object; when the property service
// could not be made, nothing happens.
void SetAccessibleName(HWND Control, const std::wstring& Name) {
  if (IAccPropServices* P = AccProps())
    P->SetHwndPropStr(Control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                      Name.c_str());
}

// Assistive tools then report the control's client object as a link, whatever its window class
// says.
void SetAccessibleLink(HWND Control) {
  if (IAccPropServices* P = AccProps()) {
    VARIANT Role;
    VariantInit(&Role);
    Role.vt = VT_I4;
    Role.lVal = ROLE_SYSTEM_LINK;
    P->SetHwndProp(Control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE, Role);
  }
}

HFONT WindowFont(TTWFontStyle Style) {
  // Fonts are made on first demand, so a caller that comes before UpdateWindowFonts still gets
  // fonts for the current language.
  if (!g_fonts.Normal) UpdateWindowFonts();
  switch (Style) {
    case TTWFontStyle::Bold:
      return g_fonts.Bold;
    case TTWFontStyle::Link:
      return g_fonts.Link;
    default:
      return g_fonts.Normal;
  }
}

// Returns true on the first call, or when the language maps to another face. A change between two
// languages that share a face, say both Tahoma, keeps the handles as they are.
bool UpdateWindowFonts() {
  const std::wstring Face = FaceForLanguage(CurrentLanguage());
  if (g_fonts.Normal && Face == g_fonts.Face) return false;
  // The old fonts stay alive: a control may still hold one until it is given the new.
  g_fonts.Face = Face;
  g_fonts.Normal = MakeFont(Face, false, false);
  g_fonts.Bold = MakeFont(Face, true, false);
  g_fonts.Link = MakeFont(Face, false, true);
  return true;
}

// Shrinks a control's font in half-point steps from 8 pt to 6 pt until the caption, accelerator
// marks left out, fits the client width minus Extra design pixels. Each face and size is made once
// and cached for the program's life.
void FitCaption(HWND Control, int Extra) {
  static std::map<std::pair<std::wstring, int>, HFONT> Sized;
  const std::wstring Text = WithoutAccelerator(WindowText(Control));
  RECT R;
  GetClientRect(Control, &R);
  // Room in screen pixels: a client 120 wide with Extra 16 at 96 DPI leaves 104.
  const int Room = R.right - R.left - Scaled(Extra);
  HDC Dc = GetDC(Control);
  HFONT Font = WindowFont();
  // Tenths of a point, from the design's 8 pt down.
  for (int Tenths = 80; Tenths >= 60; Tenths -= 5) {
    HFONT F = Font;
    if (Tenths != 80) {
      // Keyed by face as well, so a switch to another face makes new sizes rather than reusing the
      // old face's.
      HFONT& Cached = Sized[{g_fonts.Face, Tenths}];
      if (!Cached) {
        LOGFONTW Lf{};
        // The base font's attributes are copied so that only the height changes.
        GetObjectW(Font, sizeof Lf, &Lf);
        // Tenths of a point over 720 tenths per inch: 7.5 pt at 96 DPI gives -MulDiv(75, 96, 720)
        // = -10 pixels.
        Lf.lfHeight = -MulDiv(Tenths, Dpi(), 720);
        Cached = CreateFontIndirectW(&Lf);
      }
      F = Cached;
    }
    HGDIOBJ Old = SelectObject(Dc, F);
    SIZE S{0, 0};
    GetTextExtentPoint32W(Dc, Text.c_str(), static_cast<int>(Text.size()), &S);
    // The old font goes back before the next size is tried or the DC is released.
    SelectObject(Dc, Old);
    // At 8 pt the normal font itself is tried; 6 pt is the last step and is set whether it fits or
    // not, so every call sets some font.
    if (S.cx <= Room || Tenths == 60) {
      SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(F), TRUE);
      break;
    }
  }
  ReleaseDC(Control, Dc);
}

std::wstring WindowFontFace() {
  // Called only for its side effect of making the fonts, so the face is filled in before it is
  // read.
  WindowFont();
  return g_fonts.Face;
}

// Passing 0 and null removes the hook, since Proc then skips its check.
void SetApplicationMessageHook(UINT Message, std::function<void()> Hook) {
  g_appMessage = Message;
  g_appHook = std::move(Hook);
}

// --- TTWWinWindow

TTWWinWindow::~TTWWinWindow() {
  // When the window is already gone, FHandle is null and only the accelerator table is freed.
  Destroy();
}

void TTWWinWindow::Destroy() {
  if (FModalAccelerators) DestroyAcceleratorTable(FModalAccelerators);
  FModalAccelerators = nullptr;
  if (FHandle && IsWindow(FHandle)) {
    // The user data is cleared first, so the messages DestroyWindow sends, WM_NCDESTROY included,
    // go to DefWindowProcW and not to WndProc of an object being torn down.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
  FHandle = nullptr;
}

void TTWWinWindow::CreateFrame(const wchar_t* ClassName, const char* Name, DWORD Style,
                               DWORD ExStyle, HWND Owner, int ClientWidth, int ClientHeight,
                               HMENU Menu) {
  HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW Class{};
  // One registration per class name per process; later frames of that class reuse it, with Proc as
  // the procedure.
  if (!GetClassInfoExW(Instance, ClassName, &Class)) {
    Class.cbSize = sizeof Class;
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = &TTWWinWindow::Proc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // COLOR_BTNFACE + 1 is how a system colour is named as a class brush.
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = ClassName;
    // Icon 1 is the program's icon; the small one is loaded at the system's small-icon size for
    // the title bar.
    Class.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
    Class.hIconSm = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&Class);
  }
  FClientDesign = {ClientWidth, ClientHeight};
  // The client size comes in design pixels; AdjustWindowRectEx adds the frame, caption and menu,
  // so the client area, not the whole window, gets the scaled size.
  RECT R{0, 0, Scaled(ClientWidth), Scaled(ClientHeight)};
  AdjustWindowRectEx(&R, Style, Menu != nullptr, ExStyle);
  // this is passed as the creation parameter: Proc sets FHandle from it at WM_NCCREATE, so FHandle
  // is valid once CreateWindowExW returns, or null if creation failed.
  CreateWindowExW(ExStyle, ClassName, L"", Style, CW_USEDEFAULT, CW_USEDEFAULT, R.right - R.left,
                  R.bottom - R.top, Owner, Menu, Instance, this);
  // The frame's own name lets FindControl match the window itself.
  if (FHandle) SetPropW(FHandle, NameProp(), const_cast<char*>(Name));
}

LRESULT CALLBACK TTWWinWindow::Proc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object in the user
  // data and go to DefWindowProcW.
  if (Msg == WM_NCCREATE) {
    auto* Self =
        static_cast<TTWWinWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Self->FHandle = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
  }
  // Checked before the object lookup, for every window of this class, even one not yet tied to an
  // object; the message is never passed on.
  if (g_appMessage != 0 && Msg == g_appMessage) {
    if (g_appHook) g_appHook();
    return 0;
  }
  auto* Self = reinterpret_cast<TTWWinWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (!Self) return DefWindowProcW(Window, Msg, WParam, LParam);
  // The handle is about to become invalid, so FHandle is cleared and Destroy later treats the
  // window as gone.
  if (Msg == WM_NCDESTROY) {
    RemovePropW(Window, NameProp());
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    Self->FHandle = nullptr;
    return DefWindowProcW(Window, Msg, WParam, LParam);
  }
  return Self->WndProc(Msg, WParam, LParam);
}

LRESULT TTWWinWindow::Default(UINT Msg, WPARAM WParam, LPARAM LParam) {
  return DefWindowProcW(FHandle, Msg, WParam, LParam);
}

LRESULT TTWWinWindow::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case DM_GETDEFID:
      // Lets IsDialogMessageW find the default button, so Enter presses it; zero means no default.
      return FDefaultId ? MAKELRESULT(FDefaultId, DC_HASDEFID) : 0;
    case WM_GETMINMAXINFO:
      if (FMinWidth > 0 || FMinHeight > 0) {
        auto* Info = reinterpret_cast<MINMAXINFO*>(LParam);
        // The minimums are in design pixels and are scaled on each request; they bound the whole
        // window, not the client area.
        Info->ptMinTrackSize.x = Scaled(FMinWidth);
        Info->ptMinTrackSize.y = Scaled(FMinHeight);
        return 0;
      }
      break;
    case WM_SHOWWINDOW:
      // Centred on the owner each time it is shown, keeping its size: an owner spanning 100 to 700
      // and a window 200 wide give a left of 100 + (600 - 200) / 2 = 300.
      if (WParam && FCenterOnOwner) {
        HWND Owner = GetWindow(FHandle, GW_OWNER);
        RECT O, R;
        if (Owner && GetWindowRect(Owner, &O) && GetWindowRect(FHandle, &R)) {
          const int W = R.right - R.left, H = R.bottom - R.top;
          SetWindowPos(FHandle, nullptr, O.left + (O.right - O.left - W) / 2,
                       O.top + (O.bottom - O.top - H) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      break;
    case WM_CLOSE:
      // While modal, the close button ends the loop with IDCANCEL instead of destroying the
      // window, so ShowModal can hide it and it can be shown again.
      if (FModal) {
        EndModal(IDCANCEL);
        return 0;
      }
      break;
    default:
      break;
  }
  return Default(Msg, WParam, LParam);
}

namespace {

// One class for all panels, registered on the first AddPanel.
const wchar_t kPanelClass[] = L"TTWPanel";

// A panel's procedure: what its controls report goes on to the window it belongs to.
LRESULT CALLBACK PanelProc(HWND Panel, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_CONTEXTMENU:
    case WM_VKEYTOITEM:
      // Panels nest, so these messages go straight to the top-level window, which handles its
      // controls' commands, notifications and colours; its result returns to the control, such as
      // the brush a colour message needs.
      return SendMessageW(GetAncestor(Panel, GA_ROOT), Msg, WParam, LParam);
    case WM_SETCURSOR:
      // Only a cursor over a child control may be set by the top window, which returns TRUE when
      // it did; over the panel itself the default applies.
      if (reinterpret_cast<HWND>(WParam) != Panel &&
          SendMessageW(GetAncestor(Panel, GA_ROOT), Msg, WParam, LParam))
        return TRUE;
      break;
    case WM_ERASEBKGND:
      // Panels marked white paint their background white instead of the class's button-face
      // colour.
      if (GetPropW(Panel, WhiteProp())) {
        RECT R;
        GetClientRect(Panel, &R);
        FillRect(reinterpret_cast<HDC>(WParam), &R,
                 static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return TRUE;
      }
      break;
    case WM_NCDESTROY:
      // Panels run PanelProc, not Proc, so their properties are removed here.
      RemovePropW(Panel, WhiteProp());
      RemovePropW(Panel, NameProp());
      break;
    default:
      break;
  }
  return DefWindowProcW(Panel, Msg, WParam, LParam);
}

}  // namespace

HWND TTWWinWindow::AddPanel(const char* Name, int X, int Y, int Width, int Height, HWND Parent,
                            bool White, DWORD ExStyle) {
  HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW Class{};
  if (!GetClassInfoExW(Instance, kPanelClass, &Class)) {
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = PanelProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = kPanelClass;
    RegisterClassExW(&Class);
  }
  // A panel is an ordinary control of this window: scaled, named, given the font and recorded for
  // anchoring. WS_EX_CONTROLPARENT lets dialog navigation enter its children.
  HWND P = AddControl(kPanelClass, Name, 0, WS_VISIBLE | WS_CLIPSIBLINGS, X, Y, Width, Height,
                      nullptr, ExStyle | WS_EX_CONTROLPARENT, Parent);
  // Any non-null value marks the panel white.
  if (P && White) SetPropW(P, WhiteProp(), reinterpret_cast<HANDLE>(1));
  return P;
}

HWND TTWWinWindow::AddControl(const wchar_t* Class, const char* Name, int Id, DWORD Style, int X,
                              int Y, int Width, int Height, const char* Caption, DWORD ExStyle,
                              HWND Parent) {
  // Position and size come in design pixels; without a Parent the control goes on the frame. Id
  // becomes the identifier that WM_COMMAND reports.
  HWND C = CreateWindowExW(ExStyle, Class, L"", Style | WS_CHILD, Scaled(X), Scaled(Y),
                           Scaled(Width), Scaled(Height), Parent ? Parent : FHandle,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (!C) return nullptr;
  SetPropW(C, NameProp(), const_cast<char*>(Name));
  // Kept unscaled for Anchor to start from.
  FDesignRects[C] = RECT{X, Y, X + Width, Y + Height};
  // FALSE: the new control is not redrawn yet.
  SendMessageW(C, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
  FControls.push_back(C);
  // A caption is registered as a translatable text, so it shows now and follows later language
  // changes.
  if (Caption) AddWindowText(C, Caption);
  return C;
}

// Registers Control for ApplyAnchors and returns its index. Parent is the index of an earlier
// anchor, or negative for the client area, so a parent must be anchored before its children.
int TTWWinWindow::Anchor(HWND Control, int Parent, bool Left, bool Top, bool Right, bool Bottom) {
  RECT D{0, 0, 0, 0};
  auto It = FDesignRects.find(Control);
  if (It != FDesignRects.end()) D = It->second;
  // Relative to the parent's design rectangle, which is in client coordinates.
  if (Parent >= 0) {
    auto P = FDesignRects.find(FAnchors[static_cast<size_t>(Parent)].Control);
    // The design rectangle becomes relative to the parent's: design (30, 40) with a parent at
    // design (10, 10) is kept as (20, 30).
    if (P != FDesignRects.end()) OffsetRect(&D, -P->second.left, -P->second.top);
  }
  FAnchors.push_back({Control, D, Parent, Left, Top, Right, Bottom});
  return static_cast<int>(FAnchors.size()) - 1;
}

// Places an anchor by how far its parent has grown beyond the parent's scaled design size,
// recursing through parent anchors up to the client area.
RECT TTWWinWindow::AnchoredRect(int Index) const {
  const TAnchor& A = FAnchors[static_cast<size_t>(Index)];
  RECT Parent;
  SIZE ParentDesign;
  if (A.Parent < 0) {
    GetClientRect(FHandle, &Parent);
    ParentDesign = {Scaled(FClientDesign.cx), Scaled(FClientDesign.cy)};
  } else {
    Parent = AnchoredRect(A.Parent);
    const RECT& P = FAnchors[static_cast<size_t>(A.Parent)].Design;
    ParentDesign = {Scaled(P.right - P.left), Scaled(P.bottom - P.top)};
  }
  // Growth in screen pixels: a client 500 wide with a 400-wide design at 96 DPI gives Dw = 100.
  const int Dw = (Parent.right - Parent.left) - ParentDesign.cx;
  const int Dh = (Parent.bottom - Parent.top) - ParentDesign.cy;
  RECT R{Scaled(A.Design.left), Scaled(A.Design.top), Scaled(A.Design.right),
         Scaled(A.Design.bottom)};
  // Anchored on both sides, it stretches but never below zero width; anchored right only, it
  // moves; otherwise it stays. With design 10..110 and Dw 100, both sides give 10..210 and right
  // only gives 110..210.
  if (A.Left && A.Right) {
    R.right = std::max(R.left, R.right + Dw);
  } else if (A.Right) {
    OffsetRect(&R, Dw, 0);
  }
  // The same rules apply vertically with Dh.
  if (A.Top && A.Bottom) {
    R.bottom = std::max(R.top, R.bottom + Dh);
  } else if (A.Bottom) {
    OffsetRect(&R, 0, Dh);
  }
  // Moved by the parent's position, so nested anchors follow a parent that moved.
  OffsetRect(&R, Parent.left, Parent.top);
  return R;
}

void TTWWinWindow::ApplyAnchors() {
  if (FAnchors.empty()) return;
  // All anchors move in one deferred batch, so the window repaints once; if a step fails, Defer
  // becomes null and the remaining moves are skipped.
  HDWP Defer = BeginDeferWindowPos(static_cast<int>(FAnchors.size()));
  for (size_t I = 0; I < FAnchors.size(); ++I) {
    const RECT R = AnchoredRect(static_cast<int>(I));
    if (Defer)
      Defer = DeferWindowPos(Defer, FAnchors[I].Control, nullptr, R.left, R.top, R.right - R.left,
                             R.bottom - R.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (Defer) EndDeferWindowPos(Defer);
  // The whole client area is invalidated with erase, because moved controls uncover background.
  InvalidateRect(FHandle, nullptr, TRUE);
}

// Keeps a text by its English form with the function that shows it; null or empty texts are
// dropped.
void TTWWinWindow::AddText(const char* English, std::function<void(const std::wstring&)> Set) {
  if (!English || !*English) return;
  FTexts.push_back({English, std::move(Set)});
  // The translation sets it; until then the window shows the design text.
  FTexts.back().Set(Wide(FTexts.back().English));
}

void TTWWinWindow::AddWindowText(HWND Window, const char* English) {
  // The handle is captured by value; the setter runs again on every translation pass.
  AddText(English, [Window](const std::wstring& Text) { SetWindowTextW(Window, Text.c_str()); });
}

bool TTWWinWindow::TranslateTexts(bool Retranslate) {
  const std::string Language = CurrentLanguage();
  // A later pass before any first one, or in the language of the last pass, does nothing.
  if (Retranslate && (!FTranslated || Language == FLanguage)) return false;
  // The first pass leaves what already shows its design text and the fonts the controls
  // were made with: each change costs the window a redraw before it is first shown.
  const bool First = !FTranslated;
  FTextsChanged = false;
  for (const TText& T : FTexts) {
    const std::string Text = Translate(T.English);
    // Later passes reset every text, even one equal to its English form, because the previous
    // language's translation may be showing.
    if (!First || Text != T.English) {
      T.Set(Wide(Text));
      // Tells callers whether any text was set; a first pass whose texts all stay English sets
      // none.
      FTextsChanged = true;
    }
  }
  FTranslated = true;
  FLanguage = Language;
  // Fonts are applied only on later passes; UpdateWindowFonts must already have run for the new
  // language for WindowFont to give its face.
  if (!First) ApplyFonts();
  return true;
}

void TTWWinWindow::ApplyFonts() {
  // Every control ever added is sent the current font and redrawn; handles of destroyed controls
  // stay in the list and IsWindow skips them.
  for (HWND C : FControls)
    if (IsWindow(C)) SendMessageW(C, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), TRUE);
}

// Disables the owner, shows this window and runs a nested loop until EndModal, WM_QUIT or a
// GetMessageW error. It then restores the owner, hides the window and returns EndModal's result,
// or 0 otherwise.
int TTWWinWindow::ShowModal(HWND Owner) {
  FModal = true;
  FModalDone = false;
  FModalResult = 0;
  const bool OwnerWasEnabled = Owner && IsWindowEnabled(Owner);
  if (OwnerWasEnabled) EnableWindow(Owner, FALSE);
  ShowWindow(FHandle, SW_SHOW);
  SetForegroundWindow(FHandle);
  MSG M;
  while (!FModalDone) {
    const BOOL Got = GetMessageW(&M, nullptr, 0, 0);
    if (Got == 0) {
      // The end of the program was asked for: it comes after this window.
      PostQuitMessage(static_cast<int>(M.wParam));
      break;
    }
    if (Got < 0) break;
    // ModalMessage sees each message before accelerators and dialog navigation, whichever window
    // it is for.
    ModalMessage(M);
    // Accelerators act only on messages for this window or its controls, so keys meant for other
    // windows pass through.
    if (FModalAccelerators && (M.hwnd == FHandle || IsChild(FHandle, M.hwnd)) &&
        TranslateAcceleratorW(FHandle, FModalAccelerators, &M))
      continue;
    // Gives Tab, the arrow keys, Enter and Escape their dialog meaning inside this window.
    if (IsDialogMessageW(FHandle, &M)) continue;
    TranslateMessage(&M);
    DispatchMessageW(&M);
  }
  // The owner comes back before this window goes, so the activation returns to it.
  if (OwnerWasEnabled) EnableWindow(Owner, TRUE);
  ShowWindow(FHandle, SW_HIDE);
  // Activation is handed back to the owner explicitly once this window is hidden.
  if (Owner) SetActiveWindow(Owner);
  // From here on, WM_CLOSE goes to DefWindowProcW, which destroys the window.
  FModal = false;
  return FModalResult;
}

void TTWWinWindow::EndModal(int Result) {
  // Sets only the result and the flag; ShowModal's loop reads them after the message it is
  // handling.
  FModalResult = Result;
  FModalDone = true;
  // Wakes the loop, which may be waiting for a message.
  PostMessageW(FHandle, WM_NULL, 0, 0);
}
