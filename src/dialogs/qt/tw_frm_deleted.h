// "Deleted files" in Qt: the last step of a cleaning run, over TTWDeletedFiles, which
// decides what is listed, the total, the outcome text, the sort, how the run deleted, and
// which ticked entries were not deleted and why.
#pragma once

#include <QDialog>
#include <cstdint>

#include "app/qt/tw_gui_translate.h"
#include "dialogs/tw_deleted_files.h"

class QLabel;
class QPushButton;
class QTableView;
class TTWFileList;
class TTWFileListModel;

class TFrmDeleted : public QDialog, private TTWDeletedFilesView {
  Q_OBJECT
 public:
  explicit TFrmDeleted(QWidget* Parent = nullptr);
  ~TFrmDeleted() override;
  // Lists the ticked-and-deleted entries of List, modally; closes with bbtnClose or the
  // window's close button. Canceled selects the cancelled-run text.
  void ShowDeletedFiles(TTWFileList* List, bool Canceled) {
    FDeleted.ShowDeletedFiles(List, Canceled);
  }
  void ShowDeletedFiles(TTWFileList* List, bool Canceled, uint8_t DeleteMethod) {
    FDeleted.ShowDeletedFiles(List, Canceled, DeleteMethod);
  }
  void TranslateForm(bool Retranslate);
  const TTWFormTranslator& Translator() const { return FTranslator; }

  void SortByColumn(int Column) { FDeleted.SortByColumn(Column); }
  void lvDeletedFilesColumnClick(int Column) { FDeleted.lvDeletedFilesColumnClick(Column); }
  bool FormCanResize(int& NewWidth, int& NewHeight) {
    return FDeleted.FormCanResize(NewWidth, NewHeight);
  }

  int SortColumn() const { return FDeleted.SortColumn(); }
  bool SortDescending() const { return FDeleted.SortDescending(); }
  int64_t DeletedTotal() const { return FDeleted.DeletedTotal(); }
  // The rows as the lists show them.
  const TTWFileRows* Model() const { return &FDeleted.Rows(); }
  const TTWFileRows* NotDeletedModel() const { return &FDeleted.NotDeletedRows(); }

  void bbtnCloseClick() { close(); }

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // TTWDeletedFilesView
  void ShowModal() override;
  void ShowOutcome(const std::string& Text, bool Canceled) override;
  void ShowSizeText(const std::string& Text) override;
  void ShowSortColumn(int Column, bool Descending) override;
  void ShowMethodText(const std::string& Text) override;
  void ShowCountText(const std::string& Text) override;
  void ShowNotDeleted(const std::string& Text, bool Any) override;
  void ShowNotDeletedSortColumn(int Column, bool Descending) override;

  void FormCreate();
  void PlaceControls();
  void FitColumns();

  QLabel* lblDeletedFiles;
  QTableView* lvDeletedFiles;
  QLabel* lblNotDeleted;
  QTableView* lvNotDeleted;
  QLabel* lblDeletedFilesSize;
  QLabel* lblSize;
  QLabel* lblCount;
  QLabel* lblMethod;
  QPushButton* bbtnClose;
  TTWDeletedFiles FDeleted{*this};
  TTWFileListModel* FModel;
  TTWFileListModel* FNotDeletedModel;
  TTWFormTranslator FTranslator;
  bool FAnyNotDeleted = false;
};
extern TFrmDeleted* FrmDeleted;  // defined in tw_frm_deleted.cpp
