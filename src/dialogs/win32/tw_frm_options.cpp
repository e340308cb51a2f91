/*
 * Builds the Options dialog: a tab control with two panels, the option boxes, a browser list with
 * check boxes, three mask list boxes, the buttons and a status bar. TTWOptions (FOptions) decides
 * what the controls hold and reaches them only through the view methods here: Ticked, SetTicked,
 * the browser calls and MaskList. TTWWinMaskList keeps each list box's lines in FLines with their
 * bytes unchanged, next to the converted text the box shows. WM_COMMAND routes button clicks to
 * FOptions, decoding the mask lists' ids three per list. After TranslateForm, mouse moves seen by
 * ModalMessage pick the hint of the control under the mouse for the status bar.
 */
#include "dialogs/win32/tw_frm_options.h"

#include <windowsx.h>

#include <cstring>

#include "app/tw_i18n.h"
#include "app/win32/tw_win_text.h"
#include "config/tw_config.h"
#include "dialogs/win32/tw_win_input.h"

// Cleared by the destructor only while it still points at that instance.
TFrmOptions* FrmOptions = nullptr;

namespace {

constexpr int kClientWidth = 631;
constexpr int kClientHeight = 317;
// The pages' area inside pgcOptions (8, 8, 607 x 233), below the tabs.
constexpr int kPageX = 8 + 4;
constexpr int kPageY = 8 + 24;
// The page spans x 12 to 611 and y 32 to 237, which is 4 pixels inside the tab control's right and
// bottom edges (615, 241).
constexpr int kPageWidth = 607 - 8;
constexpr int kPageHeight = 233 - 28;

int MaskListIndex(TTWMaskListId List) {
  // The id's value serves as an index into FMaskLists and into the mask list command ids.
  return static_cast<int>(List);
}

}  // namespace

// --- TTWWinMaskList

int TTWWinMaskList::Count() const {
  // The count comes from FLines, which Insert, Delete and Clear keep in step with the box.
  return static_cast<int>(FLines.size());
}

std::string TTWWinMaskList::Line(int Index) const {
  // An out-of-range index gives an empty line.
  return Index >= 0 && Index < Count() ? FLines[static_cast<size_t>(Index)] : std::string();
}

bool TTWWinMaskList::Selected(int Index) const {
  // LB_GETSEL gives a positive value for a selected line, 0 for one that is not, and LB_ERR
  // (negative) for a bad index, so only the first counts.
  return SendMessageW(FBox, LB_GETSEL, static_cast<WPARAM>(Index), 0) > 0;
}

void TTWWinMaskList::Clear() {
  SendMessageW(FBox, LB_RESETCONTENT, 0, 0);
  FLines.clear();
}

void TTWWinMaskList::Insert(int Index, const std::string& Text) {
  // An out-of-range index appends. With three lines, Index -1 inserts at 3 in both the box and
  // FLines, so the two stay aligned.
  if (Index < 0 || Index > Count()) Index = Count();
  // A line from the settings file is shown as the user's text: control characters as
  // their pictures.
  const std::wstring Shown = ShownWide(InterfaceText(Text));
  SendMessageW(FBox, LB_INSERTSTRING, static_cast<WPARAM>(Index),
               reinterpret_cast<LPARAM>(Shown.c_str()));
  // FLines keeps the original text; Line returns it unchanged, not the converted string shown in
  // the box.
  FLines.insert(FLines.begin() + Index, Text);
}

void TTWWinMaskList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  SendMessageW(FBox, LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
  FLines.erase(FLines.begin() + Index);
}

void TTWWinMaskList::SelectOnly(int Index) {
  // A wParam of FALSE with index -1 deselects every line, so an out-of-range Index leaves nothing
  // selected.
  SendMessageW(FBox, LB_SETSEL, FALSE, -1);
  if (Index < 0 || Index >= Count()) return;
  SendMessageW(FBox, LB_SETSEL, TRUE, Index);
  SendMessageW(FBox, LB_SETCARETINDEX, static_cast<WPARAM>(Index), FALSE);
}

