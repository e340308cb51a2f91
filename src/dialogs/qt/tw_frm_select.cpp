#include "dialogs/qt/tw_frm_select.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <vector>

#include "app/qt/tw_gui_skin.h"
#include "app/qt/tw_gui_translate.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/qt/tw_frm_properties.h"
#include "dialogs/qt/tw_review_layout.h"

TFrmSelect* FrmSelect = nullptr;

namespace {

// Client area of the design; controls keep their distances to the edges they hang on.
constexpr int kDesignWidth = 637;
constexpr int kDesignHeight = 435;
constexpr int kColumnWidths[] = {60, 60, 305, 100, 55};
constexpr int kButtonWidth = 80;
constexpr int kFilterWidth = 220;

QLabel* NewLabel(QWidget* Parent, const char* Name) {
  auto* L = new QLabel(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setTextFormat(Qt::PlainText);
  return L;
}

QPushButton* NewButton(QWidget* Parent, const char* Name) {
  auto* B = new QPushButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->resize(kButtonWidth, 25);
  return B;
}

QAction* NewItem(QMenu* Menu, const char* Name, const char* Caption) {
  QAction* A = Menu->addAction(QString::fromUtf8(Caption));
  A->setObjectName(QString::fromLatin1(Name));
  return A;
}

}  // namespace

TFrmSelect::TFrmSelect(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FrmSelect"));
  // The design font of every window, so that captions get the room the design gave them.
  setFont(DesignFont());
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
  // Wrapped, so that no translation loses its end (the condition it states).
  lblTickedFiles->setWordWrap(true);

  lblFilter = NewLabel(this, "lblFilter");
  lblFilter->setText(N_("&Filter:"));
  edtFilter = new QLineEdit(this);
  edtFilter->setObjectName(QStringLiteral("edtFilter"));
  edtFilter->setClearButtonEnabled(true);
  lblFilter->setBuddy(edtFilter);
  lblCount = NewLabel(this, "lblCount");
  lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  FModel = new TTWFileListModel(FSelect.Rows(), this);
  FModel->SetHeaders({N_("Delete"), N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)")});
  FModel->SetTickHandler([this](int Row, bool Ticked) { FSelect.lvSelectFilesTick(Row, Ticked); });
  lvSelectFiles = NewReviewList(this, "lvSelectFiles", FModel, kColumnWidths);
  lvSelectFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QHeaderView* Header = lvSelectFiles->horizontalHeader();
  lvSelectFiles->installEventFilter(this);
  lvSelectFiles->setContextMenuPolicy(Qt::CustomContextMenu);

  lblTickedFilesSize = NewLabel(this, "lblTickedFilesSize");
  lblTickedFilesSize->setText(N_("Size of ticked files:"));
  lblSize = NewLabel(this, "lblSize");
  lblMethod = NewLabel(this, "lblMethod");
  lblMethod->setWordWrap(true);
  lblMethod->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  btnEnableAll = NewButton(this, "btnEnableAll");
  btnEnableAll->setText(N_("Enable all"));
  btnDisableAll = NewButton(this, "btnDisableAll");
  btnDisableAll->setText(N_("Disable all"));
  btnNext = NewButton(this, "btnNext");
  btnNext->setText(N_("Next"));
  ReturnPressesFocusedButton(this, {btnEnableAll, btnDisableAll, btnNext});

  pmFiles = new QMenu(lvSelectFiles);
  pmFiles->setObjectName(QStringLiteral("pmFiles"));
  piProperties = NewItem(pmFiles, "piProperties", N_("Properties"));
  piOpenFolder = NewItem(pmFiles, "piOpenFolder", N_("Open containing folder"));
  pmFiles->addSeparator();
  // When the menu opens, their captions name the group of the row they act on.
  piTickGroup = NewItem(pmFiles, "piTickGroup", N_("Tick group"));
  piTickGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  piUntickGroup = NewItem(pmFiles, "piUntickGroup", N_("Untick group"));
  piUntickGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  pmFiles->addSeparator();
  piSaveList = NewItem(pmFiles, "piSaveList", N_("Save list as…"));
  piSaveList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // The window holds them too, so that their keys work while the menu is closed.
  for (QAction* A : {piTickGroup, piUntickGroup, piSaveList}) {
    A->setShortcutContext(Qt::WindowShortcut);
    addAction(A);
  }

  setTabOrder(edtFilter, lvSelectFiles);
  setTabOrder(lvSelectFiles, btnEnableAll);
  setTabOrder(btnEnableAll, btnDisableAll);
  setTabOrder(btnDisableAll, btnNext);

  connect(Header, &QHeaderView::sectionClicked, this,
          [this](int Column) { FSelect.lvSelectFilesColumnClick(Column); });
  connect(lvSelectFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) {
            if (Current.isValid()) FSelect.lvSelectFilesChange(Current.row());
          });
  connect(lvSelectFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { PopupFiles(Pos); });
  connect(edtFilter, &QLineEdit::textChanged, this,
          [this](const QString& Text) { FSelect.edtFilterChange(Text.toStdString()); });
  connect(piProperties, &QAction::triggered, this, [this] { FSelect.piPropertiesClick(); });
  connect(piOpenFolder, &QAction::triggered, this, [this] { FSelect.piOpenFolderClick(); });
  connect(piTickGroup, &QAction::triggered, this,
          [this] { FSelect.piTickGroupClick(CurrentRow()); });
  connect(piUntickGroup, &QAction::triggered, this,
          [this] { FSelect.piUntickGroupClick(CurrentRow()); });
  connect(piSaveList, &QAction::triggered, this, [this] { FSelect.piSaveListClick(); });
  connect(btnEnableAll, &QPushButton::clicked, this, [this] { FSelect.btnEnableAllClick(); });
  connect(btnDisableAll, &QPushButton::clicked, this, [this] { FSelect.btnDisableAllClick(); });
  connect(btnNext, &QPushButton::clicked, this, &QDialog::accept);

  resize(kDesignWidth, kDesignHeight);
  FormCreate();
  NameForReaders();
}

TFrmSelect::~TFrmSelect() {
  // The model listens to the rows, which go with this object: it goes first.
  delete FModel;
}

void TFrmSelect::FormCreate() {
  // Set by code, looked up when they are set.
  for (QObject* O : std::initializer_list<QObject*>{lblSize, lblCount, lblMethod})
    FTranslator.ExemptProperty(O, "text");
  TranslateForm(false);
}

void TFrmSelect::TranslateForm(bool Retranslate) {
  if (!FTranslator.Translate(this, Retranslate)) return;
  lblTickedFilesSize->adjustSize();
  lblFilter->adjustSize();
  NameForReaders();
  FSelect.ShowTickedSize(FSelect.TickedTotal());
  FSelect.ShowTexts();
  FitColumns();
  PlaceControls();
}

void TFrmSelect::NameForReaders() {
  // A table takes no name from a label: a screen reader names the list by the heading,
  // and the field by its label, as the window shows them.
  lvSelectFiles->setAccessibleName(lblTickedFiles->text());
  edtFilter->setAccessibleName(QString(lblFilter->text()).remove(QLatin1Char('&')));
}

void TFrmSelect::FitColumns() {
  FitReviewColumns(lvSelectFiles, FSelect.Rows(), kColumnWidths);
}

void TFrmSelect::PlaceControls() {
  const int W = width();
  const int H = height();
  // Top: the heading, as many lines as it takes; then the filter and the count.
  const int Inner = W - 16;
  lblTickedFiles->setGeometry(8, 8, Inner, lblTickedFiles->heightForWidth(Inner));
  const int FilterTop = lblTickedFiles->geometry().bottom() + 5;
  const int FieldHeight = edtFilter->sizeHint().height();
  lblFilter->move(8, FilterTop + (FieldHeight - lblFilter->height()) / 2);
  const int FieldLeft = lblFilter->x() + lblFilter->width() + 6;
  edtFilter->setGeometry(FieldLeft, FilterTop, kFilterWidth, FieldHeight);
  const int CountLeft = FieldLeft + kFilterWidth + 8;
  lblCount->setGeometry(CountLeft, FilterTop, std::max(0, W - 8 - CountLeft), FieldHeight);

  // Bottom, as designed: the total at the left, the buttons at the right, and above the
  // buttons what Next will do.
  const int ButtonTop = H - (kDesignHeight - 394);
  PlaceButtonRow({btnEnableAll, btnDisableAll, btnNext}, W - 16, ButtonTop, kButtonWidth, 8);
  lblTickedFilesSize->move(8, H - (kDesignHeight - 390));
  // The label's width changes with the language, so the figure follows it.
  lblSize->move(lblTickedFilesSize->x() + lblTickedFilesSize->width() + 8, lblTickedFilesSize->y());
  const int MethodHeight = lblMethod->heightForWidth(W - 24);
  const int MethodTop = ButtonTop - 4 - MethodHeight;
  lblMethod->setGeometry(8, MethodTop, W - 24, MethodHeight);

  const int ListTop = FilterTop + FieldHeight + 4;
  lvSelectFiles->setGeometry(8, ListTop, W - (kDesignWidth - 613),
                             std::max(40, MethodTop - 4 - ListTop));
}

void TFrmSelect::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  PlaceControls();
}

