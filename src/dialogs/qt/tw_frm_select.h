// "Found files" in Qt: the review step of a cleaning run, over TTWSelectFiles, which
// decides the ticks, their total, the sort and what Space and the buttons do.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "app/qt/tw_gui_translate.h"
#include "dialogs/tw_select_files.h"

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTreeView;
class TTWFileList;
class TTWFileListModel;

class TFrmSelect : public QDialog, private TTWSelectFilesView {
  Q_OBJECT
 public:
  explicit TFrmSelect(QWidget* Parent = nullptr);
  ~TFrmSelect() override;
  // Fills the rows from List, shows the dialog modally (exec), removes the rows again;
  // true exactly when closed with btnNext.
  bool SelectFiles(TTWFileList* List) { return FSelect.SelectFiles(List); }
  void TranslateForm(bool Retranslate);
  const TTWFormTranslator& Translator() const { return FTranslator; }

  void SortByColumn(int Column) { FSelect.SortByColumn(Column); }
  void lvSelectFilesColumnClick(int Column) { FSelect.lvSelectFilesColumnClick(Column); }
  void ShowTickedSize(int64_t Bytes) { FSelect.ShowTickedSize(Bytes); }
  bool FormCanResize(int& NewWidth, int& NewHeight) {
    return FSelect.FormCanResize(NewWidth, NewHeight);
  }

  int SortColumn() const { return FSelect.SortColumn(); }
  bool SortDescending() const { return FSelect.SortDescending(); }
  int64_t TickedTotal() const { return FSelect.TickedTotal(); }
  const std::string& LastPath() const { return FSelect.LastPath(); }
  // The rows as the list shows them.
  const TTWFileRows* Model() const { return &FSelect.Rows(); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // TTWSelectFilesView
  bool ShowModal() override;
  void ShowSizeText(const std::string& Text) override;
  void ShowSortColumn(int Column, bool Descending) override;
  void ShowOwnProperties(const std::string& Path) override;

  void FormCreate();
  void PlaceControls();

  QLabel* lblTickedFiles;
  QTreeView* lvSelectFiles;
  QLabel* lblTickedFilesSize;
  QLabel* lblSize;
  QPushButton* btnEnableAll;
  QPushButton* btnDisableAll;
  QPushButton* btnNext;
  QMenu* pmFiles;
  QAction* piProperties;
  TTWSelectFiles FSelect{*this};
  TTWFileListModel* FModel;
  TTWFormTranslator FTranslator;
};
extern TFrmSelect* FrmSelect;  // defined in tw_frm_select.cpp, created by the start-up
