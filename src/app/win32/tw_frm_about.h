// The About window on the Windows API: product, version, copyright, links, licence and
// the update page as native controls (a tab control with three pages), over TTWAbout,
// which fills the texts and opens the links.
#pragma once

#include "app/tw_about.h"
#include "app/win32/tw_win_window.h"

enum TTWAboutId {
  IDA_ImageLeft = 1101,
  IDA_PageControlMain,
  IDA_LabalTitle,
  IDA_LabelCopyright,
  IDA_LabelWebTitle,
  IDA_LabelWeb,
  IDA_LabelSupport,
  IDA_LabelSupportEmail,
  IDA_reComment,
  IDA_LabelPInfo,
  IDA_GroupBoxPInfo,
  IDA_LabelVersion,
  IDA_LabelCheckTitle,
  IDA_LabelCheck,
  IDA_ButtonUpdates,
  IDA_ButtonOK = IDOK,
};

class TFrmAbout : public TTWWinWindow {
 public:
  explicit TFrmAbout(HWND Owner);  // created hidden; runs FormCreate
  ~TFrmAbout() override;
  void TranslateForm(bool Retranslate);
  // The page shown (0 About, 1 License, 2 Update).
  int Page() const;
  void ShowPage(int Index);

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

 private:
  void FormCreate();
  void PlaceUpdatePage();
  bool IsLink(HWND Control) const;

  TTWAbout FAbout;
  HWND PanelMain = nullptr;
  HWND PanelmageLeft = nullptr;
  HWND ImageLeft = nullptr;
  HWND PageControlMain = nullptr;
  HWND FSheets[3] = {nullptr, nullptr, nullptr};  // TabSheetAbout, TabSheetRegister, TabSheetUpdate
  HWND LabalTitle = nullptr;
  HWND LabelCopyright = nullptr;
  HWND LabelWeb = nullptr;
  HWND LabelSupportEmail = nullptr;
  HWND reComment = nullptr;
  HWND LabelVersion = nullptr;
  HWND LabelPInfo = nullptr;
  HWND LabelCheckTitle = nullptr;
  HWND LabelCheck = nullptr;
  HWND ButtonUpdates = nullptr;
  HBITMAP FLogo = nullptr;
};

extern TFrmAbout* FrmAbout;
