// The program's start-up and shut-down sequence, and the single instance, with the real
// program started as the other process.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/qt/app_test_util.h"
#include "app/qt/tw_gui_instance.h"
#include "app/qt/tw_gui_startup.h"

namespace {

QString SocketPath(const QString& RuntimeDir) {
  return RuntimeDir + "/tidewell-" + TW_INSTANCE_GUID + "-" +
         QString::number(static_cast<unsigned long>(getuid())) + ".socket";
}

// Asks whatever listens on the instance socket to come to the front; true when it
// acknowledged.
bool Activate(const QString& RuntimeDir) {
  QLocalSocket s;
  s.connectToServer(SocketPath(RuntimeDir));
  if (!s.waitForConnected(200)) return false;
  s.write("activate\n");
  s.waitForBytesWritten(1000);
  return s.waitForReadyRead(3000) && s.readAll() == "ok\n";
}

// Sets an environment variable for the life of the guard (unsets it for a null Value).
class TEnv {
 public:
  TEnv(const char* Name, const QByteArray& Value, bool Set = true) : FName(Name) {
    FWas = qEnvironmentVariableIsSet(Name);
    FOld = qgetenv(Name);
    if (Set)
      qputenv(Name, Value);
    else
      qunsetenv(Name);
  }
  ~TEnv() {
    if (FWas)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }

 private:
  const char* FName;
  bool FWas;
  QByteArray FOld;
};

// What another local user can leave where a user's instance files go when no runtime
// folder is set: the folder itself, a link in its place, a lock of their own. Some need
// a second user, which root can stand for.
struct TPlanted {
  QString Folder;  // where the instance's files would go
  QString Lock, Socket;
  int HeldLock = -1;
  std::unique_ptr<QLocalServer> Server;
  int Connections = 0;

  explicit TPlanted(const QString& Base) {
    const QString name =
        QString("tidewell-%1-%2").arg(TW_INSTANCE_GUID).arg(static_cast<unsigned long>(getuid()));
    Folder = Base + "/tidewell-" + QString::number(static_cast<unsigned long>(getuid()));
    Lock = Folder + "/" + name + ".lock";
    Socket = Folder + "/" + name + ".socket";
  }
  ~TPlanted() {
    if (HeldLock >= 0) ::close(HeldLock);
  }
  // Holds the lock and listens where a victim's start would look.
  void HoldAndListen() {
    HeldLock = ::open(QFile::encodeName(Lock).constData(), O_RDWR | O_CREAT, 0644);
    QVERIFY(HeldLock >= 0);
    QCOMPARE(::flock(HeldLock, LOCK_EX | LOCK_NB), 0);
    Server = std::make_unique<QLocalServer>();
    QVERIFY(Server->listen(Socket));
    QObject::connect(Server.get(), &QLocalServer::newConnection, [this] {
      while (Server->nextPendingConnection()) ++Connections;
    });
  }
  static bool Give(const QString& Path) {
    return ::lchown(QFile::encodeName(Path).constData(), 65534, 65534) == 0;
  }
};

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir FRuntime;
  std::unique_ptr<TSamplePrefix> FPrefix;
  std::unique_ptr<TTWPlatform> FHost;

  std::string Settings() const { return FPrefix->Root() + "/system.dat"; }
  // A settings file with the review off and every drive unticked.
  void WriteSettings() {
    TTWConfig cfg(Settings());
    cfg.Current.DeleteFiles.ConformationDialog = 0;
    for (TTWDriveEntry& d : cfg.Current.Drives.Entries) d.Selected = 0;
    cfg.Save();
  }
  QProcess* Start(const QStringList& Args) {
    auto* p = new QProcess(this);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(TW_TIDEWELL_BIN, Args);
    return p;
  }

