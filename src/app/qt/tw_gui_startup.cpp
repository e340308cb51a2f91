#include "app/qt/tw_gui_startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/qt/tw_frm_about.h"
#include "app/qt/tw_frm_main.h"
#include "app/qt/tw_gui_branding.h"
#include "app/qt/tw_gui_instance.h"
#include "app/qt/tw_gui_status.h"
#include "app/qt/tw_gui_translate.h"
#include "app/tw_i18n.h"
#include "app/tw_settings_notice.h"
#include "app/tw_shown_text.h"
#include "config/tw_config.h"
#include "dialogs/qt/tw_frm_deleted.h"
#include "dialogs/qt/tw_frm_options.h"
#include "dialogs/qt/tw_frm_select.h"
#include "platform/tw_platform.h"
#include "search/tw_helper.h"

namespace {

constexpr int kExitUsage = 2;

QString Q(const std::string& Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A warning over the window, as plain text: it may hold names from a file.
void Warn(QWidget* Parent, const char* Name, const QString& Text) {
  QMessageBox box(QMessageBox::Warning, ApplicationTitle(), Text, QMessageBox::Ok, Parent);
  box.setObjectName(Name);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Names from the settings file as the window shows them: control characters as their
// pictures, invisible formatting characters as their code.
std::string ShownSettingsText(const std::string& Text) {
  std::string out = ShowHiddenFormatCharacters(Text);
  std::string shown;
  for (char c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      const unsigned code = u == 0x7F ? 0x2421 : 0x2400 + u;
      shown += static_cast<char>(0xE0 | (code >> 12));
      shown += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      shown += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

void ShowLocalisationProblem(const std::string& Title, const std::string& Text) {
  auto Show = [Title, Text] {
    QMessageBox Box(QMessageBox::Warning, Q(Title), Q(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.setObjectName("LocalizationProblemBox");
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
  };
  // Only the main thread shows windows; a lookup elsewhere hands the box over to it.
  if (QCoreApplication::instance() &&
      QThread::currentThread() != QCoreApplication::instance()->thread())
    QMetaObject::invokeMethod(QCoreApplication::instance(), Show, Qt::QueuedConnection);
  else
    Show();
}

int TidewellMain(QApplication& App, const std::vector<std::string>& Args,
                 const TTWStartupOptions& Options) {
  auto step = [&](const char* Name) {
    if (Options.OnStep) Options.OnStep(Name);
  };

  // One instance per session: a later start only raises the first one.
  step("RegisterMessage");
  std::unique_ptr<TTWInstance> instance = CreateInstance(TW_INSTANCE_GUID, Options.InstanceFolder);
  const uint32_t instanceMessage = instance->RegisterMessage();
  step("CreateInstanceLock");
  if (instance->AlreadyRunning()) {
    step("Broadcast");
    const TTWInstance::TBroadcast reached = instance->Broadcast();
    if (reached != TTWInstance::TBroadcast::Vanished) {
      // A running instance that does not answer leaves the user with no window at all.
      if (reached == TTWInstance::TBroadcast::NoAnswer)
        std::fprintf(stderr,
                     "tidewell: another instance is running but did not answer; "
                     "this start shows no window\n");
      step("CloseInstance");
      instance->Close();
      return 0;
    }
    // The running instance ended meanwhile: this one is the only one now.
  }
  InstallStatusPanelAccessibility();

  // Fonts are never translated; Qt's own texts come from the same catalog; a catalog
  // that cannot be used is reported once, over whatever window is up.
  ExemptClassFromTranslation("QFont");
  InstallCatalogTranslator();
  SetLocalisationProblemHandler(ShowLocalisationProblem);

  // The helper, in the environment's language.
  step("CreateHelper");
  auto helper = std::make_unique<TTWHelper>();
  Helper = helper.get();

  // 6.
  step("ParseCommandLine");
  TTWCommandLine cmd;
  try {
    cmd = TTWHelper::ParseCommandLine(Args);
  } catch (const ECommandLineError& e) {
    std::fprintf(stderr, "tidewell: %s\nTry 'tidewell --help' for more information.\n", e.what());
    // The argument is shown as it was given, never as markup.
    QMessageBox box(QMessageBox::Critical, "Tidewell", Q(e.what()), QMessageBox::Ok);
    box.setObjectName("UsageBox");
    box.setTextFormat(Qt::PlainText);
    box.exec();
    Helper = nullptr;
    instance->Close();
    return kExitUsage;
  }

  // The settings: defaults, then the file.
  step("CreateConfig");
  auto config = std::make_unique<TTWConfig>(cmd.ConfigPath, cmd.ConfigInUserFolder);
  Config = config.get();
  step("LoadConfig");
  config->Load();

  // The configured language, and the names again in it.
  step("UseLanguage");
  UseLanguage(config->Current.Language);
  step("LoadNames");
  helper->LoadNames();

  // 10.
  step("SetTitle");
  SetApplicationTitle("Tidewell");

  // The main window.
  step("CreateFrmMain");
  auto frmMain = std::make_unique<TFrmMain>();
  FrmMain = frmMain.get();
  frmMain->SetInstanceMessage(instanceMessage);
  step("SetAutoRun");
  frmMain->SetAutoRun(cmd.AutoRun);
  // Options, About, Found files and Deleted files are made when first opened: making
  // them here took a sixth of the start-up, for windows a start does not show.

  // Later starts reach the main window's application-message hook from now on.
  instance->Listen([](uint32_t Msg) {
    if (FrmMain) FrmMain->aeMainAppMessage(Msg);
  });

  // The loop; it ends when the main window closes.
  bool closed = false;
  QObject::connect(frmMain.get(), &TFrmMain::Closed, &App, [&closed] {
    closed = true;
    QCoreApplication::exit(0);
  });
  std::string why;
  if (!Platform().SystemFound(why)) {
    // Said once, over the window, which then shows an empty drive list.
    QTimer::singleShot(0, frmMain.get(), [why] {
      if (FrmMain) Warn(FrmMain, "NoSystemBox", "No Windows system was found.\n" + Q(why));
    });
  }
  // A settings file that was not read, or not to its end, is said once at start.
  const std::string notice = SettingsNotice(*config, ShownSettingsText);
  if (!notice.empty()) {
    QTimer::singleShot(0, frmMain.get(), [notice] {
      if (FrmMain) Warn(FrmMain, "SettingsNoticeBox", Q(notice));
    });
  }
  if (Options.BeforeLoop) Options.BeforeLoop();
  step("MessageLoop");
  frmMain->show();
  if (!closed) App.exec();

  // Shut-down. The window saved the settings as it closed; no worker is left.
  step("FreeConfig");
  Config = nullptr;
  config.reset();
  step("FreeHelper");
  Helper = nullptr;
  helper.reset();
  step("CloseInstance");
  instance->Close();
  // The windows go last; nothing in their destruction uses the settings or the helper.
  FrmDeleted = nullptr;
  FrmSelect = nullptr;
  FrmAbout = nullptr;
  FrmOptions = nullptr;
  frmMain.reset();
  return 0;
}
