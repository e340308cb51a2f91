#include "app/qt/tw_frm_main.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <functional>

#include "app/globals.h"
#include "app/qt/tw_frm_about.h"
#include "app/qt/tw_gui_branding.h"
#include "app/qt/tw_gui_fit.h"
#include "app/qt/tw_gui_icons.h"
#include "app/qt/tw_gui_notify.h"
#include "app/qt/tw_gui_pump.h"
#include "app/qt/tw_gui_skin.h"
#include "app/qt/tw_gui_status.h"
#include "app/tw_i18n.h"
#include "app/tw_languages.h"
#include "dialogs/qt/tw_frm_deleted.h"
#include "dialogs/qt/tw_frm_options.h"
#include "dialogs/qt/tw_frm_select.h"

TFrmMain* FrmMain = nullptr;

namespace {

// The client area at design time, below the menu bar.
constexpr QSize kClientDesign(662, 424);
constexpr QSize kGroupDesign(638, 337);

constexpr int kRoleDrive = Qt::UserRole + 1;
constexpr int kRoleIcon = Qt::UserRole + 2;

// The accessible name of a control is its caption without the accelerator marker.
QString Plain(QString Caption) {
  Caption.replace("&&", QString(QChar(0x1)));
  Caption.remove('&');
  Caption.replace(QChar(0x1), "&");
  return Caption;
}

}  // namespace

TFrmMain::TFrmMain(QWidget* Parent)
    : QMainWindow(Parent),
      FReceiver([this](uint32_t Msg, TTWWParam WParam, TTWLParam LParam) {
        return WndProc(Msg, WParam, LParam);
      }),
      FMain(*this, &FReceiver) {
  FPump = new TTWMessagePump(
      FReceiver, [this] { return RunActive(); }, this);
  FormCreate();
}

TFrmMain::~TFrmMain() {
  // A window torn down in the middle of a run (never in the program, where it cannot
  // close then): the workers' last messages are answered, and nothing else happens.
  FReceiver.SetHandler(nullptr);
  FMain.AbandonRun([this] {
    if (FReceiver.WaitMessage(std::chrono::milliseconds(10))) FReceiver.DispatchMessages();
  });
  if (FrmMain == this) FrmMain = nullptr;
  // The windows made on first use go with this one, their children.
  auto forget = [this](auto*& Form) {
    if (Form && Form->parentWidget() == this) Form = nullptr;
  };
  forget(FrmOptions);
  forget(FrmAbout);
  forget(FrmSelect);
  forget(FrmDeleted);
}

// --- Creation

