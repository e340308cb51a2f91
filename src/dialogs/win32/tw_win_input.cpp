/*
 * Runs a modal one-line input box and gives back what was typed as the program's 8-bit text.
 * InputLine builds the box, publishes it through Current for the duration of ShowModal, and starts
 * with focus on the field. WndProc copies the field's text into FText on OK before ending the
 * loop, and InputLine converts that text afterwards.
 */
#include "dialogs/win32/tw_win_input.h"

#include "app/tw_i18n.h"
#include "app/win32/tw_win_text.h"
#include "dialogs/tw_options.h"

namespace {

// Set only while InputLine's ShowModal runs, and cleared as soon as it returns.
TTWInputBox* g_current = nullptr;

}  // namespace

TTWInputBox* TTWInputBox::Current() {
  return g_current;
}

TTWInputBox::TTWInputBox(HWND Owner, const std::string& Caption, const std::string& Prompt) {
  CreateFrame(L"TTWInputBox", "InputBox", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
              WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, Owner, 330, 104);
  FDefaultId = IDOK;
  SetWindowTextW(FHandle, Wide(Caption).c_str());
  HWND Label = AddControl(L"STATIC", "lblPrompt", IDX_lblPrompt, WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                          10, 10, 310, 28);
  SetWindowTextW(Label, Wide(Prompt).c_str());
  FEdit = AddControl(L"EDIT", "edtValue", IDX_edtValue, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                     10, 42, 310, 21, nullptr, WS_EX_CLIENTEDGE);
  SendMessageW(FEdit, EM_SETLIMITTEXT, TW_MASK_INPUT_MAX, 0);
  SetAccessibleName(FEdit, WindowText(Label));
  AddControl(L"BUTTON", "btnOK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 72, 75, 23,
             N_("OK"));
  AddControl(L"BUTTON", "btnCancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 245, 72, 75,
             23, N_("Cancel"));
  TranslateTexts(false);
  // Centred on the screen.
  RECT Work, R;
  // Centred in the work area, so the taskbar is left out: a 1920-wide area and a 346-wide frame
  // give left = (1920 - 346) / 2 = 787.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
  GetWindowRect(FHandle, &R);
  const int W = R.right - R.left, H = R.bottom - R.top;
  SetWindowPos(FHandle, nullptr, Work.left + (Work.right - Work.left - W) / 2,
               Work.top + (Work.bottom - Work.top - H) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string TTWInputBox::InputLine(HWND Owner, const std::string& Caption,
                                   const std::string& Prompt) {
  TTWInputBox Box(Owner, Caption, Prompt);
  g_current = &Box;
  SetFocus(Box.FEdit);
  const int Result = Box.ShowModal(Owner);
  g_current = nullptr;
  std::string Line;
  // A cancel and an OK on an empty field both give the empty text, so callers cannot tell them
  // apart.
  if (Result != IDOK) return std::string();
  // When the conversion fails, the box only beeps and returns empty rather than passing on an
  // altered line.
  if (!SystemText(Box.FText, Line)) {
    MessageBeep(MB_ICONWARNING);
    return std::string();
  }
  return Line;
}

LRESULT TTWInputBox::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_COMMAND) {
    switch (LOWORD(WParam)) {
      case IDOK:
        FText = WindowText(FEdit);
        EndModal(IDOK);
        return 0;
      case IDCANCEL:
        EndModal(IDCANCEL);
        return 0;
      // Other commands end here and never reach the base window procedure.
      default:
        return 0;
    }
  }
  return TTWWinWindow::WndProc(Msg, WParam, LParam);
}
