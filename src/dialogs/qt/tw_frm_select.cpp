#include "dialogs/qt/tw_frm_select.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <vector>

#include "app/qt/tw_gui_translate.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/qt/tw_frm_properties.h"

TFrmSelect* FrmSelect = nullptr;

namespace {

// Client area of the design; controls keep their distances to the edges they hang on.
constexpr int kDesignWidth = 637;
constexpr int kDesignHeight = 435;
constexpr int kColumnWidths[] = {60, 60, 305, 100, 55};

QLabel* NewLabel(QWidget* Parent, const char* Name) {
  auto* L = new QLabel(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setTextFormat(Qt::PlainText);
  return L;
}

QPushButton* NewButton(QWidget* Parent, const char* Name) {
  auto* B = new QPushButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  // Enter in the list must neither tick everything nor start the deletion.
  B->setAutoDefault(false);
  B->resize(80, 25);
  return B;
}

}  // namespace

TFrmSelect::TFrmSelect(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FrmSelect"));
  setSizeGripEnabled(true);
  int MinWidth = 0;
  int MinHeight = 0;
  FormCanResize(MinWidth, MinHeight);
  setMinimumSize(MinWidth, MinHeight);

  setWindowTitle(N_("Found files"));
  lblTickedFiles = NewLabel(this, "lblTickedFiles");
  lblTickedFiles->setText(
      N_("Ticked files will be deleted. Ticked directories will be only deleted, if there are "
         "empty."));
  lblTickedFiles->move(8, 8);

  FModel = new TTWFileListModel(FSelect.Rows(), this);
  FModel->SetHeaders({N_("Delete"), N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)")});
  FModel->SetTickHandler([this](int Row, bool Ticked) { FSelect.lvSelectFilesTick(Row, Ticked); });
  lvSelectFiles = new QTreeView(this);
  lvSelectFiles->setObjectName(QStringLiteral("lvSelectFiles"));
  lvSelectFiles->setModel(FModel);
  lvSelectFiles->setRootIsDecorated(false);
  lvSelectFiles->setItemsExpandable(false);
  lvSelectFiles->setUniformRowHeights(true);
  lvSelectFiles->setAllColumnsShowFocus(true);
  lvSelectFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvSelectFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvSelectFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvSelectFiles->setSortingEnabled(false);
  {
    // The selection stays visible while the focus is elsewhere.
    QPalette P = lvSelectFiles->palette();
    P.setColor(QPalette::Inactive, QPalette::Highlight,
               P.color(QPalette::Active, QPalette::Highlight));
    P.setColor(QPalette::Inactive, QPalette::HighlightedText,
               P.color(QPalette::Active, QPalette::HighlightedText));
    lvSelectFiles->setPalette(P);
  }
  QHeaderView* Header = lvSelectFiles->header();
  Header->setStretchLastSection(false);
  Header->setSectionsMovable(false);
  Header->setSectionsClickable(true);
  Header->setSortIndicatorShown(true);
  for (int C = 0; C < TTWSelectFiles::ColumnCount; ++C) Header->resizeSection(C, kColumnWidths[C]);
  lvSelectFiles->installEventFilter(this);
  lvSelectFiles->setContextMenuPolicy(Qt::CustomContextMenu);

  lblTickedFilesSize = NewLabel(this, "lblTickedFilesSize");
  lblTickedFilesSize->setText(N_("Size of ticked files:"));
  lblSize = NewLabel(this, "lblSize");
  btnEnableAll = NewButton(this, "btnEnableAll");
  btnEnableAll->setText(N_("Enable all"));
  btnDisableAll = NewButton(this, "btnDisableAll");
  btnDisableAll->setText(N_("Disable all"));
  btnNext = NewButton(this, "btnNext");
  btnNext->setText(N_("Next"));

  pmFiles = new QMenu(lvSelectFiles);
  pmFiles->setObjectName(QStringLiteral("pmFiles"));
  piProperties = pmFiles->addAction(N_("Properties"));
  piProperties->setObjectName(QStringLiteral("piProperties"));

  setTabOrder(lvSelectFiles, btnEnableAll);
  setTabOrder(btnEnableAll, btnDisableAll);
  setTabOrder(btnDisableAll, btnNext);

  connect(Header, &QHeaderView::sectionClicked, this,
          [this](int Column) { FSelect.lvSelectFilesColumnClick(Column); });
  connect(lvSelectFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) {
            if (Current.isValid()) FSelect.lvSelectFilesChange(Current.row());
          });
  connect(lvSelectFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
    pmFiles->popup(lvSelectFiles->viewport()->mapToGlobal(Pos));
  });
  connect(piProperties, &QAction::triggered, this, [this] { FSelect.piPropertiesClick(); });
  connect(btnEnableAll, &QPushButton::clicked, this, [this] { FSelect.btnEnableAllClick(); });
  connect(btnDisableAll, &QPushButton::clicked, this, [this] { FSelect.btnDisableAllClick(); });
  connect(btnNext, &QPushButton::clicked, this, &QDialog::accept);

