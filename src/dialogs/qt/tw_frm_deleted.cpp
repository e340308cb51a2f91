/*
 * Shows the outcome of a cleaning run in two table views. The rows, texts and sort are owned by
 * FDeleted, which drives this dialog through the private view overrides. Each override sets a
 * label or indicator, and those that change sizes call PlaceControls. PlaceControls lays
 * everything out from the current width and height, measuring the lower controls from the bottom
 * edge, so resizes and new texts reflow the same way. The not-deleted label and list stay hidden
 * until ShowNotDeleted reports Any.
 */
#include "dialogs/qt/tw_frm_deleted.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "app/qt/tw_gui_skin.h"
#include "app/qt/tw_gui_translate.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/qt/tw_review_layout.h"

TFrmDeleted* FrmDeleted = nullptr;

namespace {

constexpr int kDesignWidth = 604;
constexpr int kDesignHeight = 435;
// Design pixel widths, one per header set below; the same array goes to NewReviewList and
// FitReviewColumns.
constexpr int kColumnWidths[] = {80, 315, 100, 55};
constexpr int kNotDeletedWidths[] = {80, 200, 100, 55, 145};
constexpr int kButtonWidth = 86;

QLabel* NewLabel(QWidget* Parent, const char* Name) {
  auto* L = new QLabel(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  // Plain text, so names and translated texts are never read as markup.
  L->setTextFormat(Qt::PlainText);
  return L;
}

}  // namespace

TFrmDeleted::TFrmDeleted(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FrmDeleted"));
  setFont(DesignFont());
  setSizeGripEnabled(true);
  int MinWidth = 0;
  int MinHeight = 0;
  // FDeleted is a member initialised before this body runs, so it can already supply the minimum
  // size.
  FormCanResize(MinWidth, MinHeight);
  setMinimumSize(MinWidth, MinHeight);

  setWindowTitle(N_("Deleted files"));
  lblDeletedFiles = NewLabel(this, "lblDeletedFiles");
  lblDeletedFiles->setAutoFillBackground(true);
  lblDeletedFiles->move(8, 8);

  // The model works over FDeleted's row container, so that container must outlive the model.
  FModel = new TTWFileListModel(FDeleted.Rows(), this);
  FModel->SetHeaders({N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)")});
  lvDeletedFiles = NewReviewList(this, "lvDeletedFiles", FModel, kColumnWidths);

  // The ticked entries that stayed, with why; shown only when there are any.
  lblNotDeleted = NewLabel(this, "lblNotDeleted");
  // Without auto-fill the palette's red Window colour would not be painted behind the text.
  lblNotDeleted->setAutoFillBackground(true);
  {
    QPalette P = palette();
    P.setColor(QPalette::Window, QColor(255, 0, 0));
    lblNotDeleted->setPalette(P);
  }
  FNotDeletedModel = new TTWFileListModel(FDeleted.NotDeletedRows(), this);
  FNotDeletedModel->SetHeaders(
      {N_("Type"), N_("Name"), N_("Group"), N_("Size (KB)"), N_("Reason")});
  lvNotDeleted = NewReviewList(this, "lvNotDeleted", FNotDeletedModel, kNotDeletedWidths);
  lblNotDeleted->setBuddy(lvNotDeleted);
  lblNotDeleted->hide();
  lvNotDeleted->hide();

  lblDeletedFilesSize = NewLabel(this, "lblDeletedFilesSize");
  lblDeletedFilesSize->setText(N_("Size of deleted files:"));
  lblSize = NewLabel(this, "lblSize");
  lblCount = NewLabel(this, "lblCount");
  lblMethod = NewLabel(this, "lblMethod");
  lblMethod->setWordWrap(true);
  lblMethod->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bbtnClose =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), N_("&Close"), this);
  bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
  bbtnClose->resize(kButtonWidth, 25);
  bbtnClose->setDefault(true);

  // Hidden views take no focus, so this chain also holds while the second list is hidden.
  setTabOrder(lvDeletedFiles, lvNotDeleted);
  setTabOrder(lvNotDeleted, bbtnClose);
  // Header clicks only pass the column on; FDeleted does the sorting and sets the arrow through
  // ShowSortColumn.
  connect(lvDeletedFiles->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int Column) { FDeleted.lvDeletedFilesColumnClick(Column); });
  connect(lvNotDeleted->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int Column) { FDeleted.lvNotDeletedColumnClick(Column); });
  connect(bbtnClose, &QPushButton::clicked, this, [this] { bbtnCloseClick(); });

  resize(kDesignWidth, kDesignHeight);
  // Runs after the resize, so the first layout uses the design size.
  FormCreate();
}

TFrmDeleted::~TFrmDeleted() {
  // The models listen to the rows, which go with this object: they go first.
  delete FModel;
  delete FNotDeletedModel;
}

void TFrmDeleted::FormCreate() {
  // Set by code, looked up when they are set.
  for (QLabel* L : {lblDeletedFiles, lblNotDeleted, lblSize, lblCount, lblMethod})
    FTranslator.ExemptProperty(L, "text");
  TranslateForm(false);
}

