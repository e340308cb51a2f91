#include "dialogs/qt/tw_frm_deleted.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include "app/qt/tw_gui_translate.h"
#include "dialogs/qt/tw_file_model.h"

TFrmDeleted* FrmDeleted = nullptr;

namespace {

constexpr int kDesignWidth = 604;
constexpr int kDesignHeight = 435;
constexpr int kColumnWidths[] = {80, 315, 100, 55};

QLabel* NewLabel(QWidget* Parent, const char* Name) {
  auto* L = new QLabel(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setTextFormat(Qt::PlainText);
  return L;
}

}  // namespace

TFrmDeleted::TFrmDeleted(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FrmDeleted"));
  setSizeGripEnabled(true);
  int MinWidth = 0;
  int MinHeight = 0;
  FormCanResize(MinWidth, MinHeight);
  setMinimumSize(MinWidth, MinHeight);

  setWindowTitle(N_("Deleted files"));
  lblDeletedFiles = NewLabel(this, "lblDeletedFiles");
  lblDeletedFiles->setAutoFillBackground(true);
  lblDeletedFiles->move(8, 8);

  FModel = new TTWFileListModel(FDeleted.Rows(), this);
  FModel->SetHeaders({N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)")});
  lvDeletedFiles = new QTreeView(this);
  lvDeletedFiles->setObjectName(QStringLiteral("lvDeletedFiles"));
  lvDeletedFiles->setModel(FModel);
  lvDeletedFiles->setRootIsDecorated(false);
  lvDeletedFiles->setItemsExpandable(false);
  lvDeletedFiles->setUniformRowHeights(true);
  lvDeletedFiles->setAllColumnsShowFocus(true);
  lvDeletedFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  lvDeletedFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDeletedFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  {
    QPalette P = lvDeletedFiles->palette();
    P.setColor(QPalette::Inactive, QPalette::Highlight,
               P.color(QPalette::Active, QPalette::Highlight));
    P.setColor(QPalette::Inactive, QPalette::HighlightedText,
               P.color(QPalette::Active, QPalette::HighlightedText));
    lvDeletedFiles->setPalette(P);
  }
  QHeaderView* Header = lvDeletedFiles->header();
  Header->setStretchLastSection(false);
  Header->setSectionsMovable(false);
  Header->setSectionsClickable(true);
  Header->setSortIndicatorShown(true);
  for (int C = 0; C < TTWDeletedFiles::ColumnCount; ++C) Header->resizeSection(C, kColumnWidths[C]);

  lblDeletedFilesSize = NewLabel(this, "lblDeletedFilesSize");
  lblDeletedFilesSize->setText(N_("Size of deleted files:"));
  lblSize = NewLabel(this, "lblSize");
  bbtnClose =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), N_("&Close"), this);
  bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
  bbtnClose->resize(86, 25);
  bbtnClose->setDefault(true);

  setTabOrder(lvDeletedFiles, bbtnClose);
  connect(Header, &QHeaderView::sectionClicked, this,
          [this](int Column) { FDeleted.lvDeletedFilesColumnClick(Column); });
  connect(bbtnClose, &QPushButton::clicked, this, [this] { bbtnCloseClick(); });

  resize(kDesignWidth, kDesignHeight);
  FormCreate();
}

TFrmDeleted::~TFrmDeleted() {
  // The model listens to the rows, which go with this object: it goes first.
  delete FModel;
}

void TFrmDeleted::FormCreate() {
  // The outcome and the figure are set by code, looked up when they are set.
  FTranslator.ExemptProperty(lblDeletedFiles, "text");
  FTranslator.ExemptProperty(lblSize, "text");
  TranslateForm(false);
}

void TFrmDeleted::TranslateForm(bool Retranslate) {
  if (!FTranslator.Translate(this, Retranslate)) return;
  lblDeletedFilesSize->adjustSize();
  FDeleted.ShowTexts();
  PlaceControls();
  FitCaptions(this);
}

void TFrmDeleted::ShowOutcome(const std::string& Text, bool Canceled) {
  QPalette P = palette();
  if (Canceled) P.setColor(QPalette::Window, QColor(255, 0, 0));
  lblDeletedFiles->setText(QtText(Text));
  lblDeletedFiles->setPalette(P);
  lblDeletedFiles->adjustSize();
}

void TFrmDeleted::ShowSizeText(const std::string& Text) {
  lblSize->setText(QtText(Text));
  lblSize->adjustSize();
  PlaceControls();
}

void TFrmDeleted::ShowSortColumn(int Column, bool Descending) {
  lvDeletedFiles->header()->setSortIndicator(Column,
                                             Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrmDeleted::ShowModal() {
  lvDeletedFiles->scrollToTop();
  exec();
}

void TFrmDeleted::PlaceControls() {
  const int W = width();
  const int H = height();
  lvDeletedFiles->setGeometry(8, 25, W - (kDesignWidth - 580), H - (kDesignHeight - 360));
  lblDeletedFilesSize->move(8, H - (kDesignHeight - 390));
  lblSize->move(lblDeletedFilesSize->x() + lblDeletedFilesSize->width() + 8,
                lblDeletedFilesSize->y());
  bbtnClose->move(W - (kDesignWidth - 502), H - (kDesignHeight - 394));
}

void TFrmDeleted::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  PlaceControls();
}