void TFrmMain::CreateControls() {
  setObjectName("FrmMain");
  FClient = new QWidget(this);
  FClient->setObjectName("FrmMainClient");
  setCentralWidget(FClient);
  FClient->installEventFilter(this);

  gbRunCleaner = new QGroupBox(FClient);
  gbRunCleaner->setObjectName("gbRunCleaner");
  gbRunCleaner->installEventFilter(this);
  Anchor(gbRunCleaner, QRect(8, 8, 638, 337), kClientDesign, true, true, true, true);

  lvDrives = new QListWidget(gbRunCleaner);
  lvDrives->setObjectName("lvDrives");
  lvDrives->setViewMode(QListView::ListMode);
  lvDrives->setIconSize(QSize(64, 64));
  lvDrives->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDrives->setSelectionMode(QAbstractItemView::SingleSelection);
  Anchor(lvDrives, QRect(8, 24, 369, 257), kGroupDesign, true, true, true, true);

  ImageRight = new QLabel(gbRunCleaner);
  ImageRight->setObjectName("ImageRight");
  ImageRight->setAttribute(Qt::WA_TranslucentBackground, true);
  ImageRight->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Anchor(ImageRight, QRect(379, 24, 256, 256), kGroupDesign, false, true, true, false);

  auto button = [this](QWidget* Parent, const char* Name, const char* Caption, TTWButtonIcon Icon) {
    auto* b = new QPushButton(QString::fromUtf8(Caption), Parent);
    b->setObjectName(Name);
    b->setIcon(ButtonIcon(Icon));
    b->setIconSize(QSize(32, 32));
    b->setAutoDefault(false);
    return b;
  };
  btnRun = button(gbRunCleaner, "btnRun", N_("&Run"), TTWButtonIcon::Run);
  Anchor(btnRun, QRect(8, 288, 105, 41), kGroupDesign, true, false, false, true);
  bbtnCancel = button(gbRunCleaner, "bbtnCancel", N_("&Cancel"), TTWButtonIcon::Cancel);
  Anchor(bbtnCancel, QRect(120, 288, 105, 41), kGroupDesign, true, false, false, true);
  bbtnCancel->hide();

  pnlStatusLabel = new TTWStatusPanel(FClient);
  pnlStatusLabel->setObjectName("pnlStatusLabel");
  pnlStatusLabel->setAccessibleDescription(N_("Status"));
  pnlStatusLabel->setGeometry(0, 401, 84, 23);
  pnlStatusValue = new TTWStatusPanel(FClient);
  pnlStatusValue->setObjectName("pnlStatusValue");
  pnlStatusValue->setGeometry(84, 401, 130, 23);
  // Beside the path, what the run found or deleted so far, and what it freed: as wide as
  // its text, and no width when it has none.
  pnlStatusCount = new TTWStatusPanel(FClient);
  pnlStatusCount->setObjectName("pnlStatusCount");
  pnlStatusCount->setAccessibleDescription(N_("Progress"));
  pnlStatusCount->setGeometry(214, 401, 0, 23);
  pnlStatusCount->hide();

  // The Windows system worked on, and the others found, to switch to.
  lblSystem = new QLabel(N_("Windows system:"), FClient);
  lblSystem->setObjectName("lblSystem");
  lblSystem->setTextFormat(Qt::PlainText);
  Anchor(lblSystem, QRect(8, 371, 100, 15), kClientDesign, true, false, false, true);
  cbSystem = new QComboBox(FClient);
  cbSystem->setObjectName("cbSystem");
  Anchor(cbSystem, QRect(114, 366, 298, 25), kClientDesign, true, false, true, true);
  lblSystem->setBuddy(cbSystem);

  btnOptions = button(FClient, "btnOptions", N_("&Options"), TTWButtonIcon::Options);
  Anchor(btnOptions, QRect(424, 358, 105, 41), kClientDesign, false, false, true, true);
  bbtnClose = button(FClient, "bbtnClose", N_("&Close"), TTWButtonIcon::Close);
  Anchor(bbtnClose, QRect(541, 358, 105, 41), kClientDesign, false, false, true, true);

  // Tab order: the drives, then the buttons as they are read.
  setTabOrder(lvDrives, btnRun);
  setTabOrder(btnRun, bbtnCancel);
  setTabOrder(bbtnCancel, cbSystem);
  setTabOrder(cbSystem, btnOptions);
  setTabOrder(btnOptions, bbtnClose);

  connect(btnRun, &QPushButton::clicked, this, &TFrmMain::btnRunClick);
  connect(bbtnCancel, &QPushButton::clicked, this, &TFrmMain::bbtnCancelClick);
  connect(btnOptions, &QPushButton::clicked, this, &TFrmMain::btnOptionsClick);
  connect(bbtnClose, &QPushButton::clicked, this, &TFrmMain::bbtnCloseClick);
  connect(lvDrives, &QListWidget::itemChanged, this, &TFrmMain::lvDrivesChange);
  connect(cbSystem, &QComboBox::activated, this, [this](int Index) {
    if (!FFillingSystems) FMain.ChooseSystem(Index);
  });
  connect(lvDrives, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* Current, QListWidgetItem*) { lvDrivesChange(Current); });
}

