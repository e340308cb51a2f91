/*
 * Builds the About window: a framed logo on the left, a tab control with three pages (About,
 * License, Update) laid over its page area, and OK. FormCreate makes every control, records the
 * translatable texts with AddText, loads the logo and sets the branding texts from TTWAbout, then
 * TranslateForm sets fonts and lays out the Update page. WndProc ends the modal loop on OK or
 * Cancel, switches pages when the tab changes, hands clicks on the logo and the links to TTWAbout,
 * and draws the links blue under a hand cursor.
 */
#include "app/win32/tw_frm_about.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "app/UtilFuncs.h"
#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/win32/tw_win_picture.h"
#include "app/win32/tw_win_text.h"

// Cleared by the destructor only when it points at the window being destroyed.
TFrmAbout* FrmAbout = nullptr;

namespace {

constexpr int kClientWidth = 602;
constexpr int kClientHeight = 305;
// The pages' area inside PageControlMain (313 x 256), below the tabs.
constexpr int kPageX = 280 + 4;
// The tab control lies at (280, 12), 313 x 256: pages start 4 inside its left edge and 24 below
// its top, under the tab row.
constexpr int kPageY = 12 + 24;
// 4 of margin on each side: 305 wide.
constexpr int kPageWidth = 313 - 8;
// 24 for the tab row and 4 below: 228 high.
constexpr int kPageHeight = 256 - 28;

// The year of the local date.
int LocalYear() {
  SYSTEMTIME T;
  GetLocalTime(&T);
  return T.wYear;
}

// A line break of the program's texts as an edit control wants it.
std::wstring WithCrLf(const std::wstring& Text) {
  std::wstring Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    // A "\r" goes only before a "\n" that lacks one: "a\nb" becomes "a\r\nb", while "a\r\nb" stays
    // as it is, never "\r\r\n".
    if (Text[I] == L'\n' && (I == 0 || Text[I - 1] != L'\r')) Out += L'\r';
    Out += Text[I];
  }
  return Out;
}

}  // namespace

TFrmAbout::TFrmAbout(HWND Owner) {
  CreateFrame(L"TFrmAbout", "FrmAbout", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
              WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, Owner, kClientWidth, kClientHeight);
  FDefaultId = IDA_ButtonOK;
  FCenterOnOwner = true;
  FormCreate();
}

TFrmAbout::~TFrmAbout() {
  // The window and its static control go before the bitmap they show is deleted.
  Destroy();
  if (FLogo) DeleteObject(FLogo);
  if (FrmAbout == this) FrmAbout = nullptr;
}

