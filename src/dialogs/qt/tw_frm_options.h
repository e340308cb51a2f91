// The Options window in Qt: its controls hold the edited copy of the settings; TTWOptions
// decides how they load and store, and every rule of the mask lists.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <string>

#include "app/qt/tw_gui_translate.h"
#include "config/tw_types.h"
#include "dialogs/tw_options.h"

class QCheckBox;
class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

// A list box of mask lines: several lines selectable, and a horizontal scroll extent that
// is set explicitly, as a list box of the system has. Lines go where TTWOptions puts
// them; a line keeps its bytes exactly.
class TTWListBox : public QListWidget, public TTWMaskListView {
  Q_OBJECT
  Q_PROPERTY(int horizontalExtent READ HorizontalExtent WRITE SetHorizontalExtent)
 public:
  explicit TTWListBox(QWidget* Parent = nullptr);
  std::string LineText(int Row) const { return Line(Row); }

  // TTWMaskListView
  int Count() const override { return count(); }
  std::string Line(int Index) const override;
  bool Selected(int Index) const override;
  void Clear() override { clear(); }
  void Insert(int Index, const std::string& Text) override;
  void Delete(int Index) override;
  void SelectOnly(int Index) override;
  int TextWidth(const std::string& Text) const override;
  int HorizontalExtent() const override { return FExtent; }
  void SetHorizontalExtent(int Extent) override;

 protected:
  void updateGeometries() override;

 private:
  int FExtent = 0;
};

class TFrmOptions : public QDialog, private TTWOptionsView {
  Q_OBJECT
 public:
  explicit TFrmOptions(QWidget* Parent = nullptr);

  void LoadSettings(const TTWRecordConfig& Settings) { FOptions.LoadSettings(Settings); }
  void StoreSettings();
  void TranslateForm(bool Retranslate);
  const TTWFormTranslator& Translator() const { return FTranslator; }
  void AddMask(const std::string& Text, TTWListBox* ListBox) { FOptions.AddMask(Text, *ListBox); }
  void RemoveSelectedMasks(TTWListBox* ListBox) { FOptions.RemoveSelectedMasks(*ListBox); }

 protected:
  void showEvent(QShowEvent* Event) override;
  bool event(QEvent* Event) override;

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

  void ShowHintText(const QString& Hint);
  // Places the controls, each with the room its caption needs in the language shown.
  void GiveTextsRoom();
  QAbstractButton* Box(TTWOptionsControl Control) const {
    return FBoxes[static_cast<int>(Control)];
  }

  QTabWidget* pgcOptions;
  QWidget* tbsGeneral;
  QWidget* tbsAdvanced;
  QGroupBox* gbDeleteFiles;
  QRadioButton* rbtnRemove;
  QRadioButton* rbtnMoveToRecycleBin;
  QRadioButton* rbtnShred;
  QCheckBox* cbConformationDialog;
  QGroupBox* gbBrowsers;
  QListWidget* clbBrowsers;
  QCheckBox* cbCookies;
  QCheckBox* cbCache;
  QCheckBox* cbHistory;
  QGroupBox* gbAdditionalOptions;
  QCheckBox* cbFileSearchMasks;
  QCheckBox* cbTemporaryDirectory;
  QCheckBox* cbRecentDocuments;
  QCheckBox* cbRecycleBin;
  QCheckBox* cbOldUpdates;
  QCheckBox* cbSystemLog;
  QGroupBox* gbAdvancedUsers;
  QLabel* lblAdvancedUsers1;
  QLabel* lbAdvancedUsers2;
  TTWListBox* FMaskLists[TW_MASK_LIST_COUNT] = {};
  QGroupBox* FMaskBoxes[TW_MASK_LIST_COUNT] = {};
  QPushButton* FAddButtons[TW_MASK_LIST_COUNT] = {};
  QPushButton* FRemoveButtons[TW_MASK_LIST_COUNT] = {};
  QPushButton* bbtnOK;
  QPushButton* bbtnCancel;
  QPushButton* btnDefault;
  QStatusBar* sbOptions;
  QLabel* FHintPanel;
  QAbstractButton* FBoxes[TW_OPTIONS_CONTROL_COUNT] = {};
  bool FHintsInstalled = false;
  TTWOptions FOptions{*this};
  TTWFormTranslator FTranslator;
};

extern TFrmOptions* FrmOptions;