int TTWWinMaskList::TextWidth(const std::string& Text) const {
  // The same conversion as Insert is used, so the width is that of the text as drawn.
  const std::wstring Shown = ShownWide(InterfaceText(Text));
  // The measure uses the box's own font, and the DC's old font is put back before the DC is
  // released.
  HDC Dc = GetDC(FBox);
  HGDIOBJ Old = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(FBox, WM_GETFONT, 0, 0)));
  SIZE S{0, 0};
  GetTextExtentPoint32W(Dc, Shown.c_str(), static_cast<int>(Shown.size()), &S);
  SelectObject(Dc, Old);
  ReleaseDC(FBox, Dc);
  return S.cx;
}

int TTWWinMaskList::HorizontalExtent() const {
  return static_cast<int>(SendMessageW(FBox, LB_GETHORIZONTALEXTENT, 0, 0));
}

void TTWWinMaskList::SetHorizontalExtent(int Extent) {
  // A negative extent is stored as 0.
  SendMessageW(FBox, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(Extent > 0 ? Extent : 0), 0);
}

// --- TFrmOptions

TFrmOptions::TFrmOptions(HWND Owner) {
  // DS_MODALFRAME with no WS_THICKFRAME gives a window that cannot be resized.
  CreateFrame(L"TFrmOptions", "FrmOptions", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
              WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, Owner, kClientWidth, kClientHeight);
  FDefaultId = IDO_bbtnOK;
  FCenterOnOwner = true;
  FormCreate();
}

TFrmOptions::~TFrmOptions() {
  Destroy();
  if (FrmOptions == this) FrmOptions = nullptr;
}

