// The host platform on Linux: the Windows services answered over a Wine-style prefix the
// way Wine 8.0 answers them, except where that would be unsafe (Wine deletes through
// links; here nothing ever follows a link but the drive link dosdevices/x: itself).
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/linux/host_files.h"
#include "platform/linux/host_shell.h"
#include "platform/linux/wine_delete.h"
#include "platform/linux/wine_drives.h"
#include "platform/linux/wine_find.h"
#include "platform/linux/wine_folders.h"
#include "platform/linux/wine_fs.h"
#include "platform/linux/wine_ini.h"
#include "platform/linux/wine_paths.h"
#include "platform/linux/wine_registry.h"
#include "platform/linux/wine_systems.h"
#include "platform/tw_platform.h"

using namespace twl;

namespace {

// An unset variable and one set to the empty string both come back as "", so callers cannot tell
// the two apart.
std::string Env(const std::string& Name) {
  const char* V = getenv(Name.c_str());
  return V ? V : "";
}

// The lexical form of an absolute Unix path: no ".", "..", or repeated '/'.
std::string NormalUnixPath(const std::string& P) {
  // Splits P at every run of '/' and keeps a stack of components, so "/a//./b/../c/" gives "/a/c";
  // a ".." at the top is dropped ("/../x" gives "/x"), and an empty result becomes "/". Nothing is
  // looked up on disk.
  std::vector<std::string> Parts;
  size_t I = 0;
  while (I < P.size()) {
    while (I < P.size() && P[I] == '/') ++I;
    size_t S = I;
    while (I < P.size() && P[I] != '/') ++I;
    std::string C = P.substr(S, I - S);
    if (C.empty() || C == ".") continue;
    if (C == "..") {
      if (!Parts.empty()) Parts.pop_back();
      continue;
    }
    Parts.push_back(C);
  }
  std::string Out;
  for (const std::string& C : Parts) Out += "/" + C;
  return Out.empty() ? "/" : Out;
}

// The file manager answers at once or not at all; the window waits no longer than this.
constexpr int kPropertiesTimeoutMs = 3000;

// Where the kernel has the folder that Fd holds open (reached without links).
bool PathOfFd(int Fd, std::string& Path) {
  // readlink neither adds a terminating NUL nor reports truncation, so a length equal to the
  // buffer is treated as a failure rather than a cut-off path; a target that is not absolute is
  // refused too.
  char Buf[PATH_MAX];
  const std::string Link = "/proc/self/fd/" + std::to_string(Fd);
  const ssize_t N = readlink(Link.c_str(), Buf, sizeof Buf);
  if (N <= 0 || static_cast<size_t>(N) >= sizeof Buf || Buf[0] != '/') return false;
  Path.assign(Buf, static_cast<size_t>(N));
  return true;
}

// Compared against statfs's f_type in GetDriveType to override the drive type the registry or the
// letter gives.
constexpr long kIso9660 = 0x9660, kUdf = 0x15013346, kNfs = 0x6969, kProc = 0x9FA0;
constexpr long kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kSmb = 0x517B, kNcp = 0x564C;

// Every Windows path is parsed into a drive letter and components, then resolved from the drive
// root that dosdevices/x: leads to. The registry files are loaded once, on first need. A delete
// run (BeginDeleteRun to EndDeleteRun) shares one scan of other processes' open files with every
// deletion made on its own thread.
class TLinuxPlatform : public TTWPlatform {
 public:
  // The prefix WINEPREFIX names, or ~/.wine.
  TLinuxPlatform() {
    // The user name from the environment comes first; LoadRegistry later replaces it with the
    // profile name the prefix actually holds.
    FUserName = WineUserName(Env);
    Discover();
    Identify();
  }

  // A system discovery found or the user chose, checked again now; Others are kept out.
  TLinuxPlatform(const TTWWindowsSystem& System, const std::vector<TTWWindowsSystem>& Others) {
    // The chosen system is checked again from its path, and a system whose folder now has another
    // identity than when it was found is refused as Unreadable rather than silently swapped.
    FUserName = WineUserName(Env);
    FSystem = System;
    TTWWindowsSystem Now = System;
    CheckPrefixFolder(System.Path, HostSystemsEnv(), Now);
    if (Now.Usable() && System.Id.Valid() && Now.Id != System.Id) {
      Now.Problem = TTWSystemProblem::Unreadable;
      Now.Detail = "it changed since it was found";
    }
    FSystem.Path = Now.Path;
    FSystem.Problem = Now.Problem;
    FSystem.Detail = Now.Detail;
    FSystem.Id = Now.Id;
    if (Now.Usable()) {
      FPrefix = Now.Path;
      FFound = true;
    } else {
      FWhy = Now.Path + " " + SystemProblemMessage(Now.Problem, Now.Detail);
    }
    // Systems without a valid identity, and this one itself, are skipped. The rest are sorted by
    // device, then inode, and duplicates dropped. The shared list is set only when non-empty, so a
    // null pointer means "no others" to every check that reads it.
    std::vector<TTWFileId> Ids;
    for (const TTWWindowsSystem& O : Others) {
      if (!O.Id.Valid() || O.Id == Now.Id) continue;
      Ids.push_back(O.Id);
      FOtherPaths.push_back(O.Path);
    }
    std::sort(Ids.begin(), Ids.end(), [](const TTWFileId& A, const TTWFileId& B) {
      return A.Dev != B.Dev ? A.Dev < B.Dev : A.Ino < B.Ino;
    });
    Ids.erase(std::unique(Ids.begin(), Ids.end()), Ids.end());
    if (!Ids.empty())
      FCtx.OtherSystems = std::make_shared<const std::vector<TTWFileId>>(std::move(Ids));
    // Runs after FSystem.Id is set, so Identify keeps the checked identity rather than taking the
    // prefix's again.
    Identify();
  }

  // --- Drives and system folders

