#include "dialogs/qt/tw_frm_options.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <algorithm>
#include <type_traits>

#include "app/qt/tw_gui_fit.h"
#include "app/qt/tw_gui_skin.h"
#include "app/tw_i18n.h"
#include "config/tw_config.h"

TFrmOptions* FrmOptions = nullptr;

namespace {

// The line's own bytes, so that a mask read from the file goes back byte for byte even
// when it is not valid UTF-8.
constexpr int kBytesRole = Qt::UserRole + 1;

QListWidgetItem* MaskItem(const std::string& Text) {
  auto* Item = new QListWidgetItem(QString::fromStdString(Text));
  Item->setData(kBytesRole, QByteArray(Text.data(), static_cast<qsizetype>(Text.size())));
  return Item;
}

template <class T>
T* Make(QWidget* Parent, const char* Name, int X, int Y, int W, int H) {
  T* W_ = new T(Parent);
  W_->setObjectName(Name);
  W_->setGeometry(X, Y, W, H);
  return W_;
}

// A control with its English caption (a check or radio box, a button, a group box).
template <class T>
T* Make(QWidget* Parent, const char* Name, const char* Caption, int X, int Y, int W, int H) {
  T* W_ = Make<T>(Parent, Name, X, Y, W, H);
  if constexpr (std::is_base_of_v<QGroupBox, T>)
    W_->setTitle(QString::fromUtf8(Caption));
  else
    W_->setText(QString::fromUtf8(Caption));
  return W_;
}

}  // namespace

// --- TTWListBox

