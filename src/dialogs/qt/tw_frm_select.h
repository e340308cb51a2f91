// "Found files" in Qt: the review step of a cleaning run, over TTWSelectFiles, which
// decides the ticks, their total, the sort, the filter and what Space, the buttons and
// the list's menu do.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "app/qt/tw_gui_translate.h"
#include "dialogs/tw_select_files.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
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
  bool SelectFiles(TTWFileList* List, uint8_t DeleteMethod) {
    return FSelect.SelectFiles(List, DeleteMethod);
  }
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
  void ShowCountText(const std::string& Text) override;
  void ShowMethodText(const std::string& Text, bool Permanent) override;
  bool AskListFile(std::string& HostPath, TTWListFormat& Format) override;
  void ShowProblem(const std::string& Text) override;

  void FormCreate();
  void PlaceControls();
  void FitColumns();
  void NameForReaders();
  int CurrentRow() const;
  void PopupFiles(const QPoint& Pos);

  QLabel* lblTickedFiles;
  QLabel* lblFilter;
  QLineEdit* edtFilter;
  QLabel* lblCount;
  QTableView* lvSelectFiles;
  QLabel* lblTickedFilesSize;
  QLabel* lblSize;
  QLabel* lblMethod;
  QPushButton* btnEnableAll;
  QPushButton* btnDisableAll;
  QPushButton* btnNext;
  QMenu* pmFiles;
  QAction* piProperties;
  QAction* piOpenFolder;
  QAction* piTickGroup;
  QAction* piUntickGroup;
  QAction* piSaveList;
  TTWSelectFiles FSelect{*this};
  TTWFileListModel* FModel;
  TTWFormTranslator FTranslator;
};
extern TFrmSelect* FrmSelect;  // defined in tw_frm_select.cpp, created by the start-up