void TFrmMain::CreateMenus() {
  QMenuBar* mmMain = menuBar();
  mmMain->setObjectName("mmMain");
  auto action = [this](QMenu* Menu, const char* Name, const char* Caption,
                       std::function<void()> Handler) {
    QAction* a = Menu->addAction(QString::fromUtf8(Caption));
    a->setObjectName(Name);
    connect(a, &QAction::triggered, this, [Handler] { Handler(); });
    return a;
  };
  miFiles = mmMain->addMenu(N_("File"));
  miFiles->setObjectName("miFiles");
  miRun = action(miFiles, "miRun", N_("&Run"), [this] { btnRunClick(); });
  miCancel = action(miFiles, "miCancel", N_("&Cancel"), [this] { bbtnCancelClick(); });
  N1 = miFiles->addSeparator();
  N1->setObjectName("N1");
  miExit = action(miFiles, "miExit", N_("E&xit"), [this] { bbtnCloseClick(); });

  miEdit = mmMain->addMenu(N_("Edit"));
  miEdit->setObjectName("miEdit");
  miLanguageMenu = miEdit->addMenu(N_("&Language"));
  miLanguageMenu->setObjectName("miLanguageMenu");
  miLanguage = miLanguageMenu->menuAction();
  miLanguage->setObjectName("miLanguage");
  auto* languages = new QActionGroup(this);
  for (int i = 0; i < TW_LANGUAGE_COUNT; ++i) {
    const TTWLanguageItem& item = LanguageItem(i);
    // The languages' names are exempt from translation.
    QAction* a = action(miLanguageMenu, item.Name, item.Caption,
                        [this, code = std::string(item.Code)] { SelectLanguage(code, true); });
    a->setCheckable(true);
    languages->addAction(a);
    FLanguageItems.push_back(a);
  }
  miLanguage->setVisible(false);
  miOptions = action(miEdit, "miOptions", N_("&Options..."), [this] { btnOptionsClick(); });

  miHelp = mmMain->addMenu(N_("Help"));
  miHelp->setObjectName("miHelp");
  auto help = [&](const char* Name, const char* Caption, TTWHelpItem Item) {
    return action(miHelp, Name, Caption, [this, Item] { FMain.OpenHelp(Item); });
  };
  miHomepage = help("miHomepage", N_("Help Content"), TTWHelpItem::miHomepage);
  miHomepage->setShortcut(QKeySequence(Qt::Key_F1));
  help("HowTosTutorialVideos1", N_("How Tos && Tutorial Videos..."),
       TTWHelpItem::HowTosTutorialVideos1);
  miHelp->addSeparator();
  help("HomePage1", N_("Home Page..."), TTWHelpItem::HomePage1);
  help("MoreFreeTools1", N_("More Free Tools..."), TTWHelpItem::MoreFreeTools1);
  miHelp->addSeparator();
  help("CheckforUpdates1", N_("Check for Updates..."), TTWHelpItem::CheckforUpdates1);
  help("ContactTechnicalSupport1", N_("Contact Technical Support..."),
       TTWHelpItem::ContactTechnicalSupport1);
  miHelp->addSeparator();
  miAbout = action(miHelp, "miAbout", N_("About..."), [this] { miAboutClick(); });
  // Shortcuts work while the menus are closed, also with the window minimised to a bar.
  for (QAction* a : {miRun, miCancel, miExit, miOptions, miHomepage}) addAction(a);
  // F10 opens the menu bar, as on the desktops the program comes from; the arrow keys
  // then walk it. The captions keep their letters as they are.
  auto* menuKey = new QAction(this);
  menuKey->setObjectName("acMenuBar");
  menuKey->setShortcut(QKeySequence(Qt::Key_F10));
  menuKey->setShortcutContext(Qt::WindowShortcut);
  connect(menuKey, &QAction::triggered, this, [this, mmMain] {
    if (!mmMain->activeAction()) mmMain->setActiveAction(miFiles->menuAction());
  });
  addAction(menuKey);
}

