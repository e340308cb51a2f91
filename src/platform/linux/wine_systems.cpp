/*
 * Builds the list of Wine prefixes a user has and checks each one. Candidates come from
 * WINEPREFIX, ~/.wine, and the folders and configuration files of Steam, Lutris, Bottles and
 * Heroic, which are parsed with the readers from wine_launcher_files.h. TDiscovery finds the
 * candidate paths and hands each to TChecker. TChecker resolves the path, walks it from "/"
 * without following links to judge who may change each folder, and then looks for the prefix's
 * marker files. Results are deduplicated by device and inode, then by path, and capped at
 * kMaxSystems; trouble with a launcher's own files goes into Notes rather than into Systems.
 */
#include "platform/linux/wine_systems.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include "platform/linux/host_files.h"
#include "platform/linux/wine_fs.h"
#include "platform/linux/wine_launcher_files.h"

namespace twl {

namespace {

// Byte cap for names shown in the list, applied by BoundedName.
constexpr size_t kMaxNameBytes = 256;

std::string ErrnoText(int E) {
  return std::generic_category().message(E);
}

// The lexical form of an absolute path: no ".", "..", repeated or trailing '/'.
std::string NormalPath(const std::string& P) {
  // Purely lexical: ".." drops the previous component or is dropped at the root, and links are not
  // consulted. For example, "/a/./b//../c/" gives the parts a, c and so "/a/c", while "/.." gives
  // "/". A relative input also comes out starting with '/'.
  std::vector<std::string> Parts;
  size_t I = 0;
  while (I < P.size()) {
    while (I < P.size() && P[I] == '/') ++I;
    const size_t S = I;
    while (I < P.size() && P[I] != '/') ++I;
    std::string C = P.substr(S, I - S);
    if (C.empty() || C == ".") continue;
    if (C == "..") {
      if (!Parts.empty()) Parts.pop_back();
      continue;
    }
    Parts.push_back(std::move(C));
  }
  std::string Out;
  for (const std::string& C : Parts) Out += "/" + C;
  return Out.empty() ? "/" : Out;
}

// Whole components only: "/home/ab" is not inside "/home/a", because the next character must be
// '/'. An empty Dir contains nothing and "/" contains everything.
bool InsideOrAt(const std::string& Path, const std::string& Dir) {
  if (Dir.empty()) return false;
  if (Dir == "/") return true;
  return Path == Dir || (Path.size() > Dir.size() && Path.compare(0, Dir.size(), Dir) == 0 &&
                         Path[Dir.size()] == '/');
}

// Text after the last '/': "/a/b/" gives "", which is why callers normalize first. A string with
// no '/' is returned whole.
std::string LastComponent(const std::string& Path) {
  const size_t S = Path.find_last_of('/');
  return S == std::string::npos ? Path : Path.substr(S + 1);
}

// A name from a file, cut to a length a list can show, never inside a UTF-8 sequence.
std::string BoundedName(std::string Name) {
  // Since Name is longer than kMaxNameBytes, Name[End] is valid. If byte 256 is a UTF-8
  // continuation byte, End steps back to the lead byte of that sequence, so the whole character is
  // dropped.
  if (Name.size() <= kMaxNameBytes) return Name;
  size_t End = kMaxNameBytes;
  while (End > 0 && (static_cast<unsigned char>(Name[End]) & 0xC0) == 0x80) --End;
  Name.resize(End);
  return Name;
}

// Non-empty and ASCII digits only. Used for Steam app ids and for the number after a Lutris slug.
bool IsDigits(const std::string& S) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// The name must be strictly longer than the tail, so a file named only ".yml" or ".json" is not
// kept.
bool EndsWith(const std::string& S, const char* Tail) {
  const size_t N = strlen(Tail);
  return S.size() > N && S.compare(S.size() - N, N, Tail) == 0;
}

// At most Limit names of Dir's entries ("." and ".." left out), sorted; More tells
// whether there were others.
std::vector<std::string> ListNames(int Dir, size_t Limit, bool& More,
                                   bool (*Keep)(const std::string&) = nullptr) {
  // openat on "." gives a new descriptor, so closedir does not close the caller's Dir. Any failure
  // gives an empty list with More false. Limit counts only names that Keep accepts, and sorting
  // happens after the cut, so which names survive depends on readdir order.
  std::vector<std::string> Names;
  More = false;
  const int Fd = openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return Names;
  DIR* D = fdopendir(Fd);
  if (!D) {
    close(Fd);
    return Names;
  }
  while (dirent* E = readdir(D)) {
    const std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    if (Keep && !Keep(Name)) continue;
    if (Names.size() >= Limit) {
      More = true;
      break;
    }
    Names.push_back(Name);
  }
  closedir(D);
  std::sort(Names.begin(), Names.end());
  return Names;
}

// A link is not followed, so a link to a folder does not count as a folder.
bool Exists(int Dir, const char* Name, mode_t Type) {
  struct stat S;
  return fstatat(Dir, Name, &S, AT_SYMLINK_NOFOLLOW) == 0 && (S.st_mode & S_IFMT) == Type;
}

// Whether a folder holds any part of a prefix: a folder of prefixes holds none.
bool LooksLikePrefix(int Dir) {
  // Any one of the four names is enough, of any type, without following links.
  struct stat S;
  for (const char* Name : {"dosdevices", "system.reg", "user.reg", "drive_c"})
    if (fstatat(Dir, Name, &S, AT_SYMLINK_NOFOLLOW) == 0) return true;
  return false;
}

// Holds a reference to the environment, which must outlive the checker, and caches group lookups
// for its whole lifetime.
class TChecker {
 public:
  explicit TChecker(const TSystemsEnv& Env) : FEnv(Env) {
    char Buf[PATH_MAX];
    // FRealHome stays empty when Home is relative or cannot be resolved. InsideOrAt then matches
    // nothing, so any link crossing counts as leaving home.
    if (!Env.Home.empty() && Env.Home[0] == '/' && realpath(Env.Home.c_str(), Buf)) FRealHome = Buf;
  }
  const TSystemsEnv& Env() const { return FEnv; }
  const std::string& RealHome() const { return FRealHome; }

