// The main window in Qt: the drive list, Run and Cancel, the status fields and the menus
// as widgets, over TTWMainWindow, which decides what they do; and the receiver of every
// message of the worker threads.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/tw_gui_translate.h"
#include "app/tw_main_window.h"
#include "platform/tw_messages.h"

class QAction;
class QGroupBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class TTWFileList;
class TTWMessagePump;
class TFrmAbout;
class TFrmDeleted;
class TFrmOptions;
class TFrmSelect;
class TTWStatusPanel;
class TTWThreadDelete;
class TTWThreadFind;

class TFrmMain : public QMainWindow, private TTWMainView {
  Q_OBJECT
 public:
  explicit TFrmMain(QWidget* Parent = nullptr);  // runs FormCreate
  ~TFrmMain() override;

  void SetAutoRun(bool Value) { FMain.SetAutoRun(Value); }
  bool AutoRun() const { return FMain.AutoRun(); }
  void UpdateRunEnabled(bool Allow) { FMain.UpdateRunEnabled(Allow); }
  void EnableControls(bool Idle) { FMain.EnableControls(Idle); }
  void SetStatusLabel(const std::string& Text) { FMain.SetStatusLabel(Text); }
  void SetStatusValue(const std::string& Text) { FMain.SetStatusValue(Text); }
  void LoadBranding();
  void SelectLanguage(const std::string& Code, bool Apply) { FMain.SelectLanguage(Code, Apply); }
  void TranslateForm(bool Retranslate);
  const TTWFormTranslator& Translator() const { return FTranslator; }

  // The receiver of the workers' messages; its handler runs on the main thread.
  TTWMessageReceiver* Receiver() { return &FReceiver; }
  // Posts a message to this window (PostMessageA to its own handle).
  void PostToSelf(uint32_t Msg);
  // The application-message hook: the activation by a later start.
  bool aeMainAppMessage(uint32_t Msg);
  // The instance message number this window reacts to.
  void SetInstanceMessage(uint32_t Msg) { FInstanceMessage = Msg; }

  // The run, as far as others may look at it.
  TTWFileList* RunList() const { return FMain.RunList(); }
  TTWThreadFind* ThreadFind() const { return FMain.ThreadFind(); }
  TTWThreadDelete* ThreadDelete() const { return FMain.ThreadDelete(); }
  bool Canceled() const { return FMain.Canceled(); }
  bool AllSystems() const { return FMain.AllSystems(); }
  bool RunActive() const { return FMain.RunActive(); }

  // The other windows are made the first time they are needed, as children of this one,
  // so a start pays only for the window it shows. Each returns the one window of its kind.
  TFrmOptions* OptionsWindow();
  TFrmAbout* AboutWindow();
  TFrmSelect* SelectWindow();
  TFrmDeleted* DeletedWindow();

 public slots:
  void btnRunClick() { FMain.btnRunClick(); }
  void bbtnCancelClick() { FMain.bbtnCancelClick(); }
  void btnOptionsClick() { FMain.btnOptionsClick(); }
  void bbtnCloseClick() { FMain.bbtnCloseClick(); }
  void miAboutClick() { FMain.miAboutClick(); }
  void lvDrivesChange(QListWidgetItem* Item);

 signals:
  // The window accepted a close: the message loop is to end.
  void Closed();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // TTWMainView
  void ApplyControls(const TTWMainControls& Controls) override;
  void ShowStatusLabel(const std::string& Text) override;
  void ShowStatusValue(const std::string& Text) override;
  void TickLanguage(int Index) override;
  void TranslateWindow(TTWWindow Window) override;
  bool ShowFoundFiles(TTWFileList& List) override;
  void ShowDeletedFiles(TTWFileList& List, bool Canceled) override;
  void ShowMaskError(const std::string& Text) override;
  void Repaint() override { repaint(); }
  void CloseWindow() override { close(); }
  void Minimize() override;
  void QueueRun() override;
  void WorkerStarting() override;
  void ShowDriveTick(int Index, bool Ticked) override;
  bool ConfirmOutsideDrive(const std::string& Text) override;
  void ShowOptions() override;
  void ShowAbout() override;
  void ShowStatusCount(const std::string& Text) override;
  void ShowSystems(const std::vector<TTWSystemItem>& Items, int Current) override;
  void ShowDrives() override;
  void ShowStatusDetail(const std::string& Text) override;
  bool WindowActive() override;
  void Notify(const std::string& Title, const std::string& Text) override;

  void FormCreate();
  void FormCanResize();
  void CreateControls();
  void CreateMenus();
  void FillDriveList();
  void DeclareExemptions();
  void DeriveAccessibleNames();

  TTWLResult WndProc(uint32_t Msg, TTWWParam WParam, TTWLParam LParam);
  void WMShowMain();

  // Controls, named as the window's design names them.
  QWidget* FClient = nullptr;
  QGroupBox* gbRunCleaner = nullptr;
  QListWidget* lvDrives = nullptr;
  QLabel* ImageRight = nullptr;
  QLabel* lblSystem = nullptr;
  QComboBox* cbSystem = nullptr;
  bool FFillingSystems = false;
  QPushButton* btnRun = nullptr;
  QPushButton* bbtnCancel = nullptr;
  TTWStatusPanel* pnlStatusLabel = nullptr;
  TTWStatusPanel* pnlStatusValue = nullptr;
  TTWStatusPanel* pnlStatusCount = nullptr;
  QPushButton* btnOptions = nullptr;
  QPushButton* bbtnClose = nullptr;
  QMenu* miFiles = nullptr;
  QAction* miRun = nullptr;
  QAction* miCancel = nullptr;
  QAction* N1 = nullptr;
  QAction* miExit = nullptr;
  QMenu* miEdit = nullptr;
  QMenu* miLanguageMenu = nullptr;
  QAction* miLanguage = nullptr;
  std::vector<QAction*> FLanguageItems;  // in the order of the language items
  QAction* miOptions = nullptr;
  QMenu* miHelp = nullptr;
  QAction* miHomepage = nullptr;
  QAction* miAbout = nullptr;

  // Anchoring: each control keeps its distances to the sides it is anchored to.
  struct TAnchor {
    QWidget* Control;
    QRect Design;  // at the parent's design size
    QSize ParentDesign;
    bool Left, Top, Right, Bottom;
  };
  std::vector<TAnchor> FAnchors;
  void Anchor(QWidget* Control, QRect Design, QSize ParentDesign, bool Left, bool Top, bool Right,
              bool Bottom);
  // A new design place for an anchored control (a caption that needs more room).
  void Redesign(QWidget* Control, QRect Design);
  void GiveCaptionsRoom();
  void ApplyAnchors(QWidget* Parent);

  TTWFormTranslator FTranslator;
  uint32_t FInstanceMessage = 0;
  TTWMessageReceiver FReceiver;
  TTWMessagePump* FPump = nullptr;
  TTWMainWindow FMain;
};

extern TFrmMain* FrmMain;
