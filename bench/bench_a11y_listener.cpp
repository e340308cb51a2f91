// A stand-in for a screen reader on the accessibility bus: it subscribes to the events a
// screen reader subscribes to (objects, focus, windows), takes every signal the
// applications send, and asks of the object that got the focus or was selected what a
// screen reader asks to read it out: its name, role, state and place in its parent, and
// of that parent (a table) its rows and columns. An object gone by then (a sort replaced
// the list's cells) is passed over, as a screen reader passes it over. With --walk it
// also lists, at each such event, the children of every object from the application
// down, as a client that shows the whole tree does (the children of an object with more
// than 200 of them are listed but not looked into). It writes "ready" on stdout once
// subscribed, and on SIGTERM or SIGINT the counts, the time it waited on the
// application and its peak memory.
//
//   bench_a11y_listener [--walk]
//
// Needs a session bus with the accessibility bus launcher running (at-spi2-core).
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

int GSignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char C = 1;
  [[maybe_unused]] ssize_t N = write(GSignalPipe[1], &C, 1);
}

long PeakKiB() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::stol(Line.substr(6));
  return -1;
}

class TListener : public QObject {
  Q_OBJECT
 public:
  explicit TListener(QDBusConnection Bus, bool Walk) : FBus(Bus), FWalk(Walk) {}
  long Events = 0;
  long ReadOuts = 0;
  long Calls = 0;
  long Children = 0;
  double WaitedMs = 0;

 public slots:
  void Take(const QDBusMessage& M) {
    ++Events;
    const QList<QVariant> Args = M.arguments();
    // The focus moved, or a row was selected: what a screen reader then reads out.
    const QString State = Args.isEmpty() ? QString() : Args[0].toString();
    const bool Read = M.member() == QLatin1String("Focus") ||
                      (M.member() == QLatin1String("StateChanged") && Args.size() >= 2 &&
                       (State == QLatin1String("focused") || State == QLatin1String("selected")) &&
                       Args[1].toInt() == 1);
    if (!Read) return;
    ReadOut(M.service(), M.path());
    if (FWalk) Walk(M.service(), QStringLiteral("/org/a11y/atspi/accessible/root"), 0);
  }

 private:
  QDBusMessage Call(const QString& Service, const QString& Path, const char* Interface,
                    const char* Method, const QList<QVariant>& Args = {}) {
    QDBusMessage Ask = QDBusMessage::createMethodCall(Service, Path, QString::fromLatin1(Interface),
                                                      QString::fromLatin1(Method));
    Ask.setArguments(Args);
    QElapsedTimer T;
    T.start();
    QDBusMessage R = FBus.call(Ask, QDBus::Block, 60000);
    WaitedMs += T.nsecsElapsed() / 1e6;
    ++Calls;
    return R;
  }
  QDBusMessage Property(const QString& Service, const QString& Path, const char* Interface,
                        const char* Name) {
    return Call(Service, Path, "org.freedesktop.DBus.Properties", "Get",
                {QString::fromLatin1(Interface), QString::fromLatin1(Name)});
  }
  // What a screen reader asks to speak the object that got the focus.
  void ReadOut(const QString& Service, const QString& Path) {
    ++ReadOuts;
    Property(Service, Path, "org.a11y.atspi.Accessible", "Name");
    Call(Service, Path, "org.a11y.atspi.Accessible", "GetRole");
    Call(Service, Path, "org.a11y.atspi.Accessible", "GetState");
    Call(Service, Path, "org.a11y.atspi.Accessible", "GetIndexInParent");
    const QDBusMessage P = Property(Service, Path, "org.a11y.atspi.Accessible", "Parent");
    if (P.type() != QDBusMessage::ReplyMessage || P.arguments().isEmpty()) return;
    // A variant holding (so): the parent's bus name and path.
    const QDBusArgument Ref =
        P.arguments()[0].value<QDBusVariant>().variant().value<QDBusArgument>();
    QString Name;
    QDBusObjectPath Parent;
    Ref.beginStructure();
    Ref >> Name >> Parent;
    Ref.endStructure();
    if (Parent.path().isEmpty()) return;
    Property(Service, Parent.path(), "org.a11y.atspi.Table", "NRows");
    Property(Service, Parent.path(), "org.a11y.atspi.Table", "NColumns");
  }
  void Walk(const QString& Service, const QString& Path, int Depth) {
    const QDBusMessage C = Call(Service, Path, "org.a11y.atspi.Accessible", "GetChildren");
    if (C.type() != QDBusMessage::ReplyMessage || C.arguments().isEmpty()) return;
    QStringList Paths;
    const QDBusArgument List = C.arguments()[0].value<QDBusArgument>();
    List.beginArray();
    while (!List.atEnd()) {
      QString N;
      QDBusObjectPath O;
      List.beginStructure();
      List >> N >> O;
      List.endStructure();
      Paths << O.path();
      ++Children;
    }
    List.endArray();
    if (Depth >= 8 || Paths.size() > 200) return;
    for (const QString& P : Paths) Walk(Service, P, Depth + 1);
  }

  QDBusConnection FBus;
  bool FWalk;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const bool Walk = argc > 1 && QByteArray(argv[1]) == "--walk";
  QDBusMessage Ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  QDBusReply<QString> Address = QDBusConnection::sessionBus().call(Ask);
  if (!Address.isValid()) {
    std::fprintf(stderr, "bench_a11y_listener: no accessibility bus\n");
    return 1;
  }
  QDBusConnection Bus = QDBusConnection::connectToBus(Address.value(), QStringLiteral("a11y"));
  if (!Bus.isConnected()) {
    std::fprintf(stderr, "bench_a11y_listener: cannot connect to %s\n",
                 qPrintable(Address.value()));
    return 1;
  }
  TListener Listener(Bus, Walk);
  for (const char* Interface :
       {"org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Focus", "org.a11y.atspi.Event.Window"})
    Bus.connect(QString(), QString(), QString::fromLatin1(Interface), QString(), &Listener,
                SLOT(Take(QDBusMessage)));
  // What a screen reader asks for, in the names the registry keeps.
  for (const char* Event : {"Object:", "Focus:", "Window:"}) {
    QDBusMessage Register = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    Register << QString::fromLatin1(Event) << QStringList() << Bus.baseService();
    QDBusMessage R = Bus.call(Register);
    if (R.type() == QDBusMessage::ErrorMessage) {
      std::fprintf(stderr, "bench_a11y_listener: %s\n", qPrintable(R.errorMessage()));
      return 1;
    }
  }

  if (pipe(GSignalPipe) != 0) return 1;
  QSocketNotifier Stop(GSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(&Stop, &QSocketNotifier::activated, &App, [&] {
    std::printf(
        "events %ld read-out %ld calls %ld children-listed %ld waited-ms %.0f peak-kib %ld\n",
        Listener.Events, Listener.ReadOuts, Listener.Calls, Listener.Children, Listener.WaitedMs,
        PeakKiB());
    std::fflush(stdout);
    App.quit();
  });
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  std::printf("ready\n");
  std::fflush(stdout);
  return App.exec();
}

#include "bench_a11y_listener.moc"
