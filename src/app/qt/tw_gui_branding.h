// Branding for the windows: the values of the branding file and the logo picture, with
// the open error box when either cannot be read.
#pragma once

#include <QPixmap>
#include <QString>
#include <string>

#include "app/UtilFuncs.h"
#include "app/globals.h"

class QWidget;

// The application title, the product's display name, which the main window takes as its
// caption. Kept here rather than as Qt's application display name, which the platform
// appends to every window title ("Options — Tidewell"): the windows' captions are their
// own.
QString ApplicationTitle();
void SetApplicationTitle(const QString& Title);

// The box "Cannot open file "%s". %s" titled with the application title.
void ShowOpenError(QWidget* Parent, const std::string& FileName, const std::string& Why);

// Reads the branding file into GlobalVars; on failure shows the open error and leaves the
// defaults there. True when the file was read.
bool LoadBrandingValues(QWidget* Parent);

// Loads the picture FileName; on failure shows the open error and returns a null pixmap.
// The file is read through the platform, so a FIFO or a huge file in its place is refused.
QPixmap LoadBrandingPicture(const std::string& FileName, QWidget* Parent);
