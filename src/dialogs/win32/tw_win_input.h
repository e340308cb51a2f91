// The input box of the Options window's Add buttons: a caption, a prompt, a one-line
// field that starts empty and takes at most TW_MASK_INPUT_MAX characters, OK (the
// default) and Cancel; centred on the screen, modal.
#pragma once

#include "app/win32/tw_win_window.h"

#include <string>

enum TTWInputId {
  IDX_lblPrompt = 1501,
  IDX_edtValue,
};

class TTWInputBox : public TTWWinWindow {
 public:
  // Caption and Prompt are interface texts. Returns the line in the program's 8-bit text,
  // or the empty text when cancelled, or when the line holds a character the code page
  // cannot hold (a look-alike could match other names than the one typed).
  static std::string InputLine(HWND Owner, const std::string& Caption, const std::string& Prompt);

  // The box open now, for the tests; nullptr when none is.
  static TTWInputBox* Current();

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

 private:
  TTWInputBox(HWND Owner, const std::string& Caption, const std::string& Prompt);
  HWND FEdit = nullptr;
  std::wstring FText;
};
