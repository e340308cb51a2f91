/*
 * Converts between the windows' wide text and the program's two 8-bit forms: UTF-8 interface texts
 * and ANSI-code-page data. Each conversion makes one call to measure the output and a second to
 * fill it. ShownWide makes names from disk readable by turning control characters into visible
 * pictures. The window-text helpers read a control's whole text and strip accelerator marks from
 * captions.
 */
#include "app/win32/tw_win_text.h"

#include "app/tw_i18n.h"
#include "app/tw_shown_text.h"
#include "platform/win32/win_text.h"
#include "platform/win32/win_unmacro.h"

std::wstring Wide(const std::string& Utf8) {
  // The API takes the length as an int, so input over 0x7FFFFFFF units cannot be passed; that case
  // and empty input both give an empty text.
  if (Utf8.empty() || Utf8.size() > 0x7FFFFFFF) return std::wstring();
  const int In = static_cast<int>(Utf8.size());
  // With an explicit length no terminator is counted, so N is exactly the number of wide
  // characters to allocate.
  const int N = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), In, nullptr, 0);
  if (N <= 0) return std::wstring();
  std::wstring Out(static_cast<size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), In, Out.data(), N);
  return Out;
}

std::string Utf8(const std::wstring& Text) {
  if (Text.empty() || Text.size() > 0x7FFFFFFF) return std::string();
  const int In = static_cast<int>(Text.size());
  const int N = WideCharToMultiByte(CP_UTF8, 0, Text.data(), In, nullptr, 0, nullptr, nullptr);
  if (N <= 0) return std::string();
  std::string Out(static_cast<size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), In, Out.data(), N, nullptr, nullptr);
  return Out;
}

std::wstring UiText(const char* English) {
  if (!English) return std::wstring();
  return Wide(Translate(English));
}

std::wstring ShownWide(const std::string& Utf8Text) {
  std::wstring Out = Wide(ShowHiddenFormatCharacters(Utf8Text));
  // Control characters below 0x20 other than CR and LF move into the Control Pictures block: a tab
  // (0x09) becomes U+2409, and DEL becomes U+2421.
  for (wchar_t& C : Out) {
    // A line break of the program's own texts stays one.
    if (C < 0x20 && C != L'\r' && C != L'\n')
      C = static_cast<wchar_t>(0x2400 + C);
    else if (C == 0x7F)
      C = 0x2421;
  }
  return Out;
}

std::wstring WideFromSystem(const std::string& Ansi) {
  if (Ansi.empty() || Ansi.size() > 0x7FFFFFFF) return std::wstring();
  const int In = static_cast<int>(Ansi.size());
  const int N = MultiByteToWideChar(CP_ACP, 0, Ansi.data(), In, nullptr, 0);
  if (N <= 0) return std::wstring();
  std::wstring Out(static_cast<size_t>(N), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Ansi.data(), In, Out.data(), N);
  return Out;
}

bool SystemText(const std::wstring& Text, std::string& Ansi) {
  return tww::ToAnsi(Text, Ansi);
}

std::wstring WindowText(HWND Window) {
  const int N = GetWindowTextLengthW(Window);
  if (N <= 0) return std::wstring();
  std::wstring Out(static_cast<size_t>(N) + 1, L'\0');
  // Got can be shorter than N if the text changed between the two calls; the buffer is cut to what
  // was copied, or to nothing on failure.
  const int Got = GetWindowTextW(Window, Out.data(), N + 1);
  Out.resize(static_cast<size_t>(Got > 0 ? Got : 0));
  return Out;
}

std::wstring WithoutAccelerator(const std::wstring& Caption) {
  std::wstring Out;
  for (size_t I = 0; I < Caption.size(); ++I) {
    // An '&' skips to the next character, which is kept, so "&&" leaves one '&'; a trailing '&'
    // has nothing after it and stays.
    if (Caption[I] == L'&' && I + 1 < Caption.size()) ++I;
    Out += Caption[I];
  }
  return Out;
}
