/*
 * Builds a freedesktop Notify method call and sends it on a given D-Bus connection without waiting
 * for any reply.
 */
#include "app/qt/tw_gui_notify.h"

#include <QStringList>
#include <QVariantMap>

namespace {

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
const char kDesktopId[] = "io.github.tidewell.Tidewell";

}  // namespace

QDBusMessage NotificationMessage(const QString& Title, const QString& Text) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
  QVariantMap hints;
  hints.insert("desktop-entry", QString::fromLatin1(kDesktopId));
  // Arguments in the order Notify expects; the 0 asks for a new notification rather than replacing
  // an earlier one.
  call << QString("Tidewell") << uint(0) << QString::fromLatin1(kDesktopId) << Title << Text
       << QStringList() << hints << int(-1);
  return call;
}

bool SendNotification(const QDBusConnection& Bus, const QString& Title, const QString& Text) {
  if (!Bus.isConnected()) return false;
  return Bus.send(NotificationMessage(Title, Text));
}