  uint32_t GetDriveType(const std::string& Root) override {
    char L;
    if (!DriveLetter(Root, L)) return DRIVE_NO_ROOT_DIR;
    // dosdevices itself must not be a link (O_NOFOLLOW). The 8-byte buffer only tests that the
    // drive link exists; its text is never read.
    TFd Dev(
        open((FPrefix + "/dosdevices").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    char Link[3] = {L, ':', '\0'};
    char Buf[8];
    if (FPrefix.empty() || !Dev.Valid() || readlinkat(Dev.Get(), Link, Buf, sizeof Buf) < 0)
      return DRIVE_NO_ROOT_DIR;  // a drive exists when its link does, even dangling
    // A and B default to removable, any other letter to fixed; a type set in the registry's Wine
    // Drives key wins over that default.
    const uint32_t Default = (L == 'a' || L == 'b') ? DRIVE_REMOVABLE : DRIVE_FIXED;
    const uint32_t Registry = RegistryDriveType(L);
    const uint32_t Typed = Registry ? Registry : Default;
    // This open does follow the drive link. Failing to open means an empty or dangling drive: CD
    // and removable drives still report their type, anything else reports no root.
    TFd Target(openat(Dev.Get(), Link, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Target.Valid()) {
      if (Typed == DRIVE_CDROM) return DRIVE_CDROM;
      return Typed == DRIVE_REMOVABLE ? DRIVE_REMOVABLE : DRIVE_NO_ROOT_DIR;
    }
    struct statfs Fs;
    // The file system's own type outranks the registry: a registry "hd" drive that leads onto an
    // ISO 9660 mount still reports DRIVE_CDROM.
    if (fstatfs(Target.Get(), &Fs) == 0) {
      const long T = static_cast<long>(Fs.f_type);
      if (T == kIso9660 || T == kUdf) return DRIVE_CDROM;
      if (T == kNfs || T == kCifs || T == kSmb2 || T == kSmb || T == kNcp) return DRIVE_REMOTE;
      if (T == kProc) return DRIVE_RAMDISK;
    }
    return Typed;
  }

  // Starts as Refused and changes only when the target is found inside the prefix or
  // ClassifyDriveTarget decides otherwise.
  TTWDriveWhere DriveWhere(char Letter) override {
    TTWDriveWhere Where;
    Where.Reach = TTWDriveReach::Refused;
    // OR-ing 0x20 lowercases an ASCII letter; anything that is not a letter then fails the range
    // check.
    const char L = static_cast<char>(Letter | 0x20);
    if (L < 'a' || L > 'z' || FPrefix.empty()) return Where;
    if (DriveLeadsIntoOtherSystem(L)) {
      // Another system's, though it may lie within this prefix: cleaned as itself.
      char Real[PATH_MAX];
      const std::string Link = FPrefix + "/dosdevices/" + L + ":";
      if (realpath(Link.c_str(), Real)) Where.HostFolder = Real;
      return Where;
    }
    TFd Dev(
        open((FPrefix + "/dosdevices").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    char Link[3] = {L, ':', '\0'};
    char Buf[PATH_MAX];
    // Reads one byte less than the buffer so that a link text filling it can be told apart from
    // one that was cut off.
    const ssize_t N = Dev.Valid() ? readlinkat(Dev.Get(), Link, Buf, sizeof Buf - 1) : -1;
    if (N <= 0) return Where;
    const std::string Text(Buf, static_cast<size_t>(N));
    // As the prefix spells it ("../drive_c"), so that a drive_c moved elsewhere and
    // linked back still counts as inside; or as the file system resolves it.
    const std::string Prefix = NormalUnixPath(FPrefix);
    // For example, with FPrefix "/home/u/.wine" and the link text "../drive_c", Lexical is
    // "/home/u/.wine/drive_c", which lies within the prefix and so counts as Inside. A drive
    // linked to the prefix folder itself is not inside.
    const std::string Lexical =
        NormalUnixPath(Text[0] == '/' ? Text : FPrefix + "/dosdevices/" + Text);
    if (Lexical != Prefix && PathWithin(Lexical, Prefix)) {
      Where.Reach = TTWDriveReach::Inside;
      return Where;
    }
    char Real[PATH_MAX], RealPrefix[PATH_MAX];
    if (!realpath((FPrefix + "/dosdevices/" + Link).c_str(), Real)) {
      // Leads nowhere: nothing to search, and said where it would lead.
      Where.HostFolder = Lexical;
      return Where;
    }
    Where.HostFolder = Real;
    // The prefix is resolved the same way as the target, so the two compare alike; its lexical
    // form is used only when realpath fails.
    Where.Reach = ClassifyDriveTarget(realpath(FPrefix.c_str(), RealPrefix) ? RealPrefix : Prefix,
                                      Real, Places());
    return Where;
  }

  bool GetDiskFreeSpace(const std::string& Root, uint64_t& FreeBytes,
                        uint64_t& TotalBytes) override {
    char L;
    if (!DriveLetter(Root, L)) return false;
    TFd R = OpenDriveRoot(FPrefix, L);
    struct statvfs V;
    if (!R.Valid() || fstatvfs(R.Get(), &V) != 0) return false;
    // f_bavail counts only the blocks an unprivileged user may use, so free space can be less than
    // what root would see.
    FreeBytes = static_cast<uint64_t>(V.f_bavail) * V.f_frsize;
    TotalBytes = static_cast<uint64_t>(V.f_blocks) * V.f_frsize;
    return true;
  }

  std::string GetDriveDisplayName(char Letter) override {
    // Clearing 0x20 uppercases the letter. The display name follows the type GetDriveType reports
    // for "U:\".
    char U = static_cast<char>(Letter & ~0x20);
    std::string Tail = std::string(" (") + U + ":)";
    switch (GetDriveType(std::string(1, U) + ":\\")) {
      case DRIVE_REMOVABLE:
        return ((U == 'A' || U == 'B') ? "Floppy Disk Drive" : "Removable Disk") + Tail;
      case DRIVE_CDROM:
        return "CD Drive" + Tail;
      case DRIVE_REMOTE:
        return "Network Drive" + Tail;
      case DRIVE_RAMDISK:
        return "RAM Disk" + Tail;
      case DRIVE_FIXED:
        return "Local Disk" + Tail;
      default:
        // A drive with no root, or of an unknown type, shows only as "U:".
        return std::string(1, U) + ":";
    }
  }

  std::string GetWindowsDirectory() override { return "C:\\windows"; }

  std::string GetTempPath() override {
    std::string Raw = WineTempPathRaw(Info());
    // Only a full path is resolved: GetFullPathName would take anything else relative to
    // the folder the program happens to run in. The caller refuses what comes back.
    const bool Absolute = (Raw.size() >= 3 && Raw[1] == ':' && (Raw[2] == '\\' || Raw[2] == '/')) ||
                          (Raw.size() >= 2 && Raw[0] == '\\' && Raw[1] == '\\') || Raw[0] == '/';
    if (!Absolute) return Raw;
    std::string Full;
    // When resolving fails, the raw path is kept rather than returning nothing.
    if (!GetFullPathName(Raw, Full)) Full = Raw;
    if (Full.empty() || Full.back() != '\\') Full += '\\';
    return Full;
  }

  // Path is the registry's raw Windows spelling, returned only after the folder has been checked
  // to exist on disk.
  bool GetSpecialFolderPath(int Csidl, std::string& Path) override {
    std::string Raw;
    if (!WineSpecialFolderRaw(Info(), Csidl, Raw)) return false;
    TWinPath W;
    if (!ParseWinPath(Raw, W)) return false;
    TFd Root = OpenDriveRoot(FPrefix, W.Letter);
    int Err;
    if (!Root.Valid() ||
        !ResolveDir(Root.Get(), W.Comps, W.Comps.size(), false, nullptr, Err).Valid())
      return false;  // missing, or reached only through a link
    Path = Raw;
    return true;
  }

  bool GetFullPathName(const std::string& Path, std::string& Full) override {
    auto ToDos = [this](const std::string& U, std::string& D) { return UnixToDos(U, D); };
    // The process's working folder is given in DOS form through the drive that holds it; when no
    // drive holds it, relative paths are taken from "C:\".
    std::string Cwd = "C:\\";
    char Buf[PATH_MAX];
    std::string Mapped;
    if (getcwd(Buf, sizeof Buf) && UnixToDos(Buf, Mapped)) Cwd = Mapped;
    return WineFullPathName(Path, Cwd, ToDos, Full);
  }

  // --- Enumeration

  std::unique_ptr<TTWFindHandle> FindFirst(const std::string& Pattern, bool Lazy) override {
    // 32767 characters is the longest Windows path; longer patterns are refused before any
    // parsing.
    if (Pattern.size() > 32767) return nullptr;
    size_t Sep = Pattern.find_last_of("\\/");
    if (Sep == std::string::npos) return nullptr;
    // The mask is everything after the last separator, so "C:\dir\*.txt" searches "C:\dir\" for
    // "*.txt". A pattern ending in a separator has an empty mask and is refused.
    std::string Mask = Pattern.substr(Sep + 1);
    TWinPath W;
    if (Mask.empty() || !ParseWinPath(Pattern.substr(0, Sep + 1), W)) return nullptr;
    TFd Root = OpenDriveRoot(FPrefix, W.Letter);
    if (!Root.Valid()) return nullptr;
    int Err;
    // Not below a mount point of the drive: what a listing there would show, no deletion
    // could reach (they resolve without crossing one either).
    TFd Dir = ResolveDir(Root.Get(), W.Comps, W.Comps.size(), true, nullptr, Err);
    TStatInfo St;
    // StatAt with an empty name stats the opened folder itself. Its details, and whether it is the
    // drive root (no components), go to OpenFind.
    if (!Dir.Valid() || !StatAt(Dir.Get(), "", false, St) || InOtherSystem(Dir.Get()))
      return nullptr;
    return OpenFind(std::move(Dir), St, W.Comps.empty(), Mask, Lazy, Context());
  }

  std::unique_ptr<TTWReadAhead> CreateReadAhead(std::function<bool()> Stopped) override {
    // A negative setting means "choose automatically". For example, 1 CPU gives 4 threads, 3 give
    // 12, and 8 would give 32 but are clamped to 16.
    int N = GReadAheadThreads.load(std::memory_order_relaxed);
    if (N < 0) {
      // Threads that mostly wait for the disk: four per CPU keep enough reads in flight
      // for the disk to order them (on two CPUs, cold: 8 threads 0.77x the time of 4).
      N = std::clamp(4 * static_cast<int>(UsableCpus()), 4, 16);
    }
    return twl::CreateReadAhead(std::move(Stopped), static_cast<unsigned>(N));
  }

  bool FindOne(const std::string& Path, TTWFindData& Data) override {
    TWinPath W;
    if (HasWildcards(Path) || !ParseWinPath(Path, W) || W.Comps.empty()) return false;
    // The last component is looked up inside its parent rather than resolved, so the object itself
    // may be a link and is still stat'ed without following it.
    TFd Parent = ResolveParent(W);
    std::string Name;
    TStatInfo St, PSt;
    if (!Parent.Valid() || !LookupName(Parent.Get(), W.Comps.back(), Name) ||
        !StatAt(Parent.Get(), Name.c_str(), false, St) || !StatAt(Parent.Get(), "", false, PSt))
      return false;
    // Another system's folder, or anything in one, is not part of this system.
    if (FCtx.OtherSystems &&
        (AmongIds(*FCtx.OtherSystems, St.Dev, St.Ino) || InOtherSystem(Parent.Get())))
      return false;
    // The parent's device is passed along with the object's details; the host name is then
    // converted to its Windows form, and a name that cannot be converted fails the whole lookup.
    FillDetails(Parent.Get(), PSt.Dev, Name.c_str(), Name.size(), St, Context().ShowDotFiles, Data);
    if (!WinNameOf(Name.data(), Name.size(), Data.Name)) return false;
    return true;
  }

  // --- Destruction

  bool DeleteFile(const std::string& Path, const TTWFileId& Expected) override {
    // Each of these passes the current run's snapshot of open files (or a fresh scan) and the run,
    // which is null outside a run on this thread.
    return WineDeleteFile(FPrefix, Path, Expected, OpenElsewhere().get(), RunHere());
  }
  bool RemoveDirectory(const std::string& Path, const TTWFileId& Expected) override {
    return WineRemoveDirectory(FPrefix, Path, Expected, OpenElsewhere().get(), RunHere());
  }
  int32_t MoveToRecycleBin(const std::string& Path, bool IsDirectory,
                           const TTWFileId& Expected) override {
    // Either variable may be unset; the null pointers go to HomeTrashDir as they are.
    std::string Trash = HomeTrashDir(getenv("XDG_DATA_HOME"), getenv("HOME"));
    return WineMoveToTrash(FPrefix, Trash, Path, IsDirectory, Expected, OpenElsewhere().get(),
                           RunHere());
  }
  TTWOpenResult OpenForOverwrite(const std::string& Path, const TTWFileId& Expected,
                                 std::unique_ptr<TTWFile>& File) override {
    return WineOpenForOverwrite(FPrefix, Path, Expected, File, OpenElsewhere().get(), RunHere());
  }
  void BeginDeleteRun() override {
    // The scan and the run are built before the lock is taken, so the mutex is held only for the
    // swap; the thread that begins the run is the only one RunHere will give it to.
    auto Open = std::make_shared<TOpenFiles>();
    Open->Scan();
    auto Run = std::make_unique<TDeleteRun>(FPrefix,
                                            HomeTrashDir(getenv("XDG_DATA_HOME"), getenv("HOME")));
    std::lock_guard<std::mutex> Lock(FRunMutex);
    FRunOpen = std::move(Open);
    FRun = std::move(Run);
    FRunThread = std::this_thread::get_id();
  }
  void EndDeleteRun() override {
    // Run is declared before the lock, so the lock is released first and the old run is destroyed
    // after it, outside the mutex.
    std::unique_ptr<TDeleteRun> Run;
    std::lock_guard<std::mutex> Lock(FRunMutex);
    FRunOpen.reset();
    Run = std::move(FRun);
  }
  void BeginBurst() override {
    if (TDeleteRun* Run = RunHere()) Run->BeginBurst();
  }
  std::unique_ptr<TTWRemoval> PrepareRemoval(const std::string& Path, bool ToRecycleBin,
                                             const TTWFileId& Expected) override {
    TDeleteRun* Run = RunHere();
    // Outside a run, or on a thread that did not begin it, this falls back to the base platform's
    // removal.
    if (!Run) return TTWPlatform::PrepareRemoval(Path, ToRecycleBin, Expected);
    return WinePrepareRemoval(*Run, Path, ToRecycleBin, Expected, OpenElsewhere().get());
  }

  // --- Registry and INI files

  bool RegKeyExists(TTWHive Hive, const std::string& KeyPath) override {
    // Any hive other than LocalMachine reads the user's registry.
    LoadRegistry();
    return Hive == TTWHive::LocalMachine ? FMachine.KeyExists(KeyPath) : FUser.KeyExists(KeyPath);
  }
  bool RegQueryValue(TTWHive Hive, const std::string& KeyPath, const std::string& ValueName,
                     uint32_t& Type, std::string& Data) override {
    LoadRegistry();
    const TWineRegistry& R = Hive == TTWHive::LocalMachine ? FMachine : FUser;
    return R.QueryValue(KeyPath, ValueName, Type, Data);
  }
  std::string GetPrivateProfileString(const std::string& Section, const std::string& Key,
                                      const std::string& Default,
                                      const std::string& FileName) override {
    // A bare file name is taken from the Windows folder, so "win.ini" becomes
    // "C:\windows\win.ini". A file that cannot be read is parsed as empty text, and 2048 bounds
    // the value length.
    std::string Win =
        FileName.find_first_of("\\/") == std::string::npos ? "C:\\windows\\" + FileName : FileName;
    std::string Full, Bytes;
    if (!GetFullPathName(Win, Full) || !ReadWinFile(Full, Bytes)) Bytes.clear();
    return WineProfileString(Bytes, Section, Key, Default, 2048);
  }

  std::unique_ptr<TTWIniFile> OpenIniFile(const std::string& FileName) override {
    class TIni : public TTWIniFile {
     public:
      // The bytes are indexed once, here; GetString never reads the disk again.
      explicit TIni(const std::string& Bytes) : FIndex(Bytes) {}
      std::string GetString(const std::string& Section, const std::string& Key,
                            const std::string& Default) override {
        return FIndex.Get(Section, Key, Default, 2048);
      }

     private:
      TWineIniIndex FIndex;
    };
    std::string Win =
        FileName.find_first_of("\\/") == std::string::npos ? "C:\\windows\\" + FileName : FileName;
    std::string Full, Bytes;
    if (!GetFullPathName(Win, Full) || !ReadWinFile(Full, Bytes)) Bytes.clear();
    return std::make_unique<TIni>(Bytes);
  }

  // --- The program's own files

  std::string GetProgramFileName() override { return HostProgramFileName(); }
  char HostPathDelimiter() override { return '/'; }
  bool ReadWholeFile(const std::string& HostPath, std::string& Data) override {
    return HostReadWholeFile(HostPath, Data);
  }
  bool ReadSmallFile(const std::string& HostPath, size_t Limit, std::string& Data,
                     std::string& Why) override {
    return HostReadSmallFile(HostPath, Limit, Data, Why);
  }
  bool ReplaceFile(const std::string& HostPath, const std::string& Data) override {
    return HostReplaceFile(HostPath, Data);
  }
  TSettingsFile CheckSettingsFile(const std::string& HostPath, std::string& Why) override {
    // The host check's code 1 means missing and 2 untrusted; any other code counts as present.
    switch (HostCheckSettingsFile(HostPath, Why)) {
      case 1:
        return TSettingsFile::Missing;
      case 2:
        return TSettingsFile::Untrusted;
      default:
        return TSettingsFile::Present;
    }
  }
  bool SettingsBesideProgram(const std::string& ProgramFolder) override {
    return HostSettingsBesideProgram(ProgramFolder);
  }
  bool CanWriteFolder(const std::string& HostFolder) override {
    return HostCanWriteFolder(HostFolder);
  }
  std::string GetUserConfigFolder() override { return HostUserConfigFolder(); }
  bool CreateFolders(const std::string& HostFolder) override {
    return HostCreateFolders(HostFolder);
  }

  // --- Shell: the properties sheet is the file manager's, where one answers on D-Bus.

  void OpenLink(const std::string& Target) override { HostOpenLink(Target); }
  bool ShowProperties(const std::string& Path) override {
    std::string Host;
    // Fails without asking the file manager when the Windows path has no host path; the request
    // waits at most kPropertiesTimeoutMs.
    return GetHostPath(Path, Host) && HostShowItemProperties(Host, kPropertiesTimeoutMs);
  }
  bool ShowInFolder(const std::string& Path) override {
    std::string Host;
    if (GetHostPath(Path, Host) && HostShowItems(Host, kPropertiesTimeoutMs)) return true;
    // No file manager answers, or the object is gone: its folder, if that is still there.
    const size_t Cut = Path.find_last_of('\\');
    // A path with no backslash, or one ending in one (such as "C:\"), has no folder to fall back
    // to.
    if (Cut == std::string::npos || Cut + 1 >= Path.size()) return false;
    std::string Folder = Path.substr(0, Cut);
    // A bare drive such as "C:", left over from "C:\foo", becomes its root "C:\".
    if (Folder.size() == 2 && Folder[1] == ':') Folder += '\\';
    std::string HostFolder;
    return GetHostPath(Folder, HostFolder) && HostOpenFolder(HostFolder);
  }
  bool GetHostPath(const std::string& Path, std::string& HostPath) override {
    TWinPath W;
    if (HasWildcards(Path) || !ParseWinPath(Path, W)) return false;
    if (W.Comps.empty()) {
      TFd Root = OpenDriveRoot(FPrefix, W.Letter);
      // A drive root's host path is wherever the kernel has the opened root, whatever links the
      // drive took to reach it.
      return Root.Valid() && PathOfFd(Root.Get(), HostPath);
    }
    TFd Parent = ResolveParent(W);
    std::string Name, Dir;
    if (!Parent.Valid() || !LookupName(Parent.Get(), W.Comps.back(), Name) ||
        !PathOfFd(Parent.Get(), Dir))
      return false;
    // The folder's real host location is joined with the name as it is spelled on disk; a parent
    // of "/" gives "/name", not "//name".
    HostPath = Dir == "/" ? "/" + Name : Dir + "/" + Name;
    return true;
  }
  bool GetLastWriteTime(const std::string& Path, int64_t& Seconds) override {
    TWinPath W;
    if (HasWildcards(Path) || !ParseWinPath(Path, W) || W.Comps.empty()) return false;
    TFd Parent = ResolveParent(W);
    std::string Name;
    struct stat S;
    if (!Parent.Valid() || !LookupName(Parent.Get(), W.Comps.back(), Name) ||
        fstatat(Parent.Get(), Name.c_str(), &S, AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    Seconds = static_cast<int64_t>(S.st_mtime);
    return true;
  }

  // --- Environment and clock

  std::string GetEnvironmentVariable(const std::string& Name) override { return Env(Name); }
  bool GetUserLocale(std::string& Language, std::string& Country) override {
    return HostUserLocale(Language, Country);
  }
  bool QueryPerformanceCounter(uint64_t& Counter) override {
    timespec Ts;
    if (clock_gettime(CLOCK_MONOTONIC, &Ts) != 0) return false;
    // A monotonic count in nanoseconds, not affected by changes to the wall clock.
    Counter = static_cast<uint64_t>(Ts.tv_sec) * 1000000000u + static_cast<uint64_t>(Ts.tv_nsec);
    return true;
  }
  uint32_t GetTickCount() override {
    timespec Ts;
    clock_gettime(CLOCK_MONOTONIC, &Ts);
    // Milliseconds truncated to 32 bits, so the count wraps after 2^32 ms, roughly 49.7 days, as
    // Windows's does.
    return static_cast<uint32_t>(static_cast<uint64_t>(Ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(Ts.tv_nsec) / 1000000u);
  }

  bool SystemFound(std::string& Why) override {
    Why = FWhy;
    return FFound;
  }

  // --- Windows systems

  TTWWindowsSystem CurrentSystem() override { return FSystem; }
  TTWSystemList FindSystems() override { return FindWineSystems(HostSystemsEnv()); }
  TTWWindowsSystem CheckSystem(const std::string& HostPath) override {
    const TSystemsEnv Env = HostSystemsEnv();
    TTWWindowsSystem S;
    S.Source = TTWSystemSource::Chosen;
    CheckPrefixFolder(HostPath, Env, S);
    const size_t Slash = S.Path.find_last_of('/');
    // The folder's last component names it; "/" keeps its own name. A system that discovery also
    // finds, with the same identity, takes discovery's name and source instead.
    S.Name = Slash == std::string::npos || S.Path.size() == 1 ? S.Path : S.Path.substr(Slash + 1);
    if (S.Id.Valid()) {
      for (const TTWWindowsSystem& Found : FindWineSystems(Env).Systems) {
        if (Found.Id == S.Id) {
          S.Name = Found.Name;
          S.Source = Found.Source;
          break;
        }
      }
    }
    return S;
  }
  std::unique_ptr<TTWPlatform> OpenSystem(const TTWWindowsSystem& System,
                                          const std::vector<TTWWindowsSystem>& Others) override {
    return std::make_unique<TLinuxPlatform>(System, Others);
  }

 private:
  void Discover() {
    const char* P = getenv("WINEPREFIX");
    // Problem starts as Missing, and each early return leaves the problem that applies; only a
    // complete prefix reaches None.
    FSystem.Source = P && *P ? TTWSystemSource::WinePrefix : TTWSystemSource::Wine;
    FSystem.Name = "Wine";
    FSystem.Problem = TTWSystemProblem::Missing;
    if (P && *P) {
      FSystem.Path = P;
      if (P[0] != '/') {
        FWhy = std::string("WINEPREFIX is not an absolute path: ") + P;
        FSystem.Problem = TTWSystemProblem::RelativePath;
        return;
      }
      FPrefix = P;
    } else {
      const char* H = getenv("HOME");
      if (!H || H[0] != '/') {
        FWhy = "neither WINEPREFIX nor HOME is set";
        return;
      }
      FPrefix = std::string(H) + "/.wine";
    }
    while (FPrefix.size() > 1 && FPrefix.back() == '/') FPrefix.pop_back();
    FSystem.Path = FPrefix;
    if (FSystem.Source == TTWSystemSource::WinePrefix)
      FSystem.Name = FPrefix.substr(FPrefix.find_last_of('/') + 1);
    struct stat S;
    // stat follows links, so the prefix folder itself may be reached through one; it must then
    // belong to the user who runs the program.
    if (stat(FPrefix.c_str(), &S) != 0 || !S_ISDIR(S.st_mode)) {
      FWhy = "no Windows system at " + FPrefix;
      return;
    }
    if (S.st_uid != getuid()) {
      FWhy = FPrefix + " is not owned by you";
      FSystem.Problem = TTWSystemProblem::NotOwned;
      return;
    }
    std::string Missing;
    // lstat is used for dosdevices, so a link to a folder there counts as missing; the registry
    // files are checked with stat. For example, a prefix lacking both the folder and user.reg
    // reports " dosdevices/ user.reg".
    if (lstat((FPrefix + "/dosdevices").c_str(), &S) != 0 || !S_ISDIR(S.st_mode))
      Missing += " dosdevices/";
    for (const char* F : {"system.reg", "user.reg"})
      if (stat((FPrefix + "/" + F).c_str(), &S) != 0 || !S_ISREG(S.st_mode))
        Missing += std::string(" ") + F;
    if (!Missing.empty()) {
      FWhy = "the Windows system at " + FPrefix + " is incomplete, missing:" + Missing;
      FSystem.Problem = TTWSystemProblem::NotPrefix;
      FSystem.Detail = "missing:" + Missing;
      return;
    }
    FSystem.Problem = TTWSystemProblem::None;
    FFound = true;
  }

  // The identities the enumerations keep out: the host's root's special folders, the
  // prefix folder itself.
  void Identify() {
    struct stat S;
    if (stat("/", &S) == 0) {
      FCtx.HostRootDev = S.st_dev;
      FCtx.HostRootIno = S.st_ino;
    }
    // The system's identity is the prefix folder's device and inode, taken here only when the
    // constructor did not already set a checked one.
    if (!FPrefix.empty() && stat(FPrefix.c_str(), &S) == 0) {
      FCtx.HavePrefix = true;
      FCtx.PrefixDev = S.st_dev;
      FCtx.PrefixIno = S.st_ino;
      if (!FSystem.Id.Valid())
        FSystem.Id = {static_cast<uint64_t>(S.st_dev), static_cast<uint64_t>(S.st_ino)};
    }
  }

  // Whether drive L leads into another Windows system found beside this one, told by the
  // identities of the folders around its target, so that DriveWhere refuses it even where
  // it lies within this prefix (another prefix inside this one's drive).
  bool DriveLeadsIntoOtherSystem(char L) {
    // Without other systems nothing can be refused, and the drive root is not even opened.
    if (!FCtx.OtherSystems) return false;
    TFd Root = OpenDriveRoot(FPrefix, L);
    return Root.Valid() && InOtherSystem(Root.Get());
  }

  // Whether the folder Fd holds open lies in another system: the nearest folder at or
  // above it that is a system's own folder is another one's. A prefix found inside
  // another one's drive is thereby its own, and the outer one's walks stay out of it.
  // When that cannot be told, it counts as inside.
  bool InOtherSystem(int Fd) {
    if (!FCtx.OtherSystems) return false;
    std::string Path;
    // A folder whose path cannot be read counts as inside another system, so it is kept out.
    if (!PathOfFd(Fd, Path)) return true;
    // Walks upward one component at a time. For example, with this prefix at /p and another at
    // /p/drive_c/q, a folder /p/drive_c/q/drive_c/x reaches /p/drive_c/q first and is refused,
    // while /p/drive_c/y reaches /p, this prefix, and is kept. The 4096 steps bound the walk;
    // running out of steps counts as inside.
    for (size_t Steps = 0; Steps < 4096; ++Steps) {
      struct stat S;
      if (lstat(Path.c_str(), &S) == 0) {
        if (FCtx.HavePrefix && S.st_dev == FCtx.PrefixDev && S.st_ino == FCtx.PrefixIno)
          return false;
        if (AmongIds(*FCtx.OtherSystems, S.st_dev, S.st_ino)) return true;
      }
      if (Path == "/") return false;
      const size_t Slash = Path.find_last_of('/');
      Path = Slash == 0 || Slash == std::string::npos ? "/" : Path.substr(0, Slash);
    }
    return true;
  }

  // $USER's profile, as Wine takes it; where the prefix has none for that name (Proton's
  // "steamuser", a bottle or a prefix made under another account), the one the prefix
  // names itself: its registry's USERNAME, else its only profile folder.
  std::string ProfileUserName(const std::string& EnvName) {
    // Built here instead of through Info(), which calls LoadRegistry: this runs inside
    // LoadRegistry's call_once, and entering it again from there would deadlock.
    auto info = [&](const std::string& Name) {
      TWineSystemInfo I;
      I.Machine = &FMachine;
      I.User = &FUser;
      I.UserName = Name;
      I.UnixEnv = Env;
      return I;
    };
    auto open = [&](const std::string& WinPath) {
      TWinPath W;
      int Err;
      if (!ParseWinPath(WinPath, W)) return TFd();
      TFd Root = OpenDriveRoot(FPrefix, W.Letter);
      return Root.Valid() ? ResolveDir(Root.Get(), W.Comps, W.Comps.size(), false, nullptr, Err)
                          : TFd();
    };
    // Without a prefix, or when the environment's name has a profile folder, that name is kept
    // unchanged.
    if (FPrefix.empty() || open(WineProfileDir(info(EnvName))).Valid()) return EnvName;
    std::string Named;
    if (FUser.QueryString("Volatile Environment", "USERNAME", Named)) {
      const size_t Slash = Named.find_last_of("/\\");
      // Only the part after the last separator counts, so "DOMAIN\name" gives "name"; the result
      // must pass PlainProfileName and have a profile folder.
      if (Slash != std::string::npos) Named.erase(0, Slash + 1);
      if (PlainProfileName(Named) && open(WineProfileDir(info(Named))).Valid()) return Named;
    }
    // The profile folder for the one-letter name "x", less its last two characters (the separator
    // and "x"), is the folder that holds every profile.
    std::string Dir = WineProfileDir(info("x"));
    Dir.resize(Dir.size() - 2);
    TFd Profiles = open(Dir);
    if (!Profiles.Valid()) return EnvName;
    DIR* D = fdopendir(Profiles.Release());
    if (!D) return EnvName;
    std::vector<std::string> Users;
    size_t Seen = 0;
    while (dirent* E = readdir(D)) {
      // At most 256 entries are read. Shared and default profiles, names PlainProfileName rejects,
      // and anything that is not a real folder (links included) are skipped.
      if (++Seen > 256) break;
      const std::string Name = E->d_name;
      struct stat S;
      if (!PlainProfileName(Name) || Name == "Public" || Name == "Default" ||
          Name == "Default User" || Name == "All Users" ||
          fstatat(dirfd(D), Name.c_str(), &S, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(S.st_mode))
        continue;
      Users.push_back(Name);
    }
    closedir(D);
    // Only a single candidate is taken; none or several leave the environment's name.
    return Users.size() == 1 ? Users[0] : EnvName;
  }

  void LoadRegistry() {
    // Runs once for the object, on whichever call needs the registry first. Unreadable registry
    // files leave that hive empty.
    std::call_once(FRegOnce, [this] {
      std::string Text;
      if (!FPrefix.empty() && HostReadWholeFile(FPrefix + "/system.reg", Text))
        FMachine.LoadText(Text);
      if (!FPrefix.empty() && HostReadWholeFile(FPrefix + "/user.reg", Text)) FUser.LoadText(Text);
      std::string Show;
      // ShowDotFiles counts as on when its value starts with y, Y, t, T or 1; missing or empty
      // means off.
      FShowDot = FUser.QueryString("Software\\Wine", "ShowDotFiles", Show) && !Show.empty() &&
                 std::string("yYtT1").find(Show[0]) != std::string::npos;
      // The profile name is decided here because it needs the user registry just loaded.
      FUserName = ProfileUserName(FUserName);
    });
  }

  TWineSystemInfo Info() {
    LoadRegistry();
    TWineSystemInfo I;
    I.Machine = &FMachine;
    I.User = &FUser;
    I.UserName = FUserName;
    I.UnixEnv = Env;
    return I;
  }

  TFindContext Context() {
    LoadRegistry();
    // A copy of the shared context, with the registry's dot-file setting added.
    TFindContext C = FCtx;
    C.ShowDotFiles = FShowDot;
    return C;
  }

  // "X:", "X:\" or "X:/".
  static bool DriveLetter(const std::string& Root, char& L) {
    // For example, "c:", "C:\" and "C:/" give 'c', while "C:\x" or "1:" are refused.
    if (Root.size() < 2 || Root.size() > 3 || Root[1] != ':') return false;
    if (Root.size() == 3 && Root[2] != '\\' && Root[2] != '/') return false;
    L = static_cast<char>(Root[0] | 0x20);
    return L >= 'a' && L <= 'z';
  }

  uint32_t RegistryDriveType(char L) {
    LoadRegistry();
    uint32_t Type;
    std::string Data;
    if (!FMachine.QueryValue("Software\\Wine\\Drives", std::string(1, L) + ":", Type, Data) ||
        Type != REG_SZ)
      return 0;
    while (!Data.empty() && Data.back() == '\0') Data.pop_back();
    for (char& C : Data) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C);
    if (Data == "hd") return DRIVE_FIXED;
    if (Data == "floppy") return DRIVE_REMOVABLE;
    if (Data == "cdrom") return DRIVE_CDROM;
    if (Data == "network") return DRIVE_REMOTE;
    if (Data == "ramdisk") return DRIVE_RAMDISK;
    return 0;
  }

  TFd ResolveParent(const TWinPath& W) {
    TFd Root = OpenDriveRoot(FPrefix, W.Letter);
    int Err;
    if (!Root.Valid()) return TFd();
    // Resolves all components but the last. Callers make sure there is at least one component,
    // since an empty list would make the count wrap around.
    return ResolveDir(Root.Get(), W.Comps, W.Comps.size() - 1, false, nullptr, Err);
  }

  bool ReadWinFile(const std::string& Path, std::string& Bytes) {
    TWinPath W;
    if (!ParseWinPath(Path, W) || W.Comps.empty()) return false;
    TFd Parent = ResolveParent(W);
    std::string Name;
    if (!Parent.Valid() || !LookupName(Parent.Get(), W.Comps.back(), Name)) return false;
    // O_NONBLOCK keeps the open from hanging on a FIFO, O_NOFOLLOW refuses a link, and only
    // regular files of at most 64 MiB are read.
    TFd F(openat(Parent.Get(), Name.c_str(),
                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat S;
    if (!F.Valid() || fstat(F.Get(), &S) != 0 || !S_ISREG(S.st_mode) || S.st_size > (64 << 20))
      return false;
    return twl::ReadAllFromFd(F.Get(), Bytes, 64u << 20);
  }

  // A Unix path to the drive whose target holds it, the most specific drive winning.
  bool UnixToDos(const std::string& Unix, std::string& Dos) {
    if (Unix.empty() || Unix[0] != '/' || FPrefix.empty()) return false;
    char Real[PATH_MAX];
    // The path is resolved on disk when it exists; otherwise its lexical form is used.
    std::string Path = realpath(Unix.c_str(), Real) ? std::string(Real) : NormalUnixPath(Unix);
    size_t Best = 0;
    char BestLetter = 0;
    // Every drive is tried, and the longest target that holds the path wins. For example, with C:
    // at /home/u/.wine/drive_c and Z: at /, "/home/u/.wine/drive_c/windows" becomes "C:\windows"
    // and "/etc/hosts" becomes "Z:\etc\hosts". A path equal to a drive's target gives its root,
    // "C:\".
    for (char L = 'a'; L <= 'z'; ++L) {
      std::string Link = FPrefix + "/dosdevices/" + L + ":";
      if (!realpath(Link.c_str(), Real)) continue;
      std::string T = Real;
      bool Inside =
          T == "/" || Path == T || (Path.compare(0, T.size(), T) == 0 && Path[T.size()] == '/');
      if (Inside && (BestLetter == 0 || T.size() > Best)) {
        Best = T.size();
        BestLetter = L;
      }
    }
    if (!BestLetter) return false;
    std::string Rest = Best == 1 ? Path.substr(1) : Path.substr(std::min(Path.size(), Best + 1));
    Dos = std::string(1, static_cast<char>(BestLetter & ~0x20)) + ":\\";
    for (char C : Rest) Dos += C == '/' ? '\\' : C;
    return true;
  }

  // What other processes hold open: the run's one look, or a fresh one outside a run.
  std::shared_ptr<const TOpenFiles> OpenElsewhere() {
    {
      std::lock_guard<std::mutex> Lock(FRunMutex);
      if (FRunOpen) return FRunOpen;
    }
    // Outside a run, every call scans the open files again.
    auto Open = std::make_shared<TOpenFiles>();
    Open->Scan();
    return Open;
  }

  // The user's homes, as $HOME and the password database name them, resolved; read once.
  const THostPlaces& Places() {
    std::call_once(FPlacesOnce, [this] {
      std::vector<std::string> Named;
      // $HOME counts only when absolute; the password database's home for the effective user is
      // added after it, so the same home may appear twice.
      if (const char* H = getenv("HOME"); H && H[0] == '/') Named.push_back(H);
      std::vector<char> Buf(16384);
      passwd Pw;
      passwd* Found = nullptr;
      if (getpwuid_r(geteuid(), &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found && Pw.pw_dir &&
          Pw.pw_dir[0] == '/')
        Named.push_back(Pw.pw_dir);
      for (const std::string& H : Named) {
        char Real[PATH_MAX];
        // Each home is resolved when it exists, otherwise kept in lexical form, and the other
        // systems' folders are handed over beside them.
        FPlaces.Homes.push_back(realpath(H.c_str(), Real) ? std::string(Real) : NormalUnixPath(H));
      }
      FPlaces.OtherSystems = FOtherPaths;
    });
    return FPlaces;
  }

  // Guards the single filling of FPlaces.
  std::once_flag FPlacesOnce;
  THostPlaces FPlaces;
  // What the run under way keeps between its objects; only its own thread uses it.
  TDeleteRun* RunHere() {
    std::lock_guard<std::mutex> Lock(FRunMutex);
    // Only the thread that called BeginDeleteRun gets the run; any other thread gets null and
    // works as if outside a run.
    return FRun && FRunThread == std::this_thread::get_id() ? FRun.get() : nullptr;
  }

  // Guards the three run fields below, which BeginDeleteRun and EndDeleteRun swap.
  std::mutex FRunMutex;
  // One scan of other processes' open files, shared with every deletion in the run.
  std::shared_ptr<const TOpenFiles> FRunOpen;
  std::unique_ptr<TDeleteRun> FRun;
  std::thread::id FRunThread;
  std::string FPrefix, FWhy, FUserName;
  TTWWindowsSystem FSystem;
  std::vector<std::string> FOtherPaths;  // the other systems' folders, resolved
  // True only when the prefix was checked and is usable; FWhy says why not.
  bool FFound = false;
  // Identities kept out of enumerations: the host root, this prefix and the other systems.
  TFindContext FCtx;
  std::once_flag FRegOnce;
  TWineRegistry FMachine, FUser;
  // Set only inside LoadRegistry; read through Context().
  bool FShowDot = false;
};

}  // namespace

// The default platform: the prefix that WINEPREFIX or HOME points to.
std::unique_ptr<TTWPlatform> CreateHostPlatform() {
  return std::make_unique<TLinuxPlatform>();
}
