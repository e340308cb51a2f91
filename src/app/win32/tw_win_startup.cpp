#include "app/win32/tw_win_startup.h"

#include "app/win32/tw_win_api.h"

#include <objbase.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/tw_i18n.h"
#include "app/tw_settings_notice.h"
#include "app/win32/tw_frm_main.h"
#include "app/win32/tw_win_forms.h"
#include "app/win32/tw_win_instance.h"
#include "app/win32/tw_win_text.h"
#include "config/tw_config.h"
#include "search/tw_helper.h"

namespace {

constexpr int kExitUsage = 2;
constexpr const char* kInstanceName = "{b597dec1-5ab9-4f29-a4bb-4c397bac817b}";

// Names from the settings file and from the system, as the windows show them.
std::string ShownSettingsText(const std::string& Text) {
  return InterfaceText(Text);
}

void ShowLocalisationProblem(const std::string& Title, const std::string& Text) {
  HWND Owner = GetActiveWindow();
  MessageBoxW(Owner, ShownWide(Text).c_str(), Wide(Title).c_str(), MB_OK | MB_ICONWARNING);
}

// Loads, on a thread of its own, the system libraries the main window needs only late in
// its making: the picture decoders for the logo, the accessibility services and the
// blending of pictures. Loading them is mostly waiting, which then overlaps the making of
// the window's frame.
DWORD WINAPI LoadLibrariesProc(LPVOID) {
  wchar_t Folder[MAX_PATH];
  const UINT N = GetSystemDirectoryW(Folder, MAX_PATH);
  if (N == 0 || N >= MAX_PATH) return 0;
  for (const wchar_t* Name : {L"\\msimg32.dll", L"\\windowscodecs.dll", L"\\oleacc.dll"})
    LoadLibraryW((std::wstring(Folder, N) + Name).c_str());
  return 0;
}

void PreloadLibraries() {
  const HANDLE Thread = CreateThread(nullptr, 0, LoadLibrariesProc, nullptr, 0, nullptr);
  if (Thread) CloseHandle(Thread);
}

}  // namespace

int TidewellWinMain(const std::vector<std::string>& Args, const TTWWinStartupOptions& Options) {
  auto step = [&](const char* Name) {
    if (Options.OnStep) Options.OnStep(Name);
  };

  // One instance per session: a later start only raises the first one.
  step("RegisterMessage");
  TTWWinInstance Instance(kInstanceName);
  const UINT InstanceMessage = Instance.RegisterMessage();
  step("CreateInstanceLock");
  if (Instance.AlreadyRunning()) {
    step("Broadcast");
    Instance.Broadcast();
    step("CloseInstance");
    Instance.Close();
    return 0;
  }

  // The windows show texts through the wide API: interface texts come in UTF-8.
  // Fonts are the windows' own and never translated. A catalog that cannot be used is
  // reported once, over whatever window is up.
  const bool ComReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                     ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  SetInterfaceTextsUtf8(true);
  SetLocalisationProblemHandler(ShowLocalisationProblem);

  // The helper, in the environment's language.
  step("CreateHelper");
  auto HelperObject = std::make_unique<TTWHelper>();
  Helper = HelperObject.get();

  // The command line.
  step("ParseCommandLine");
  TTWCommandLine Cmd;
  try {
    Cmd = TTWHelper::ParseCommandLine(Args);
  } catch (const ECommandLineError& E) {
    std::fprintf(stderr, "tidewell: %s\nTry 'tidewell --help' for more information.\n", E.what());
    MessageBoxW(nullptr, ShownWide(InterfaceText(E.what())).c_str(), L"Tidewell",
                MB_OK | MB_ICONERROR);
    Helper = nullptr;
    Instance.Close();
    if (ComReady) CoUninitialize();
    return kExitUsage;
  }

  // The settings: defaults, then the file.
  step("CreateConfig");
  auto ConfigObject = std::make_unique<TTWConfig>(Cmd.ConfigPath, Cmd.ConfigInUserFolder);
  Config = ConfigObject.get();
  step("LoadConfig");
  ConfigObject->Load();

  // The configured language, and the names again in it.
  step("UseLanguage");
  UseLanguage(ConfigObject->Current.Language);
  UpdateWindowFonts();
  step("LoadNames");
  HelperObject->LoadNames();

  // The title is the product's name, "Tidewell", which every window uses.
  step("SetTitle");

  // The main window; the others read what it loaded and are built the first time they
  // are needed.
  PreloadLibraries();
  step("CreateFrmMain");
  auto Main = std::make_unique<TFrmMain>();
  FrmMain = Main.get();
  Main->SetInstanceMessage(InstanceMessage);
  step("SetAutoRun");
  Main->SetAutoRun(Cmd.AutoRun);
  // Later starts reach the main window's application-message hook from now on, through
  // whichever of the program's windows their broadcast reaches.
  SetApplicationMessageHook(InstanceMessage, [InstanceMessage] {
    if (FrmMain) FrmMain->aeMainAppMessage(InstanceMessage);
  });

  // What is said once at start, over the window, once the loop runs.
  std::string Notice;
  std::string Why;
  if (!Platform().SystemFound(Why)) Notice = "No Windows system was found.\n" + InterfaceText(Why);
  const std::string Settings = SettingsNotice(*ConfigObject, ShownSettingsText);
  if (!Settings.empty()) Notice += (Notice.empty() ? "" : "\n\n") + Settings;

  if (!Notice.empty()) Main->ShowStartNotice(Notice);

  if (Options.BeforeLoop) Options.BeforeLoop();
  step("MessageLoop");
  // Until the main window accepts a close, which ends the loop (WM_QUIT).
  MSG M;
  while (GetMessageW(&M, nullptr, 0, 0) > 0) {
    if (M.hwnd && (M.hwnd == Main->Handle() || IsChild(Main->Handle(), M.hwnd))) {
      if (Main->Accelerators() && TranslateAcceleratorW(Main->Handle(), Main->Accelerators(), &M))
        continue;
      if (IsDialogMessageW(Main->Handle(), &M)) continue;
    }
    TranslateMessage(&M);
    DispatchMessageW(&M);
  }

  // Shut-down. The window saved the settings as it closed; no worker is left.
  step("FreeConfig");
  Config = nullptr;
  ConfigObject.reset();
  step("FreeHelper");
  Helper = nullptr;
  HelperObject.reset();
  step("CloseInstance");
  Instance.Close();
  // The windows go last; nothing in their destruction uses the settings or the helper.
  SetApplicationMessageHook(0, nullptr);
  FreeForms();
  Main.reset();
  SetLocalisationProblemHandler(nullptr);
  if (ComReady) CoUninitialize();
  return 0;
}
