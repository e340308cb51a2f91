// The Windows headers for the windows, in the one order that works: the core's headers
// first, since they declare names that the Windows headers make macros (DRIVE_FIXED,
// WM_USER), then the Windows headers, then those macros undone. The windows call the
// wide functions by their own names (SendMessageW, PostMessageW).
#pragma once

#include "platform/tw_messages.h"
#include "platform/tw_platform.h"
// After the core's headers.
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include "platform/win32/win_unmacro.h"

#undef SendMessage
#undef PostMessage
// The control macros (ListView_*) send with the wide function.
#undef SNDMSG
#define SNDMSG ::SendMessageW