bool TFrmSelect::ShowModal() {
  // A filter of the last showing is gone with its rows.
  edtFilter->clear();
  FitColumns();
  PlaceControls();
  lvSelectFiles->scrollToTop();
  // The first row is current and selected, so that the first Space ticks it.
  if (FModel->rowCount() > 0)
    lvSelectFiles->selectionModel()->setCurrentIndex(
        FModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lvSelectFiles->setFocus();
  return exec() == QDialog::Accepted;
}

void TFrmSelect::ShowSizeText(const std::string& Text) {
  lblSize->setText(QtText(Text));
  lblSize->adjustSize();
}

void TFrmSelect::ShowCountText(const std::string& Text) {
  lblCount->setText(QtText(Text));
}

void TFrmSelect::ShowMethodText(const std::string& Text, bool Permanent) {
  lblMethod->setText(QtText(Text));
  // Going for good is said in bold, so that a user who meant the recycle bin sees it.
  QFont F = font();
  F.setBold(Permanent);
  lblMethod->setFont(F);
  PlaceControls();
}

void TFrmSelect::ShowSortColumn(int Column, bool Descending) {
  lvSelectFiles->horizontalHeader()->setSortIndicator(
      Column, Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrmSelect::ShowOwnProperties(const std::string& Path) {
  TFrmProperties::ShowFor(this, Path);
}

bool TFrmSelect::AskListFile(std::string& HostPath, TTWListFormat& Format) {
  // Qt's own dialog: it asks before it replaces a file, and the list is written to
  // exactly the name it returns (no extension is added behind the user's back).
  QFileDialog Dialog(this, UiText("Save list as"));
  Dialog.setObjectName(QStringLiteral("dlgSaveList"));
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  const QString Csv = UiText("CSV (*.csv)");
  const QString Json = UiText("JSON (*.json)");
  Dialog.setNameFilters({Csv, Json});
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
  HostPath = Dialog.selectedFiles().first().toStdString();
  Format = ReviewListFormatOf(
      HostPath, Dialog.selectedNameFilter() == Json ? TTWListFormat::Json : TTWListFormat::Csv);
  return true;
}

void TFrmSelect::ShowProblem(const std::string& Text) {
  QMessageBox Box(QMessageBox::Warning, windowTitle(), QtText(Text), QMessageBox::Ok, this);
  Box.setObjectName(QStringLiteral("msgProblem"));
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

int TFrmSelect::CurrentRow() const {
  const QModelIndex Current = lvSelectFiles->currentIndex();
  return Current.isValid() ? Current.row() : -1;
}

void TFrmSelect::PopupFiles(const QPoint& Pos) {
  const int Row = CurrentRow();
  piTickGroup->setText(QtText(FSelect.GroupItemText(Row, true)));
  piUntickGroup->setText(QtText(FSelect.GroupItemText(Row, false)));
  for (QAction* A : {piTickGroup, piUntickGroup}) A->setEnabled(Row >= 0);
  for (QAction* A : {piProperties, piOpenFolder}) A->setEnabled(!FSelect.LastPath().empty());
  pmFiles->popup(lvSelectFiles->viewport()->mapToGlobal(Pos));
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