  // Whether a link was crossed to reach Real from Lexical, to a place out of the home.
  bool LeavesHome(const std::string& Lexical, const std::string& Real) const {
    // A difference between the two paths means realpath went through a link. For example, with
    // home "/home/u", "/home/u/games" resolving to "/mnt/games" leaves home, while a link that
    // stays under home is accepted.
    return Real != Lexical && !InsideOrAt(Real, FRealHome);
  }

  // Whether others than the user (and root) may change what the folder holds.
  bool OpenToOthers(const struct stat& S, bool Above) {
    // Root and the user may own folders. The Above flag lets a sticky folder above the system,
    // such as /tmp, excuse world or group write, since others cannot remove or rename the user's
    // entries there. Group write is otherwise allowed only for a private group.
    if (S.st_uid != FEnv.Uid && S.st_uid != 0) return true;
    const bool Sticky = Above && (S.st_mode & S_ISVTX);
    if ((S.st_mode & S_IWOTH) && !Sticky) return true;
    if ((S.st_mode & S_IWGRP) && !Sticky && !PrivateGroup(S.st_gid)) return true;
    return false;
  }

  // Every output field is reset, so a reused Sys carries nothing over. Sys.Path moves through
  // three stages: as given, normalized, then resolved.
  void Check(const std::string& Path, TTWWindowsSystem& Sys) {
    Sys.Problem = TTWSystemProblem::None;
    Sys.Detail.clear();
    Sys.Id = {};
    Sys.Path = Path;
    if (Path.empty() || Path[0] != '/') {
      Sys.Problem = TTWSystemProblem::RelativePath;
      return;
    }
    const std::string Lexical = NormalPath(Path);
    Sys.Path = Lexical;
    char Buf[PATH_MAX];
    if (!realpath(Lexical.c_str(), Buf)) {
      const int E = errno;
      // A path that is not there is Missing. Other failures, such as EACCES or ELOOP, are
      // Unreadable with the errno text.
      if (E == ENOENT || E == ENOTDIR) {
        Sys.Problem = TTWSystemProblem::Missing;
      } else {
        Sys.Problem = TTWSystemProblem::Unreadable;
        Sys.Detail = ErrnoText(E);
      }
      return;
    }
    const std::string Real = Buf;
    if (LeavesHome(Lexical, Real)) {
      Sys.Problem = TTWSystemProblem::LinkOutsideHome;
      Sys.Detail = Real;
      return;
    }
    // Later problems are reported against the resolved path.
    Sys.Path = Real;
    // From "/" down through the resolved path, every folder opened without following a
    // link, and each one above the system asked who may change it.
    TFd Cur(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> Comps;
    // Splits Real into components; for "/" there are none, so the root itself becomes the system
    // checked.
    for (size_t I = 1; I < Real.size();) {
      const size_t E = std::min(Real.find('/', I), Real.size());
      Comps.push_back(Real.substr(I, E - I));
      I = E + 1;
    }
    std::string Walked = "/";
    // For "/home/u/pfx" the components are home, u, pfx. At I=0, 1 and 2 the folders "/", "/home"
    // and "/home/u" are each checked as ancestors, and the next component is opened. At I=3 Cur is
    // pfx itself and goes to CheckPrefix. If opening "/" failed, the loop never runs.
    for (size_t I = 0; Cur.Valid(); ++I) {
      struct stat S;
      if (fstat(Cur.Get(), &S) != 0) break;
      const bool Last = I == Comps.size();
      if (Last) {
        Sys.Id = {static_cast<uint64_t>(S.st_dev), static_cast<uint64_t>(S.st_ino)};
        CheckPrefix(Cur.Get(), S, Sys);
        return;
      }
      if (OpenToOthers(S, true)) {
        Sys.Problem = TTWSystemProblem::WritableByOthers;
        Sys.Detail = Walked;
        return;
      }
      const bool Final = I + 1 == Comps.size();
      // Only the system folder is opened for reading, for CheckPrefix's lookups; ancestors are
      // opened with O_PATH, which needs no read permission. O_NOFOLLOW makes a link swapped in
      // after realpath fail the open.
      const int Flags = (Final ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      TFd Next(openat(Cur.Get(), Comps[I].c_str(), Flags));
      if (!Next.Valid()) {
        const int E = errno;
        // ENOTDIR counts as NotFolder only at the final component; earlier, it means the path
        // changed underneath.
        if (E == ENOTDIR && Final) {
          Sys.Problem = TTWSystemProblem::NotFolder;
        } else if (E == ENOENT) {
          Sys.Problem = TTWSystemProblem::Missing;
        } else {
          Sys.Problem = TTWSystemProblem::Unreadable;
          // A link where the resolved path had a folder: it changed while it was checked.
          Sys.Detail =
              IsLinkError(E) || E == ENOTDIR ? "it changed while it was checked" : ErrnoText(E);
        }
        return;
      }
      Cur = std::move(Next);
      // Walked names the folder checked at the next step, so a WritableByOthers detail shows which
      // ancestor is at fault.
      Walked += (Walked.size() > 1 ? "/" : "") + Comps[I];
    }
    // Reached only when fstat fails, or when "/" could not be opened.
    Sys.Problem = TTWSystemProblem::Unreadable;
    Sys.Detail = ErrnoText(errno);
  }

 private:
  // The order is markers, then owner, then permissions. Missing lists what is absent, for example
  // "dosdevices/, user.reg". Unlike ancestors, the system folder must be owned by the user, not
  // root, and the sticky bit does not excuse it.
  void CheckPrefix(int Dir, const struct stat& S, TTWWindowsSystem& Sys) {
    std::string Missing;
    if (!Exists(Dir, "dosdevices", S_IFDIR)) Missing += "dosdevices/";
    for (const char* Name : {"system.reg", "user.reg"})
      if (!Exists(Dir, Name, S_IFREG)) Missing += std::string(Missing.empty() ? "" : ", ") + Name;
    if (!Missing.empty()) {
      Sys.Problem = TTWSystemProblem::NotPrefix;
      Sys.Detail = "missing: " + Missing;
    } else if (S.st_uid != FEnv.Uid) {
      Sys.Problem = TTWSystemProblem::NotOwned;
    } else if (OpenToOthers(S, false)) {
      Sys.Problem = TTWSystemProblem::WritableByOthers;
      Sys.Detail = Sys.Path;
    }
  }

  // A group whose write access is the user's alone: the user's own primary group with
  // no other members (the user-private-group scheme, under which umask 002 is usual).
  bool PrivateGroup(gid_t Gid) {
    // The result for each gid is cached, failures included. A group is private only when it is the
    // user's primary group and its member list names no one but the user. Lookup errors, including
    // a buffer that is too small, give false.
    const auto Known = FGroups.find(Gid);
    if (Known != FGroups.end()) return Known->second;
    bool Private = false;
    std::vector<char> Buf(16384);
    passwd Pw;
    passwd* Found = nullptr;
    if (getpwuid_r(FEnv.Uid, &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found &&
        Pw.pw_gid == Gid) {
      const std::string User = Pw.pw_name ? Pw.pw_name : "";
      group Gr;
      group* GFound = nullptr;
      std::vector<char> GBuf(65536);
      if (getgrgid_r(Gid, &Gr, GBuf.data(), GBuf.size(), &GFound) == 0 && GFound) {
        Private = true;
        for (char** M = Gr.gr_mem; M && *M; ++M)
          if (User != *M) Private = false;
      }
    }
    FGroups[Gid] = Private;
    return Private;
  }

  const TSystemsEnv& FEnv;
  std::string FRealHome;
  std::map<gid_t, bool> FGroups;
};

// Collects candidates from each source in a fixed order. Because the first copy of a duplicate is
// kept, a folder reached from several sources is listed under the earliest one.
class TDiscovery {
 public:
  explicit TDiscovery(const TSystemsEnv& Env) : FCheck(Env), FHome(Env.Home) {
    // A relative home disables every launcher search in Run. Trailing slashes are trimmed so
    // joined paths get a single '/'.
    if (!FHome.empty() && FHome[0] != '/') FHome.clear();
    while (FHome.size() > 1 && FHome.back() == '/') FHome.pop_back();
  }

  TTWSystemList Run() {
    const TSystemsEnv& Env = FCheck.Env();
    // WINEPREFIX goes first, so it wins deduplication. A relative value keeps its text as the
    // name, and Check marks it RelativePath.
    if (Env.HaveWinePrefix && !Env.WinePrefix.empty()) {
      TTWWindowsSystem S = System(TTWSystemSource::WinePrefix, Env.WinePrefix);
      S.Name = BoundedName(LastComponent(S.Path[0] == '/' ? NormalPath(S.Path) : S.Path));
      Add(std::move(S));
    }
    if (!FHome.empty()) {
      struct stat St;
      // ~/.wine is considered only when something of any type is there, a link included; Check
      // then decides what it is.
      if (lstat((FHome + "/.wine").c_str(), &St) == 0) {
        TTWWindowsSystem S = System(TTWSystemSource::Wine, FHome + "/.wine");
        S.Name = "Wine";
        Add(std::move(S));
      }
      FindSteam();
      FindLutris();
      FindBottles();
      FindHeroic();
    }
    // The list is moved out, so the object hands over its results once.
    return std::move(FOut);
  }

 private:
  TTWWindowsSystem System(TTWSystemSource Source, const std::string& Path) {
    TTWWindowsSystem S;
    S.Source = Source;
    FCheck.Check(Path, S);
    return S;
  }

  // Deduplication is by device and inode when the check got that far, and by path in every case,
  // including systems with problems. The first system past kMaxSystems leaves one TooMany note;
  // FFull then drops all later systems silently.
  void Add(TTWWindowsSystem S) {
    if (FFull) return;
    if (S.Id.Valid()) {
      if (std::find(FSeen.begin(), FSeen.end(), S.Id) != FSeen.end()) return;
      FSeen.push_back(S.Id);
    }
    if (std::find(FSeenPaths.begin(), FSeenPaths.end(), S.Path) != FSeenPaths.end()) return;
    FSeenPaths.push_back(S.Path);
    if (FOut.Systems.size() >= kMaxSystems) {
      Note(S.Source, S.Path, TTWSystemProblem::TooMany,
           "no more than " + std::to_string(kMaxSystems) + " systems are listed");
      FFull = true;
      return;
    }
    FOut.Systems.push_back(std::move(S));
  }

  // Records trouble with a launcher's folder or file, kept apart from the systems list.
  void Note(TTWSystemSource Source, const std::string& Path, TTWSystemProblem Problem,
            std::string Detail = {}) {
    FOut.Notes.push_back({Source, Path, Problem, std::move(Detail)});
  }

  // "~/x" and "~" as the home folder's.
  std::string Expand(const std::string& P) const {
    // Only "~" and "~/..." are expanded; "~user/x" and other forms are returned unchanged.
    if (P == "~") return FHome;
    if (P.size() >= 2 && P[0] == '~' && P[1] == '/') return FHome + P.substr(1);
    return P;
  }

  // A launcher's folder, read-only. Nothing there is no news; a folder reached through
  // a link out of the home folder, or one that cannot be read, is noted.
  TFd OpenFolder(TTWSystemSource Source, const std::string& Path, std::string* RealOut = nullptr) {
    // realpath runs first, to catch links that leave home, and the resolved path is then opened
    // without following a final link. A missing folder is silent. RealOut is set only on success,
    // and callers build their note paths from it.
    if (Path.empty() || Path[0] != '/') {
      Note(Source, Path, TTWSystemProblem::RelativePath);
      return TFd();
    }
    char Buf[PATH_MAX];
    const std::string Lexical = NormalPath(Path);
    if (!realpath(Lexical.c_str(), Buf)) {
      if (errno != ENOENT && errno != ENOTDIR)
        Note(Source, Lexical, TTWSystemProblem::Unreadable, ErrnoText(errno));
      return TFd();
    }
    const std::string Real = Buf;
    if (FCheck.LeavesHome(Lexical, Real)) {
      Note(Source, Lexical, TTWSystemProblem::LinkOutsideHome, Real);
      return TFd();
    }
    TFd F(open(Real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!F.Valid()) {
      if (errno != ENOENT && errno != ENOTDIR)
        Note(Source, Lexical, TTWSystemProblem::Unreadable, ErrnoText(errno));
      return TFd();
    }
    if (RealOut) *RealOut = Real;
    return F;
  }

  // Opens a child folder without following a link; failure gives an invalid TFd and no note.
  TFd OpenSub(int Dir, const char* Name) {
    return TFd(openat(Dir, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }

  // One file of a launcher, a regular file of at most Limit bytes, never through a link
  // and never waiting on a FIFO. False when it is not there (silently) or was not read
  // (noted under Path).
  bool ReadFile(TTWSystemSource Source, int Dir, const std::string& Name, const std::string& Path,
                size_t Limit, std::string& Data) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, which fstat then refuses as not a regular
    // file. O_NOFOLLOW makes a link fail with an error reported as "it is a link". Only ENOENT is
    // silent.
    TFd F(openat(Dir, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!F.Valid()) {
      if (errno != ENOENT)
        Note(Source, Path, TTWSystemProblem::Unreadable,
             IsLinkError(errno) ? "it is a link" : ErrnoText(errno));
      return false;
    }
    struct stat S;
    if (fstat(F.Get(), &S) != 0 || !S_ISREG(S.st_mode)) {
      Note(Source, Path, TTWSystemProblem::Unreadable, "not a regular file");
      return false;
    }
    const std::string Bound = "read up to " + std::to_string(Limit) + " bytes";
    // The stat size is checked first. ReadAllFromFd's own bound then catches a file that grew
    // after the stat.
    if (static_cast<uint64_t>(S.st_size) > Limit) {
      Note(Source, Path, TTWSystemProblem::TooLarge,
           std::to_string(static_cast<uint64_t>(S.st_size)) + " bytes; " + Bound);
      return false;
    }
    if (!ReadAllFromFd(F.Get(), Data, Limit)) {
      Note(Source, Path, TTWSystemProblem::TooLarge, Bound);
      return false;
    }
    return true;
  }

  // Runs one reader and turns its failure into a Malformed note that carries the reader's message.
  bool Parse(bool (*Reader)(std::string_view, TConfigTree&, std::string&), TTWSystemSource Source,
             const std::string& Path, const std::string& Data, TConfigTree& Tree) {
    std::string Error;
    if (Reader(Data, Tree, Error)) return true;
    Note(Source, Path, TTWSystemProblem::Malformed, Error);
    return false;
  }

  // Notes a folder listing that ListNames cut at kMaxFolderEntries.
  void TooMany(TTWSystemSource Source, const std::string& Path) {
    Note(Source, Path, TTWSystemProblem::TooMany,
         "the first " + std::to_string(kMaxFolderEntries) + " were looked at");
  }

  // --- Steam: each library's steamapps/compatdata/<app>/pfx, named by its manifest.
  void FindSteam() {
    // Works in two phases: first gather the Steam roots and the libraries their libraryfolders.vdf
    // lists, then scan each library's compatdata.
    struct TLibrary {
      std::string Real;
      TFd Fd;
      TTWFileId Id;
    };
    std::vector<TLibrary> Libraries;
    bool Capped = false;
    // Libraries are keyed by device and inode, so two roots reaching one folder, for example
    // through a link, give one library. The cap note is written only once.
    auto library = [&](TFd Fd, const std::string& Real) {
      struct stat S;
      if (!Fd.Valid() || fstat(Fd.Get(), &S) != 0) return;
      const TTWFileId Id{static_cast<uint64_t>(S.st_dev), static_cast<uint64_t>(S.st_ino)};
      for (const TLibrary& L : Libraries)
        if (L.Id == Id) return;
      if (Libraries.size() >= kMaxSteamLibraries) {
        if (!Capped)
          Note(TTWSystemSource::Steam, Real, TTWSystemProblem::TooMany,
               "no more than " + std::to_string(kMaxSteamLibraries) + " libraries are read");
        Capped = true;
        return;
      }
      Libraries.push_back({Real, std::move(Fd), Id});
    };
    const std::string Flatpak = FHome + "/.var/app/com.valvesoftware.Steam";
    for (const std::string& Root : {FHome + "/.steam/steam", FHome + "/.local/share/Steam",
                                    Flatpak + "/.local/share/Steam", Flatpak + "/data/Steam"}) {
      std::string Real;
      TFd F = OpenFolder(TTWSystemSource::Steam, Root, &Real);
      if (!F.Valid()) continue;
      // steamapps is opened before the descriptor is moved into the library. The root counts as a
      // library even when its libraryfolders.vdf is missing or malformed.
      TFd Apps = OpenSub(F.Get(), "steamapps");
      library(std::move(F), Real);
      std::string Data;
      const std::string Vdf = Real + "/steamapps/libraryfolders.vdf";
      TConfigTree Tree;
      if (!Apps.Valid() ||
          !ReadFile(TTWSystemSource::Steam, Apps.Get(), "libraryfolders.vdf", Vdf,
                    kMaxLibraryFoldersBytes, Data) ||
          !Parse(ParseVdf, TTWSystemSource::Steam, Vdf, Data, Tree))
        continue;
      // Each listed path goes through OpenFolder, so one reached through a link out of home is
      // noted and skipped. Reading stops once the cap is hit.
      for (const std::string& Path : SteamLibraryPaths(Tree)) {
        std::string LibReal;
        TFd L = OpenFolder(TTWSystemSource::Steam, Path, &LibReal);
        if (L.Valid()) library(std::move(L), LibReal);
        if (Capped) break;
      }
    }
    for (const TLibrary& L : Libraries) {
      TFd Apps = OpenSub(L.Fd.Get(), "steamapps");
      TFd Compat = Apps.Valid() ? OpenSub(Apps.Get(), "compatdata") : TFd();
      if (!Compat.Valid()) continue;
      bool More = false;
      std::vector<std::string> Ids = ListNames(Compat.Get(), kMaxFolderEntries, More,
                                               [](const std::string& N) { return IsDigits(N); });
      if (More) TooMany(TTWSystemSource::Steam, L.Real + "/steamapps/compatdata");
      // Numeric order without conversion: shorter ids come first, so "99" sorts before "100".
      std::sort(Ids.begin(), Ids.end(), [](const std::string& A, const std::string& B) {
        return A.size() != B.size() ? A.size() < B.size() : A < B;
      });
      for (const std::string& App : Ids) {
        struct stat S;
        // An app folder with no pfx entry, of any type, is skipped silently before any check is
        // made.
        if (fstatat(Compat.Get(), (App + "/pfx").c_str(), &S, AT_SYMLINK_NOFOLLOW) != 0) continue;
        TTWWindowsSystem Sys =
            System(TTWSystemSource::Steam, L.Real + "/steamapps/compatdata/" + App + "/pfx");
        std::string Data, Name;
        const std::string Manifest = "appmanifest_" + App + ".acf";
        TConfigTree Tree;
        // A manifest that is missing or unreadable only loses the name; the system is still added
        // as "Steam app <id>".
        if (ReadFile(TTWSystemSource::Steam, Apps.Get(), Manifest,
                     L.Real + "/steamapps/" + Manifest, kMaxManifestBytes, Data) &&
            Parse(ParseVdf, TTWSystemSource::Steam, L.Real + "/steamapps/" + Manifest, Data, Tree))
          Name = SteamAppName(Tree);
        Sys.Name = BoundedName(Name.empty() ? "Steam app " + App : Name);
        Add(std::move(Sys));
      }
    }
  }

  // --- Lutris: the prefix each game's configuration names.
  void FindLutris() {
    const std::string Flatpak = FHome + "/.var/app/net.lutris.Lutris";
    for (const std::string& Folder :
         {FHome + "/.config/lutris/games", FHome + "/.local/share/lutris/games",
          Flatpak + "/config/lutris/games", Flatpak + "/data/lutris/games"}) {
      std::string Real;
      TFd F = OpenFolder(TTWSystemSource::Lutris, Folder, &Real);
      if (!F.Valid()) continue;
      bool More = false;
      const std::vector<std::string> Files =
          ListNames(F.Get(), kMaxFolderEntries, More,
                    [](const std::string& N) { return EndsWith(N, ".yml"); });
      if (More) TooMany(TTWSystemSource::Lutris, Real);
      for (const std::string& File : Files) {
        std::string Data;
        TConfigTree Tree;
        const std::string Path = Real + "/" + File;
        if (!ReadFile(TTWSystemSource::Lutris, F.Get(), File, Path, kMaxLutrisBytes, Data) ||
            !Parse(ParseYaml, TTWSystemSource::Lutris, Path, Data, Tree))
          continue;
        const std::string Prefix = LutrisPrefix(Tree);
        // A configuration with no prefix is not a Windows game and is skipped.
        if (Prefix.empty()) continue;  // not a Windows game
        // A relative prefix from the file stays relative and is marked RelativePath by the check.
        TTWWindowsSystem Sys = System(TTWSystemSource::Lutris, Expand(Prefix));
        // "<slug>-<seconds>.yml": the slug names the game.
        std::string Slug = File.substr(0, File.size() - 4);
        // For example, "doom-123.yml" gives the slug "doom-123" and then "doom". In "game-.yml"
        // the text after the dash is empty, and in "-12.yml" the dash is at 0, so both slugs are
        // kept whole.
        const size_t Dash = Slug.find_last_of('-');
        if (Dash != std::string::npos && Dash > 0 && IsDigits(Slug.substr(Dash + 1)))
          Slug.erase(Dash);
        Sys.Name = BoundedName(Slug);
        Add(std::move(Sys));
      }
    }
  }

  // --- Bottles: each folder of the bottles folder is a prefix, named by its bottle.yml.
  void FindBottles() {
    for (const std::string& Folder :
         {FHome + "/.local/share/bottles/bottles",
          FHome + "/.var/app/com.usebottles.bottles/data/bottles/bottles"}) {
      std::string Real;
      TFd F = OpenFolder(TTWSystemSource::Bottles, Folder, &Real);
      if (!F.Valid()) continue;
      bool More = false;
      const std::vector<std::string> Names = ListNames(F.Get(), kMaxFolderEntries, More);
      if (More) TooMany(TTWSystemSource::Bottles, Real);
      for (const std::string& Name : Names) {
        struct stat S;
        // Unlike elsewhere, this stat follows links, so a link to a folder is kept here and Check
        // then judges where it leads.
        if (fstatat(F.Get(), Name.c_str(), &S, 0) != 0 || !S_ISDIR(S.st_mode)) continue;
        TTWWindowsSystem Sys = System(TTWSystemSource::Bottles, Real + "/" + Name);
        Sys.Name = BoundedName(Name);
        // bottle.yml is read only when the check reached the folder, and from the resolved path;
        // otherwise the folder name stays as the name.
        if (Sys.Id.Valid()) {
          TFd Bottle(open(Sys.Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
          std::string Data;
          TConfigTree Tree;
          const std::string Yml = Sys.Path + "/bottle.yml";
          if (Bottle.Valid() &&
              ReadFile(TTWSystemSource::Bottles, Bottle.Get(), "bottle.yml", Yml, kMaxBottleBytes,
                       Data) &&
              Parse(ParseYaml, TTWSystemSource::Bottles, Yml, Data, Tree) &&
              !BottleName(Tree).empty())
            Sys.Name = BoundedName(BottleName(Tree));
        }
        Add(std::move(Sys));
      }
    }
  }

  // --- Heroic: its prefixes folder (Prefixes/<game>, or Prefixes/default/<game>), then
  // the prefixes the games' configurations name.
  void FindHeroic() {
    std::string Real;
    TFd F = OpenFolder(TTWSystemSource::Heroic, FHome + "/Games/Heroic/Prefixes", &Real);
    if (F.Valid()) {
      bool More = false;
      const std::vector<std::string> Names = ListNames(F.Get(), kMaxFolderEntries, More);
      if (More) TooMany(TTWSystemSource::Heroic, Real);
      for (const std::string& Name : Names) {
        TFd Child = OpenSub(F.Get(), Name.c_str());
        if (!Child.Valid()) continue;
        // A folder with any prefix marker is taken as a prefix; one with none is treated as a
        // folder of prefixes.
        if (LooksLikePrefix(Child.Get())) {
          HeroicPrefix(Real + "/" + Name);
          continue;
        }
        // A folder of prefixes, one level down and no further.
        const std::vector<std::string> Inner = ListNames(Child.Get(), kMaxFolderEntries, More);
        if (More) TooMany(TTWSystemSource::Heroic, Real + "/" + Name);
        for (const std::string& In : Inner) {
          TFd Sub = OpenSub(Child.Get(), In.c_str());
          // Inner entries that show no marker are ignored without a note.
          if (Sub.Valid() && LooksLikePrefix(Sub.Get())) HeroicPrefix(Real + "/" + Name + "/" + In);
        }
      }
    }
    for (const std::string& Folder :
         {FHome + "/.config/heroic/GamesConfig",
          FHome + "/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"}) {
      std::string ConfigReal;
      TFd C = OpenFolder(TTWSystemSource::Heroic, Folder, &ConfigReal);
      if (!C.Valid()) continue;
      bool More = false;
      const std::vector<std::string> Files =
          ListNames(C.Get(), kMaxFolderEntries, More,
                    [](const std::string& N) { return EndsWith(N, ".json"); });
      if (More) TooMany(TTWSystemSource::Heroic, ConfigReal);
      for (const std::string& File : Files) {
        std::string Data;
        TConfigTree Tree;
        const std::string Path = ConfigReal + "/" + File;
        if (!ReadFile(TTWSystemSource::Heroic, C.Get(), File, Path, kMaxHeroicBytes, Data) ||
            !Parse(ParseJson, TTWSystemSource::Heroic, Path, Data, Tree))
          continue;
        std::vector<std::string> Prefixes = HeroicPrefixes(Tree);
        // Caps how many prefixes one Heroic file may add.
        if (Prefixes.size() > kMaxHeroicPrefixesPerFile) {
          Note(TTWSystemSource::Heroic, Path, TTWSystemProblem::TooMany,
               "the first " + std::to_string(kMaxHeroicPrefixesPerFile) + " were looked at");
          Prefixes.resize(kMaxHeroicPrefixesPerFile);
        }
        for (const std::string& P : Prefixes) HeroicPrefix(Expand(P));
      }
    }
  }

  // Names the system by the last component of the normalized path; a relative path is named as it
  // stands.
  void HeroicPrefix(const std::string& Path) {
    TTWWindowsSystem Sys = System(TTWSystemSource::Heroic, Path);
    Sys.Name = BoundedName(LastComponent(Path[0] == '/' ? NormalPath(Path) : Path));
    Add(std::move(Sys));
  }

  TChecker FCheck;
  std::string FHome;
  TTWSystemList FOut;
  // Device and inode pairs of systems already added.
  std::vector<TTWFileId> FSeen;
  // Paths already added, checked even when no id was obtained.
  std::vector<std::string> FSeenPaths;
  bool FFull = false;
};

}  // namespace

// HOME is used when it is absolute, and otherwise the passwd home. If neither is absolute, Home
// stays empty and only WINEPREFIX is looked at. An empty WINEPREFIX counts as unset.
TSystemsEnv HostSystemsEnv() {
  TSystemsEnv Env;
  Env.Uid = getuid();
  const char* H = getenv("HOME");
  if (H && H[0] == '/') {
    Env.Home = H;
  } else {
    std::vector<char> Buf(16384);
    passwd Pw;
    passwd* Found = nullptr;
    if (getpwuid_r(Env.Uid, &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found && Pw.pw_dir &&
        Pw.pw_dir[0] == '/')
      Env.Home = Pw.pw_dir;
  }
  if (const char* P = getenv("WINEPREFIX"); P && *P) {
    Env.HaveWinePrefix = true;
    Env.WinePrefix = P;
  }
  return Env;
}

// A new checker for each call, so the group cache is not kept between calls.
void CheckPrefixFolder(const std::string& Path, const TSystemsEnv& Env, TTWWindowsSystem& System) {
  TChecker(Env).Check(Path, System);
}

// A new discovery for each call, so no seen lists carry over.
TTWSystemList FindWineSystems(const TSystemsEnv& Env) {
  return TDiscovery(Env).Run();
}

bool PlainProfileName(const std::string& Name) {
  // The name must be non-empty, at most 255 bytes, and not "." or "..". Bytes of 0x80 and above
  // pass, so UTF-8 names are accepted.
  if (Name.empty() || Name.size() > 255 || Name == "." || Name == "..") return false;
  // The control-character test comes first and also catches NUL, which strchr would otherwise
  // match as the string's terminator.
  for (unsigned char C : Name)
    if (C < 0x20 || C == 0x7F || strchr("\\/:*?\"<>|", C)) return false;
  return true;
}

}  // namespace twl