TTWListBox::TTWListBox(QWidget* Parent) : QListWidget(Parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

std::string TTWListBox::Line(int Index) const {
  const QListWidgetItem* Item = item(Index);
  if (!Item) return std::string();
  const QByteArray Bytes = Item->data(kBytesRole).toByteArray();
  return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

bool TTWListBox::Selected(int Index) const {
  const QListWidgetItem* Item = item(Index);
  return Item && Item->isSelected();
}

void TTWListBox::Insert(int Index, const std::string& Text) {
  insertItem(Index, MaskItem(Text));
}

void TTWListBox::Delete(int Index) {
  delete takeItem(Index);
}

void TTWListBox::SelectOnly(int Index) {
  clearSelection();
  if (Index >= 0 && Index < count()) setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
}

void TTWListBox::SetHorizontalExtent(int Extent) {
  FExtent = std::max(0, Extent);
  updateGeometries();
}

int TTWListBox::TextWidth(const std::string& Text) const {
  return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(Text));
}

void TTWListBox::updateGeometries() {
  QListWidget::updateGeometries();
  // The extent alone decides how far the lines scroll sideways.
  horizontalScrollBar()->setRange(0, std::max(0, FExtent - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

// --- TFrmOptions

TFrmOptions::TFrmOptions(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FrmOptions");
  setWindowTitle(N_("Options"));
  setFixedSize(631, 317);
  setFont(DesignFont());
  // A fixed dialog border: a title and Close, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  pgcOptions = Make<QTabWidget>(this, "pgcOptions", 8, 8, 607, 233);
  tbsGeneral = new QWidget;
  tbsGeneral->setObjectName("tbsGeneral");
  tbsAdvanced = new QWidget;
  tbsAdvanced->setObjectName("tbsAdvanced");
  pgcOptions->addTab(tbsGeneral, N_("General"));
  pgcOptions->addTab(tbsAdvanced, N_("Advanced"));

  // "General": three group boxes side by side.
  gbDeleteFiles = Make<QGroupBox>(tbsGeneral, "gbDeleteFiles", N_("Delete files"), 8, 8, 189, 189);
  rbtnRemove =
      Make<QRadioButton>(gbDeleteFiles, "rbtnRemove", N_("Normally remove"), 12, 24, 170, 20);
  rbtnMoveToRecycleBin = Make<QRadioButton>(gbDeleteFiles, "rbtnMoveToRecycleBin",
                                            N_("Move to recycle bin"), 12, 48, 170, 20);
  rbtnShred = Make<QRadioButton>(gbDeleteFiles, "rbtnShred", N_("Shred"), 12, 72, 170, 20);
  cbConformationDialog = Make<QCheckBox>(gbDeleteFiles, "cbConformationDialog",
                                         N_("Display confirmation dialog"), 12, 108, 170, 20);
  rbtnRemove->setChecked(true);

  gbBrowsers = Make<QGroupBox>(tbsGeneral, "gbBrowsers", N_("Browsers"), 205, 8, 189, 189);
  clbBrowsers = Make<QListWidget>(gbBrowsers, "clbBrowsers", 12, 24, 150, 73);
  clbBrowsers->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int I = 0; I < TW_BROWSER_COUNT; ++I) {
    auto* Item = new QListWidgetItem(clbBrowsers);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    Item->setCheckState(Qt::Unchecked);
    Item->setText(QString::fromUtf8(BrowserItemName(I)));
  }
  cbCookies = Make<QCheckBox>(gbBrowsers, "cbCookies", N_("Cookies"), 12, 108, 170, 20);
  cbCache = Make<QCheckBox>(gbBrowsers, "cbCache", N_("Cache"), 12, 132, 170, 20);
  cbHistory = Make<QCheckBox>(gbBrowsers, "cbHistory", N_("History"), 12, 156, 170, 20);

  gbAdditionalOptions = Make<QGroupBox>(tbsGeneral, "gbAdditionalOptions", N_("Additional options"),
                                        402, 8, 189, 189);
  cbFileSearchMasks = Make<QCheckBox>(gbAdditionalOptions, "cbFileSearchMasks",
                                      N_("File search masks"), 12, 24, 170, 20);
  cbTemporaryDirectory = Make<QCheckBox>(gbAdditionalOptions, "cbTemporaryDirectory",
                                         N_("Temporary directory"), 12, 48, 170, 20);
  cbRecentDocuments = Make<QCheckBox>(gbAdditionalOptions, "cbRecentDocuments",
                                      N_("Recently used documents"), 12, 72, 170, 20);
  cbRecycleBin =
      Make<QCheckBox>(gbAdditionalOptions, "cbRecycleBin", N_("Recycle Bin"), 12, 96, 170, 20);
  cbOldUpdates = Make<QCheckBox>(gbAdditionalOptions, "cbOldUpdates", N_("Old Update files"), 12,
                                 120, 170, 20);
  cbSystemLog =
      Make<QCheckBox>(gbAdditionalOptions, "cbSystemLog", N_("System log"), 12, 144, 170, 20);
  for (int I = 0; I < TW_OPTIONS_CONTROL_COUNT; ++I)
    FBoxes[I] = findChild<QAbstractButton*>(
        QString::fromLatin1(OptionsControlName(static_cast<TTWOptionsControl>(I))));

  // "Advanced": the warning, then the three mask lists.
  gbAdvancedUsers = Make<QGroupBox>(tbsAdvanced, "gbAdvancedUsers", 8, 0, 585, 41);
  lblAdvancedUsers1 = Make<QLabel>(gbAdvancedUsers, "lblAdvancedUsers1", 8, 6, 569, 15);
  lbAdvancedUsers2 = Make<QLabel>(gbAdvancedUsers, "lbAdvancedUsers2", 8, 21, 569, 15);
  for (QLabel* L : {lblAdvancedUsers1, lbAdvancedUsers2}) L->setTextFormat(Qt::PlainText);
  lblAdvancedUsers1->setText(
      N_("These settings are only for advanced users who have sufficient knowledge about the "
         "dangers of changing them."));
  lbAdvancedUsers2->setText(
      N_("You should not change these settings unless you know what effect the changes will "
         "have on your system."));

  for (const TTWMaskListId ListId : kMaskListIds) {
    const TTWMaskListNames Names = MaskListNames(ListId);
    const int I = static_cast<int>(ListId);
    auto* Group = Make<QGroupBox>(tbsAdvanced, Names.Box, Names.Caption, Names.Left, 53, 189, 144);
    FMaskLists[I] = Make<TTWListBox>(Group, Names.List, 8, 20, 173, 80);
    auto* Add = Make<QPushButton>(Group, Names.Add, N_("Add"), 8, 108, 80, 25);
    auto* Remove = Make<QPushButton>(Group, Names.Remove, N_("Remove"), 101, 108, 80, 25);
    FMaskBoxes[I] = Group;
    FAddButtons[I] = Add;
    FRemoveButtons[I] = Remove;
    const TTWMaskListId List = ListId;
    connect(Add, &QPushButton::clicked, this, [this, List] { FOptions.AddClick(List); });
    connect(Remove, &QPushButton::clicked, this, [this, List] { FOptions.RemoveClick(List); });
  }

  bbtnOK = Make<QPushButton>(this, "bbtnOK", N_("&OK"), 348, 257, 86, 25);
  bbtnOK->setDefault(true);
  bbtnCancel = Make<QPushButton>(this, "bbtnCancel", N_("&Cancel"), 442, 257, 86, 25);
  btnDefault = Make<QPushButton>(this, "btnDefault", N_("&Default"), 536, 257, 80, 25);
  for (QPushButton* B : {bbtnCancel, btnDefault}) B->setAutoDefault(false);

  sbOptions = Make<QStatusBar>(this, "sbOptions", 0, 317 - 22, 631, 22);
  sbOptions->setSizeGripEnabled(false);
  FHintPanel = new QLabel(sbOptions);
  FHintPanel->setObjectName("sbOptionsPanel");
  FHintPanel->setTextFormat(Qt::PlainText);
  // A hint longer than the bar is wide goes on to a second line; the bar has room for it.
  FHintPanel->setWordWrap(true);
  FHintPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sbOptions->addWidget(FHintPanel, 1);

  connect(bbtnOK, &QPushButton::clicked, this, [this] {
    FOptions.bbtnOKClick();
    accept();
  });
  connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnDefault, &QPushButton::clicked, this, [this] { FOptions.btnDefaultClick(); });
  // A radio button chosen by the user or by LoadSettings counts alike.
  connect(rbtnRemove, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FOptions.rbtnRemoveClick();
  });
  connect(rbtnMoveToRecycleBin, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FOptions.rbtnMoveToRecycleBinClick();
  });
  connect(rbtnShred, &QRadioButton::toggled, this, [this](bool On) {
    if (On) FOptions.rbtnShredClick();
  });

  // Hints: status-bar texts only, never pop-up tips.
  int HintCount = 0;
  const TTWHint* Hints = OptionsHints(HintCount);
  for (int I = 0; I < HintCount; ++I)
    if (QWidget* W = findChild<QWidget*>(QString::fromLatin1(Hints[I].Control)))
      W->setStatusTip(QString::fromUtf8(Hints[I].Hint));

  UseDesignFont(this);

  // The browsers are products' names; the mask lists are the user's.
  FTranslator.ExemptItems(clbBrowsers);
  for (QListWidget* L : FMaskLists) FTranslator.ExemptItems(L);
  FTranslator.ExemptProperty(FHintPanel, "text");
  TranslateForm(false);
}