void TFrmMain::FormCreate() {
  // The branding values and the skin first, so that every control is made in the skin's
  // style rather than made and then polished anew.
  LoadBrandingValues(this);
  ApplySkin(GlobalVars.SkinName);
  CreateControls();
  CreateMenus();
  UseDesignFont(this);
  setWindowIcon(ProgramIcon());
  // The title, the branding values, the logo and the skin.
  LoadBranding();
  // The separator and the language names are never translated.
  DeclareExemptions();
  TranslateForm(false);
  // The language's item, no run, the generator, the drives and Run.
  FMain.FormCreate();
  // The status fields and the group box paint their own background.
  for (QWidget* w : {static_cast<QWidget*>(pnlStatusLabel), static_cast<QWidget*>(pnlStatusValue),
                     static_cast<QWidget*>(pnlStatusCount), static_cast<QWidget*>(gbRunCleaner)})
    w->setAutoFillBackground(true);
  FillDriveList();
  setMinimumSize(TW_MAIN_MIN_WIDTH, TW_MAIN_MIN_HEIGHT);
  resize(kClientDesign.width(), kClientDesign.height() + menuBar()->sizeHint().height());
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect avail = s->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
  PostToSelf(WM_SHOWMAIN);
}

void TFrmMain::LoadBranding() {
  const QString title = ApplicationTitle();
  setWindowTitle(title);
  gbRunCleaner->setTitle(QtText(RunCleanerCaption(title.toStdString())));
  // The values (read first, with the skin), then the logo; each failure shows the open
  // error and keeps the defaults.
  const QPixmap pm = LoadBrandingPicture(GetLogoFileName(), this);
  if (!pm.isNull()) {
    ImageRight->setPixmap(pm.width() > 256 || pm.height() > 256
                              ? pm.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : pm);
  }
}

void TFrmMain::DeclareExemptions() {
  FTranslator.ExemptProperty(N1, "text");
  for (QAction* a : FLanguageItems) FTranslator.ExemptObject(a);
  // The product's name, and the heading formatted with it (looked up as "Run %s").
  FTranslator.ExemptProperty(this, "windowTitle");
  FTranslator.ExemptProperty(gbRunCleaner, "title");
  // The drives are the system's names.
  FTranslator.ExemptItems(lvDrives);
}

void TFrmMain::TranslateForm(bool Retranslate) {
  if (!FTranslator.Translate(this, Retranslate)) return;
  gbRunCleaner->setTitle(QtText(RunCleanerCaption(ApplicationTitle().toStdString())));
  DeriveAccessibleNames();
  GiveCaptionsRoom();
}

void TFrmMain::GiveCaptionsRoom() {
  // A button whose caption needs more than the design's 105 pixels grows, and the button
  // beside it moves along, keeping the design's gaps.
  const int run = RoomFor(btnRun, 105), cancel = RoomFor(bbtnCancel, 105);
  Redesign(btnRun, QRect(8, 288, run, 41));
  Redesign(bbtnCancel, QRect(8 + run + 7, 288, cancel, 41));
  const int close = RoomFor(bbtnClose, 105), options = RoomFor(btnOptions, 105);
  Redesign(bbtnClose, QRect(646 - close, 358, close, 41));
  Redesign(btnOptions, QRect(646 - close - 12 - options, 358, options, 41));
  // The system's caption as wide as it is; the chooser up to Options.
  lblSystem->adjustSize();
  const int caption = lblSystem->sizeHint().width();
  Redesign(lblSystem, QRect(8, 371, caption, 15));
  Redesign(cbSystem,
           QRect(8 + caption + 6, 366, 646 - close - 12 - options - 12 - (8 + caption + 6), 25));
  // The left status field is as wide as the longest of its texts.
  int label = 84;
  const int frame = 2 * pnlStatusLabel->frameWidth() + 2;
  for (const char* text : {"Find Files:", "Delete Files:", "Finished", "Canceled"})
    label = std::max(label,
                     pnlStatusLabel->fontMetrics().horizontalAdvance(" " + UiText(text)) + frame);
  pnlStatusLabel->resize(label, pnlStatusLabel->height());
  if (isVisible()) {
    ApplyAnchors(FClient);
    ApplyAnchors(gbRunCleaner);
    FormCanResize();
  }
}