void TFrmOptions::FormCreate() {
  AddWindowText(FHandle, N_("Options"));
  // WS_CLIPSIBLINGS keeps the tab control from painting over the panels, which are its siblings
  // laid over it.
  pgcOptions = AddControl(WC_TABCONTROLW, "pgcOptions", IDO_pgcOptions,
                          WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 8, 8, 607, 233);
  const char* const PageNames[2] = {"tbsGeneral", "tbsAdvanced"};
  const char* const Tabs[2] = {N_("General"), N_("Advanced")};
  for (int I = 0; I < 2; ++I) {
    TCITEMW Tab{};
    Tab.mask = TCIF_TEXT;
    Tab.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(pgcOptions, TCM_INSERTITEMW, static_cast<WPARAM>(I),
                 reinterpret_cast<LPARAM>(&Tab));
    AddText(Tabs[I], [this, I](const std::wstring& Text) {
      TCITEMW T{};
      T.mask = TCIF_TEXT;
      T.pszText = const_cast<wchar_t*>(Text.c_str());
      SendMessageW(pgcOptions, TCM_SETITEMW, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&T));
    });
    FPages[I] = AddPanel(PageNames[I], kPageX, kPageY, kPageWidth, kPageHeight);
    // Each panel is raised to the top of the z-order, so it lies above the tab control.
    SetWindowPos(FPages[I], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  // "General": three group boxes side by side; their contents are placed relative to them.
  HWND General = FPages[0];
  const DWORD Group = WS_VISIBLE | BS_GROUPBOX;
  const DWORD Radio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
  const DWORD Check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  // Places a control 170 x 20 relative to a group box at y 8. For example, rbtnRemove lands at x 8
  // + 12 = 20, y 8 + 24 = 32.
  auto At = [&](int GroupX, int X, int Y, const char* Name, int Id, DWORD Style,
                const char* Caption) {
    return AddControl(L"BUTTON", Name, Id, Style, GroupX + X, 8 + Y, 170, 20, Caption, 0, General);
  };
  AddControl(L"BUTTON", "gbDeleteFiles", IDO_Other, Group, 8, 8, 189, 189, N_("Delete files"), 0,
             General);
  // WS_GROUP here starts the radio group, and the next WS_GROUP on cbConformationDialog ends it,
  // so the arrow keys cycle through the three radios only.
  At(8, 12, 24, "rbtnRemove", IDO_rbtnRemove, Radio | WS_GROUP, N_("Normally remove"));
  At(8, 12, 48, "rbtnMoveToRecycleBin", IDO_rbtnMoveToRecycleBin, Radio, N_("Move to recycle bin"));
  At(8, 12, 72, "rbtnShred", IDO_rbtnShred, Radio, N_("Shred"));
  At(8, 12, 108, "cbConformationDialog", IDO_cbConformationDialog, Check | WS_GROUP,
     N_("Display confirmation dialog"));

  AddControl(L"BUTTON", "gbBrowsers", IDO_Other, Group, 205, 8, 189, 189, N_("Browsers"), 0,
             General);
  clbBrowsers = AddControl(WC_LISTVIEWW, "clbBrowsers", IDO_clbBrowsers,
                           WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_NOCOLUMNHEADER |
                               LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                           205 + 12, 8 + 24, 150, 73, nullptr, WS_EX_CLIENTEDGE, General);
  ListView_SetExtendedListViewStyle(clbBrowsers, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW Column{};
  Column.mask = LVCF_WIDTH;
  Column.cx = Scaled(150) - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(clbBrowsers, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&Column));
  // The products' names, never translated.
  FSettingBrowsers = true;
  for (int I = 0; I < TW_BROWSER_COUNT; ++I) {
    std::wstring Name = Wide(BrowserItemName(I));
    LVITEMW Item{};
    Item.mask = LVIF_TEXT;
    Item.iItem = I;
    Item.pszText = Name.data();
    SendMessageW(clbBrowsers, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Item));
  }
  FSettingBrowsers = false;
  // The one column takes the list's width, beside the scroll bar the five rows need.
  ListView_SetColumnWidth(clbBrowsers, 0, LVSCW_AUTOSIZE_USEHEADER);
  At(205, 12, 108, "cbCookies", IDO_cbCookies, Check | WS_GROUP, N_("Cookies"));
  At(205, 12, 132, "cbCache", IDO_cbCache, Check, N_("Cache"));
  At(205, 12, 156, "cbHistory", IDO_cbHistory, Check, N_("History"));

  AddControl(L"BUTTON", "gbAdditionalOptions", IDO_Other, Group, 402, 8, 189, 189,
             N_("Additional options"), 0, General);
  At(402, 12, 24, "cbFileSearchMasks", IDO_cbFileSearchMasks, Check | WS_GROUP,
     N_("File search masks"));
  At(402, 12, 48, "cbTemporaryDirectory", IDO_cbTemporaryDirectory, Check,
     N_("Temporary directory"));
  At(402, 12, 72, "cbRecentDocuments", IDO_cbRecentDocuments, Check, N_("Recently used documents"));
  At(402, 12, 96, "cbRecycleBin", IDO_cbRecycleBin, Check, N_("Recycle Bin"));
  At(402, 12, 120, "cbOldUpdates", IDO_cbOldUpdates, Check, N_("Old Update files"));
  At(402, 12, 144, "cbSystemLog", IDO_cbSystemLog, Check, N_("System log"));
  // Every option box is found by name, so OptionsControlName must return the names given to
  // AddControl above. Box() indexes this array by TTWOptionsControl.
  for (int I = 0; I < TW_OPTIONS_CONTROL_COUNT; ++I)
    FBoxes[I] = FindControl(FHandle, OptionsControlName(static_cast<TTWOptionsControl>(I)));

  // "Advanced": the warning, then the three mask lists.
  HWND Advanced = FPages[1];
  AddControl(L"BUTTON", "gbAdvancedUsers", IDO_Other, Group, 8, 0, 585, 41, nullptr, 0, Advanced);
  AddControl(L"STATIC", "lblAdvancedUsers1", IDO_Other, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 16, 8,
             569, 15,
             N_("These settings are only for advanced users who have sufficient knowledge about "
                "the dangers of changing them."),
             0, Advanced);
  AddControl(L"STATIC", "lbAdvancedUsers2", IDO_Other, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 16, 23,
             569, 15,
             N_("You should not change these settings unless you know what effect the changes "
                "will have on your system."),
             0, Advanced);
  for (const TTWMaskListId ListId : kMaskListIds) {
    const TTWMaskListNames Names = MaskListNames(ListId);
    // Each list takes three ids: its box, Add and Remove. List index 1 gets 1433, 1434 and 1435.
    const int Id = IDO_lbFirst + 3 * MaskListIndex(ListId);
    AddControl(L"BUTTON", Names.Box, IDO_Other, Group, Names.Left, 53, 189, 144, Names.Caption, 0,
               Advanced);
    // LBS_EXTENDEDSEL allows several lines to be selected, which Selected reports one by one.
    HWND List = AddControl(L"LISTBOX", Names.List, Id,
                           WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL |
                               LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           Names.Left + 8, 53 + 20, 173, 80, nullptr, WS_EX_CLIENTEDGE, Advanced);
    FMaskLists[MaskListIndex(ListId)].Attach(List);
    AddControl(L"BUTTON", Names.Add, Id + 1, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
               Names.Left + 8, 53 + 108, 80, 25, N_("Add"), 0, Advanced);
    AddControl(L"BUTTON", Names.Remove, Id + 2, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
               Names.Left + 101, 53 + 108, 80, 25, N_("Remove"), 0, Advanced);
    // This first name uses the untranslated caption; TranslateForm renames the list from its group
    // box's text.
    SetAccessibleName(List, Wide(Names.Caption));
  }

  AddControl(L"BUTTON", "bbtnOK", IDO_bbtnOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 348, 257,
             86, 25, N_("&OK"));
  AddControl(L"BUTTON", "bbtnCancel", IDO_bbtnCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 442,
             257, 86, 25, N_("&Cancel"));
  AddControl(L"BUTTON", "btnDefault", IDO_btnDefault, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 536,
             257, 80, 25, N_("&Default"));
  sbOptions = AddControl(STATUSCLASSNAMEW, "sbOptions", IDO_sbOptions, WS_VISIBLE | SBARS_SIZEGRIP,
                         0, kClientHeight - 22, kClientWidth, 22);
  // A fixed window: no grip, one panel.
  SetWindowLongPtrW(
      sbOptions, GWL_STYLE,
      GetWindowLongPtrW(sbOptions, GWL_STYLE) & ~static_cast<LONG_PTR>(SBARS_SIZEGRIP));
  // Simple mode makes the bar a single part, which ShowHint writes and HintText reads.
  SendMessageW(sbOptions, SB_SIMPLE, TRUE, 0);
  // The General page is shown and the Advanced panel hidden before the texts are filled in.
  ShowPage(0);
  TranslateForm(false);
}