void TFrmDeleted::TranslateForm(bool Retranslate) {
  // When Translate reports nothing done, the texts, columns and layout are left untouched.
  if (!FTranslator.Translate(this, Retranslate)) return;
  // lblSize is placed right of this label, so its width must match the translated caption first.
  lblDeletedFilesSize->adjustSize();
  FDeleted.ShowTexts();
  FitColumns();
  PlaceControls();
}

void TFrmDeleted::FitColumns() {
  FitReviewColumns(lvDeletedFiles, FDeleted.Rows(), kColumnWidths);
  FitReviewColumns(lvNotDeleted, FDeleted.NotDeletedRows(), kNotDeletedWidths);
}

void TFrmDeleted::ShowOutcome(const std::string& Text, bool Canceled) {
  QPalette P = palette();
  // Only a cancelled run turns red; otherwise the dialog's own palette replaces any earlier red.
  if (Canceled) P.setColor(QPalette::Window, QColor(255, 0, 0));
  lblDeletedFiles->setText(QtText(Text));
  // A table takes no name from a label: a screen reader names the list by the outcome.
  lvDeletedFiles->setAccessibleName(QtText(Text));
  lblDeletedFiles->setPalette(P);
  lblDeletedFiles->adjustSize();
}

void TFrmDeleted::ShowSizeText(const std::string& Text) {
  lblSize->setText(QtText(Text));
  lblSize->adjustSize();
  PlaceControls();
}

void TFrmDeleted::ShowMethodText(const std::string& Text) {
  lblMethod->setText(QtText(Text));
  PlaceControls();
}

void TFrmDeleted::ShowCountText(const std::string& Text) {
  lblCount->setText(QtText(Text));
  lblCount->adjustSize();
  PlaceControls();
}

void TFrmDeleted::ShowNotDeleted(const std::string& Text, bool Any) {
  FAnyNotDeleted = Any;
  lblNotDeleted->setText(QtText(Text));
  // A table takes no name from its label: a screen reader gets the line's text from it.
  lvNotDeleted->setAccessibleName(QtText(Text));
  lblNotDeleted->setVisible(Any);
  lvNotDeleted->setVisible(Any);
  PlaceControls();
}

void TFrmDeleted::ShowSortColumn(int Column, bool Descending) {
  lvDeletedFiles->horizontalHeader()->setSortIndicator(
      Column, Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrmDeleted::ShowNotDeletedSortColumn(int Column, bool Descending) {
  lvNotDeleted->horizontalHeader()->setSortIndicator(
      Column, Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrmDeleted::ShowModal() {
  FitColumns();
  PlaceControls();
  lvDeletedFiles->scrollToTop();
  lvNotDeleted->scrollToTop();
  exec();
}

void TFrmDeleted::PlaceControls() {
  const int W = width();
  const int H = height();
  const int Inner = W - 16;
  // Keeps the design's distance of 435 - 394 = 41 pixels from the bottom edge at any height.
  const int ButtonTop = H - (kDesignHeight - 394);
  PlaceButtonRow({bbtnClose}, W - 16, ButtonTop, kButtonWidth, 8);
  // The size line stays 45 pixels above the bottom edge, just above the button.
  lblDeletedFilesSize->move(8, H - (kDesignHeight - 390));
  lblSize->move(lblDeletedFilesSize->x() + lblDeletedFilesSize->width() + 8,
                lblDeletedFilesSize->y());
  lblCount->move(lblSize->x() + lblSize->width() + 16, lblDeletedFilesSize->y());
  // What the run did, above the button, as Found files says it above Next.
  const int MethodHeight = lblMethod->heightForWidth(W - 24);
  const int MethodTop = ButtonTop - 4 - MethodHeight;
  lblMethod->setGeometry(8, MethodTop, W - 24, MethodHeight);

  // The design width minus 24, which is 580 at the design size.
  const int ListWidth = W - (kDesignWidth - 580);
  // Lists start at y 25; the floor of 80 keeps a list usable when the method text is tall.
  const int Room = std::max(80, MethodTop - 4 - 25);
  if (!FAnyNotDeleted) {
    lvDeletedFiles->setGeometry(8, 25, ListWidth, Room);
    return;
  }
  // The entries not deleted below those deleted; each list gets about half the room.
  const int LineHeight = lblNotDeleted->heightForWidth(Inner) > 0
                             ? lblNotDeleted->heightForWidth(Inner)
                             : lblNotDeleted->sizeHint().height();
  const int Lists = Room - LineHeight - 8;
  // At the design size, with 15-pixel method and label lines: MethodTop 375, Room 346, Lists 323,
  // Top 161, Below 209, second list 162 high.
  const int Top = std::max(40, Lists / 2);
  lvDeletedFiles->setGeometry(8, 25, ListWidth, Top);
  lblNotDeleted->setGeometry(8, 25 + Top + 4, Inner, LineHeight);
  const int Below = 25 + Top + 4 + LineHeight + 4;
  lvNotDeleted->setGeometry(8, Below, ListWidth, std::max(40, MethodTop - 4 - Below));
}

void TFrmDeleted::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // The base handler runs first so width() and height() already hold the new size.
  PlaceControls();
}
