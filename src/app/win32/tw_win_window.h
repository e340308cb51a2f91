// What every window of the Windows app has: a window class of its own whose procedure is
// a member, controls that carry their component names (the tests and the accessibility
// tools find them by it), positions at 96 dots per inch scaled to the screen, anchors,
// the first translation and the later ones, the design font, and the modal loop.
#pragma once

#include "app/win32/tw_win_api.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The messages of the windows beyond the core's.
inline constexpr UINT WM_TW_RUN = WM_APP + 1;     // btnRunClick from the message loop
inline constexpr UINT WM_TW_NOTICE = WM_APP + 2;  // the notice at start, over the window
inline constexpr UINT WM_TW_STATUS = WM_APP + 3;  // a worker published a status

// Pixels at 96 dots per inch to the screen's.
int Scaled(int Pixels);

// The component name of a control or window; nullptr when it has none.
const char* ControlName(HWND Control);
// The control of Window (or Window itself) named Name; nullptr when there is none.
HWND FindControl(HWND Window, const char* Name);
// The name of a text for assistive technology, where the control's own text does not
// say it (a list, a picture). Nothing happens where the system offers no way.
void SetAccessibleName(HWND Control, const std::wstring& Name);
// Role "link" for a label or picture that opens a link.
void SetAccessibleLink(HWND Control);

// The font of every window: the design's Tahoma 8 pt, or a face with Japanese glyphs
// while the interface is Japanese (Tahoma has none, and the code page need not help).
// Chosen again at each change of language; bold and underlined forms for the labels.
enum class TTWFontStyle { Normal, Bold, Link };
HFONT WindowFont(TTWFontStyle Style = TTWFontStyle::Normal);
// A caption that does not fit its control's fixed width in the window font gets a
// smaller size of it (down to 6 pt) rather than losing its end; Extra is the room the
// control takes besides its text (a tick box, a button's margins).
void FitCaption(HWND Control, int Extra);
// Chooses the fonts for the current language; true when they changed.
bool UpdateWindowFonts();
// The face in use (for the tests).
std::wstring WindowFontFace();

// The instance message and what to do with it: every top-level window of the program
// hands it on, so it is seen whatever loop takes it from the queue (aeMainAppMessage).
void SetApplicationMessageHook(UINT Message, std::function<void()> Hook);

class TTWWinWindow {
 public:
  TTWWinWindow() = default;
  virtual ~TTWWinWindow();
  TTWWinWindow(const TTWWinWindow&) = delete;
  TTWWinWindow& operator=(const TTWWinWindow&) = delete;

  HWND Handle() const { return FHandle; }
  // Destroys the window and its controls now (the end of the process).
  void Destroy();

  // Shows the window modally over Owner (disabled meanwhile) until EndModal; returns
  // what EndModal was given, 0 (cancel) when the window was closed otherwise.
  int ShowModal(HWND Owner);
  void EndModal(int Result);
  bool Modal() const { return FModal; }

 protected:
  // Registers ClassName once and creates the top-level window with a client area of
  // ClientWidth x ClientHeight (design pixels), named Name.
  void CreateFrame(const wchar_t* ClassName, const char* Name, DWORD Style, DWORD ExStyle,
                   HWND Owner, int ClientWidth, int ClientHeight, HMENU Menu = nullptr);

  // A control at its design place (pixels at 96 dpi, in the client area), with its
  // component name, its id and the design font. Caption is an English text of the
  // program, translated with the window (nullptr for none).
  HWND AddControl(const wchar_t* Class, const char* Name, int Id, DWORD Style, int X, int Y,
                  int Width, int Height, const char* Caption = nullptr, DWORD ExStyle = 0,
                  HWND Parent = nullptr);
  // A panel that holds controls (a page of a tab control, a frame): positions inside it
  // are its own; what its controls report reaches this window's procedure. White panels
  // have a white background instead of the window's.
  HWND AddPanel(const char* Name, int X, int Y, int Width, int Height, HWND Parent = nullptr,
                bool White = false, DWORD ExStyle = 0);
  // Controls keep their distances to the sides they are anchored to. Parent is the
  // rectangle they are placed in (the client area, or a group box's), at design size.
  struct TAnchor {
    HWND Control;
    RECT Design;  // design pixels, in the parent's coordinates
    int Parent;   // index of the anchor that is the parent; -1 for the client area
    bool Left, Top, Right, Bottom;
  };
  int Anchor(HWND Control, int Parent, bool Left, bool Top, bool Right, bool Bottom);
  // Places every anchored control for the client area's present size.
  void ApplyAnchors();
  // The rectangle an anchored control has now, in client coordinates.
  RECT AnchoredRect(int Index) const;

  // Texts that the translation sets (English, set at once in the current language).
  void AddText(const char* English, std::function<void(const std::wstring&)> Set);
  void AddWindowText(HWND Window, const char* English);
  // TranslateForm: false the first time; later only when the language changed. Returns
  // whether texts were set; afterwards the fonts follow the language too.
  bool TranslateTexts(bool Retranslate);
  // Whether the last pass changed any text the window showed.
  bool TextsChanged() const { return FTextsChanged; }
  // Gives every control its font again (after a change of the fonts).
  virtual void ApplyFonts();

  // Every message the modal loop takes from the queue, before it is dispatched.
  virtual void ModalMessage(const MSG& Message) { (void)Message; }
  // Keys of the window's commands that the modal loop turns into them (WM_COMMAND, 1 in
  // the high word) wherever the focus is in the window; destroyed with the window.
  HACCEL FModalAccelerators = nullptr;
  // The window procedure; the default handles the default button (DM_GETDEFID), the
  // close of a modal window and the colour of the controls' background.
  virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
  LRESULT Default(UINT Msg, WPARAM WParam, LPARAM LParam);
  // The id of the default button (Enter); 0 for none.
  int FDefaultId = 0;
  // Shown centred on the window that owns it.
  bool FCenterOnOwner = false;
  // Minimum outer size in design pixels; 0 for none.
  int FMinWidth = 0;
  int FMinHeight = 0;

  HWND FHandle = nullptr;
  std::vector<TAnchor> FAnchors;
  SIZE FClientDesign{0, 0};

 private:
  static LRESULT CALLBACK Proc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

  struct TText {
    std::string English;
    std::function<void(const std::wstring&)> Set;
  };
  std::vector<TText> FTexts;
  bool FTranslated = false;
  bool FTextsChanged = false;
  std::string FLanguage;
  std::vector<HWND> FControls;
  std::map<HWND, RECT> FDesignRects;  // in design pixels, client coordinates
  bool FModal = false;
  bool FModalDone = false;
  int FModalResult = 0;
};