 private slots:
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(FRuntime.isValid());
    // This process and the programs it starts share one runtime folder of their own.
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
  }
  void init() {
    FPrefix = std::make_unique<TSamplePrefix>();
    FHost = CreateHostPlatform();
    SetPlatform(FHost.get());
    WriteSettings();
  }
  void cleanup() {
    SetPlatform(nullptr);
    FHost.reset();
    FPrefix.reset();
  }

  void startsAndEndsInOrder() {
    QStringList steps;
    bool loadedBeforeMain = false, reviewFromFile = false;
    TTWStartupOptions o;
    o.OnStep = [&](const std::string& Step) {
      steps << QString::fromStdString(Step);
      if (Step == "CreateFrmMain") {
        loadedBeforeMain = Config && Helper && !FrmMain;
        reviewFromFile = Config && Config->Current.DeleteFiles.ConformationDialog == 0;
      }
    };
    bool windowsBeforeLoop = false, madeOnFirstUse = false, bareTitles = false;
    o.BeforeLoop = [&] {
      // Only the main window is made at start; each other one when it is first needed,
      // as the main window's child, and the same one from then on.
      windowsBeforeLoop =
          FrmMain && !FrmOptions && !FrmAbout && !FrmSelect && !FrmDeleted && !FrmMain->AutoRun();
      madeOnFirstUse =
          FrmMain->OptionsWindow() == FrmOptions && FrmOptions &&
          FrmMain->AboutWindow() == FrmAbout && FrmAbout && FrmMain->SelectWindow() == FrmSelect &&
          FrmSelect && FrmMain->DeletedWindow() == FrmDeleted && FrmDeleted &&
          FrmOptions->parentWidget() == FrmMain && FrmAbout->parentWidget() == FrmMain &&
          FrmSelect->parentWidget() == FrmMain && FrmDeleted->parentWidget() == FrmMain &&
          FrmMain->OptionsWindow() == FrmOptions;
      // No display name is set, which the platform would append to every window's title
      // ("Options — Tidewell"): the display name follows the application's name.
      const QString name = QCoreApplication::applicationName();
      QCoreApplication::setApplicationName("tw-probe");
      bareTitles = QGuiApplication::applicationDisplayName() == "tw-probe" &&
                   FrmMain->windowTitle() == "Tidewell" && FrmOptions->windowTitle() == "Options" &&
                   FrmAbout->windowTitle() == "About...";
      QCoreApplication::setApplicationName(name);
      // The loop has started when the window is shown; close it from there.
      QTimer::singleShot(0, [] { FrmMain->close(); });
    };
    QFile::remove(QString::fromStdString(Settings()));
    WriteSettings();
    const QDateTime before = QFileInfo(QString::fromStdString(Settings())).lastModified();
    QApplication& app = *static_cast<QApplication*>(QCoreApplication::instance());
    QCOMPARE(TidewellMain(app, {"/f", Settings()}, o), 0);
    const QStringList expected = {"RegisterMessage",  "CreateInstanceLock", "CreateHelper",
                                  "ParseCommandLine", "CreateConfig",       "LoadConfig",
                                  "UseLanguage",      "LoadNames",          "SetTitle",
                                  "CreateFrmMain",    "SetAutoRun",         "MessageLoop",
                                  "FreeConfig",       "FreeHelper",         "CloseInstance"};
    QCOMPARE(steps, expected);
    QVERIFY(loadedBeforeMain);
    QVERIFY(reviewFromFile);
    QVERIFY(windowsBeforeLoop);
    QVERIFY(madeOnFirstUse);
    QVERIFY(bareTitles);
    QVERIFY(!Config && !Helper && !FrmMain && !FrmOptions && !FrmAbout && !FrmSelect &&
            !FrmDeleted);
    // Closing saved the settings.
    QVERIFY(QFileInfo(QString::fromStdString(Settings())).lastModified() >= before);
    // The lock is free again.
    QVERIFY(!CreateInstance(TW_INSTANCE_GUID)->AlreadyRunning());
  }

  void unknownArgumentEndsBeforeAnyWindow() {
    TModalDriver driver;
    QString text;
    bool windowExisted = true;
    bool plain = false;
    driver.On("UsageBox", [&](QWidget* D) {
      windowExisted = FrmMain != nullptr;
      text = static_cast<QMessageBox*>(D)->text();
      plain = static_cast<QMessageBox*>(D)->textFormat() == Qt::PlainText;
      static_cast<QMessageBox*>(D)->accept();
    });
    QApplication& app = *static_cast<QApplication*>(QCoreApplication::instance());
    QCOMPARE(TidewellMain(app, {"/F", Settings()}), 2);
    QVERIFY(!windowExisted);
    QVERIFY2(text.contains("/F"), qPrintable(text));
    QVERIFY(plain);
    QVERIFY(!CreateInstance(TW_INSTANCE_GUID)->AlreadyRunning());
  }

  void noWindowsSystemIsSaidOnce() {
    // A prefix folder with nothing of Windows in it.
    QTemporaryDir empty;
    qputenv("WINEPREFIX", empty.path().toLocal8Bit());
    std::unique_ptr<TTWPlatform> host = CreateHostPlatform();
    SetPlatform(host.get());
    TModalDriver driver;
    QString text;
    int drives = -1;
    bool runEnabled = true;
    driver.On("NoSystemBox", [&](QWidget* D) {
      text = static_cast<QMessageBox*>(D)->text();
      drives = FrmMain->findChild<QListWidget*>("lvDrives")->count();
      runEnabled = FrmMain->findChild<QPushButton*>("btnRun")->isEnabled();
      static_cast<QMessageBox*>(D)->accept();
      QTimer::singleShot(0, [] { FrmMain->close(); });
    });
    QApplication& app = *static_cast<QApplication*>(QCoreApplication::instance());
    QCOMPARE(TidewellMain(app, {"/f", Settings()}), 0);
    SetPlatform(FHost.get());
    QCOMPARE(driver.Seen, QStringList{"NoSystemBox"});
    QVERIFY2(text.contains(empty.path()), qPrintable(text));
    QCOMPARE(drives, 0);
    QVERIFY(!runEnabled);
  }

  // A settings file that is there but was not read, or was read only in part, is said
  // once at start; one that was not read is left as it is when the program ends.
  void settingsNotReadAreSaidOnceAndKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("a folder where the file should be")
        << "folder" << QStringList{"could not be read", "default settings"};
    QTest::newRow("cut short after the exceptions")
        << "cut"
        << QStringList{"ends inside", "default values", "delete method", "Normally remove"};
    QTest::newRow("an element of a newer version")
        << "newer" << QStringList{"line 3", "\"Schedule\"", "default values"};
  }
  void settingsNotReadAreSaidOnceAndKept() {
    QFETCH(QString, kind);
    QFETCH(QStringList, said);
    const QString path = QString::fromStdString(Settings());
    QDir().rmdir(path);
    QFile::remove(path);
    if (kind == "folder") {
      QVERIFY(QDir().mkpath(path + "/keep"));
    } else {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(kind == "cut" ? "<TDW>\r\n  <Exceptions>\r\n    <FileMask>x</FileMask>\r\n"
                            : "<TDW>\r\n  <FileSearchMasks/>\r\n  <Schedule/>\r\n"
                              "  <DeleteFiles MoveToRecycleBin=\"1\"/>\r\n</TDW>\r\n");
    }
    TModalDriver driver;
    QString text;
    bool plain = false;
    driver.On("SettingsNoticeBox", [&](QWidget* D) {
      auto* box = static_cast<QMessageBox*>(D);
      text = box->text();
      plain = box->textFormat() == Qt::PlainText;
      box->accept();
      QTimer::singleShot(0, [] { FrmMain->close(); });
    });
    QApplication& app = *static_cast<QApplication*>(QCoreApplication::instance());
    QCOMPARE(TidewellMain(app, {"/f", Settings()}), 0);
    QCOMPARE(driver.Seen, QStringList{"SettingsNoticeBox"});
    QVERIFY(plain);
    QVERIFY2(text.contains(path), qPrintable(text));
    for (const QString& s : said) QVERIFY2(text.contains(s), qPrintable(text));
    if (kind == "folder") QVERIFY(QFileInfo(path + "/keep").isDir());
    QDir(path).removeRecursively();
    QFile::remove(path);
  }

  void secondStartRaisesTheFirst_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("/autorun") << QStringList{"/autorun"};
  }
  void secondStartRaisesTheFirst() {
    QFETCH(QStringList, args);
    int exitCode = -1;
    bool restored = false, idle = false;
    QProcess* second = nullptr;
    TTWStartupOptions o;
    o.BeforeLoop = [&] {
      QTimer::singleShot(0, [&] {
        FrmMain->showMinimized();
        second = Start(args);
        connect(second, &QProcess::finished, [&](int Code) {
          exitCode = Code;
          // Wait for the activation to arrive, then end the first instance.
          auto* poll = new QTimer(FrmMain);
          QElapsedTimer clock;
          clock.start();
          connect(poll, &QTimer::timeout, [&, poll, clock] {
            if (!FrmMain->isMinimized() || clock.elapsed() > 10000) {
              poll->stop();
              restored = !FrmMain->isMinimized();
              idle = !FrmMain->RunActive();
              FrmMain->close();
            }
          });
          poll->start(5);
        });
      });
    };
    QApplication& app = *static_cast<QApplication*>(QCoreApplication::instance());
    QCOMPARE(TidewellMain(app, {"/f", Settings()}, o), 0);
    QVERIFY(second);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(exitCode, 0);
    QVERIFY(restored);
    // The second start's "/autorun" was never parsed: no run in the first.
    QVERIFY(idle);
  }

  void secondStartDuringARunOnlyRaises() {
    // The first instance's finder is held at the start of its walk while the second
    // start comes and goes.
    auto gates = std::make_unique<TGatePlatform>(CreateHostPlatform());
    SetPlatform(gates.get());
    TTWConfig cfg(Settings());
    cfg.Load();
    for (TTWDriveEntry& d : cfg.Current.Drives.Entries) d.Selected = d.Letter == 'C';
    cfg.Save();
    gates->FindText = "C:\\";
    int exitCode = -1;
    bool runningAfter = false, idleAtEnd = false;
    QProcess* second = nullptr;
    TTWStartupOptions o;
    o.BeforeLoop = [&] {
      QTimer::singleShot(0, [&] {
        FrmMain->btnRunClick();
        auto* poll = new QTimer(FrmMain);
        connect(poll, &QTimer::timeout, [&, poll] {
          if (!second && gates->FindGate.Reached()) {
            second = Start({"/autorun"});
            connect(second, &QProcess::finished, [&](int Code) {
              exitCode = Code;
              runningAfter = FrmMain->RunActive() && FrmMain->ThreadFind();
              gates->FindGate.Open();
            });
          }
          // The run ends with its report: close it.
          if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
          if (second && second->state() == QProcess::NotRunning && !FrmMain->RunActive()) {
            poll->stop();
            idleAtEnd = true;
            FrmMain->close();
          }
        });
        poll->start(5);
      });
    };
    QApplication& app = *static_cast<QApplication*>(QCoreApplication::instance());
    QCOMPARE(TidewellMain(app, {"/f", Settings()}, o), 0);
    SetPlatform(FHost.get());
    QCOMPARE(exitCode, 0);
    QVERIFY(runningAfter);
    QVERIFY(idleAtEnd);
  }

  void twoStartsRaceAndOneSurvives() {
    for (int round = 0; round < 3; ++round) {
      QProcess* a = Start({"/f", QString::fromStdString(Settings())});
      QProcess* b = Start({"/f", QString::fromStdString(Settings())});
      QTRY_VERIFY_WITH_TIMEOUT(
          a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning, 20000);
      QProcess* gone = a->state() == QProcess::NotRunning ? a : b;
      QProcess* survivor = gone == a ? b : a;
      QCOMPARE(gone->exitCode(), 0);
      QCOMPARE(gone->exitStatus(), QProcess::NormalExit);
      // The survivor is the one that answers.
      QTRY_VERIFY_WITH_TIMEOUT(Activate(FRuntime.path()), 10000);
      QCOMPARE(survivor->state(), QProcess::Running);
      survivor->kill();
      QVERIFY(survivor->waitForFinished(10000));
      delete a;
      delete b;
    }
  }

  // Where another user can reach, no lock is believed: the start goes on as the only
  // instance, and nothing is sent anywhere.
  void noLockOutsideAFolderOfTheUsersOwn_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<bool>("locked");
    QTest::newRow("nothing there yet: a private folder is made") << "fresh" << false << true;
    QTest::newRow("the folder writable by others") << "open folder" << false << false;
    QTest::newRow("a link in the folder's place") << "link" << false << false;
    QTest::newRow("a folder in the lock file's place") << "lock folder" << false << false;
    QTest::newRow("a runtime folder that is a file") << "runtime file" << false << false;
    QTest::newRow("the folder made by another user") << "foreign folder" << true << false;
    QTest::newRow("a lock file of another user") << "foreign lock" << true << false;
    QTest::newRow("a runtime folder of another user") << "foreign runtime" << true << false;
  }
  void noLockOutsideAFolderOfTheUsersOwn() {
    QFETCH(QString, kind);
    QFETCH(bool, asRoot);
    QFETCH(bool, locked);
    if (asRoot && geteuid() != 0) QSKIP("needs root to stand for a second user");
    QTemporaryDir base;
    QVERIFY(base.isValid());
    TEnv runtime("XDG_RUNTIME_DIR", QByteArray(), false);
    TEnv tmp("TMPDIR", base.path().toLocal8Bit());
    TPlanted planted(base.path());
    QDir dir;
    std::unique_ptr<TEnv> otherRuntime;
    if (kind == "open folder") {
      QVERIFY(dir.mkdir(planted.Folder));
      QVERIFY(::chmod(QFile::encodeName(planted.Folder).constData(), 0777) == 0);
      planted.HoldAndListen();
    } else if (kind == "link") {
      QVERIFY(dir.mkdir(base.path() + "/elsewhere"));
      QVERIFY(QFile::link(base.path() + "/elsewhere", planted.Folder));
    } else if (kind == "lock folder") {
      QVERIFY(dir.mkdir(planted.Folder));
      QVERIFY(::chmod(QFile::encodeName(planted.Folder).constData(), 0700) == 0);
      QVERIFY(dir.mkdir(planted.Lock));
    } else if (kind == "runtime file") {
      QFile f(base.path() + "/run");
      QVERIFY(f.open(QIODevice::WriteOnly));
      otherRuntime = std::make_unique<TEnv>("XDG_RUNTIME_DIR", f.fileName().toLocal8Bit());
    } else if (kind == "foreign folder") {
      QVERIFY(dir.mkdir(planted.Folder));
      planted.HoldAndListen();
      QVERIFY(TPlanted::Give(planted.Lock) && TPlanted::Give(planted.Socket));
      QVERIFY(TPlanted::Give(planted.Folder));
    } else if (kind == "foreign lock") {
      QVERIFY(dir.mkdir(planted.Folder));
      QVERIFY(::chmod(QFile::encodeName(planted.Folder).constData(), 0700) == 0);
      planted.HoldAndListen();
      QVERIFY(TPlanted::Give(planted.Lock));
    } else if (kind == "foreign runtime") {
      QVERIFY(dir.mkdir(base.path() + "/run"));
      QVERIFY(TPlanted::Give(base.path() + "/run"));
      otherRuntime =
          std::make_unique<TEnv>("XDG_RUNTIME_DIR", (base.path() + "/run").toLocal8Bit());
    }
    std::unique_ptr<TTWInstance> first = CreateInstance(TW_INSTANCE_GUID, std::string(), 300);
    QVERIFY(!first->AlreadyRunning());
    QCOMPARE(first->Locked(), locked);
    int activations = 0;
    first->Listen([&](uint32_t) { ++activations; });
    std::unique_ptr<TTWInstance> second = CreateInstance(TW_INSTANCE_GUID, std::string(), 300);
    QCOMPARE(second->AlreadyRunning(), locked);
    if (locked) {
      // The folder is the user's alone, and the two starts find each other there.
      struct stat st;
      QCOMPARE(::lstat(QFile::encodeName(planted.Folder).constData(), &st), 0);
      QVERIFY(S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0);
      // (An answer needs this thread's loop, which a broadcast from here would block.)
      QLocalSocket s;
      s.connectToServer(planted.Socket);
      QVERIFY(s.waitForConnected(1000));
      s.write("activate\n");
      QTRY_COMPARE(activations, 1);
    }
    QCOMPARE(planted.Connections, 0);
    second->Close();
    first->Close();
  }

  // A start held off by a planted folder would have waited, sent its activation to the
  // planter's socket and ended without a window; it runs as usual instead.
  void aPlantedFolderDoesNotKeepTheProgramFromStarting() {
    if (geteuid() != 0) QSKIP("needs root to stand for a second user");
    QTemporaryDir base;
    QVERIFY(base.isValid());
    TPlanted planted(base.path());
    QVERIFY(QDir().mkdir(planted.Folder));
    planted.HoldAndListen();
    QVERIFY(TPlanted::Give(planted.Lock) && TPlanted::Give(planted.Socket) &&
            TPlanted::Give(planted.Folder));
    // An autorun with the review off and no drive ticked: it saves the settings at its end.
    const QByteArray settings = QFile::encodeName(QString::fromStdString(Settings()));
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, settings.constData(), old, 0), 0);
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", base.path());
    p->setProcessEnvironment(env);
    p->start(TW_TIDEWELL_BIN, {"/f", QString::fromStdString(Settings()), "/autorun"});
    QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 30000);
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    struct stat st;
    QCOMPARE(::stat(settings.constData(), &st), 0);
    QVERIFY(st.st_mtime > 946684800);
    QCOMPARE(planted.Connections, 0);
  }

  // An instance that holds the lock and does not answer: the later start says so.
  void aSecondStartWithNoAnswerSaysSo() {
    std::unique_ptr<TTWInstance> silent = CreateInstance(TW_INSTANCE_GUID);
    QVERIFY(!silent->AlreadyRunning());
    QVERIFY(silent->Locked());
    auto* p = new QProcess(this);
    p->start(TW_TIDEWELL_BIN, {"/f", QString::fromStdString(Settings())});
    QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 30000);
    QCOMPARE(p->exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p->readAllStandardError());
    QVERIFY2(err.contains("another instance is running but did not answer"), qPrintable(err));
    silent->Close();
  }

  void killedInstanceDoesNotBlock() {
    QProcess* first = Start({"/f", QString::fromStdString(Settings())});
    QTRY_VERIFY_WITH_TIMEOUT(Activate(FRuntime.path()), 20000);
    first->kill();  // SIGKILL: its lock file and socket stay behind
    QVERIFY(first->waitForFinished(10000));
    QVERIFY(QFile::exists(SocketPath(FRuntime.path())));
    std::unique_ptr<TTWInstance> next = CreateInstance(TW_INSTANCE_GUID);
    QVERIFY(!next->AlreadyRunning());
    int activations = 0;
    next->Listen([&](uint32_t) { ++activations; });
    QProcess* later = Start({"/autorun"});
    QVERIFY(later->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 20000);
    QCOMPARE(later->exitCode(), 0);
    QTRY_COMPARE(activations, 1);
    next->Close();
    delete first;
    delete later;
  }
};

QTEST_MAIN(StartupTest)
#include "startup_qtest.moc"
