// The desktop notification: the Notify call of the freedesktop Notifications service,
// received by a stand-in service on a bus of the test's own.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "app/qt/tw_gui_notify.h"

namespace {

// Records what it is sent, as a notification server would receive it.
class TServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Each received Notify call, kept as one line of its eight arguments joined by '|', in arrival
  // order; the test compares the whole list.
  QStringList Calls;

 public slots:
  // Exported as a bus method because registerObject is given ExportAllSlots; the argument types
  // follow the Notify signature, so the incoming call matches this slot.
  uint Notify(const QString& App, uint Replaces, const QString& Icon, const QString& Summary,
              const QString& Body, const QStringList& Actions, const QVariantMap& Hints,
              int Timeout) {
    // Of the hints, only "desktop-entry" is kept. Actions are joined by commas, so an empty action
    // list leaves an empty field, which shows as "||" in the expected string.
    Calls << QString("%1|%2|%3|%4|%5|%6|%7|%8")
                 .arg(App)
                 .arg(Replaces)
                 .arg(Icon, Summary, Body, Actions.join(','),
                      Hints.value("desktop-entry").toString())
                 .arg(Timeout);
    return 7;
  }
};

}  // namespace

class NotifyTest : public QObject {
  Q_OBJECT

 private slots:
  void theNotifyCallReachesTheService() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) QSKIP("no dbus-daemon");
    QProcess daemon;
    // --print-address writes the bus address as the first output line, which is read below.
    // --nofork keeps the daemon as this child, so kill ends it.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY(daemon.canReadLine());
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
      QDBusConnection server = QDBusConnection::connectToBus(address, "server");
      QVERIFY(server.isConnected());
      TServer service;
      QVERIFY(server.registerObject("/org/freedesktop/Notifications", &service,
                                    QDBusConnection::ExportAllSlots));
      QVERIFY(server.registerService("org.freedesktop.Notifications"));
      // A second named connection, so the caller is a different bus peer from the service it
      // calls.
      QDBusConnection client = QDBusConnection::connectToBus(address, "client");
      QVERIFY(SendNotification(client, "Cleaning finished",
                               "4 files, 3.9 KB freed; 1 could not be deleted"));
      // QTRY_COMPARE is needed because the service lives in this thread and its slot runs only
      // when the event loop handles the incoming call.
      QTRY_COMPARE(service.Calls,
                   QStringList{"Tidewell|0|io.github.tidewell.Tidewell|Cleaning finished|4 files, "
                               "3.9 KB freed; 1 could not be deleted||io.github.tidewell.Tidewell|"
                               "-1"});
      // Named connections stay open until they are disconnected by name; both are dropped here
      // before the daemon is killed.
      QDBusConnection::disconnectFromBus("client");
      QDBusConnection::disconnectFromBus("server");
    }
    // No bus: nothing is sent, and nothing waits.
    QVERIFY(!SendNotification(
        QDBusConnection::connectToBus(QString("unix:path=/nonexistent"), "none"), "a", "b"));
    daemon.kill();
    daemon.waitForFinished();
  }
};

QTEST_MAIN(NotifyTest)
#include "notify_qtest.moc"