void TFrmOptions::TranslateForm(bool Retranslate) {
  // 1. The texts, each fitted to its control's design width.
  if (!TranslateTexts(Retranslate)) return;
  for (const char* Line : {"lblAdvancedUsers1", "lbAdvancedUsers2"})
    FitCaption(FindControl(FHandle, Line), 0);
  for (HWND Box : FBoxes) FitCaption(Box, 18);
  // The lists are named by their group boxes' captions.
  for (int I = 0; I < TW_MASK_LIST_COUNT; ++I) {
    HWND List = FMaskLists[I].Handle();
    // Indexed by I, so the order must follow the mask list ids' index order.
    const char* Boxes[] = {"gbFileSearchMasks", "gbFileExceptions", "gbDirectoryExceptions"};
    SetAccessibleName(List, WindowText(FindControl(FHandle, Boxes[I])));
  }
  SetAccessibleName(clbBrowsers, WindowText(FindControl(FHandle, "gbBrowsers")));
  // 2. Browsers that were not found installed are greyed; their ticks still load and store.
  FOptions.ShowInstalledBrowsers(Config ? Config->Installed : TTWInstalledBrowsers());
  // 3. From now on the hint under the mouse goes to the status bar; a shown one follows
  // the language.
  FHintsInstalled = true;
  ShowHint(FHint, true);
}

int TFrmOptions::Page() const {
  return static_cast<int>(SendMessageW(pgcOptions, TCM_GETCURSEL, 0, 0));
}

