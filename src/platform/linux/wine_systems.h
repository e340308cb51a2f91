// Discovery of the user's Windows systems on Linux: the Wine-style prefixes of Wine itself
// (WINEPREFIX, ~/.wine), Steam's Proton (every library's compatdata/<app>/pfx), Lutris
// (the prefix each game's configuration names), Bottles (each bottle) and Heroic (its
// prefixes folder and each game's configured prefix).
//
// Read-only and bounded: every file of a launcher is read only up to a size fixed per
// kind of file, every folder only up to a count of entries, and the readers have depth
// and node limits; what goes beyond is noted, never followed. Links are followed only
// while they stay inside the home folder: a system or a launcher's folder reached
// through a link that leads out of it is reported, not read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/tw_platform.h"

namespace twl {

// Whose systems, and where that user's files are: the host's by default; tests give a
// fixture home, and another user's id to see the checks of ownership.
struct TSystemsEnv {
  std::string Home;  // absolute; "" when there is none
  bool HaveWinePrefix = false;
  std::string WinePrefix;
  uid_t Uid = 0;
};
TSystemsEnv HostSystemsEnv();

// How much of each kind of file is read. A larger file is not read at all, and noted.
inline constexpr size_t kMaxLibraryFoldersBytes = 1u << 20;  // steamapps/libraryfolders.vdf
inline constexpr size_t kMaxManifestBytes = 256u << 10;      // steamapps/appmanifest_<id>.acf
inline constexpr size_t kMaxLutrisBytes = 256u << 10;        // a Lutris game's <slug>.yml
inline constexpr size_t kMaxBottleBytes = 256u << 10;        // a bottle's bottle.yml
inline constexpr size_t kMaxHeroicBytes = 1u << 20;          // GamesConfig/<app>.json
// How many entries are looked at.
inline constexpr size_t kMaxSteamLibraries = 64;
inline constexpr size_t kMaxFolderEntries = 4096;  // apps of a compatdata folder, files of a
                                                   // configuration folder, bottles, prefixes
inline constexpr size_t kMaxHeroicPrefixesPerFile = 64;
inline constexpr size_t kMaxSystems = 8192;

// Checks the folder at Path as a system the user may clean: an absolute path; reached
// through links only while they stay in the home folder; laid out as Wine lays out a
// prefix (dosdevices/, system.reg, user.reg); owned by the user; and neither it nor a
// folder above it open to changes by other users (owned by another user than root, or
// writable by group or others without the sticky bit, a group of the user's alone
// excepted). Checked on the folders as opened, from "/" down, without following links.
// Fills Path (resolved), Id, Problem and Detail; Name and Source are the caller's.
void CheckPrefixFolder(const std::string& Path, const TSystemsEnv& Env, TTWWindowsSystem& System);

// Every source in order; each folder listed once, by the first source that reaches it.
TTWSystemList FindWineSystems(const TSystemsEnv& Env);

// Whether a user name from a prefix (its registry, its profiles folder) can name a
// profile folder: one plain component, no character a Windows name cannot hold.
bool PlainProfileName(const std::string& Name);

}  // namespace twl
