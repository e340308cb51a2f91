// The destructive services: delete, remove, move to the trash, open for overwriting. Each
// reaches the parent folder through descriptors without following links, looks at the
// last component without following it, and acts relative to the parent descriptor.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/wine_fs.h"
#include "platform/tw_platform.h"

namespace twl {

inline constexpr int32_t kErrFileNotFound = 2;
inline constexpr int32_t kErrPathNotFound = 3;
inline constexpr int32_t kErrAccessDenied = 5;
inline constexpr int32_t kErrNotSameDevice = 0x11;
inline constexpr int32_t kErrDirNotEmpty = 0x91;

// What the other processes hold open: the (device, inode) of every regular file and
// folder behind their descriptors, their working folders and their mapped files, read
// from /proc. Processes whose entries cannot be read (another user's, for an ordinary
// user) are passed over; this process is never counted.
class TOpenFiles {
 public:
  void Scan(const std::string& ProcDir = "/proc");
  bool Contains(const TStatInfo& St) const;
  size_t Count() const { return FIds.size(); }
  size_t Processes() const { return FProcesses; }

 private:
  std::vector<std::pair<uint64_t, uint64_t>> FIds;  // sorted
  size_t FProcesses = 0;
};

// The locks the host holds on files, all owners (/proc/locks): the (device, inode) of each
// record lock (POSIX, OFD), flock lock, lease or delegation, and of each lock waited for.
class TLockTable {
 public:
  // False when the table cannot be read whole; it is then empty.
  bool Read(const char* Path = "/proc/locks");
  // Lines "id: [-> ]KIND MODE ... MAJOR:MINOR:INODE start end", the device numbers in hex.
  void Parse(const std::string& Text);
  bool Contains(const TStatInfo& St) const;
  size_t Count() const { return FIds.size(); }

 private:
  std::vector<std::pair<uint64_t, uint64_t>> FIds;  // sorted
  std::string FText;
};

// The object a destructive service acts on.
struct TTarget {
  char Letter = 0;
  std::shared_ptr<TFd> Parent;       // the folder holding it, reached without following links
  std::string Name;                  // on-disk spelling of the last component
  std::vector<std::string> Spelled;  // on-disk spelling of the folders above it
  TStatInfo St, ParentSt;
  int Err = 0;  // errno when Reach fails; ENOTDIR/ENOENT above the last component
  bool ParentMissing = false;
  std::string Path;         // as asked
  uint64_t Generation = 0;  // the level of a run's folder chain it was reached through; 0: none
};
bool ReachForChange(const std::string& PrefixDir, const std::string& Path, TTarget& T);

class TDeleteRun;

// The services. Each checks on the descriptor of the object itself that it is the object
// looked at, on its folder's mount and no mount point, and not in use elsewhere: in Open,
// or holding a record lock (fcntl, lockf, OFD) or flock lock of another owner. Open null
// skips the in-use checks altogether (for measuring what they cost). With Run, the object
// is reached through the folders the run keeps (see TDeleteRun).
bool WineDeleteFile(const std::string& PrefixDir, const std::string& Path,
                    const TTWFileId& Expected, const TOpenFiles* Open, TDeleteRun* Run = nullptr);
bool WineRemoveDirectory(const std::string& PrefixDir, const std::string& Path,
                         const TTWFileId& Expected, const TOpenFiles* Open,
                         TDeleteRun* Run = nullptr);
TTWOpenResult WineOpenForOverwrite(const std::string& PrefixDir, const std::string& Path,
                                   const TTWFileId& Expected, std::unique_ptr<TTWFile>& File,
                                   const TOpenFiles* Open, TDeleteRun* Run = nullptr);
// Moves the object into a trash that can take it without copying: the home trash HomeTrash
// (when it is on the object's file system), else the trash at the top of the object's
// mount ($topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky bit,
// else $topdir/.Trash-$uid). HomeTrash "" means there is no home trash. When no trash can
// take the object it stays where it is: nothing is ever deleted instead.
int32_t WineMoveToTrash(const std::string& PrefixDir, const std::string& HomeTrash,
                        const std::string& Path, bool IsDirectory, const TTWFileId& Expected,
                        const TOpenFiles* Open, TDeleteRun* Run = nullptr);

// What a deletion run keeps from one object to the next, on the thread that deletes: the
// chain of folders from a drive root down to the folder last worked in, each opened
// relative to the one above without following links, on the drive's mount, and watched
// (inotify) for being moved or removed; and the trash folders once opened. The next
// object of the same folder then costs only the checks on itself. A folder of the chain
// that moves drops the chain: the next object is reached afresh from its drive root, and
// an object reached before through the moved folder is removed only while its path still
// leads to that folder. Where the host cannot watch folders, every object is reached
// afresh, as without a run.
class TDeleteRun {
 public:
  // Test seam: runs that keep no chain, as on a host that cannot watch folders.
  static std::atomic<bool> NoWatch;

