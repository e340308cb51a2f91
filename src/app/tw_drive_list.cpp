#include "app/tw_drive_list.h"

#include "platform/tw_platform.h"
#include "search/tw_helper.h"

int TTWDriveList::IconFor(uint32_t DriveType) {
  if (DriveType == DRIVE_FIXED) return TW_DRIVE_ICON_FIXED;
  if (DriveType == DRIVE_REMOVABLE) return TW_DRIVE_ICON_REMOVABLE;
  return TW_DRIVE_ICON_OTHER;
}

void TTWDriveList::Fill(TTWRecordDrives& Drives) {
  FItems.clear();
  FItems.reserve(Drives.Entries.size());
  for (TTWDriveEntry& E : Drives.Entries) {
    TTWDriveItem Item;
    Item.Entry = &E;
    Item.Caption = TTWHelper::GetDriveDisplayName(E.Letter);
    Item.Icon = IconFor(Platform().GetDriveType(std::string(1, E.Letter) + ":\\"));
    FItems.push_back(std::move(Item));
  }
}

void TTWDriveList::SetTicked(int Index, bool Ticked) {
  if (Index < 0 || Index >= Count()) return;
  FItems[static_cast<size_t>(Index)].Entry->Selected = Ticked ? 1 : 0;
}

bool TTWDriveList::AnyTicked() const {
  for (const TTWDriveItem& I : FItems)
    if (I.Entry->Selected) return true;
  return false;
}
