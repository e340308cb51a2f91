// Texts of the Windows windows. The windows show everything through the wide character
// API: interface texts come from the core in UTF-8 (SetInterfaceTextsUtf8), so that a
// translation keeps every character whatever the code page; data the user edits (the
// mask lines) stays in the program's 8-bit text, the ANSI code page.
#pragma once

#include "app/win32/tw_win_api.h"

#include <string>

// An interface text (UTF-8) for a window; line breaks stay CR LF.
std::wstring Wide(const std::string& Utf8);
// A window's text back in UTF-8.
std::string Utf8(const std::wstring& Text);
// An English text of the program, looked up in the current catalog.
std::wstring UiText(const char* English);
// An interface text that holds names from disk or from a file: control characters as
// their pictures and the invisible characters that reorder or hide text as "\uXXXX".
std::wstring ShownWide(const std::string& Utf8);

// The program's 8-bit text (ANSI code page) and back. SystemText fails when a character
// has no exact form in the code page: a best-fit look-alike could name another file.
std::wstring WideFromSystem(const std::string& Ansi);
bool SystemText(const std::wstring& Text, std::string& Ansi);

// The text of a window, whole.
std::wstring WindowText(HWND Window);
// The caption without its accelerator marks ("&Run" is "Run", "&&" one "&").
std::wstring WithoutAccelerator(const std::wstring& Caption);
