// Where a drive of a prefix leads: a table of targets, as the classification sees them
// (resolved host paths), never the host's own folders walked.
#include "platform/linux/wine_drives.h"

#include <gtest/gtest.h>

namespace {

using R = TTWDriveReach;

TEST(DriveTarget, TheHostsOwnFoldersAreRefused) {
  twl::THostPlaces places;
  places.Homes = {"/home/ann", "/srv/homes/ann"};
  places.OtherSystems = {"/home/ann/.local/share/Steam/steamapps/compatdata/400/pfx"};
  const std::string prefix = "/home/ann/.wine";
  const struct {
    const char* Target;
    TTWDriveReach Want;
  } cases[] = {
      {"/home/ann/.wine/drive_c", R::Inside},
      {"/home/ann/.wine/dosdevices/../drive_c/users", R::Inside},  // as given: not normalised
      {"/home/ann/.wine", R::Refused},                             // the prefix itself
      {"/", R::Refused},
      {"/home", R::Refused},
      {"/home/ann", R::Refused},  // the home
      {"/srv/homes/ann", R::Refused},
      {"/srv/homes", R::Refused},  // holds a home
      {"/home/bob", R::Outside},   // another user's home holds no home of this one
      {"/home/ann/Games/Tomb", R::Outside},
      {"/usr", R::Refused},
      {"/usr/share/games", R::Refused},
      {"/etc", R::Refused},
      {"/var/lib/games", R::Refused},
      {"/var", R::Refused},
      {"/boot", R::Refused},
      {"/opt/game", R::Refused},
      {"/srv/data", R::Refused},
      {"/proc/self", R::Refused},
      {"/sys/kernel", R::Refused},
      {"/dev", R::Refused},
      {"/dev/sda1", R::Refused},
      {"/run/user/1000", R::Refused},
      {"/tmp", R::Refused},
      {"/var/tmp", R::Refused},
      {"/dev/shm", R::Refused},
      {"/tmp/game", R::Outside},
      {"/var/tmp/game", R::Outside},
      {"/dev/shm/game", R::Outside},
      {"/usrlocal", R::Outside},  // a name that only begins like a system folder
      {"/mnt/games", R::Outside},
      {"/media/ann/disk", R::Outside},
      {"/home/ann/.local/share/Steam/steamapps/compatdata/400/pfx/drive_c", R::Refused},
      {"/home/ann/.local/share/Steam/steamapps/compatdata", R::Refused},  // holds one
      {"relative/path", R::Refused},
      {"", R::Refused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(twl::ClassifyDriveTarget(prefix, c.Target, places), c.Want) << c.Target;
}

TEST(DriveTarget, APrefixUnderASharedTemporaryFolderKeepsItsDrives) {
  twl::THostPlaces places;
  places.Homes = {"/root"};
  EXPECT_EQ(twl::ClassifyDriveTarget("/tmp/t1/pfx", "/tmp/t1/pfx/drive_c", places), R::Inside);
  EXPECT_EQ(twl::ClassifyDriveTarget("/tmp/t1/pfx", "/tmp/t1/zroot", places), R::Outside);
  EXPECT_EQ(twl::ClassifyDriveTarget("/tmp/t1/pfx", "/tmp/t1", places), R::Refused);
  EXPECT_EQ(twl::ClassifyDriveTarget("/tmp/t1/pfx", "/root", places), R::Refused);
}

}  // namespace
