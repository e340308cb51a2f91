// Desktop notifications through the freedesktop Notifications service on a D-Bus
// connection (the session bus in the program).
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

// The Notify call: the program's name and icon, Title as its summary, Text as its body,
// no actions, the server's own timeout. The texts are the program's own (counts and
// words), never names from the disk, which a server reading markup could misread.
QDBusMessage NotificationMessage(const QString& Title, const QString& Text);

// Sends the call on Bus without waiting for the answer: a desktop with no notification
// service costs the window nothing. False when the call could not be sent.
bool SendNotification(const QDBusConnection& Bus, const QString& Title, const QString& Text);