void TFrmAbout::FormCreate() {
  AddWindowText(FHandle, N_("About..."));
  PanelMain = AddPanel("PanelMain", 0, 0, kClientWidth, kClientHeight);

  // The picture, in a white frame; a click opens the web site.
  ImageLeft = AddControl(L"STATIC", "ImageLeft", IDA_ImageLeft,
                         WS_VISIBLE | WS_CLIPSIBLINGS | SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, 14,
                         14, 252, 252, nullptr, 0, PanelMain);
  // The frame is 2 larger than the picture on each side: 12 and 256 against 14 and 252.
  PanelmageLeft = AddPanel("PanelmageLeft", 12, 12, 256, 256, PanelMain, true, WS_EX_STATICEDGE);
  // Inserted after ImageLeft in the z-order, the frame lies below the picture and does not cover
  // it.
  SetWindowPos(PanelmageLeft, ImageLeft, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The pages lie over the tab control's page area, above it.
  PageControlMain = AddControl(WC_TABCONTROLW, "PageControlMain", IDA_PageControlMain,
                               WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 280, 12, 313, 256,
                               nullptr, 0, PanelMain);
  const char* const Sheets[3] = {"TabSheetAbout", "TabSheetRegister", "TabSheetUpdate"};
  const char* const Tabs[3] = {N_("About"), N_("License"), N_("Update")};
  for (int I = 0; I < 3; ++I) {
    TCITEMW Tab{};
    Tab.mask = TCIF_TEXT;
    // Inserted with no text; the callback below sets the caption of tab I, and runs again on each
    // retranslation, so a change of language updates the tabs.
    Tab.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(PageControlMain, TCM_INSERTITEMW, static_cast<WPARAM>(I),
                 reinterpret_cast<LPARAM>(&Tab));
    AddText(Tabs[I], [this, I](const std::wstring& Text) {
      TCITEMW T{};
      T.mask = TCIF_TEXT;
      T.pszText = const_cast<wchar_t*>(Text.c_str());
      SendMessageW(PageControlMain, TCM_SETITEMW, static_cast<WPARAM>(I),
                   reinterpret_cast<LPARAM>(&T));
    });
    FSheets[I] = AddPanel(Sheets[I], kPageX, kPageY, kPageWidth, kPageHeight, PanelMain);
    // HWND_TOP puts each page above the tab control, created before it in the same panel, so the
    // pages are not drawn over.
    SetWindowPos(FSheets[I], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Labels show their texts as they are: a branding value is never read for a "&".
  const DWORD Label = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  HWND About = FSheets[0];
  LabalTitle = AddControl(L"STATIC", "LabalTitle", IDA_LabalTitle, Label, 16, 12, 265, 26, nullptr,
                          0, About);
  LabelCopyright = AddControl(L"STATIC", "LabelCopyright", IDA_LabelCopyright, Label, 16, 48, 265,
                              41, nullptr, 0, About);
  AddControl(L"STATIC", "LabelWebTitle", IDA_LabelWebTitle, Label, 16, 112, 265, 14,
             N_("Web site:"), 0, About);
  LabelWeb = AddControl(L"STATIC", "LabelWeb", IDA_LabelWeb, Label | SS_NOTIFY, 16, 128, 281, 26,
                        nullptr, 0, About);
  AddControl(L"STATIC", "LabelSupport", IDA_LabelSupport, Label, 16, 160, 265, 14, N_("Support:"),
             0, About);
  LabelSupportEmail = AddControl(L"STATIC", "LabelSupportEmail", IDA_LabelSupportEmail,
                                 Label | SS_NOTIFY, 16, 176, 281, 26, nullptr, 0, About);

  reComment =
      AddControl(L"EDIT", "reComment", IDA_reComment,
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                 5, 5, 292, 204, nullptr, WS_EX_CLIENTEDGE, FSheets[1]);
  // A multiline edit control breaks lines only at "\r\n", hence WithCrLf.
  AddText(TTWAbout::LicenceText(),
          [this](const std::wstring& Text) { SetWindowTextW(reComment, WithCrLf(Text).c_str()); });

  HWND Update = FSheets[2];
  LabelPInfo = AddControl(L"STATIC", "LabelPInfo", IDA_LabelPInfo, Label, 16, 12, 265, 14,
                          N_("Product information"), 0, Update);
  AddControl(L"BUTTON", "GroupBoxPInfo", IDA_GroupBoxPInfo, WS_VISIBLE | BS_GROUPBOX, 16, 32, 275,
             73, nullptr, 0, Update);
  LabelVersion = AddControl(L"STATIC", "LabelVersion", IDA_LabelVersion, Label, 28, 48, 251, 45,
                            nullptr, 0, Update);
  LabelCheckTitle = AddControl(L"STATIC", "LabelCheckTitle", IDA_LabelCheckTitle, Label, 16, 132,
                               275, 14, N_("Check for update"), 0, Update);
  // Its height and the button's place follow the text (PlaceUpdatePage).
  LabelCheck = AddControl(
      L"STATIC", "LabelCheck", IDA_LabelCheck, Label, 16, 152, 280, 28,
      N_("To ensure you're using the latest version, click on the \nUpdates button below."), 0,
      Update);
  ButtonUpdates = AddControl(L"BUTTON", "ButtonUpdates", IDA_ButtonUpdates,
                             WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 206, 184, 75, 25,
                             N_("&Updates..."), 0, Update);

  AddControl(L"BUTTON", "ButtonOK", IDA_ButtonOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 518,
             273, 75, 25, N_("&OK"), 0, PanelMain);
  // Selects tab 0 and shows only the About page.
  ShowPage(0);

  // The logo, centred on white.
  std::string Data, Why;
  const std::string Logo = GetLogoFileName();
  // On a failed read or decode FLogo stays null and the error with Why is shown; the white
  // background matches the white brush WM_CTLCOLORSTATIC gives ImageLeft.
  if (Platform().ReadSmallFile(Logo, TW_MAX_PICTURE_FILE, Data, Why))
    FLogo = DecodePicture(Data, RGB(255, 255, 255), Scaled(252), Scaled(252), Why);
  if (FLogo) {
    SendMessageW(ImageLeft, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(FLogo));
  } else {
    MessageBoxW(FHandle, ShownWide(OpenErrorText(Logo, Why)).c_str(), L"Tidewell",
                MB_OK | MB_ICONERROR);
  }
  // 2.-6. The links, the version, the copyright and the title, in the year of the local
  // date; they are the branding's, not recorded for translation.
  FAbout.Fill(GlobalVars, "Tidewell", LocalYear());
  // Through ShownWide, so that an invisible formatting character in a branding value is shown as
  // its code.
  SetWindowTextW(LabelWeb, ShownWide(FAbout.WebText()).c_str());
  SetWindowTextW(LabelSupportEmail, ShownWide(FAbout.SupportText()).c_str());
  SetWindowTextW(LabelVersion, ShownWide(FAbout.VersionText()).c_str());
  SetWindowTextW(LabelCopyright, ShownWide(FAbout.CopyrightText()).c_str());
  SetWindowTextW(LabalTitle, ShownWide(FAbout.TitleText()).c_str());
  // The three clickable controls are marked as links; the logo's accessible name is the web text,
  // since a click on it opens the same site.
  for (HWND Link : {ImageLeft, LabelWeb, LabelSupportEmail}) SetAccessibleLink(Link);
  SetAccessibleName(ImageLeft, ShownWide(FAbout.WebText()));
  // 7.
  TranslateForm(false);
}

void TFrmAbout::TranslateForm(bool Retranslate) {
  if (!TranslateTexts(Retranslate)) return;
  // The copyright's template is a text of the program; its year and holder stay.
  if (Retranslate) SetWindowTextW(LabelCopyright, ShownWide(FAbout.CopyrightText()).c_str());
  for (HWND Bold : {LabalTitle, LabelPInfo, LabelCheckTitle})
    SendMessageW(Bold, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(TTWFontStyle::Bold)), TRUE);
  for (HWND Link : {LabelWeb, LabelSupportEmail})
    SendMessageW(Link, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(TTWFontStyle::Link)), TRUE);
  // After the fonts are set, since the measurements use the font each control has now.
  PlaceUpdatePage();
}

void TFrmAbout::PlaceUpdatePage() {
  // A font wider than the design's wraps the text onto more lines than the design
  // leaves room for: the label takes the height its text needs, and the button, at its
  // design place or below the text, as wide as its caption needs.
  RECT L;
  GetWindowRect(LabelCheck, &L);
  // The label's screen rectangle in the Update page's coordinates: two points, its corners.
  MapWindowPoints(nullptr, FSheets[2], reinterpret_cast<POINT*>(&L), 2);
  auto Measure = [](HWND Control, UINT Format, RECT& R) {
    const std::wstring Text = WindowText(Control);
    HDC Dc = GetDC(Control);
    HGDIOBJ Old =
        SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Control, WM_GETFONT, 0, 0)));
    // With DT_CALCRECT nothing is drawn; R grows to the text's size. An empty text is measured as
    // one space, so the height is one line, never zero.
    DrawTextW(Dc, Text.empty() ? L" " : Text.c_str(), -1, &R, Format | DT_CALCRECT);
    SelectObject(Dc, Old);
    ReleaseDC(Control, Dc);
  };
  // The label's present width is kept; only the height is measured.
  RECT Text{0, 0, L.right - L.left, 0};
  Measure(LabelCheck, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX, Text);
  // Never lower than the design's 28 (scaled), the two lines it was drawn for.
  const int Height = std::max<int>(Text.bottom, Scaled(28));
  SetWindowPos(LabelCheck, nullptr, 0, 0, L.right - L.left, Height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT Caption{0, 0, 0, 0};
  Measure(ButtonUpdates, DT_SINGLELINE, Caption);
  // The design's 75 at least, or the caption plus 16 for the button's margins.
  const int Width = std::max<int>(Scaled(75), Caption.right + Scaled(16));
  // The design's 184, or 4 below the label when its text reaches lower: a label at 152 that is 45
  // high puts the button at 201.
  const int Top = std::max<int>(Scaled(184), L.top + Height + Scaled(4));
  // The right edge stays at the design's 281: a width of 90 puts the left edge at 191.
  SetWindowPos(ButtonUpdates, nullptr, Scaled(206 + 75) - Width, Top, Width, Scaled(25),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The whole page is repainted, clearing where the label and button were before.
  InvalidateRect(FSheets[2], nullptr, TRUE);
}

int TFrmAbout::Page() const {
  // TCM_GETCURSEL gives -1 when no tab is selected; ShowPage ignores that.
  return static_cast<int>(SendMessageW(PageControlMain, TCM_GETCURSEL, 0, 0));
}

void TFrmAbout::ShowPage(int Index) {
  // An index outside 0 to 2 changes nothing.
  if (Index < 0 || Index > 2) return;
  SendMessageW(PageControlMain, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
  for (int I = 0; I < 3; ++I) ShowWindow(FSheets[I], I == Index ? SW_SHOW : SW_HIDE);
}

bool TFrmAbout::IsLink(HWND Control) const {
  return Control == LabelWeb || Control == LabelSupportEmail || Control == ImageLeft;
}

LRESULT TFrmAbout::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
        case IDA_ButtonOK:
          EndModal(IDOK);
          return 0;
        case IDCANCEL:
          EndModal(IDCANCEL);
          return 0;
        case IDA_LabelWeb:
        case IDA_ImageLeft:
          // The logo and the web label both open the web site; STN_CLICKED comes only because both
          // have SS_NOTIFY.
          if (HIWORD(WParam) == STN_CLICKED) FAbout.LabelWebClick();
          return 0;
        case IDA_LabelSupportEmail:
          if (HIWORD(WParam) == STN_CLICKED) FAbout.LabelSupportEmailClick();
          return 0;
        default:
          return 0;  // ButtonUpdates has no action of its own
      }
    case WM_NOTIFY: {
      auto* Header = reinterpret_cast<NMHDR*>(LParam);
      // TCN_SELCHANGE comes after the selection has changed, so Page reads the new tab.
      if (Header->hwndFrom == PageControlMain && Header->code == TCN_SELCHANGE) ShowPage(Page());
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      const HWND Control = reinterpret_cast<HWND>(LParam);
      const HDC Dc = reinterpret_cast<HDC>(WParam);
      // White behind the logo, as DecodePicture filled it; returned before the text settings
      // below.
      if (Control == ImageLeft) return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      SetBkMode(Dc, TRANSPARENT);
      // Text drawn transparently over the button-face brush returned below; the two links in blue.
      if (Control == LabelWeb || Control == LabelSupportEmail) SetTextColor(Dc, RGB(0, 0, 255));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR:
      // WParam is the window under the cursor; TRUE keeps the hand from being replaced by the
      // default cursor.
      if (IsLink(reinterpret_cast<HWND>(WParam))) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    default:
      break;
  }
  // Everything not handled above, WM_SETCURSOR over other controls included, goes to TTWWinWindow.
  return TTWWinWindow::WndProc(Msg, WParam, LParam);
}
