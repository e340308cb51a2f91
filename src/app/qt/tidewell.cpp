// tidewell: the desktop program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "app/qt/tw_gui_startup.h"
#include "app/tw_usage.h"

namespace {

// What Qt logs while it opens the display is held back: when no display can be reached,
// Qt ends with a fatal message and an abort, and the program says so in one line of its
// own instead. Once the display is open, the held messages are logged as usual.
// The X libraries write the server's refusal straight to stderr, so that is held too.
class THeldStderr {
 public:
  THeldStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    FFile = std::tmpfile();
    FSaved = FFile ? dup(STDERR_FILENO) : -1;
    if (FSaved < 0 || dup2(fileno(FFile), STDERR_FILENO) < 0) Close();
#endif
  }
  ~THeldStderr() {
    Release(false);
  }
  THeldStderr(const THeldStderr&) = delete;
  THeldStderr& operator=(const THeldStderr&) = delete;

  // Puts stderr back, with what was held written to it unless Discard.
  void Release(bool Discard) {
#if defined(__unix__)
    if (FSaved < 0) return;
    std::fflush(stderr);
    dup2(FSaved, STDERR_FILENO);
    if (!Discard) {
      std::rewind(FFile);
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, FFile)) > 0;)
        std::fwrite(buf, 1, n, stderr);
    }
    Close();
#else
    (void)Discard;
#endif
  }

 private:
#if defined(__unix__)
  void Close() {
    if (FSaved >= 0) close(FSaved);
    FSaved = -1;
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
  }
  std::FILE* FFile = nullptr;
  int FSaved = -1;
#endif
};
THeldStderr* g_heldStderr = nullptr;

struct THeldMessage {
  QtMsgType Type;
  std::string Category;
  QString Text;
};
std::vector<THeldMessage> g_held;

std::string EnvText(const char* Name) {
  const char* v = std::getenv(Name);
  std::string out;
  for (const char* p = v ? v : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += *p;
    }
  }
  return out;
}

[[noreturn]] void NoDisplay() {
  std::string what;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const std::string value = EnvText(name);
    if (value.empty()) continue;
    what += what.empty() ? " (" : ", ";
    what += std::string(name) + "=" + value;
  }
  if (what.empty())
    what = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
  else
    what = "cannot open a window on the display" + what + ")";
  if (g_heldStderr) g_heldStderr->Release(true);
  std::fprintf(stderr, "tidewell: %s; tidewell-cli works without a display\n", what.c_str());
  std::fflush(stderr);
  // Qt is half started: nothing of it may run its clean-up now.
  std::_Exit(kTidewellExitNoDisplay);
}

void HoldStartMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Type == QtFatalMsg) NoDisplay();
  g_held.push_back({Type, Context.category ? Context.category : "", Text});
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments as bytes, before Qt takes its own options out of argv.
  std::vector<std::string> all(argv + 1, argv + argc);
  // Answered before anything starts: no display, no instance lock, no settings.
  switch (FindInfoRequest(all)) {
    case TTWInfoRequest::Help:
      std::fputs(TidewellHelp().c_str(), stdout);
      return 0;
    case TTWInfoRequest::Version:
      std::fputs(VersionText("tidewell").c_str(), stdout);
      return 0;
    case TTWInfoRequest::None:
      break;
  }

  THeldStderr heldStderr;
  g_heldStderr = &heldStderr;
  qInstallMessageHandler(HoldStartMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  g_heldStderr = nullptr;
  heldStderr.Release(false);
  for (const THeldMessage& m : g_held) {
    QMessageLogContext context(nullptr, 0, nullptr, m.Category.c_str());
    qt_message_output(m.Type, context, m.Text);
  }
  g_held.clear();

  // The desktop file's id, which Wayland compositors match the window against.
  QGuiApplication::setDesktopFileName("io.github.tidewell.Tidewell");
  // The main window ends the loop itself when it closes, after saving the settings.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own options are gone from argv by now.
  std::vector<std::string> args(argv + 1, argv + argc);
  return TidewellMain(app, args);
}