void TFrmMain::DeriveAccessibleNames() {
  // The accessible name of a button is its caption without the accelerator marker.
  for (QPushButton* b : {btnRun, bbtnCancel, btnOptions, bbtnClose})
    b->setAccessibleName(Plain(b->text()));
  lvDrives->setAccessibleName(gbRunCleaner->title());
  cbSystem->setAccessibleName(Plain(lblSystem->text()).remove(QLatin1Char(':')).trimmed());
}

void TFrmMain::FillDriveList() {
  const TTWDriveList& drives = FMain.Drives();
  // The list's own change reports while it is filled are not the user's: filled again
  // after a switch of system, they would untick what the new list is yet to show ticked.
  const QSignalBlocker quiet(lvDrives);
  lvDrives->clear();
  for (int i = 0; i < drives.Count(); ++i) {
    const TTWDriveItem& d = drives.Item(i);
    auto* item = new QListWidgetItem(lvDrives);
    item->setData(kRoleDrive, i);
    // A drive outside the system says where it leads on a line of its own.
    item->setText(QtText(d.Reason.empty() ? d.Caption : d.Caption + "\n" + d.Reason));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (d.Enabled) flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(drives.Ticked(i) ? Qt::Checked : Qt::Unchecked);
    if (!d.Reason.empty()) item->setToolTip(QtText(d.Reason));
    item->setData(kRoleIcon, d.Icon);
    item->setIcon(DriveIcon(d.Icon));
  }
}

// --- The view of TTWMainWindow

void TFrmMain::ApplyControls(const TTWMainControls& C) {
  miRun->setEnabled(C.RunEnabled);
  btnRun->setEnabled(C.RunEnabled);
  btnRun->setVisible(C.RunVisible);
  bbtnCancel->setVisible(C.CancelVisible);
  miCancel->setEnabled(C.CancelEnabled);
  btnOptions->setEnabled(C.OptionsEnabled);
  miOptions->setEnabled(C.OptionsEnabled);
  bbtnClose->setEnabled(C.CloseEnabled);
  miExit->setEnabled(C.CloseEnabled);
  miLanguage->setEnabled(C.LanguageEnabled);
  lvDrives->setEnabled(C.DrivesEnabled);
  cbSystem->setEnabled(C.DrivesEnabled);
  // Keyboard focus follows the button that takes the place of the other.
  if (!C.RunVisible && btnRun->hasFocus()) bbtnCancel->setFocus();
  if (!C.CancelVisible && bbtnCancel->hasFocus())
    (btnRun->isEnabled() ? static_cast<QWidget*>(btnRun) : lvDrives)->setFocus();
}

void TFrmMain::ShowStatusLabel(const std::string& Text) {
  pnlStatusLabel->SetText(Text);
}

void TFrmMain::ShowStatusValue(const std::string& Text) {
  pnlStatusValue->SetText(Text);
}

void TFrmMain::ShowStatusCount(const std::string& Text) {
  const std::string shown = Text.empty() ? std::string() : " " + Text + " ";
  if (shown == pnlStatusCount->Text()) return;
  pnlStatusCount->SetText(shown);
  const int width = shown.empty() ? 0
                                  : pnlStatusCount->fontMetrics().horizontalAdvance(QtText(shown)) +
                                        2 * pnlStatusCount->frameWidth() + 2;
  pnlStatusCount->resize(width, pnlStatusCount->height());
  pnlStatusCount->setVisible(width > 0);
  FormCanResize();
}

