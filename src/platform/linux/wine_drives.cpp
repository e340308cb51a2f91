#include "platform/linux/wine_drives.h"

namespace twl {

bool PathWithin(const std::string& Path, const std::string& Folder) {
  if (Folder == "/") return !Path.empty() && Path[0] == '/';
  return Path.size() >= Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 &&
         (Path.size() == Folder.size() || Path[Folder.size()] == '/');
}

namespace {

// The host's own folders: never a drive, nor anything in them.
const char* const kSystemFolders[] = {"/usr", "/etc",  "/var", "/boot", "/opt",
                                      "/srv", "/proc", "/sys", "/dev",  "/run"};
// Shared folders whose subfolders may serve as a drive, but not the whole of them.
const char* const kSharedTemporary[] = {"/tmp", "/var/tmp", "/dev/shm"};

}  // namespace

TTWDriveReach ClassifyDriveTarget(const std::string& Prefix, const std::string& Target,
                                  const THostPlaces& Places) {
  if (Target.empty() || Target[0] != '/') return TTWDriveReach::Refused;
  // Strictly inside: a drive that is the prefix itself would hold its registry files.
  if (!Prefix.empty() && Target != Prefix && PathWithin(Target, Prefix))
    return TTWDriveReach::Inside;
  // The root, /home, a home or a folder holding one, and the prefix or a folder holding it.
  if (Target == "/" || Target == "/home") return TTWDriveReach::Refused;
  for (const std::string& Home : Places.Homes)
    if (!Home.empty() && PathWithin(Home, Target)) return TTWDriveReach::Refused;
  if (!Prefix.empty() && PathWithin(Prefix, Target)) return TTWDriveReach::Refused;
  for (const char* Shared : kSharedTemporary)
    if (Target == Shared) return TTWDriveReach::Refused;
  for (const char* System : kSystemFolders) {
    if (!PathWithin(Target, System)) continue;
    bool Spared = false;
    for (const char* Shared : kSharedTemporary)
      Spared = Spared || (Target != Shared && PathWithin(Target, Shared));
    if (!Spared) return TTWDriveReach::Refused;
  }
  // Another Windows system, a folder in one or a folder holding one: each is cleaned as
  // itself, never through a drive of this one.
  for (const std::string& Other : Places.OtherSystems)
    if (!Other.empty() && (PathWithin(Target, Other) || PathWithin(Other, Target)))
      return TTWDriveReach::Refused;
  return TTWDriveReach::Outside;
}

}  // namespace twl
