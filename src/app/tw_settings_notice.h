// What the user is told at start about the settings file: one text in the interface
// language, or an empty one when there is nothing to tell. A file that was not read (the
// run then uses the defaults and the file is kept as it is), or one whose reading stopped
// early (the settings after the stop keep their defaults; when the delete method is among
// them, the user is told which method now applies).
#pragma once

#include <string>

class TTWConfig;

// Names from the file are shown with ShownText, the caller's rule for texts from disk.
std::string SettingsNotice(const TTWConfig& Cfg, std::string (*ShownText)(const std::string&));