void TFrmMain::ShowSystems(const std::vector<TTWSystemItem>& Items, int Current) {
  FFillingSystems = true;
  cbSystem->clear();
  for (const TTWSystemItem& item : Items) {
    // One that cannot be worked on says why, greyed out.
    cbSystem->addItem(QtText(item.Why.empty() ? item.Caption : item.Caption + " - " + item.Why));
    const int at = cbSystem->count() - 1;
    cbSystem->setItemData(at, QtText(item.Why.empty() ? item.Caption : item.Why), Qt::ToolTipRole);
    if (!item.Enabled)
      if (auto* model = qobject_cast<QStandardItemModel*>(cbSystem->model()))
        model->item(at)->setFlags(model->item(at)->flags() & ~Qt::ItemIsEnabled);
  }
  cbSystem->setCurrentIndex(Current);
  cbSystem->setToolTip(Current >= 0 ? cbSystem->itemData(Current, Qt::ToolTipRole).toString()
                                    : QString());
  FFillingSystems = false;
}

void TFrmMain::ShowDrives() {
  FillDriveList();
}

void TFrmMain::ShowStatusDetail(const std::string& Text) {
  pnlStatusCount->setToolTip(QtText(Text));
}

bool TFrmMain::WindowActive() {
  return isActiveWindow();
}

void TFrmMain::Notify(const std::string& Title, const std::string& Text) {
  SendNotification(QDBusConnection::sessionBus(), QtText(Title), QtText(Text));
}

void TFrmMain::TickLanguage(int Index) {
  for (QAction* a : FLanguageItems) a->setChecked(false);
  if (Index >= 0 && Index < static_cast<int>(FLanguageItems.size()))
    FLanguageItems[static_cast<size_t>(Index)]->setChecked(true);
}

void TFrmMain::TranslateWindow(TTWWindow Window) {
  // A window not made yet gets the language in force when it is made.
  switch (Window) {
    case TTWWindow::Main:
      TranslateForm(true);
      break;
    case TTWWindow::About:
      if (FrmAbout) FrmAbout->TranslateForm(true);
      break;
    case TTWWindow::Options:
      if (FrmOptions) FrmOptions->TranslateForm(true);
      break;
    case TTWWindow::Select:
      if (FrmSelect) FrmSelect->TranslateForm(true);
      break;
    case TTWWindow::Deleted:
      if (FrmDeleted) FrmDeleted->TranslateForm(true);
      break;
  }
}

namespace {

template <typename TForm>
TForm* MadeOnFirstUse(TForm*& Form, QWidget* Owner) {
  if (!Form) Form = new TForm(Owner);
  return Form;
}

}  // namespace

TFrmOptions* TFrmMain::OptionsWindow() {
  return MadeOnFirstUse(FrmOptions, this);
}

TFrmAbout* TFrmMain::AboutWindow() {
  return MadeOnFirstUse(FrmAbout, this);
}

TFrmSelect* TFrmMain::SelectWindow() {
  return MadeOnFirstUse(FrmSelect, this);
}

TFrmDeleted* TFrmMain::DeletedWindow() {
  return MadeOnFirstUse(FrmDeleted, this);
}

bool TFrmMain::ShowFoundFiles(TTWFileList& List) {
  return SelectWindow()->SelectFiles(&List);
}

void TFrmMain::ShowDeletedFiles(TTWFileList& List, bool Canceled) {
  DeletedWindow()->ShowDeletedFiles(&List, Canceled);
}

void TFrmMain::ShowMaskError(const std::string& Text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QtText(Text), QMessageBox::Ok, this);
  box.setObjectName("MaskErrorBox");
  // The mask is the settings' text: never markup, never a link.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TFrmMain::ShowDriveTick(int Index, bool Ticked) {
  QListWidgetItem* item = lvDrives->item(Index);
  const Qt::CheckState state = Ticked ? Qt::Checked : Qt::Unchecked;
  if (item && item->checkState() != state) item->setCheckState(state);
}

bool TFrmMain::ConfirmOutsideDrive(const std::string& Text) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), QtText(Text),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName("OutsideDriveBox");
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TFrmMain::ShowOptions() {
  OptionsWindow()->exec();
}

void TFrmMain::ShowAbout() {
  AboutWindow()->exec();
}

void TFrmMain::Minimize() {
  setWindowState(windowState() | Qt::WindowMinimized);
}

