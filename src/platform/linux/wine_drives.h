// Where a drive of a Wine prefix leads. A prefix made by Wine maps Z: to the host's root,
// and any drive may lead anywhere: a drive that leads into the host's own folders (its
// root, the homes, its system and shared temporary folders, another Windows system) is
// never searched, so that no mask reaches the user's own files; one that leads to some
// other folder (a game folder, a second disk) may be, when the user asks.
#pragma once

#include <string>
#include <vector>

#include "platform/tw_platform.h"

namespace twl {

struct THostPlaces {
  std::vector<std::string> Homes;         // the user's home folder(s), resolved
  std::vector<std::string> OtherSystems;  // other Windows systems (prefix folders), resolved
};

// Target is the drive's folder, an absolute host path with every link resolved; Prefix
// the prefix folder, resolved too.
TTWDriveReach ClassifyDriveTarget(const std::string& Prefix, const std::string& Target,
                                  const THostPlaces& Places);

// Whether Path is Folder or lies below it (both absolute and normal, no trailing '/').
bool PathWithin(const std::string& Path, const std::string& Folder);

}  // namespace twl