  TDeleteRun(std::string PrefixDir, std::string HomeTrash);
  ~TDeleteRun();
  TDeleteRun(const TDeleteRun&) = delete;
  TDeleteRun& operator=(const TDeleteRun&) = delete;

  const std::string& PrefixDir() const { return FPrefix; }
  const std::string& HomeTrashDir() const { return FHomeTrash; }
  // ReachForChange, through the chain. Settled: first look whether a folder of the chain
  // moved (without, a target reached through a moved folder is caught by FolderInPlace).
  // With Held, the object itself is opened as a path (O_PATH: nothing of it is opened, so a
  // device or FIFO feels nothing) and T.St is what that descriptor says; Held stays invalid
  // when T was reached afresh instead.
  bool Reach(const std::string& Path, TTarget& T, bool Settled = true, TFd* Held = nullptr);
  // Whether T's folder is still where T was reached through: nothing of the chain moved
  // since, or the path still leads to that folder. Otherwise LastFailure says why.
  bool FolderInPlace(const TTarget& T);
  // Whether T's name still holds the object T was reached as: no name of its folder bound
  // anew since (watched), or a look at it says so. Otherwise LastFailure says why.
  bool NameInPlace(const TTarget& T);
  // The folder T is about to be removed or moved: it leaves the chain first.
  void Leave(const TTarget& T);
  // The trash folders, opened once a run (see WineMoveToTrash).
  struct TTrashDirs {
    TFd Files, Info;
  };
  // The home trash when it lies on the file system Dev; null when it does not, or (Failed)
  // when its folders cannot be opened.
  TTrashDirs* HomeTrash(uint64_t Dev, bool& Failed);
  // The trash at the top of the mount the folder PSt lies on; null when there is none.
  TTrashDirs* TopTrash(const TStatInfo& PSt);
  // A burst: the files about to be prepared one after the other, before any of them goes,
  // are probed for locks in one read of the host's lock table, taken here. The table
  // serves the burst's preparations (LocksFor) until the first of its files goes.
  void BeginBurst();
  void EndBurst() { FLocksFresh = false; }
  // The burst's lock table, when it is fresh and its keys are those the folder PSt's
  // objects show: a local file system whose device number is its mount's own (not a
  // network or FUSE file system, whose locks may be held elsewhere, nor a btrfs subvolume
  // or an overlay, whose objects show other numbers). Null: probe each file itself.
  const TLockTable* LocksFor(const TStatInfo& PSt);
  // Whether the chain is kept (the host can watch folders), for tests.
  bool Watching() const { return FWatch.Valid(); }

 private:
  struct TLevel {
    std::string Win;   // the component as paths give it
    std::string Unix;  // its spelling on disk
    std::shared_ptr<TFd> Fd;
    TStatInfo St;
    int Wd = -1;
    uint64_t Id = 0;     // unique in the run
    bool Names = false;  // watched for names bound anew (the folder worked in)
  };
  bool Drain();
  void Truncate(size_t Levels);
  int Watch(int Fd, bool Names);

  std::string FPrefix, FHomeTrash;
  TFd FWatch;
  char FLetter = 0;
  std::vector<TLevel> FChain;         // [0] the drive root
  std::vector<std::string> FRebound;  // names of the folder worked in bound anew
  uint64_t FLevels = 0;
  bool FHomeTried = false, FHomeFailed = false;
  std::unique_ptr<TTrashDirs> FHome;
  uint64_t FHomeDev = 0;
  std::vector<std::pair<uint64_t, std::unique_ptr<TTrashDirs>>> FTops;  // by mount id
  TLockTable FLocks;
  bool FLocksFresh = false;
  std::vector<std::pair<uint64_t, bool>> FLockMounts;  // by mount id: whether LocksFor serves it
};

// A file or link made ready for DeleteFile or, with ToTrash, MoveToRecycleBin: reached
// through Run, checked (identity, kind, mount, not read-only for a deletion, not in use)
// and held open. Null when it cannot go (LastFailure says why). See TTWRemoval.
std::unique_ptr<TTWRemoval> WinePrepareRemoval(TDeleteRun& Run, const std::string& Path,
                                               bool ToTrash, const TTWFileId& Expected,
                                               const TOpenFiles* Open);

// The home trash: $XDG_DATA_HOME/Trash when that is absolute, else $HOME/.local/share/Trash;
// "" without an absolute HOME.
std::string HomeTrashDir(const char* XdgDataHome, const char* Home);
// Percent-encoding of a .trashinfo Path: bytes <= 0x20, >= 0x7F and ^&`{}|[]'<>\#%"+.
std::string TrashPathEncode(const std::string& Bytes);

}  // namespace twl
