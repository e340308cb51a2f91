// Driving the Windows app's windows from a thread of the same process, as a person
// would through their controls: the app runs its message loop on the main thread; the
// driver finds controls by their component names and sends or posts the messages a
// click, a key or a menu command makes. What a control shows is read back the same way.
#pragma once

#include "app/win32/tw_win_api.h"

#include <functional>
#include <string>
#include <vector>

namespace twd {

// Waits, looking every few milliseconds, until Ready() holds; false after TimeoutMs.
bool WaitFor(const std::function<bool()>& Ready, int TimeoutMs = 20000);

// The top-level window of this process of the window class Class that is visible (and
// enabled, when asked), or nullptr.
HWND TopWindow(const wchar_t* Class, bool MustBeEnabled = false);
HWND WaitTopWindow(const wchar_t* Class, int TimeoutMs = 20000);
// The control named Name in Window; nullptr when it has none.
HWND Control(HWND Window, const char* Name);

std::wstring Text(HWND Window);
std::string Utf8Text(HWND Window);
bool Visible(HWND Window);
bool Enabled(HWND Window);
bool Checked(HWND Button);

// A click on a button, without waiting for what it opens.
void Click(HWND Button);
// A menu command, an accelerator or a button's command, without waiting.
void Command(HWND Window, UINT Id);
// A key pressed and released in Window (it must have the focus for a person's key).
void Key(HWND Window, UINT VirtualKey);
// Whether a menu item is enabled and ticked.
bool MenuEnabled(HMENU Menu, UINT Id);
bool MenuChecked(HMENU Menu, UINT Id);

// A list view's rows and texts.
int RowCount(HWND List);
std::wstring RowText(HWND List, int Row, int Column);
bool RowTicked(HWND List, int Row);
// The row whose Column reads Text; -1 when none does.
int FindRow(HWND List, int Column, const std::wstring& Text);
// A click on the tick box of Row (a person's click: the mouse, at the box).
void ClickTick(HWND List, int Row);
// A click on the header of Column.
void ClickHeader(HWND List, int Column);
// Selects exactly the given rows.
void SelectRows(HWND List, const std::vector<int>& Rows);
// Chooses a page of a tab control, as a click on its tab does.
void ChoosePage(HWND Tabs, int Index);

// Runs Work on the windows' own thread (the message loop's), waiting for it; through a
// window of the test's own, made with MakeCaller on that thread.
void MakeCaller();
void OnUi(const std::function<void()>& Work);

// Saves Window as the screen shows it (frame included) as a PNG picture.
bool SavePicture(HWND Window, const std::wstring& File);

}  // namespace twd