void TFrmOptions::ShowPage(int Index) {
  // Only 0 and 1 name a page; other values are ignored.
  if (Index < 0 || Index > 1) return;
  SendMessageW(pgcOptions, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
  for (int I = 0; I < 2; ++I) ShowWindow(FPages[I], I == Index ? SW_SHOW : SW_HIDE);
}

bool TFrmOptions::Execute() {
  return ShowModal(GetWindow(FHandle, GW_OWNER)) == IDOK;
}

int TFrmOptions::ShowModal(HWND Owner) {
  // FormShow: the controls from the current settings, each time the window opens.
  FOptions.FormShow();
  return TTWWinWindow::ShowModal(Owner);
}

std::wstring TFrmOptions::HintText() const {
  wchar_t Buf[1024] = L"";
  // The simple part is read as part 0 (Wine answers nothing for SB_SIMPLEID).
  SendMessageW(sbOptions, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(Buf));
  return Buf;
}

void TFrmOptions::ShowHint(const char* Hint, bool Again) {
  // Pointers, not texts, are compared, so repeated mouse moves over the same control do not
  // rewrite the bar.
  if (!FHintsInstalled || (Hint == FHint && !Again)) return;
  FHint = Hint;
  // A null hint writes HintPanelText of an empty string.
  const std::wstring Text = Wide(HintPanelText(Hint ? Translate(Hint) : std::string()));
  SendMessageW(sbOptions, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Text.c_str()));
}

void TFrmOptions::ModalMessage(const MSG& Message) {
  if (Message.message != WM_MOUSEMOVE || !FHintsInstalled) return;
  // The control under the mouse; a disabled one too, whose mouse messages go to the
  // window that holds it (its hint says what it is for).
  HWND Under = Message.hwnd;
  // Mouse moves over windows other than this one and its descendants leave the hint as it is.
  if (Under != FHandle && !IsChild(FHandle, Under)) return;
  // The point is in Under's client coordinates. Hidden children, such as the other page's panel,
  // are skipped.
  POINT C{GET_X_LPARAM(Message.lParam), GET_Y_LPARAM(Message.lParam)};
  if (HWND Child = ChildWindowFromPointEx(Under, C, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT))
    Under = Child;
  const char* Hint = nullptr;
  int Count = 0;
  const TTWHint* Hints = OptionsHints(Count);
  // The walk climbs from the control to its parents until one has a hint, stopping at the dialog
  // itself.
  for (HWND W = Under; W && !Hint && W != FHandle; W = GetParent(W)) {
    const char* Name = ControlName(W);
    for (int I = 0; Name && I < Count; ++I)
      if (std::strcmp(Hints[I].Control, Name) == 0) Hint = Hints[I].Hint;
  }
  ShowHint(Hint);
}

// --- The controls, as TTWOptions sees them