void TFrmMain::QueueRun() {
  QMetaObject::invokeMethod(this, &TFrmMain::btnRunClick, Qt::QueuedConnection);
}

void TFrmMain::WorkerStarting() {
  FPump->Arm();
}

// --- Controls

void TFrmMain::lvDrivesChange(QListWidgetItem* Item) {
  if (!Item) return;
  FMain.lvDrivesChange(Item->data(kRoleDrive).toInt(), Item->checkState() == Qt::Checked);
}

// --- Showing, sizing, closing

void TFrmMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (!Event->spontaneous()) FMain.FormShow();
}

bool TFrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Resize) {
    if (Watched == FClient) {
      ApplyAnchors(FClient);
      FormCanResize();
    } else if (Watched == gbRunCleaner) {
      ApplyAnchors(gbRunCleaner);
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TFrmMain::FormCanResize() {
  // The minimum size is the window's own; here the status fields follow the bottom edge.
  const int w = FClient->width(), h = FClient->height();
  const int lw = pnlStatusLabel->width(), ph = pnlStatusLabel->height();
  const int cw =
      pnlStatusCount->isHidden() ? 0 : std::min(pnlStatusCount->width(), std::max(0, w - lw));
  pnlStatusLabel->move(0, h - ph);
  pnlStatusValue->setGeometry(lw, h - ph, std::max(0, w - lw - cw), ph);
  pnlStatusCount->setGeometry(w - cw, h - ph, cw, ph);
}

void TFrmMain::Anchor(QWidget* Control, QRect Design, QSize ParentDesign, bool Left, bool Top,
                      bool Right, bool Bottom) {
  Control->setGeometry(Design);
  FAnchors.push_back({Control, Design, ParentDesign, Left, Top, Right, Bottom});
}

void TFrmMain::Redesign(QWidget* Control, QRect Design) {
  for (TAnchor& a : FAnchors)
    if (a.Control == Control) a.Design = Design;
  // Until the window has its size, the design's places are the places.
  if (!isVisible()) Control->setGeometry(Design);
}

void TFrmMain::ApplyAnchors(QWidget* Parent) {
  const QSize size = Parent->size();
  for (const TAnchor& a : FAnchors) {
    if (a.Control->parentWidget() != Parent) continue;
    const int dw = size.width() - a.ParentDesign.width();
    const int dh = size.height() - a.ParentDesign.height();
    QRect r = a.Design;
    if (a.Right && a.Left)
      r.setWidth(std::max(0, r.width() + dw));
    else if (a.Right)
      r.moveLeft(r.left() + dw);
    if (a.Bottom && a.Top)
      r.setHeight(std::max(0, r.height() + dh));
    else if (a.Bottom)
      r.moveTop(r.top() + dh);
    a.Control->setGeometry(r);
  }
}

void TFrmMain::closeEvent(QCloseEvent* Event) {
  if (FMain.FormClose()) {
    Event->accept();
    emit Closed();
  } else {
    Event->ignore();
  }
}

// --- Messages

void TFrmMain::PostToSelf(uint32_t Msg) {
  FReceiver.PostMessage(Msg, 0, 0);
  FPump->Arm();
}

TTWLResult TFrmMain::WndProc(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) {
  if (FMain.HandleMessage(Msg, WParam, LParam)) return 0;
  if (Msg == WM_SHOWMAIN) WMShowMain();
  return 0;
}

void TFrmMain::WMShowMain() {
  // A minimised window stays minimised.
  if (!isVisible()) show();
  if (!isMinimized()) {
    raise();
    activateWindow();
  }
}

bool TFrmMain::aeMainAppMessage(uint32_t Msg) {
  if (FInstanceMessage == 0 || Msg != FInstanceMessage) return false;
  if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  if (!isVisible()) show();
  raise();
  activateWindow();
  // Where the window manager refuses to hand over the focus, at least draw attention.
  if (!isActiveWindow()) QApplication::alert(this);
  return true;
}
