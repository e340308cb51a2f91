// "Deleted files" in Qt: the last step of a cleaning run, over TTWDeletedFiles, which
// decides what is listed, the total, the outcome text and the sort.
#pragma once

#include <QDialog>
#include <cstdint>

#include "app/qt/tw_gui_translate.h"
#include "dialogs/tw_deleted_files.h"

class QLabel;
class QPushButton;
class QTreeView;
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
  // The rows as the list shows them.
  const TTWFileRows* Model() const { return &FDeleted.Rows(); }

  void bbtnCloseClick() { close(); }

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // TTWDeletedFilesView
  void ShowModal() override;
  void ShowOutcome(const std::string& Text, bool Canceled) override;
  void ShowSizeText(const std::string& Text) override;
  void ShowSortColumn(int Column, bool Descending) override;

  void FormCreate();
  void PlaceControls();

  QLabel* lblDeletedFiles;
  QTreeView* lvDeletedFiles;
  QLabel* lblDeletedFilesSize;
  QLabel* lblSize;
  QPushButton* bbtnClose;
  TTWDeletedFiles FDeleted{*this};
  TTWFileListModel* FModel;
  TTWFormTranslator FTranslator;
};
extern TFrmDeleted* FrmDeleted;  // defined in tw_frm_deleted.cpp
