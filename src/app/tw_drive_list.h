// The drive list of the main window, without a toolkit: one item per drive entry of the
// settings, in their order, each referring to its entry, so that a tick goes straight
// into the settings and is saved with them.
#pragma once

#include <string>
#include <vector>

#include "config/tw_types.h"
#include "platform/tw_platform.h"

// Icon indexes of the drive pictures.
inline constexpr int TW_DRIVE_ICON_FIXED = 0;
inline constexpr int TW_DRIVE_ICON_OTHER = 1;
inline constexpr int TW_DRIVE_ICON_REMOVABLE = 2;

struct TTWDriveItem {
  TTWDriveEntry* Entry = nullptr;
  std::string Caption;  // the shell's display name of the drive's root (an interface text)
  int Icon = TW_DRIVE_ICON_OTHER;
  // A drive that leads outside the system is shown with where it leads (Reason, a line
  // under the caption); a refused one greyed and never ticked.
  bool Enabled = true;
  std::string Reason;
  TTWDriveReach Reach = TTWDriveReach::Inside;
  std::string HostFolder;  // as the host names it (a text from the disk)
};

class TTWDriveList {
 public:
  // One item per entry of Drives, which must outlive the list and is never resized (a
  // list filled again after the entries were rebuilt refers to the new ones).
  void Fill(TTWRecordDrives& Drives);
  void Clear() { FItems.clear(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  const TTWDriveItem& Item(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  // A refused drive is never ticked, whatever its entry holds: the finder never searches
  // it, and the entry keeps what the settings file said.
  bool Ticked(int Index) const { return Item(Index).Enabled && Item(Index).Entry->Selected != 0; }
  // Copies the tick into the item's entry; nothing for a refused drive.
  void SetTicked(int Index, bool Ticked);
  // Some drive that can be searched is ticked.
  bool AnyTicked() const;

  // The icon for a drive of this type (GetDriveTypeA).
  static int IconFor(uint32_t DriveType);

 private:
  std::vector<TTWDriveItem> FItems;
};
