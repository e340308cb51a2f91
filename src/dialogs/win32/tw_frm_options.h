// The Options window on the Windows API: its native controls hold the edited copy of the
// settings; TTWOptions decides how they load and store, and every rule of the mask lists.
// Two pages of a tab control, the buttons, and a status bar for the hints.
#pragma once

#include "app/win32/tw_win_window.h"
#include "dialogs/tw_options.h"

#include <string>
#include <vector>

enum TTWOptionsId {
  IDO_pgcOptions = 1401,
  IDO_rbtnRemove,
  IDO_rbtnMoveToRecycleBin,
  IDO_rbtnShred,
  IDO_cbConformationDialog,
  IDO_clbBrowsers,
  IDO_cbCookies,
  IDO_cbCache,
  IDO_cbHistory,
  IDO_cbFileSearchMasks,
  IDO_cbTemporaryDirectory,
  IDO_cbRecentDocuments,
  IDO_cbRecycleBin,
  IDO_cbOldUpdates,
  IDO_cbSystemLog,
  IDO_lbFirst = 1430,  // each mask list's box, Add and Remove, three ids apart
  IDO_bbtnOK = IDOK,
  IDO_bbtnCancel = IDCANCEL,
  IDO_btnDefault = 1450,
  IDO_sbOptions,
  IDO_Other,
};

// A list box of the system as a list of mask lines. Each line keeps its bytes exactly
// (the window shows them through the wide API).
class TTWWinMaskList : public TTWMaskListView {
 public:
  void Attach(HWND Box) { FBox = Box; }
  HWND Handle() const { return FBox; }
  int Count() const override;
  std::string Line(int Index) const override;
  bool Selected(int Index) const override;
  void Clear() override;
  void Insert(int Index, const std::string& Text) override;
  void Delete(int Index) override;
  void SelectOnly(int Index) override;
  int TextWidth(const std::string& Text) const override;
  int HorizontalExtent() const override;
  void SetHorizontalExtent(int Extent) override;

 private:
  HWND FBox = nullptr;
  std::vector<std::string> FLines;
};

class TFrmOptions : public TTWWinWindow, private TTWOptionsView {
 public:
  explicit TFrmOptions(HWND Owner);  // created hidden; runs FormCreate
  ~TFrmOptions() override;

  // FormShow, then the window modally; true when closed with OK.
  bool Execute();
  int ShowModal(HWND Owner);
  void TranslateForm(bool Retranslate);
  // The page shown (0 General, 1 Advanced).
  int Page() const;
  void ShowPage(int Index);
  // The hint in the status bar now.
  std::wstring HintText() const;

 protected:
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
  void ModalMessage(const MSG& Message) override;

 private:
  // TTWOptionsView
  bool Ticked(TTWOptionsControl Control) const override;
  void SetTicked(TTWOptionsControl Control, bool Ticked) override;
  void SetEnabled(TTWOptionsControl Control, bool Enabled) override;
  bool BrowserTicked(int Item) const override;
  void SetBrowserTicked(int Item, bool Ticked) override;
  void SetBrowserEnabled(int Item, bool Enabled) override;
  TTWMaskListView& MaskList(TTWMaskListId List) override;
  std::string InputLine(const std::string& Caption, const std::string& Prompt) override;

  void FormCreate();
  HWND Box(TTWOptionsControl Control) const { return FBoxes[static_cast<int>(Control)]; }
  // The hint's panel, when the hint changed (or Again, in a new language).
  void ShowHint(const char* Hint, bool Again = false);
  LRESULT OnNotify(NMHDR* Header);

  TTWOptions FOptions{*this};
  HWND pgcOptions = nullptr;
  HWND FPages[2] = {nullptr, nullptr};  // tbsGeneral, tbsAdvanced
  HWND FBoxes[TW_OPTIONS_CONTROL_COUNT] = {};
  HWND clbBrowsers = nullptr;
  HWND sbOptions = nullptr;
  TTWWinMaskList FMaskLists[TW_MASK_LIST_COUNT];
  bool FBrowserEnabled[TW_BROWSER_COUNT] = {true, true, true, true, true};
  bool FSettingBrowsers = false;
  bool FHintsInstalled = false;
  const char* FHint = nullptr;
};

extern TFrmOptions* FrmOptions;