void TFrmOptions::TranslateForm(bool Retranslate) {
  // 1. The texts; then the lines and boxes fitted to the translated captions.
  if (!FTranslator.Translate(this, Retranslate)) return;
  GiveTextsRoom();

  // 2. Browsers that were not found installed are greyed; their ticks still load and store.
  FOptions.ShowInstalledBrowsers(Config ? Config->Installed : TTWInstalledBrowsers());

  // 3. From now on the hint under the mouse goes to the status bar.
  if (!FHintsInstalled) {
    FHintsInstalled = true;
    ShowHintText(QString());
  }
}

void TFrmOptions::GiveTextsRoom() {
  // The group boxes of each page side by side, each as wide as its captions need and at
  // least the design's 189 pixels; the page, and the window, grow by what the wider of the
  // two pages needs beyond the design.
  constexpr int kBox = 189, kGap = 8;
  QGroupBox* const General[3] = {gbDeleteFiles, gbBrowsers, gbAdditionalOptions};
  int GeneralWidth[3], BoxIndent[3], MaskWidth[3], AddWidth[3], RemoveWidth[3];
  for (int I = 0; I < 3; ++I) {
    // The tick and option boxes stand 12 pixels in; where one needs more room than that
    // leaves, all of the box stand 8 in, and only then the box grows.
    int Need = 0;
    for (QAbstractButton* B :
         General[I]->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      Need = std::max(Need, RoomFor(B, 170));
    BoxIndent[I] = 12 + Need + 3 <= kBox ? 12 : 8;
    const int W = std::max(RoomFor(General[I], kBox), BoxIndent[I] + Need + 3);
    GeneralWidth[I] = W;
    AddWidth[I] = RoomFor(FAddButtons[I], 80);
    RemoveWidth[I] = RoomFor(FRemoveButtons[I], 80);
    MaskWidth[I] =
        std::max(RoomFor(FMaskBoxes[I], kBox), 8 + AddWidth[I] + 13 + RemoveWidth[I] + 8);
  }
  // The columns line up on both pages, as in the design.
  int Sum = 0;
  for (int I = 0; I < 3; ++I) {
    GeneralWidth[I] = MaskWidth[I] = std::max(GeneralWidth[I], MaskWidth[I]);
    Sum += GeneralWidth[I];
  }
  const int ExtraW = Sum - 3 * kBox;

  int X = kGap;
  for (int I = 0; I < 3; ++I) {
    General[I]->setGeometry(X, 8, GeneralWidth[I], kBox);
    for (QAbstractButton* B :
         General[I]->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      B->setGeometry(BoxIndent[I], B->y(), RoomFor(B, 170), B->height());
    clbBrowsers->move(12, clbBrowsers->y());
    X += GeneralWidth[I] + kGap;
  }

  // The warning: each sentence on its line, wrapped where even the page is too narrow.
  const int LineWidth = 569 + ExtraW;
  int WarningHeight = 6;
  for (QLabel* L : {lblAdvancedUsers1, lbAdvancedUsers2}) {
    L->setWordWrap(false);
    L->setWordWrap(L->sizeHint().width() > LineWidth);
    L->setGeometry(8, WarningHeight, LineWidth, 15);
    L->resize(LineWidth, RoomBelow(L, 15));
    WarningHeight += L->height();
  }
  WarningHeight += 5;
  gbAdvancedUsers->setGeometry(8, 0, 585 + ExtraW, WarningHeight);
  const int ExtraH = std::max(0, WarningHeight - 41);
  X = kGap;
  for (int I = 0; I < 3; ++I) {
    const int W = MaskWidth[I];
    FMaskBoxes[I]->setGeometry(X, 53 + ExtraH, W, 144);
    FMaskLists[I]->setGeometry(8, 20, W - 16, 80);
    FAddButtons[I]->setGeometry(8, 108, AddWidth[I], 25);
    FRemoveButtons[I]->setGeometry(W - 8 - RemoveWidth[I], 108, RemoveWidth[I], 25);
    X += W + kGap;
  }
  pgcOptions->setGeometry(8, 8, 607 + ExtraW, 233 + ExtraH);

  // The buttons at the right, each as wide as its caption needs.
  const int Width = 631 + ExtraW;
  const int Ok = RoomFor(bbtnOK, 86), Cancel = RoomFor(bbtnCancel, 86),
            Default = RoomFor(btnDefault, 80);
  btnDefault->setGeometry(Width - 15 - Default, 257 + ExtraH, Default, 25);
  bbtnCancel->setGeometry(btnDefault->x() - 8 - Cancel, 257 + ExtraH, Cancel, 25);
  bbtnOK->setGeometry(bbtnCancel->x() - 8 - Ok, 257 + ExtraH, Ok, 25);

  // The status bar: one line, or two where the longest hint of the language needs them.
  int Lines = 1;
  const QFontMetrics Metrics(FHintPanel->font());
  int HintCount = 0;
  const TTWHint* Hints = OptionsHints(HintCount);
  for (int I = 0; I < HintCount; ++I) {
    const QString Text = QtText(HintPanelText(Translate(Hints[I].Hint)));
    const QRect R = Metrics.boundingRect(QRect(0, 0, Width - 12, 1000), Qt::TextWordWrap, Text);
    Lines = std::max(Lines, (R.height() + Metrics.lineSpacing() - 1) / Metrics.lineSpacing());
  }
  const int Bar = std::max(22, Lines * Metrics.lineSpacing() + 8);
  sbOptions->setGeometry(0, 295 + ExtraH, Width, Bar);
  setFixedSize(Width, 295 + ExtraH + Bar);
}

bool TFrmOptions::event(QEvent* Event) {
  if (Event->type() == QEvent::StatusTip && FHintsInstalled) {
    ShowHintText(static_cast<QStatusTipEvent*>(Event)->tip());
    Event->accept();
    return true;
  }
  return QDialog::event(Event);
}

void TFrmOptions::ShowHintText(const QString& Hint) {
  // The hint comes translated from the control it belongs to.
  const QByteArray Bytes = Hint.toUtf8();
  FHintPanel->setText(
      QtText(HintPanelText(std::string(Bytes.constData(), static_cast<size_t>(Bytes.size())))));
}

void TFrmOptions::showEvent(QShowEvent* Event) {
  if (!Event->spontaneous()) FOptions.FormShow();
  QDialog::showEvent(Event);
}

void TFrmOptions::StoreSettings() {
  if (Config) FOptions.StoreSettings(Config->Current);
}

// --- The controls, as TTWOptions sees them

bool TFrmOptions::Ticked(TTWOptionsControl Control) const {
  return Box(Control)->isChecked();
}

void TFrmOptions::SetTicked(TTWOptionsControl Control, bool Ticked) {
  Box(Control)->setChecked(Ticked);
}

void TFrmOptions::SetEnabled(TTWOptionsControl Control, bool Enabled) {
  Box(Control)->setEnabled(Enabled);
}

bool TFrmOptions::BrowserTicked(int Item) const {
  return clbBrowsers->item(Item)->checkState() == Qt::Checked;
}

void TFrmOptions::SetBrowserTicked(int Item, bool Ticked) {
  clbBrowsers->item(Item)->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
}

void TFrmOptions::SetBrowserEnabled(int Item, bool Enabled) {
  QListWidgetItem* I = clbBrowsers->item(Item);
  const Qt::ItemFlags F = I->flags();
  I->setFlags(Enabled ? F | Qt::ItemIsEnabled : F & ~Qt::ItemIsEnabled);
}

TTWMaskListView& TFrmOptions::MaskList(TTWMaskListId List) {
  return *FMaskLists[static_cast<int>(List)];
}

std::string TFrmOptions::InputLine(const std::string& Caption, const std::string& Prompt) {
  QInputDialog Box(this);
  Box.setObjectName("InputBox");
  Box.setInputMode(QInputDialog::TextInput);
  Box.setWindowTitle(QtText(Caption));
  Box.setLabelText(QtText(Prompt));
  Box.setTextValue(QString());
  Box.setOkButtonText(UiText("OK"));
  Box.setCancelButtonText(UiText("Cancel"));
  if (auto* Edit = Box.findChild<QLineEdit*>()) Edit->setMaxLength(TW_MASK_INPUT_MAX);
  // The prompt comes from a catalog, a file: never markup.
  for (QLabel* Label : Box.findChildren<QLabel*>()) Label->setTextFormat(Qt::PlainText);
  Box.adjustSize();
  if (QScreen* S = screen() ? screen() : QGuiApplication::primaryScreen())
    Box.move(S->availableGeometry().center() - QPoint(Box.width() / 2, Box.height() / 2));
  if (Box.exec() != QDialog::Accepted) return std::string();
  return Box.textValue().toStdString();
}
