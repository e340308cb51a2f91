#include "app/qt/tw_gui_branding.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QMessageBox>
#include <cstdio>

#include "app/UtilFuncs.h"
#include "app/globals.h"
#include "app/tw_i18n.h"
#include "platform/tw_platform.h"

namespace {

QString g_title = QStringLiteral("Tidewell");

}  // namespace

QString ApplicationTitle() {
  return g_title;
}

void SetApplicationTitle(const QString& Title) {
  g_title = Title;
}

void ShowOpenError(QWidget* Parent, const std::string& FileName, const std::string& Why) {
  const std::string Text = OpenErrorText(FileName, Why);
  // Also on stderr: a missing file is a deployment fault, and a program started from a
  // terminal (or a headless check of an install) should say which one.
  std::fprintf(stderr, "tidewell: %s\n", Text.c_str());
  QMessageBox Box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(Text),
                  QMessageBox::Ok, Parent);
  Box.setObjectName("OpenErrorBox");
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

bool LoadBrandingValues(QWidget* Parent) {
  const std::string FileName = GetBrandingFileName();
  std::string Why;
  if (ReadBrandingFile(FileName, GlobalVars, Why)) return true;
  ShowOpenError(Parent, FileName, Why);
  return false;
}

QPixmap LoadBrandingPicture(const std::string& FileName, QWidget* Parent) {
  std::string Data;
  std::string Why;
  if (Platform().ReadSmallFile(FileName, TW_MAX_PICTURE_FILE, Data, Why)) {
    // The main window and the About window show the same picture: the file is read each
    // time, and decoded again only when it holds other bytes.
    static std::string DecodedData;
    static QPixmap Decoded;
    if (!Decoded.isNull() && Data == DecodedData) return Decoded;
    QByteArray Bytes(Data.data(), static_cast<qsizetype>(Data.size()));
    QBuffer Buffer(&Bytes);
    // A PNG, as the picture usually is, goes straight to the built-in reader: without the
    // format, Qt loads every image plugin it has to ask each whether it knows the bytes.
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    const bool Png = Data.compare(0, sizeof kPng - 1, kPng, sizeof kPng - 1) == 0;
    QImageReader Reader(&Buffer, Png ? QByteArray("png") : QByteArray());
    Reader.setAutoDetectImageFormat(!Png);
    QImage Image = Reader.read();
    if (!Image.isNull()) {
      Decoded = QPixmap::fromImage(Image);
      DecodedData.swap(Data);
      return Decoded;
    }
    Why = Reader.errorString().toStdString();
  }
  ShowOpenError(Parent, FileName, Why);
  return QPixmap();
}
