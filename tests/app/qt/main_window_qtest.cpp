// The main window: its two control states, the drive list, and every path of a
// cleaning run on a sample Windows system, the review dialogs driven as a user would.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>

#include "app/qt/app_test_util.h"
#include "app/qt/tw_gui_skin.h"
#include "app/qt/tw_gui_status.h"
#include "search/tw_files.h"

namespace {

const char* const kFiles[] = {"C:\\data\\one.twtest", "C:\\data\\two.twtest",
                              "C:\\data\\sub\\three.twtest", "C:\\data\\sub\\four.twtest",
                              "C:\\data\\five.twtest"};

QString Status(TFrmMain* M, const char* Name) {
  return M->findChild<TTWStatusPanel*>(Name)->text();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TWorld> W;
  TFrmMain* M = nullptr;

  QPushButton* Button(const char* Name) { return M->findChild<QPushButton*>(Name); }
  QAction* Action(const char* Name) { return M->findChild<QAction*>(Name); }
  void AddFiles() {
    for (const char* f : kFiles) W->Prefix.AddFile(f, 1000);
    W->Prefix.AddFile("C:\\data\\keep.txt", 10);
  }
  int Remaining() {
    int n = 0;
    for (const char* f : kFiles) n += W->Exists(f) ? 1 : 0;
    return n;
  }
  void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!M->RunActive(), 20000); }
  // The running state as the window shows it, Help and About aside.
  void CheckState(bool Idle, bool RunAllowed) {
    QCOMPARE(!Button("btnRun")->isHidden(), Idle);
    QCOMPARE(Button("btnRun")->isEnabled(), Idle && RunAllowed);
    QCOMPARE(Action("miRun")->isEnabled(), Idle && RunAllowed);
    QCOMPARE(!Button("bbtnCancel")->isHidden(), !Idle);
    QCOMPARE(Action("miCancel")->isEnabled(), !Idle);
    for (const char* b : {"btnOptions", "bbtnClose"}) QCOMPARE(Button(b)->isEnabled(), Idle);
    // miLanguage is left out: Qt keeps a hidden action disabled whatever it is told.
    for (const char* a : {"miOptions", "miExit"}) QCOMPARE(Action(a)->isEnabled(), Idle);
    QCOMPARE(M->findChild<QListWidget*>("lvDrives")->isEnabled(), Idle);
    for (const char* a : {"miAbout", "miHomepage", "HomePage1", "ContactTechnicalSupport1"})
      QVERIFY(Action(a)->isEnabled());
  }

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init() {
    W = std::make_unique<TWorld>();
    AddFiles();
  }
  void cleanup() {
    M = nullptr;
    W.reset();
  }

  void layoutCaptionsAndMenus() {
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    QCOMPARE(M->windowTitle(), QString("Tidewell"));
    QCOMPARE(M->findChild<QGroupBox*>("gbRunCleaner")->title(), QString("Run Tidewell"));
    const std::pair<const char*, const char*> buttons[] = {{"btnRun", "&Run"},
                                                           {"bbtnCancel", "&Cancel"},
                                                           {"btnOptions", "&Options"},
                                                           {"bbtnClose", "&Close"}};
    for (const auto& [name, caption] : buttons) {
      QCOMPARE(Button(name)->text(), QString(caption));
      QCOMPARE(Button(name)->iconSize(), QSize(32, 32));
      QCOMPARE(Button(name)->accessibleName(), QString(caption).remove('&'));
    }
    QCOMPARE(Action("miExit")->text(), QString("E&xit"));
    QCOMPARE(Action("miOptions")->text(), QString("&Options..."));
    QCOMPARE(Action("miHomepage")->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(Action("HowTosTutorialVideos1")->text(), QString("How Tos && Tutorial Videos..."));
    QVERIFY(!Action("miLanguage")->isVisible());
    QVERIFY(Button("bbtnCancel")->isHidden());
    QCOMPARE(Status(M, "pnlStatusLabel"), QString());
    // Help items open their (empty) links and show nothing.
    Action("miHomepage")->trigger();
    Action("CheckforUpdates1")->trigger();
    QCOMPARE(W->Gates->Links.load(), 2);
    QVERIFY(!QApplication::activeModalWidget());

    // Never below 222 x 276; the status fields stay at the bottom, the right one as wide
    // as the client area allows.
    M->resize(100, 100);
    QTRY_VERIFY(M->width() >= 222 && M->height() >= 276);
    M->resize(800, 600);
    QTRY_COMPARE(M->width(), 800);
    auto* label = M->findChild<TTWStatusPanel*>("pnlStatusLabel");
    auto* value = M->findChild<TTWStatusPanel*>("pnlStatusValue");
    QWidget* client = M->centralWidget();
    QTRY_COMPARE(value->geometry().bottom(), client->height() - 1);
    QCOMPARE(label->geometry().bottom(), client->height() - 1);
    QCOMPARE(value->width(), client->width() - label->width());
    // Anchored right and bottom: Close keeps its distance to the corner.
    QCOMPARE(client->width() - Button("bbtnClose")->geometry().right() - 1, 16);
  }

  // F10 opens the menu bar and the arrow keys walk it, so that Help and About are reached
  // without a mouse; the captions keep their letters.
  void f10OpensTheMenuBar() {
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    QApplication::setActiveWindow(M);
    QTRY_VERIFY(M->isActiveWindow());
    QTest::keyClick(M, Qt::Key_F10);
    auto* files = M->findChild<QMenu*>("miFiles");
    QTRY_VERIFY(files->isVisible());
    QCOMPARE(M->menuBar()->activeAction(), files->menuAction());
    QTest::keyClick(files, Qt::Key_Right);
    auto* edit = M->findChild<QMenu*>("miEdit");
    QTRY_VERIFY(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Right);
    auto* help = M->findChild<QMenu*>("miHelp");
    QTRY_VERIFY(help->isVisible());
    // Up from the top goes round to the last item.
    QTest::keyClick(help, Qt::Key_Up);
    QCOMPARE(help->activeAction(), Action("miAbout"));
    TModalDriver driver;
    driver.On("FrmAbout", [](QWidget* D) { static_cast<QDialog*>(D)->reject(); });
    QTest::keyClick(help, Qt::Key_Return);
    QTRY_COMPARE(driver.Seen, QStringList{"FrmAbout"});
    QVERIFY(!help->isVisible());
    QCOMPARE(files->title(), QString("File"));
    QCOMPARE(help->title(), QString("Help"));
    QCOMPARE(Action("miAbout")->text(), QString("About..."));
  }

  void statusFieldsAreReadByAssistiveTechnology() {
    InstallStatusPanelAccessibility();
    M = W->Open();
    M->SetStatusValue("C:\\data\\sub");
    auto* value = M->findChild<TTWStatusPanel*>("pnlStatusValue");
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(value);
    QVERIFY(ai);
    QCOMPARE(ai->text(QAccessible::Name), QString("C:\\data\\sub"));
    QAccessibleInterface* run = QAccessible::queryAccessibleInterface(Button("btnRun"));
    QCOMPARE(run->text(QAccessible::Name), QString("Run"));
    QVERIFY(run->role() == QAccessible::Button);
  }

  void skinsChangeColoursOnly() {
    QVERIFY(InternalSkinNames().size() >= 2);
    QCOMPARE(InternalSkinNames().front(), std::string("AutumnSky (internal)"));
    QCOMPARE(ApplySkin("no such skin"), std::string("AutumnSky (internal)"));
    const QColor autumn = QApplication::palette().color(QPalette::Window);
    std::map<std::string, QRect> geometry;
    for (const std::string& name : InternalSkinNames()) {
      QCOMPARE(ApplySkin(name), name);
      M = W->Open(false, false);
      M->resize(700, 480);
      QApplication::processEvents();
      for (const char* b : {"btnRun", "bbtnCancel", "btnOptions", "bbtnClose"}) {
        const QRect r = Button(b)->geometry();
        auto [it, fresh] = geometry.emplace(b, r);
        QCOMPARE(it->second, r);
        QCOMPARE(Button(b)->text().isEmpty(), false);
      }
      W->CloseWindows();
      M = nullptr;
    }
    QCOMPARE(ApplySkin(InternalSkinNames()[1]), InternalSkinNames()[1]);
    QVERIFY(QApplication::palette().color(QPalette::Window) != autumn);
    ApplySkin("AutumnSky (internal)");
  }

  // What the skin draws itself, or makes only when it is drawn, is what Fusion draws with
  // the skin's colours: group box frames, titled or not, and the standard icons.
  void skinDrawsAsFusionDoes() {
    ApplySkin("AutumnSky (internal)");
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    struct {
      const char* Title;
      bool Checkable;
    } boxes[] = {{"Run Tidewell", false}, {"", false}, {"", true}};
    for (const auto& b : boxes) {
      QGroupBox box(b.Title);
      box.setCheckable(b.Checkable);
      box.resize(220, 160);
      const QImage skinned = box.grab().toImage();
      box.setStyle(fusion.get());
      QCOMPARE(skinned, box.grab().toImage());
    }
    for (QStyle::StandardPixmap sp :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_LineEditClearButton, QStyle::SP_DialogCloseButton}) {
      const QIcon icon = QApplication::style()->standardIcon(sp);
      QVERIFY(!icon.isNull());
      QCOMPARE(icon.pixmap(16).toImage(), fusion->standardIcon(sp).pixmap(16).toImage());
    }
  }

  void drivesDecideRunAndTheirTicksAreSaved() {
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    auto* list = M->findChild<QListWidget*>("lvDrives");
    QCOMPARE(list->count(), static_cast<int>(Config->Current.Drives.Entries.size()));
    QVERIFY(list->count() >= 1);
    CheckState(true, true);
    // Unticking the last ticked drive disables Run; ticking any enables it.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
    CheckState(true, false);
    QListWidgetItem* last = list->item(list->count() - 1);
    last->setCheckState(Qt::Checked);
    CheckState(true, true);
    QVERIFY(M->close());
    // The next start sees the ticks of the file.
    TTWConfig again(W->SettingsPath());
    again.Load();
    for (size_t i = 0; i < again.Current.Drives.Entries.size(); ++i)
      QCOMPARE(again.Current.Drives.Entries[i].Selected != 0,
               static_cast<int>(i) == list->count() - 1);
  }

  void driveIconsFollowTheDriveType() {
    W->Prefix.AddDrive('e', W->Prefix.Root() + "/pfx/drive_c");
    // A fresh settings object lists the drives the platform has now.
    W->ConfigObj = std::make_unique<TTWConfig>(W->SettingsPath());
    Config = W->ConfigObj.get();
    M = W->Open(false, false);
    auto* list = M->findChild<QListWidget*>("lvDrives");
    for (int i = 0; i < list->count(); ++i) {
      const char letter = Config->Current.Drives.Entries[i].Letter;
      const uint32_t type = Platform().GetDriveType(std::string(1, letter) + ":\\");
      const int want = type == DRIVE_FIXED ? 0 : type == DRIVE_REMOVABLE ? 2 : 1;
      QCOMPARE(list->item(i)->data(Qt::UserRole + 2).toInt(), want);
      QCOMPARE(list->item(i)->text().toStdString(), TTWHelper::GetDriveDisplayName(letter));
    }
  }

  // Y: leads to the host's root: greyed, with where it leads, and never ticked. E: leads
  // to a folder outside the system: ticked only once the user agreed.
  void drivesOutsideTheSystem() {
    W->Prefix.AddDrive('e', W->Prefix.Outside());
    W->Prefix.AddDrive('y', "/");
    W->ConfigObj = std::make_unique<TTWConfig>(W->SettingsPath());
    Config = W->ConfigObj.get();
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    auto* list = M->findChild<QListWidget*>("lvDrives");
    auto item = [&](char Letter) -> QListWidgetItem* {
      for (int i = 0; i < list->count(); ++i)
        if (Config->Current.Drives.Entries[i].Letter == Letter) return list->item(i);
      return nullptr;
    };
    auto entry = [&](char Letter) {
      for (const TTWDriveEntry& d : Config->Current.Drives.Entries)
        if (d.Letter == Letter) return d.Selected != 0;
      return false;
    };
    QListWidgetItem* y = item('Y');
    QListWidgetItem* e = item('E');
    QVERIFY(y && e);
    QVERIFY(!(y->flags() & Qt::ItemIsEnabled));
    QVERIFY2(y->text().endsWith("\n/, outside this Windows system"), qPrintable(y->text()));
    QCOMPARE(y->toolTip(), QString("/, outside this Windows system"));
    // What an accessibility client could do to a greyed item is refused.
    y->setCheckState(Qt::Checked);
    QCOMPARE(y->checkState(), Qt::Unchecked);
    QVERIFY(!entry('Y'));

    const QString outside = QString::fromStdString(W->Prefix.Outside());
    QVERIFY(e->flags() & Qt::ItemIsEnabled);
    QVERIFY2(e->text().endsWith("\n" + outside), qPrintable(e->text()));
    TModalDriver driver;
    QString asked;
    bool yes = false;
    driver.On("OutsideDriveBox", [&](QWidget* D) {
      auto* box = static_cast<QMessageBox*>(D);
      asked = box->text();
      QCOMPARE(box->textFormat(), Qt::PlainText);
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    e->setCheckState(Qt::Checked);
    QCOMPARE(driver.Seen, QStringList{"OutsideDriveBox"});
    QVERIFY2(asked.contains(outside) && asked.contains("E:"), qPrintable(asked));
    QCOMPARE(e->checkState(), Qt::Unchecked);
    QVERIFY(!entry('E'));
    yes = true;
    e->setCheckState(Qt::Checked);
    QCOMPARE(driver.Seen.size(), 2);
    QCOMPARE(e->checkState(), Qt::Checked);
    QVERIFY(entry('E'));
    e->setCheckState(Qt::Unchecked);
    e->setCheckState(Qt::Checked);
    QCOMPARE(driver.Seen.size(), 2);
    QVERIFY(entry('E'));
  }

  // While the review is open, what reaches the main window around it (an accessibility
  // client pressing Cancel, a menu item triggered) is refused: the run goes on as the
  // review decides.
  void actionsWaitForTheReview() {
    const std::string language = Config->Current.Language;
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    TModalDriver driver;
    QString statusDuring;
    bool pressed = false;
    driver.On("FrmSelect", [&](QWidget* D) {
      QAccessibleInterface* cancel = QAccessible::queryAccessibleInterface(Button("bbtnCancel"));
      QVERIFY(cancel && cancel->actionInterface());
      QSignalSpy clicked(Button("bbtnCancel"), &QAbstractButton::clicked);
      cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      pressed = clicked.count() > 0 || clicked.wait(5000);
      Button("bbtnCancel")->click();
      for (const char* a : {"miCancel", "miExit", "miAbout", "miHomepage", "miGerman"})
        Action(a)->trigger();
      QVERIFY(!M->close());
      statusDuring = Status(M, "pnlStatusLabel");
      for (int i = 0; i < M->RunList()->Count(); ++i) M->RunList()->Items(i).Checked = 1;
      ClickChild(D, "btnNext");
    });
    driver.On("FrmDeleted", [&](QWidget* D) { ClickChild(D, "bbtnClose"); });
    Button("btnRun")->click();
    WaitIdle();
    QVERIFY(pressed);
    QCOMPARE(driver.Seen, (QStringList{"FrmSelect", "FrmDeleted"}));
    QCOMPARE(statusDuring, QString(" Find Files:"));
    QVERIFY(!M->Canceled());
    QCOMPARE(W->Gates->Links.load(), 0);
    QCOMPARE(Config->Current.Language, language);
    QCOMPARE(Remaining(), 0);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Finished"));
  }

  // Texts from files and from the disk are shown as they are: a mask that holds a link is
  // never a link, and no label of these windows reads its text as markup.
  void textsAreNeverMarkup() {
    const QString link = "<a href=\"file:///etc/passwd\">x</a>[";
    Config->Current.FileSearchMasks = {link.toStdString()};
    M = W->Open();
    TModalDriver driver;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    driver.On("MaskErrorBox", [&](QWidget* D) {
      auto* box = static_cast<QMessageBox*>(D);
      text = box->text();
      format = box->textFormat();
      box->accept();
    });
    driver.On("InputBox", [&](QWidget* D) {
      for (QLabel* l : D->findChildren<QLabel*>())
        if (!l->text().isEmpty()) QCOMPARE(l->textFormat(), Qt::PlainText);
      static_cast<QDialog*>(D)->reject();
    });
    Button("btnRun")->click();
    QTRY_COMPARE(driver.Seen, QStringList{"MaskErrorBox"});
    QVERIFY2(text.startsWith("'" + link + "'"), qPrintable(text));
    QCOMPARE(format, Qt::PlainText);
    FrmOptions->findChild<QPushButton*>("btnAddFileSearchMask")->click();
    QCOMPARE(driver.Seen, (QStringList{"MaskErrorBox", "InputBox"}));
    for (QWidget* w : std::initializer_list<QWidget*>{M, FrmAbout, FrmOptions})
      for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty())
          QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(l->objectName()));
  }

  void runningStateAndCloseRefused() {
    // Hold the finder at the start of its walk of C:.
    W->Gates->FindText = "C:\\";
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    QSignalSpy closed(M, &TFrmMain::Closed);
    Button("btnRun")->click();
    QTRY_VERIFY(W->Gates->FindGate.Reached());
    CheckState(false, true);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Find Files:"));
    // Every way of closing is refused, and nothing is saved.
    QVERIFY(!M->close());
    Action("miExit")->trigger();
    M->bbtnCloseClick();
    QVERIFY(M->isVisible());
    QCOMPARE(closed.count(), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(W->SettingsPath())));
    // The window answers while the worker is held.
    M->resize(700, 500);
    QTRY_COMPARE(M->width(), 700);
    Action("miCancel")->trigger();
    W->Gates->FindGate.Open();
    WaitIdle();
    CheckState(true, true);
    QVERIFY(M->close());
    QCOMPARE(closed.count(), 1);
  }

  void reviewOffDeletesEverythingFound() {
    Config->Current.DeleteFiles.ConformationDialog = 0;
    M = W->Open();
    TModalDriver driver;
    int listed = -1;
    bool canceled = true;
    driver.On("FrmDeleted", [&](QWidget* D) {
      canceled = M->Canceled();
      listed = 0;
      for (int i = 0; i < M->RunList()->Count(); ++i)
        listed += M->RunList()->Items(i).Checked && M->RunList()->Items(i).Deleted;
      ClickChild(D, "bbtnClose");
    });
    Button("btnRun")->click();
    WaitIdle();
    QCOMPARE(driver.Seen, QStringList{"FrmDeleted"});
    QCOMPARE(listed, 5);
    QVERIFY(!canceled);
    QCOMPARE(Remaining(), 0);
    QVERIFY(W->Exists("C:\\data\\keep.txt"));
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Finished"));
    QCOMPARE(Status(M, "pnlStatusValue"), QString(" "));
    CheckState(true, true);
  }

  void reviewConfirmedDeletesOnlyTheTicked() {
    M = W->Open();
    TModalDriver driver;
    bool arrivedUnticked = false;
    driver.On("FrmSelect", [&](QWidget* D) {
      TTWFileList* list = M->RunList();
      arrivedUnticked = list->Count() == 5;
      for (int i = 0; i < list->Count(); ++i) {
        arrivedUnticked = arrivedUnticked && !list->Items(i).Checked;
        const std::string& p = list->Items(i).Path;
        list->Items(i).Checked = p.ends_with("one.twtest") || p.ends_with("four.twtest");
      }
      ClickChild(D, "btnNext");
    });
    driver.On("FrmDeleted", [&](QWidget* D) { ClickChild(D, "bbtnClose"); });
    Button("btnRun")->click();
    WaitIdle();
    QCOMPARE(driver.Seen, (QStringList{"FrmSelect", "FrmDeleted"}));
    QVERIFY(arrivedUnticked);
    QVERIFY(!W->Exists(kFiles[0]));
    QVERIFY(!W->Exists(kFiles[3]));
    QCOMPARE(Remaining(), 3);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Finished"));
  }

  void declinedReviewCancelsTheRun() {
    M = W->Open();
    TModalDriver driver;
    driver.On("FrmSelect", [&](QWidget* D) {
      for (int i = 0; i < M->RunList()->Count(); ++i) M->RunList()->Items(i).Checked = 1;
      static_cast<QDialog*>(D)->reject();  // the window's close button
    });
    Button("btnRun")->click();
    WaitIdle();
    QCOMPARE(driver.Seen, QStringList{"FrmSelect"});
    QCOMPARE(Remaining(), 5);
    QVERIFY(M->Canceled());
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Canceled"));
    QCOMPARE(Status(M, "pnlStatusValue"), QString(" "));
    CheckState(true, true);
  }

  void nothingFound_data() {
    QTest::addColumn<bool>("review");
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("review on: empty review, then empty report")
        << true << QStringList{"FrmSelect", "FrmDeleted"};
    QTest::newRow("review off: empty report") << false << QStringList{"FrmDeleted"};
  }
  void nothingFound() {
    QFETCH(bool, review);
    QFETCH(QStringList, dialogs);
    Config->Current.FileSearchMasks = {"*.nothing-has-this"};
    Config->Current.DeleteFiles.ConformationDialog = review ? 1 : 0;
    M = W->Open();
    TModalDriver driver;
    int count = -1;
    driver.On("FrmSelect", [&](QWidget* D) {
      count = M->RunList()->Count();
      ClickChild(D, "btnNext");
    });
    driver.On("FrmDeleted", [&](QWidget* D) { ClickChild(D, "bbtnClose"); });
    Button("btnRun")->click();
    WaitIdle();
    QCOMPARE(driver.Seen, dialogs);
    if (review) QCOMPARE(count, 0);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Finished"));
  }

  void cancelWhileFinding() {
    W->Gates->FindText = "C:\\";
    M = W->Open();
    TModalDriver driver;
    Button("btnRun")->click();
    QTRY_VERIFY(W->Gates->FindGate.Reached());
    QVERIFY(M->ThreadFind() && M->RunList());
    Button("bbtnCancel")->click();
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Canceled"));
    W->Gates->FindGate.Open();
    WaitIdle();
    QVERIFY(driver.Seen.isEmpty());
    QCOMPARE(Remaining(), 5);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Canceled"));
    QCOMPARE(Status(M, "pnlStatusValue"), QString(" "));
    QVERIFY(!M->ThreadFind() && !M->RunList());
    CheckState(true, true);
  }

  void cancelWhileDeleting() {
    Config->Current.DeleteFiles.ConformationDialog = 0;
    // The second removal waits until the test has pressed Cancel.
    W->Gates->DeleteAt = 2;
    M = W->Open();
    TModalDriver driver;
    bool canceled = false;
    int listed = 0;
    driver.On("FrmDeleted", [&](QWidget* D) {
      canceled = M->Canceled();
      for (int i = 0; i < M->RunList()->Count(); ++i) {
        const TTWRecordFile& e = M->RunList()->Items(i);
        if (e.Checked && e.Deleted) {
          ++listed;
          if (W->Exists(e.Path)) listed = -100;  // recorded as deleted but still there
        } else if (!W->Exists(e.Path)) {
          listed = -100;  // gone but not recorded
        }
      }
      ClickChild(D, "bbtnClose");
    });
    Button("btnRun")->click();
    QTRY_VERIFY_WITH_TIMEOUT(W->Gates->DeleteGate.Reached(), 20000);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Delete Files:"));
    QVERIFY(M->ThreadFind() && M->ThreadDelete());  // the finder object stays to the end
    Button("bbtnCancel")->click();
    W->Gates->DeleteGate.Open();
    WaitIdle();
    QCOMPARE(driver.Seen, QStringList{"FrmDeleted"});
    QVERIFY(canceled);
    // Two removals went ahead (the held one finishes); the rest were not reached.
    QCOMPARE(listed, 2);
    QCOMPARE(Remaining(), 3);
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Finished"));
    CheckState(true, true);
  }

  // Beside the path: how far the deletion is while it runs, and what it freed after it. The
  // field is as wide as its text at the window's right edge, and gone when it has none.
  void statusCountsTheRunAndItsOutcome() {
    Config->Current.DeleteFiles.ConformationDialog = 0;
    W->Gates->DeleteAt = 2;
    InstallStatusPanelAccessibility();
    M = W->Open();
    auto* count = M->findChild<TTWStatusPanel*>("pnlStatusCount");
    auto* value = M->findChild<TTWStatusPanel*>("pnlStatusValue");
    QVERIFY(count && count->isHidden());
    QCOMPARE(value->geometry().right(), M->centralWidget()->width() - 1);
    TModalDriver driver;
    driver.On("FrmDeleted", [&](QWidget* D) { ClickChild(D, "bbtnClose"); });
    Button("btnRun")->click();
    QTRY_VERIFY_WITH_TIMEOUT(W->Gates->DeleteGate.Reached(), 20000);
    // The second removal is held: one file has gone, and the count never says more.
    QVERIFY2(count->text() == " 0 of 5 done " || count->text() == " 1 of 5 done ",
             qPrintable(count->text()));
    QVERIFY(count->isVisible());
    W->Gates->DeleteGate.Open();
    WaitIdle();
    QCOMPARE(count->text(), QString(" 5 files, 4.9 KB freed "));
    // Its text is whole, it ends at the window's edge, and the path's field ends at it.
    QVERIFY(count->width() >= count->fontMetrics().horizontalAdvance(count->text()));
    QCOMPARE(count->geometry().right(), M->centralWidget()->width() - 1);
    QCOMPARE(value->geometry().right() + 1, count->x());
    QCOMPARE(count->y(), value->y());
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(count);
    QVERIFY(ai);
    QCOMPARE(ai->text(QAccessible::Name), QString("5 files, 4.9 KB freed"));
    // A new run starts counting again.
    Config->Current.DeleteFiles.ConformationDialog = 1;
    driver.On("FrmSelect", [&](QWidget* D) { static_cast<QDialog*>(D)->reject(); });
    Button("btnRun")->click();
    WaitIdle();
    QVERIFY(count->isHidden());
    QCOMPARE(value->geometry().right(), M->centralWidget()->width() - 1);
  }

  // The chooser names the system worked on and the others found, one that cannot be worked
  // on greyed with why; choosing one lists its drives at once and is remembered; during a
  // run it cannot be used.
  void systemChooser() {
    auto system = [](const char* Name, const char* Path, TTWSystemProblem Problem) {
      TTWWindowsSystem S;
      S.Name = Name;
      S.Path = Path;
      S.Problem = Problem;
      return S;
    };
    W->Gates->Systems = {system("Wine", W->Prefix.Root().c_str(), TTWSystemProblem::None),
                         system("Portal 2", "/second", TTWSystemProblem::None),
                         system("Other", "/b/other", TTWSystemProblem::NotOwned)};
    W->Gates->HiddenFor["/second"] = "Z";
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    auto* chooser = M->findChild<QComboBox*>("cbSystem");
    auto* label = M->findChild<QLabel*>("lblSystem");
    QVERIFY(chooser && label);
    QCOMPARE(label->text(), QString("Windows system:"));
    QCOMPARE(chooser->accessibleName(), QString("Windows system"));
    // The two that can be worked on, and both of them one after the other.
    QCOMPARE(chooser->count(), 4);
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(chooser->itemText(0),
             QString("Wine (%1)").arg(QString::fromStdString(W->Prefix.Root())));
    QCOMPARE(chooser->itemText(2), QString("Other (/b/other) - is owned by another user"));
    auto* model = qobject_cast<QStandardItemModel*>(chooser->model());
    QVERIFY(model->item(1)->isEnabled());
    QVERIFY(!model->item(2)->isEnabled());
    // The chooser sits beside Options, within the window.
    QVERIFY(chooser->geometry().right() < Button("btnOptions")->x());
    QVERIFY(label->geometry().right() < chooser->x());
    auto* drives = M->findChild<QListWidget*>("lvDrives");
    const int before = drives->count();
    // Chosen with the keyboard, as a user would.
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(chooser->currentIndex(), 1);
    QCOMPARE(drives->count(), before - 1);
    QCOMPARE(Platform().CurrentSystem().Path, std::string("/second"));
    QFile choice(QString::fromStdString(W->Prefix.Root() + "/system-choice"));
    QVERIFY(choice.open(QIODevice::ReadOnly));
    QCOMPARE(choice.readAll(), QByteArray("/second\n"));
    // The greyed one is passed over, to the run over every system; and back.
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(chooser->currentIndex(), 3);
    QVERIFY(M->AllSystems());
    QCOMPARE(drives->count(), 0);
    QTest::keyClick(chooser, Qt::Key_Up);
    QCOMPARE(chooser->currentIndex(), 1);
    QVERIFY(!M->AllSystems());
    QCOMPARE(drives->count(), before - 1);
    // During a run the chooser is off with the drives.
    QVERIFY(Button("btnRun")->isEnabled());
    auto* opened = dynamic_cast<TGatePlatform*>(&Platform());
    QVERIFY(opened && opened != W->Gates);
    opened->FindText = "C:\\";
    Button("btnRun")->click();
    QTRY_VERIFY(opened->FindGate.Reached());
    QVERIFY(!chooser->isEnabled());
    Button("bbtnCancel")->click();
    opened->FindGate.Open();
    WaitIdle();
    QVERIFY(chooser->isEnabled());
  }

  // Every system, one after the other: the chooser's last item; a run over the sample
  // prefix and a second one beside it finds in both, the review marks each entry with its
  // system (the same path in both is two files), each is deleted in its own prefix, and the
  // end says the total with each system's beside it.
  void allSystemsRun() {
    const std::string second = W->Prefix.Root() + "/second";
    for (const char* d : {"", "/dosdevices", "/drive_c", "/drive_c/windows", "/drive_c/users",
                          "/drive_c/users/Public", "/drive_c/users/tester",
                          "/drive_c/users/tester/Temp", "/drive_c/data"})
      QVERIFY(QDir().mkpath(QString::fromStdString(second + d)));
    QVERIFY(QFile::link("../drive_c", QString::fromStdString(second + "/dosdevices/c:")));
    for (const auto& [name, text] :
         {std::pair<const char*, const char*>{"/system.reg", TSamplePrefix::SystemRegText()},
          {"/user.reg", TSamplePrefix::UserRegText()},
          {"/drive_c/data/one.twtest", "game"},
          {"/drive_c/data/game.twtest", "game data"}}) {
      QFile f(QString::fromStdString(second + name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
    W->Gates->RealSystems = true;
    TTWWindowsSystem sample = W->Gates->CheckSystem(W->Prefix.Prefix());
    TTWWindowsSystem game = W->Gates->CheckSystem(second);
    QVERIFY2(sample.Usable() && game.Usable(), game.Detail.c_str());
    sample.Name = "Sample";
    game.Name = "Game";
    W->Gates->Systems = {sample, game};
    M = W->Open();
    QVERIFY(QTest::qWaitForWindowExposed(M));
    auto* chooser = M->findChild<QComboBox*>("cbSystem");
    auto* drives = M->findChild<QListWidget*>("lvDrives");
    QCOMPARE(chooser->count(), 3);
    QCOMPARE(chooser->itemText(2), QString("All Windows systems, one after the other"));
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_End);
    QCOMPARE(chooser->currentIndex(), 2);
    QVERIFY(M->AllSystems());
    QCOMPARE(drives->count(), 0);
    QVERIFY(Button("btnRun")->isEnabled());

    TModalDriver driver;
    QStringList shown;
    driver.On("FrmSelect", [&](QWidget* D) {
      auto* view = D->findChild<QTableView*>("lvSelectFiles");
      for (int r = 0; r < view->model()->rowCount(); ++r)
        shown << view->model()->index(r, 2).data().toString();
      ClickChild(D, "btnEnableAll");
      ClickChild(D, "btnNext");
    });
    driver.On("FrmDeleted", [&](QWidget* D) { ClickChild(D, "bbtnClose"); });
    Button("btnRun")->click();
    WaitIdle();
    QCOMPARE(driver.Seen, (QStringList{"FrmSelect", "FrmDeleted"}));
    shown.sort();
    QCOMPARE(shown, (QStringList{"[Game] C:\\data\\game.twtest", "[Game] C:\\data\\one.twtest",
                                 "[Sample] C:\\data\\five.twtest", "[Sample] C:\\data\\one.twtest",
                                 "[Sample] C:\\data\\sub\\four.twtest",
                                 "[Sample] C:\\data\\sub\\three.twtest",
                                 "[Sample] C:\\data\\two.twtest"}));
    QCOMPARE(Remaining(), 0);
    QVERIFY(W->Exists("C:\\data\\keep.txt"));
    QVERIFY(!QFile::exists(QString::fromStdString(second + "/drive_c/data/one.twtest")));
    QVERIFY(!QFile::exists(QString::fromStdString(second + "/drive_c/data/game.twtest")));
    QVERIFY(W->Prefix.OutsideIntact());
    auto* count = M->findChild<TTWStatusPanel*>("pnlStatusCount");
    QCOMPARE(count->text(), QString(" 7 files, 4.9 KB freed in 2 Windows systems "));
    QCOMPARE(count->toolTip(),
             QString("Sample: 5 files, 4.9 KB freed\nGame: 2 files, 13 bytes freed"));
    QCOMPARE(Status(M, "pnlStatusLabel"), QString(" Finished"));
    // The window works on the system it showed before, and a single one can be chosen
    // again with its drives.
    QCOMPARE(Platform().CurrentSystem().Path, W->Gates->CurrentSystem().Path);
    QTest::keyClick(chooser, Qt::Key_Home);
    QCOMPARE(chooser->currentIndex(), 0);
    QVERIFY(!M->AllSystems());
    QVERIFY(drives->count() > 0);
  }

  void twoRunsInARow() {
    Config->Current.DeleteFiles.ConformationDialog = 0;
    Config->Current.FileSearchMasks = {"one.twtest"};
    M = W->Open();
    TModalDriver driver;
    std::vector<int> counts;
    driver.On("FrmDeleted", [&](QWidget* D) {
      counts.push_back(M->RunList()->Count());
      ClickChild(D, "bbtnClose");
    });
    Button("btnRun")->click();
    WaitIdle();
    // The second run takes the settings in force when it starts, with a new list.
    Config->Current.FileSearchMasks = {"*.twtest"};
    Button("btnRun")->click();
    WaitIdle();
    QCOMPARE(counts, (std::vector<int>{1, 4}));
    QCOMPARE(Remaining(), 0);
    QCOMPARE(driver.Seen.size(), 2);
  }

  void malformedMask_data() {
    QTest::addColumn<bool>("autoRun");
    QTest::newRow("from Run") << false;
    QTest::newRow("under autorun") << true;
  }
  void malformedMask() {
    QFETCH(bool, autoRun);
    Config->Current.FileSearchMasks = {"*.twtest", "[abc"};
    TModalDriver driver;
    QString title, text;
    driver.On("MaskErrorBox", [&](QWidget* D) {
      title = D->windowTitle();
      text = static_cast<QMessageBox*>(D)->text();
      static_cast<QMessageBox*>(D)->accept();
    });
    M = W->Open(autoRun, false);
    QSignalSpy closed(M, &TFrmMain::Closed);
    if (autoRun)
      M->show();
    else
      QTimer::singleShot(0, M, [this] { M->btnRunClick(); });
    QTRY_COMPARE(driver.Seen, QStringList{"MaskErrorBox"});
    QCOMPARE(title, QString("Tidewell"));
    QCOMPARE(text, QString("'[abc' is an invalid mask at (5)"));
    QTRY_VERIFY(!M->RunActive());
    CheckState(true, true);
    QTRY_COMPARE(closed.count(), autoRun ? 1 : 0);
    QCOMPARE(QFile::exists(QString::fromStdString(W->SettingsPath())), autoRun);
    QCOMPARE(Remaining(), 5);
  }

  void autoRun_data() {
    QTest::addColumn<bool>("review");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("review on, confirmed") << true << true << 0 << QStringList{"FrmSelect"};
    QTest::newRow("review on, declined") << true << false << 5 << QStringList{"FrmSelect"};
    QTest::newRow("review off") << false << true << 0 << QStringList{};
  }
  void autoRun() {
    QFETCH(bool, review);
    QFETCH(bool, confirm);
    QFETCH(int, remaining);
    QFETCH(QStringList, dialogs);
    Config->Current.DeleteFiles.ConformationDialog = review ? 1 : 0;
    // An autorun starts even with no drive ticked; here C: is ticked to find the files.
    TModalDriver driver;
    bool minimised = false;
    driver.On("FrmSelect", [&](QWidget* D) {
      minimised = M->isMinimized();
      for (int i = 0; i < M->RunList()->Count(); ++i) M->RunList()->Items(i).Checked = 1;
      if (confirm)
        ClickChild(D, "btnNext");
      else
        static_cast<QDialog*>(D)->reject();
    });
    M = W->Open(true, false);
    QSignalSpy closed(M, &TFrmMain::Closed);
    M->show();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 20000);
    QCOMPARE(driver.Seen, dialogs);
    if (review) QVERIFY(minimised);
    QVERIFY(!M->RunActive());
    QVERIFY(!M->isVisible());
    QCOMPARE(Remaining(), remaining);
    // However the run ended, the settings were saved.
    QVERIFY(QFile::exists(QString::fromStdString(W->SettingsPath())));
  }

  void autoRunWithNoDriveTickedStillRuns() {
    for (TTWDriveEntry& d : Config->Current.Drives.Entries) d.Selected = 0;
    Config->Current.DeleteFiles.ConformationDialog = 1;
    TModalDriver driver;
    driver.On("FrmSelect", [&](QWidget* D) { static_cast<QDialog*>(D)->reject(); });
    M = W->Open(true, false);
    QSignalSpy closed(M, &TFrmMain::Closed);
    M->show();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 20000);
    QCOMPARE(driver.Seen, QStringList{"FrmSelect"});
  }

  void instanceMessageRestoresTheWindow() {
    M = W->Open();
    M->SetInstanceMessage(0xC123);
    QVERIFY(QTest::qWaitForWindowExposed(M));
    M->showMinimized();
    QTRY_VERIFY(M->isMinimized());
    QVERIFY(!M->aeMainAppMessage(0xC124));
    QVERIFY(M->isMinimized());
    QVERIFY(M->aeMainAppMessage(0xC123));
    QTRY_VERIFY(!M->isMinimized());
    QVERIFY(M->isVisible());
    // A second arrival of the same broadcast does the same, harmlessly.
    QVERIFY(M->aeMainAppMessage(0xC123));
    QVERIFY(!M->RunActive());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_qtest.moc"
