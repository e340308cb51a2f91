// The Windows system the desktop app works on, chosen among those the platform finds,
// and remembered per user in a small file of its own beside the settings file (the
// settings file keeps its format, so that older readers do not stop on a new element).
#pragma once

#include <string>

#include "config/tw_types.h"
#include "platform/tw_platform.h"

class TTWConfig;

// "system-choice" in the folder of the settings file.
std::string SystemChoiceFileName(const std::string& SettingsFile);
// The remembered system's host path: the file's first line; empty when there is no file,
// it cannot be read, is larger than a path can be, or is not the user's own (checked as
// the settings file is: it decides what a run cleans).
std::string ReadSystemChoice(const std::string& FileName);
// Remembers Path, replacing the file atomically; false when it could not be written or
// the file is not the user's own.
bool WriteSystemChoice(const std::string& FileName, const std::string& Path);

// One system as the chooser lists it: "Name (path)", and for one that cannot be worked
// on, greyed out with why.
struct TTWSystemItem {
  std::string Caption;
  bool Enabled = true;
  std::string Why;
  bool operator==(const TTWSystemItem&) const = default;
};
TTWSystemItem SystemItem(const TTWWindowsSystem& System);

// What Cfg knows of the system, found again from the platform in use (after a switch of
// system): the browsers it holds (and the defaults that follow them), and the drive
// sequence: the drives that platform lists, each keeping the tick its letter had, a new
// letter with the default tick. The user's own browser choices stay as they are. Whatever
// refers to the old drive entries must let go first.
void FollowSystem(TTWConfig& Cfg);
