/*
 * Builds one item per drive entry, with its caption, icon and where the drive leads. A tick is
 * written straight into the item's entry. Items hold pointers into Drives.Entries, so clearing
 * first keeps no item of an earlier fill.
 */
#include "app/tw_drive_list.h"

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/tw_shown_text.h"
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
    Item.Caption = InterfaceText(TTWHelper::GetDriveDisplayName(E.Letter));
    // The root path is the letter, a colon and a backslash, e.g. "C:\".
    Item.Icon = IconFor(Platform().GetDriveType(std::string(1, E.Letter) + ":\\"));
    const TTWDriveWhere Where = Platform().DriveWhere(E.Letter);
    Item.Reach = Where.Reach;
    Item.HostFolder = Where.HostFolder;
    const std::string Shown = ShownText(InterfaceText(Where.HostFolder));
    if (Where.Reach == TTWDriveReach::Refused) {
      Item.Enabled = false;
      Item.Reason = FormatText(Translate("%s, outside this Windows system"), {Shown});
    } else if (Where.Reach == TTWDriveReach::Outside) {
      Item.Reason = Shown;
    }
    FItems.push_back(std::move(Item));
  }
}

void TTWDriveList::SetTicked(int Index, bool Ticked) {
  // Out-of-range or refused indexes are ignored, so a refused drive's entry keeps its setting.
  if (Index < 0 || Index >= Count() || !Item(Index).Enabled) return;
  FItems[static_cast<size_t>(Index)].Entry->Selected = Ticked ? 1 : 0;
}

bool TTWDriveList::AnyTicked() const {
  for (const TTWDriveItem& I : FItems)
    if (I.Enabled && I.Entry->Selected) return true;
  return false;
}
