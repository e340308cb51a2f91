// The desktop's properties sheet for a host file, and the folder that holds one, asked of
// the session's file manager; the folder opened by the desktop's opener where none answers.
#pragma once

#include <string>

namespace twl {

// "file://" and the absolute host path, every byte but A-Z a-z 0-9 - . _ ~ / percent-encoded.
std::string HostFileUri(const std::string& HostPath);
// Asks the session's file manager to show its properties window for HostPath
// (org.freedesktop.FileManager1.ShowItemProperties, through gdbus, no shell). Waits at
// most TimeoutMs for the answer; true only when the call succeeded. False at once when
// no session bus is known, so that nothing autolaunches one.
bool HostShowItemProperties(const std::string& HostPath, int TimeoutMs);
// Asks the session's file manager to open the folder of HostPath with it picked out
// (org.freedesktop.FileManager1.ShowItems), as HostShowItemProperties asks.
bool HostShowItems(const std::string& HostPath, int TimeoutMs);
// Opens the folder HostFolder (an absolute path) with the desktop's opener (xdg-open),
// without a shell and without waiting for it; true when the opener could be started.
bool HostOpenFolder(const std::string& HostFolder);

}  // namespace twl