  resize(kDesignWidth, kDesignHeight);
  FormCreate();
}

TFrmSelect::~TFrmSelect() {
  // The model listens to the rows, which go with this object: it goes first.
  delete FModel;
}

void TFrmSelect::FormCreate() {
  // The figure is set by code, with its unit looked up.
  FTranslator.ExemptProperty(lblSize, "text");
  TranslateForm(false);
}

void TFrmSelect::TranslateForm(bool Retranslate) {
  if (!FTranslator.Translate(this, Retranslate)) return;
  lblTickedFiles->adjustSize();
  lblTickedFilesSize->adjustSize();
  FSelect.ShowTickedSize(FSelect.TickedTotal());
  PlaceControls();
  FitCaptions(this);
}

void TFrmSelect::PlaceControls() {
  const int W = width();
  const int H = height();
  lvSelectFiles->setGeometry(8, 25, W - (kDesignWidth - 613), H - (kDesignHeight - 360));
  lblTickedFilesSize->move(8, H - (kDesignHeight - 390));
  // The label's width changes with the language, so the figure follows it.
  lblSize->move(lblTickedFilesSize->x() + lblTickedFilesSize->width() + 8, lblTickedFilesSize->y());
  btnEnableAll->move(W - (kDesignWidth - 365), H - (kDesignHeight - 394));
  btnDisableAll->move(W - (kDesignWidth - 453), H - (kDesignHeight - 394));
  btnNext->move(W - (kDesignWidth - 541), H - (kDesignHeight - 394));
}

void TFrmSelect::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  PlaceControls();
}

bool TFrmSelect::ShowModal() {
  // No row is current until the user picks one; otherwise the focus alone would make
  // the first row the one that Properties names.
  lvSelectFiles->setCurrentIndex(QModelIndex());
  lvSelectFiles->scrollToTop();
  lvSelectFiles->setFocus();
  return exec() == QDialog::Accepted;
}

void TFrmSelect::ShowSizeText(const std::string& Text) {
  lblSize->setText(QtText(Text));
  lblSize->adjustSize();
}

void TFrmSelect::ShowSortColumn(int Column, bool Descending) {
  lvSelectFiles->header()->setSortIndicator(Column,
                                            Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrmSelect::ShowOwnProperties(const std::string& Path) {
  TFrmProperties::ShowFor(this, Path);
}

bool TFrmSelect::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lvSelectFiles && Event->type() == QEvent::KeyPress) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Space) {
      std::vector<int> Rows;
      for (const QItemSelectionRange& R : lvSelectFiles->selectionModel()->selection())
        for (int Row = R.top(); Row <= R.bottom(); ++Row) Rows.push_back(Row);
      if (FSelect.lvSelectFilesKeyDown(TW_VK_SPACE, Rows)) return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}