bool TFrmOptions::Ticked(TTWOptionsControl Control) const {
  return SendMessageW(Box(Control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TFrmOptions::SetTicked(TTWOptionsControl Control, bool Ticked) {
  // BM_SETCHECK on an auto radio button does not clear its siblings, so the other two are cleared
  // by hand.
  const bool Radio = Control == TTWOptionsControl::rbtnRemove ||
                     Control == TTWOptionsControl::rbtnMoveToRecycleBin ||
                     Control == TTWOptionsControl::rbtnShred;
  // One of a group of option boxes: the others go off.
  if (Radio && Ticked)
    for (TTWOptionsControl R :
         {TTWOptionsControl::rbtnRemove, TTWOptionsControl::rbtnMoveToRecycleBin,
          TTWOptionsControl::rbtnShred})
      SendMessageW(Box(R), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(Box(Control), BM_SETCHECK, Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TFrmOptions::SetEnabled(TTWOptionsControl Control, bool Enabled) {
  EnableWindow(Box(Control), Enabled);
}

bool TFrmOptions::BrowserTicked(int Item) const {
  return ListView_GetCheckState(clbBrowsers, Item) != FALSE;
}

void TFrmOptions::SetBrowserTicked(int Item, bool Ticked) {
  // While this is set, LVN_ITEMCHANGING allows the change, so a greyed browser's tick can still be
  // loaded.
  FSettingBrowsers = true;
  ListView_SetCheckState(clbBrowsers, Item, Ticked);
  FSettingBrowsers = false;
}

void TFrmOptions::SetBrowserEnabled(int Item, bool Enabled) {
  if (Item < 0 || Item >= TW_BROWSER_COUNT) return;
  // The flag is read by LVN_ITEMCHANGING and by custom draw; the redraw greys or restores the row
  // at once.
  FBrowserEnabled[Item] = Enabled;
  ListView_RedrawItems(clbBrowsers, Item, Item);
}

TTWMaskListView& TFrmOptions::MaskList(TTWMaskListId List) {
  return FMaskLists[MaskListIndex(List)];
}

std::string TFrmOptions::InputLine(const std::string& Caption, const std::string& Prompt) {
  return TTWInputBox::InputLine(FHandle, Caption, Prompt);
}

LRESULT TFrmOptions::OnNotify(NMHDR* Header) {
  if (Header->hwndFrom == pgcOptions && Header->code == TCN_SELCHANGE) {
    // A new tab shows its panel and hides the other.
    ShowPage(Page());
    return 0;
  }
  if (Header->hwndFrom != clbBrowsers) return 0;
  switch (Header->code) {
    case LVN_ITEMCHANGING: {
      // A browser that is not installed: the user cannot tick it.
      auto* Change = reinterpret_cast<NMLISTVIEW*>(Header);
      // Returning TRUE refuses the change. Only changes to the state image (the check box) of a
      // greyed browser are refused, so it can still be selected.
      if (!FSettingBrowsers && Change->iItem >= 0 && Change->iItem < TW_BROWSER_COUNT &&
          !FBrowserEnabled[Change->iItem] && (Change->uChanged & LVIF_STATE) &&
          ((Change->uNewState ^ Change->uOldState) & LVIS_STATEIMAGEMASK))
        return TRUE;
      return FALSE;
    }
    case NM_CUSTOMDRAW: {
      auto* Draw = reinterpret_cast<NMLVCUSTOMDRAW*>(Header);
      // Asks for one notification per row, so each row's text colour can be set.
      if (Draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (Draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int I = static_cast<int>(Draw->nmcd.dwItemSpec);
        if (I >= 0 && I < TW_BROWSER_COUNT && !FBrowserEnabled[I])
          Draw->clrText = GetSysColor(COLOR_GRAYTEXT);
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

LRESULT TFrmOptions::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_COMMAND: {
      const int Id = LOWORD(WParam);
      const int Code = HIWORD(WParam);
      switch (Id) {
        case IDO_bbtnOK:
          // FOptions handles OK before the modal loop ends with IDOK, which Execute turns into
          // true.
          FOptions.bbtnOKClick();
          EndModal(IDOK);
          return 0;
        case IDO_bbtnCancel:
          // IDO_bbtnCancel equals IDCANCEL, so Escape and the system close command end here too.
          EndModal(IDCANCEL);
          return 0;
        case IDO_btnDefault:
          FOptions.btnDefaultClick();
          return 0;
        case IDO_rbtnRemove:
          // Only a click notification is passed on to FOptions.
          if (Code == BN_CLICKED) FOptions.rbtnRemoveClick();
          return 0;
        case IDO_rbtnMoveToRecycleBin:
          if (Code == BN_CLICKED) FOptions.rbtnMoveToRecycleBinClick();
          return 0;
        case IDO_rbtnShred:
          if (Code == BN_CLICKED) FOptions.rbtnShredClick();
          return 0;
        default:
          break;
      }
      // The offset from IDO_lbFirst divided by 3 gives the list, and the remainder gives the
      // control. Id 1434 has offset 4, so it is list 1, remainder 1, which is Add. A remainder of
      // 0 is the list box itself and is not acted on.
      if (Id >= IDO_lbFirst && Id < IDO_lbFirst + 3 * TW_MASK_LIST_COUNT && Code == BN_CLICKED) {
        const auto List = static_cast<TTWMaskListId>((Id - IDO_lbFirst) / 3);
        if ((Id - IDO_lbFirst) % 3 == 1) FOptions.AddClick(List);
        if ((Id - IDO_lbFirst) % 3 == 2) FOptions.RemoveClick(List);
      }
      return 0;
    }
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(LParam));
    default:
      break;
  }
  return TTWWinWindow::WndProc(Msg, WParam, LParam);
}
