#include "platform/linux/wine_delete.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/linux/host_files.h"

namespace twl {

namespace {

inline bool ReadOnlyMode(uint32_t Mode) {
  return (Mode & 0222) == 0;
}

// What an errno of a failed call on the object means to the user.
TTWFailure FailureOf(int E) {
  switch (E) {
    case ENOENT:
    case ENOTDIR:
      return TTWFailure::Gone;
    case EACCES:
    case EPERM:
    case EROFS:
      return TTWFailure::AccessDenied;
    case ELOOP:
    case EMLINK:
    case EXDEV:
      return TTWFailure::LinkOrMount;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return TTWFailure::InUse;
    case ENOTEMPTY:
    case EEXIST:
      return TTWFailure::NotEmpty;
    case ESTALE:
      return TTWFailure::Changed;
    default:
      return TTWFailure::Other;
  }
}

// Records why and fails.
inline bool Fail(TTWFailure F) {
  SetLastFailure(F);
  return false;
}
inline bool FailErrno(int E) {
  return Fail(FailureOf(E));
}
inline TTWOpenResult OpenFail(TTWFailure F) {
  SetLastFailure(F);
  return TTWOpenResult::Failed;
}
inline int32_t TrashFail(TTWFailure F, int32_t Code) {
  SetLastFailure(F);
  return Code;
}

// Why ReachForChange failed.
TTWFailure ReachFailure(const TTarget& T) {
  if (T.ParentMissing) return IsLinkError(T.Err) ? TTWFailure::LinkOrMount : TTWFailure::Gone;
  return FailureOf(T.Err);
}

// Why the object found at the path is not the one expected, or not of the kind asked.
TTWFailure KindFailure(const TTarget& T, const TTWFileId& Expected) {
  if (S_ISLNK(T.St.Mode) || OnOtherMount(T.St, T.ParentSt)) return TTWFailure::LinkOrMount;
  if (Expected.Valid() && !(Expected == IdOf(T.St))) return TTWFailure::Changed;
  return TTWFailure::Other;  // a device, FIFO or socket: never removed
}

bool DirIsEmpty(int Dir) {
  char Buf[4096];
  for (;;) {
    long N = syscall(SYS_getdents64, Dir, Buf, sizeof Buf);
    if (N < 0) return false;
    if (N == 0) return true;
    for (long Off = 0; Off < N;) {
      unsigned short RecLen;
      memcpy(&RecLen, Buf + Off + 16, sizeof RecLen);
      const char* Name = Buf + Off + 19;
      if (!(Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'))))
        return false;
      Off += RecLen;
    }
  }
}

class TWineFile : public TTWFile {
 public:
  explicit TWineFile(TFd Fd) : F(std::move(Fd)) {}
  bool GetSize(uint64_t& Size) override {
    struct stat S;
    if (fstat(F.Get(), &S) != 0) return false;
    Size = static_cast<uint64_t>(S.st_size);
    return true;
  }
  bool Seek(uint64_t Offset) override {
    if (Offset > static_cast<uint64_t>(INT64_MAX)) return false;
    Pos = Offset;
    return true;
  }
  uint64_t WritePieces(const uint8_t* Block, uint32_t BlockSize, uint64_t Total) override {
    if (!Block || BlockSize == 0) return 0;
    iovec V[256];
    uint64_t Done = 0;
    while (Done < Total) {
      uint64_t Off = Done % BlockSize, Left = Total - Done, Sum = 0;
      int Count = 0;
      // Every piece carries the same block; at most 1 GiB per call.
      while (Count < 256 && Left > 0 && Sum < (1u << 30)) {
        uint64_t Len = BlockSize - Off < Left ? BlockSize - Off : Left;
        V[Count].iov_base = const_cast<uint8_t*>(Block + Off);
        V[Count].iov_len = static_cast<size_t>(Len);
        ++Count;
        Left -= Len;
        Sum += Len;
        Off = 0;
      }
      ssize_t N = pwritev(F.Get(), V, Count, static_cast<off_t>(Pos));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;  // an error, or no progress: never spin
      Done += static_cast<uint64_t>(N);
      Pos += static_cast<uint64_t>(N);
    }
    return Done;
  }
  bool NextData(uint64_t From, uint64_t& Start, uint64_t& Length) override {
    uint64_t Size;
    if (!GetSize(Size) || From > static_cast<uint64_t>(INT64_MAX)) return false;
    if (From >= Size) {
      Start = Size;
      Length = 0;
      return true;
    }
    off_t D = lseek(F.Get(), static_cast<off_t>(From), SEEK_DATA);
    if (D < 0) {
      if (errno != ENXIO) return false;
      Start = Size;  // holes up to the end
      Length = 0;
      return true;
    }
    off_t H = lseek(F.Get(), D, SEEK_HOLE);
    if (H < 0) return false;
    // The size may have changed between the calls; the range stays inside what was asked.
    const uint64_t S = std::min(static_cast<uint64_t>(D), Size);
    const uint64_t E = std::min(std::max(static_cast<uint64_t>(H), S), Size);
    Start = S;
    Length = E - S;
    return true;
  }
  bool Flush() override {
    int R;
    do R = fdatasync(F.Get());
    while (R != 0 && errno == EINTR);
    return R == 0;
  }

 private:
  TFd F;
  uint64_t Pos = 0;
};

std::string RandomHex8() {
  uint32_t R = 0;
  if (getrandom(&R, sizeof R, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof R)) {
    static std::atomic<uint32_t> Counter{0};
    timespec Ts;
    clock_gettime(CLOCK_MONOTONIC, &Ts);
    R = static_cast<uint32_t>(Ts.tv_nsec) ^ (Counter.fetch_add(1) * 2654435761u) ^
        static_cast<uint32_t>(getpid());
  }
  char Buf[9];
  snprintf(Buf, sizeof Buf, "%08x", R);
  return Buf;
}

// Opens (creating as needed) a folder of the trash; never through a link.
TFd OpenTrashSub(int Trash, const char* Name) {
  if (mkdirat(Trash, Name, 0700) != 0 && errno != EEXIST) return TFd();
  return TFd(openat(Trash, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

TFd OpenTrash(const std::string& Dir) {
  if (Dir.empty() || Dir[0] != '/') return TFd();
  // Create the missing folders of the path; the home itself is the user's own.
  for (size_t Slash = Dir.find('/', 1);; Slash = Dir.find('/', Slash + 1)) {
    std::string Part = Slash == std::string::npos ? Dir : Dir.substr(0, Slash);
    if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return TFd();
    if (Slash == std::string::npos) break;
  }
  return TFd(open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

int32_t MapErr(int E) {
  switch (E) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EXDEV:
      return kErrNotSameDevice;
    case ENOTEMPTY:
      return kErrDirNotEmpty;
    default:
      return kErrAccessDenied;
  }
}

inline bool IsDigits(const char* S) {
  if (!*S) return false;
  for (; *S; ++S)
    if (*S < '0' || *S > '9') return false;
  return true;
}

// Calls Each(name) for every entry of the folder Dir but "." and "..".
template <typename TEach>
void ForEachName(int Dir, std::vector<char>& Buf, TEach&& Each) {
  for (;;) {
    long N = syscall(SYS_getdents64, Dir, Buf.data(), Buf.size());
    if (N <= 0) return;
    for (long Off = 0; Off < N;) {
      unsigned short RecLen;
      memcpy(&RecLen, Buf.data() + Off + 16, sizeof RecLen);
      const char* Name = Buf.data() + Off + 19;
      Off += RecLen;
      if (!(Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0')))) Each(Name);
    }
  }
}

// Whether another owner holds a lock on the regular file Fd that a whole-file write lock
// would meet: a record lock (fcntl, lockf, OFD; SQLite and the browsers use these) or an
// flock lock. The flock probe keeps its lock on Fd until Fd closes.
bool LockedElsewhere(int Fd) {
  struct flock L;
  memset(&L, 0, sizeof L);
  L.l_type = F_WRLCK;
  L.l_whence = SEEK_SET;
  // An OFD probe also meets the locks of this process's other descriptors.
  int R = fcntl(Fd, F_OFD_GETLK, &L);
  if (R != 0 && errno == EINVAL) {
    memset(&L, 0, sizeof L);
    L.l_type = F_WRLCK;
    L.l_whence = SEEK_SET;
    R = fcntl(Fd, F_GETLK, &L);
  }
  if (R == 0 && L.l_type != F_UNLCK) return true;
  return flock(Fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Opens the object T names, never following a link, and checks on the descriptor that
// it is the object looked at, on its folder's mount and no mount point itself.
TFd OpenChecked(const TTarget& T, int Flags, TStatInfo& St) {
  TFd F(openat(T.Parent->Get(), T.Name.c_str(), Flags | O_NOFOLLOW | O_CLOEXEC));
  if (!F.Valid()) return TFd();
  if (!StatAt(F.Get(), "", false, St) || !(IdOf(St) == IdOf(T.St))) {
    errno = ESTALE;  // not the object looked at: no second try
    return TFd();
  }
  if (OnOtherMount(St, T.ParentSt)) {
    errno = EXDEV;
    return TFd();
  }
  return F;
}

// The same for a file or link that is to be removed or moved, not written. A regular file
// is opened for reading where that is allowed, so that its locks can be probed.
TFd OpenForRemoval(const TTarget& T, TStatInfo& St, bool& Probe) {
  Probe = false;
  if (S_ISLNK(T.St.Mode)) return OpenChecked(T, O_PATH, St);
  // Without touching the access time, which would cost a write of the inode per file.
  TFd F = OpenChecked(T, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOATIME, St);
  if (!F.Valid() && errno == EPERM) F = OpenChecked(T, O_RDONLY | O_NONBLOCK | O_NOCTTY, St);
  if (F.Valid()) {
    Probe = S_ISREG(St.Mode);
    return F;
  }
  if (errno != EACCES) return TFd();
  return OpenChecked(T, O_PATH, St);  // not readable: no lock can be probed
}

bool InUse(const TOpenFiles* Open, int Fd, const TStatInfo& St, bool Probe) {
  if (!Open) return false;
  return Open->Contains(St) || (Probe && LockedElsewhere(Fd));
}

}  // namespace

// --- What other processes hold open

void TOpenFiles::Scan(const std::string& ProcDir) {
  FIds.clear();
  FProcesses = 0;
  TFd Proc(open(ProcDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!Proc.Valid()) return;
  const long Self = static_cast<long>(getpid());
  std::vector<char> Pids(32768), Fds(16384);
  std::string Maps;
  auto Note = [this](const struct stat& S) {
    if (S_ISREG(S.st_mode) || S_ISDIR(S.st_mode))
      FIds.emplace_back(static_cast<uint64_t>(S.st_dev), static_cast<uint64_t>(S.st_ino));
  };
  ForEachName(Proc.Get(), Pids, [&](const char* Pid) {
    if (!IsDigits(Pid) || atol(Pid) == Self) return;
    TFd P(openat(Proc.Get(), Pid, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!P.Valid()) return;
    TFd D(openat(P.Get(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!D.Valid()) return;  // gone, or not ours to read
    ++FProcesses;
    struct stat S;
    if (fstatat(P.Get(), "cwd", &S, 0) == 0) Note(S);
    ForEachName(D.Get(), Fds, [&](const char* Fd) {
      if (fstatat(D.Get(), Fd, &S, 0) == 0) Note(S);
    });
    // Mapped files stay in use after their descriptor is closed. A line is
    // "start-end perms offset major:minor inode path", the numbers of the device in hex.
    TFd M(openat(P.Get(), "maps", O_RDONLY | O_CLOEXEC));
    if (!M.Valid() || !ReadAllFromFd(M.Get(), Maps, 64u << 20)) return;
    for (size_t At = 0; At < Maps.size();) {
      size_t End = Maps.find('\n', At);
      if (End == std::string::npos) End = Maps.size();
      const char* L = Maps.c_str() + At;
      At = End + 1;
      for (int Field = 0; Field < 3 && L; ++Field) {
        L = strchr(L, ' ');
        if (L) ++L;
      }
      if (!L) continue;
      char* E;
      unsigned long Major = strtoul(L, &E, 16);
      if (*E != ':') continue;
      unsigned long Minor = strtoul(E + 1, &E, 16);
      if (*E != ' ') continue;
      unsigned long long Ino = strtoull(E + 1, &E, 10);
      if (Ino != 0)
        FIds.emplace_back(static_cast<uint64_t>(makedev(Major, Minor)), static_cast<uint64_t>(Ino));
    }
  });
  std::sort(FIds.begin(), FIds.end());
  FIds.erase(std::unique(FIds.begin(), FIds.end()), FIds.end());
}

bool TOpenFiles::Contains(const TStatInfo& St) const {
  return std::binary_search(FIds.begin(), FIds.end(), std::make_pair(St.Dev, St.Ino));
}

// --- The host's locks

bool TLockTable::Read(const char* Path) {
  FIds.clear();
  TFd F(open(Path, O_RDONLY | O_CLOEXEC));
  // A table past this size is read no more: each file is probed instead.
  if (!F.Valid() || !ReadAllFromFd(F.Get(), FText, 16u << 20)) return false;
  Parse(FText);
  return true;
}

void TLockTable::Parse(const std::string& Text) {
  FIds.clear();
  const char* P = Text.c_str();
  const char* const End = P + Text.size();
  while (P < End) {
    const char* Eol = static_cast<const char*>(memchr(P, '\n', static_cast<size_t>(End - P)));
    if (!Eol) Eol = End;
    // The one field of the line that reads hex:hex:decimal.
    for (const char* W = P; W < Eol;) {
      while (W < Eol && *W == ' ') ++W;
      const char* E = W;
      while (E < Eol && *E != ' ') ++E;
      uint64_t Num[3] = {0, 0, 0};
      int Part = 0, Digits = 0;
      bool Ok = E - W <= 64;
      for (const char* C = W; Ok && C < E; ++C) {
        if (*C == ':') {
          Ok = Digits > 0 && ++Part < 3;
          Digits = 0;
          continue;
        }
        int V;
        if (*C >= '0' && *C <= '9')
          V = *C - '0';
        else if (Part < 2 && (*C | 0x20) >= 'a' && (*C | 0x20) <= 'f')
          V = (*C | 0x20) - 'a' + 10;
        else
          V = -1;
        Ok = V >= 0 && Num[Part] <= (UINT64_MAX - 15) / 16;
        if (Ok) Num[Part] = Num[Part] * (Part < 2 ? 16 : 10) + static_cast<uint64_t>(V);
        ++Digits;
      }
      if (Ok && Part == 2 && Digits > 0 && Num[0] <= 0xFFFFFFFFu && Num[1] <= 0xFFFFFFFFu) {
        FIds.emplace_back(static_cast<uint64_t>(makedev(static_cast<unsigned>(Num[0]),
                                                        static_cast<unsigned>(Num[1]))),
                          Num[2]);
        break;
      }
      W = E;
    }
    P = Eol + 1;
  }
  std::sort(FIds.begin(), FIds.end());
  FIds.erase(std::unique(FIds.begin(), FIds.end()), FIds.end());
}

bool TLockTable::Contains(const TStatInfo& St) const {
  return std::binary_search(FIds.begin(), FIds.end(), std::make_pair(St.Dev, St.Ino));
}

namespace {

// LookupName and the look at what it found (not followed), in one call when the name is
// spelled as on disk.
bool LookupStat(int Dir, const std::string& WinName, std::string& Found, TStatInfo& St) {
  std::string Exact;
  if (UnixNameOf(WinName, Exact) && !Exact.empty() && Exact != "." && Exact != ".." &&
      Exact.find('/') == std::string::npos && Exact.find('\0') == std::string::npos &&
      StatAt(Dir, Exact.c_str(), false, St)) {
    Found = std::move(Exact);
    return true;
  }
  return LookupName(Dir, WinName, Found) && StatAt(Dir, Found.c_str(), false, St);
}

// LookupStat, the object opened as a path (never followed) and looked at through that
// descriptor instead of by its name.
bool LookupHold(int Dir, const std::string& WinName, std::string& Found, TStatInfo& St, TFd& F) {
  auto Hold = [&](const char* Name) {
    F = TFd(openat(Dir, Name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (F.Valid() && StatAt(F.Get(), "", false, St)) return true;
    F = TFd();
    return false;
  };
  std::string Exact;
  if (UnixNameOf(WinName, Exact) && !Exact.empty() && Exact != "." && Exact != ".." &&
      Exact.find('/') == std::string::npos && Exact.find('\0') == std::string::npos &&
      Hold(Exact.c_str())) {
    Found = std::move(Exact);
    return true;
  }
  return LookupName(Dir, WinName, Found) && Hold(Found.c_str());
}

// The last component of a target whose folder is reached; with Held, opened as a path.
bool ReachName(const TWinPath& W, TTarget& T, TFd* Held = nullptr) {
  if (Held ? !LookupHold(T.Parent->Get(), W.Comps.back(), T.Name, T.St, *Held)
           : !LookupStat(T.Parent->Get(), W.Comps.back(), T.Name, T.St)) {
    T.Err = errno == ENOENT || T.Name.empty() ? ENOENT : errno;
    return false;
  }
  return true;
}

}  // namespace

bool ReachForChange(const std::string& PrefixDir, const std::string& Path, TTarget& T) {
  T.Path = Path;
  T.Generation = 0;
  TWinPath W;
  if (!ParseWinPath(Path, W) || W.Comps.empty()) {
    T.Err = ENOENT;
    T.ParentMissing = true;
    return false;
  }
  T.Letter = W.Letter;
  TFd Root = OpenDriveRoot(PrefixDir, W.Letter);
  if (!Root.Valid()) {
    T.Err = ENOENT;
    T.ParentMissing = true;
    return false;
  }
  T.Parent = std::make_shared<TFd>(
      ResolveDirForChange(Root.Get(), W.Comps, W.Comps.size() - 1, &T.Spelled, T.Err));
  if (!T.Parent->Valid()) {
    T.ParentMissing = T.Err == ENOENT || T.Err == ENOTDIR;
    return false;
  }
  if (!StatAt(T.Parent->Get(), "", false, T.ParentSt)) {
    T.Err = errno;
    return false;
  }
  return ReachName(W, T);
}

// --- A deletion run

std::atomic<bool> TDeleteRun::NoWatch{false};

TDeleteRun::TDeleteRun(std::string PrefixDir, std::string HomeTrash)
    : FPrefix(std::move(PrefixDir)),
      FHomeTrash(std::move(HomeTrash)),
      FWatch(NoWatch.load() ? -1 : inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TDeleteRun::~TDeleteRun() = default;  // closing the inotify descriptor ends its watches

int TDeleteRun::Watch(int Fd, bool Names) {
  // The folder held, whatever its path is now: watched through its descriptor. The folder
  // worked in also for names bound anew (created, or moved in over an old one).
  char Path[64];
  snprintf(Path, sizeof Path, "/proc/self/fd/%d", Fd);
  const uint32_t Self = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
  return inotify_add_watch(FWatch.Get(), Path, Names ? Self | IN_CREATE | IN_MOVED_TO : Self);
}

void TDeleteRun::Truncate(size_t Levels) {
  if (FChain.size() > Levels) FRebound.clear();
  while (FChain.size() > Levels) {
    if (FChain.back().Wd >= 0) inotify_rm_watch(FWatch.Get(), FChain.back().Wd);
    FChain.pop_back();
  }
}

bool TDeleteRun::Drain() {
  alignas(inotify_event) char Buf[4096];
  bool Moved = false;
  for (;;) {
    const ssize_t N = read(FWatch.Get(), Buf, sizeof Buf);
    if (N <= 0) break;
    for (ssize_t Off = 0; Off < N;) {
      const auto* E = reinterpret_cast<const inotify_event*>(Buf + Off);
      Off += static_cast<ssize_t>(sizeof(inotify_event) + E->len);
      if (E->mask & IN_Q_OVERFLOW) {
        Moved = true;
      } else if (E->mask & (IN_CREATE | IN_MOVED_TO)) {
        if (!FChain.empty() && FChain.back().Wd == E->wd && E->len > 0)
          FRebound.emplace_back(E->name, strnlen(E->name, E->len));
      } else {
        // Watches this run removed itself report their end too: only the chain's count.
        for (const TLevel& L : FChain)
          if (L.Wd == E->wd) Moved = true;
      }
    }
  }
  if (Moved) Truncate(0);
  return !Moved;
}

bool TDeleteRun::NameInPlace(const TTarget& T) {
  // The folder worked in, watched for names bound anew since T was reached, and T's name
  // not among them: the name still holds the object checked.
  if (T.Generation != 0 && FWatch.Valid() && !FChain.empty() && FChain.back().Id == T.Generation &&
      FChain.back().Names && std::find(FRebound.begin(), FRebound.end(), T.Name) == FRebound.end())
    return true;
  TStatInfo Now;
  if (!StatAt(T.Parent->Get(), T.Name.c_str(), false, Now)) return FailErrno(errno);
  if (!(IdOf(Now) == IdOf(T.St))) return Fail(TTWFailure::Changed);
  return true;
}

bool TDeleteRun::Reach(const std::string& Path, TTarget& T, bool Settled, TFd* Held) {
  if (!FWatch.Valid()) return ReachForChange(FPrefix, Path, T);
  TWinPath W;
  if (!ParseWinPath(Path, W) || W.Comps.empty()) return ReachForChange(FPrefix, Path, T);
  if (Settled) Drain();
  if (FLetter != W.Letter) Truncate(0);
  if (FChain.empty()) {
    TFd Root = OpenDriveRoot(FPrefix, W.Letter);
    TStatInfo St;
    int Wd;
    if (!Root.Valid() || !StatAt(Root.Get(), "", false, St) || (Wd = Watch(Root.Get(), false)) < 0)
      return ReachForChange(FPrefix, Path, T);
    FLetter = W.Letter;
    FChain.push_back(
        {std::string(), std::string(), std::make_shared<TFd>(std::move(Root)), St, Wd, ++FLevels});
  }
  const size_t Depth = W.Comps.size() - 1;  // folders below the drive root
  size_t Keep = 1;
  while (Keep < FChain.size() && Keep <= Depth && FChain[Keep].Win == W.Comps[Keep - 1]) ++Keep;
  Truncate(Keep);
  T.Path = Path;
  T.Letter = W.Letter;
  const size_t Kept = FChain.size();
  while (FChain.size() <= Depth) {
    const TLevel& Up = FChain.back();
    const std::string& Comp = W.Comps[FChain.size() - 1];
    std::string Found;
    TStatInfo Seen;
    if (!LookupStat(Up.Fd->Get(), Comp, Found, Seen)) {
      T.Err = (errno == ENAMETOOLONG || errno == EACCES) ? errno : ENOENT;
      T.ParentMissing = T.Err == ENOENT;
      return false;
    }
    TFd D(openat(Up.Fd->Get(), Found.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    TStatInfo St;
    if (!D.Valid() || !StatAt(D.Get(), "", false, St)) {
      T.Err = errno;
      T.ParentMissing = T.Err == ENOENT || T.Err == ENOTDIR;
      return false;
    }
    if (OnOtherMount(St, Up.St)) {
      T.Err = EXDEV;
      return false;
    }
    // Watched from now on; still at its name after the watch began, so any later move of
    // it is seen.
    const int Wd = Watch(D.Get(), false);
    TStatInfo Now;
    if (Wd < 0 || !StatAt(Up.Fd->Get(), Found.c_str(), false, Now) || !(IdOf(Now) == IdOf(St))) {
      if (Wd >= 0) inotify_rm_watch(FWatch.Get(), Wd);
      Truncate(0);
      return ReachForChange(FPrefix, Path, T);
    }
    FChain.push_back(
        {Comp, std::move(Found), std::make_shared<TFd>(std::move(D)), St, Wd, ++FLevels});
  }
  // The folder worked in is watched for its names too, before any of them is looked at.
  TLevel& Last = FChain.back();
  if (!Last.Names) {
    if (Watch(Last.Fd->Get(), true) != Last.Wd) {
      Truncate(0);
      return ReachForChange(FPrefix, Path, T);
    }
    Last.Names = true;
    FRebound.clear();
  }
  // A folder of the chain that moved while it was built: reached afresh.
  if (FChain.size() > Kept && !Drain()) return ReachForChange(FPrefix, Path, T);
  T.Parent = FChain.back().Fd;
  T.ParentSt = FChain.back().St;
  T.Spelled.clear();
  for (size_t I = 1; I < FChain.size(); ++I) T.Spelled.push_back(FChain[I].Unix);
  T.Generation = FChain.back().Id;
  return ReachName(W, T, Held);
}

void TDeleteRun::BeginBurst() {
  FLocksFresh = FLocks.Read();
}

const TLockTable* TDeleteRun::LocksFor(const TStatInfo& PSt) {
  if (!FLocksFresh || PSt.MntId == 0) return nullptr;
  for (const auto& [Mount, Serves] : FLockMounts)
    if (Mount == PSt.MntId) return Serves ? &FLocks : nullptr;
  // "id parent major:minor root mount-point options [optional fields] - type source ..."
  bool Serves = false;
  TFd F(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  std::string Text;
  if (F.Valid() && ReadAllFromFd(F.Get(), Text, 64u << 20)) {
    static const char* const kLocal[] = {"tmpfs", "ramfs", "ext2", "ext3", "ext4",  "xfs",
                                         "f2fs",  "btrfs", "jfs",  "vfat", "exfat", "ntfs3"};
    for (size_t At = 0; At < Text.size();) {
      size_t Eol = Text.find('\n', At);
      if (Eol == std::string::npos) Eol = Text.size();
      const std::string Line = Text.substr(At, Eol - At);
      At = Eol + 1;
      char* E;
      if (strtoull(Line.c_str(), &E, 10) != PSt.MntId || *E != ' ') continue;
      unsigned Major = 0, Minor = 0;
      const size_t Sep = Line.find(" - ");
      if (sscanf(E, " %*u %u:%u ", &Major, &Minor) != 2 || Sep == std::string::npos) break;
      const size_t TypeEnd = Line.find(' ', Sep + 3);
      const std::string Type = Line.substr(
          Sep + 3, TypeEnd == std::string::npos ? std::string::npos : TypeEnd - Sep - 3);
      Serves = makedev(Major, Minor) == PSt.Dev &&
               std::find_if(std::begin(kLocal), std::end(kLocal),
                            [&](const char* K) { return Type == K; }) != std::end(kLocal);
      break;
    }
  }
  FLockMounts.emplace_back(PSt.MntId, Serves);
  return Serves ? &FLocks : nullptr;
}

void TDeleteRun::Leave(const TTarget& T) {
  for (size_t I = 1; I < FChain.size(); ++I) {
    if (FChain[I - 1].Fd == T.Parent && FChain[I].Unix == T.Name) {
      Truncate(I);
      return;
    }
  }
}

bool TDeleteRun::FolderInPlace(const TTarget& T) {
  // Its folder still watched, and none of the chain moved: nothing to look at.
  if (T.Generation != 0 && FWatch.Valid() && Drain()) {
    for (const TLevel& L : FChain)
      if (L.Id == T.Generation) return true;
  }
  // Something of the chain moved, or T was reached without it: where the path leads now.
  TTarget Now;
  if (!ReachForChange(FPrefix, T.Path, Now) && (!Now.Parent || !Now.Parent->Valid())) {
    SetLastFailure(ReachFailure(Now));
    return false;
  }
  if (!(IdOf(Now.ParentSt) == IdOf(T.ParentSt))) {
    SetLastFailure(TTWFailure::Changed);
    return false;
  }
  return true;
}

namespace {

bool Reach(const std::string& PrefixDir, const std::string& Path, TTarget& T, TDeleteRun* Run) {
  return Run ? Run->Reach(Path, T) : ReachForChange(PrefixDir, Path, T);
}

// Whether the file or link T may go: the object expected, a file or a link, not read-only
// when it is to be removed (Wine refuses that; the trash takes it), not in use. F holds
// the object open, which keeps the lock the probe took until F closes.
bool FileMayGo(const TTarget& T, const TTWFileId& Expected, bool Removal, const TOpenFiles* Open,
               TFd& F) {
  if (Expected.Valid() && !(Expected == IdOf(T.St))) return Fail(TTWFailure::Changed);
  const bool Link = S_ISLNK(T.St.Mode);
  if (!Link && !S_ISREG(T.St.Mode))  // folders, devices, FIFOs, sockets
    return Fail(S_ISDIR(T.St.Mode) ? TTWFailure::Changed : KindFailure(T, Expected));
  if (Removal && !Link && ReadOnlyMode(T.St.Mode)) return Fail(TTWFailure::AccessDenied);
  TStatInfo St;
  bool Probe;
  F = OpenForRemoval(T, St, Probe);
  if (!F.Valid()) return FailErrno(errno);
  if (InUse(Open, F.Get(), St, Probe)) return Fail(TTWFailure::InUse);
  return true;
}

// FileMayGo for an object held open as a path (T.St is what its descriptor says), its
// locks looked up in the burst's table instead of probed on it.
bool HeldMayGo(const TTarget& T, const TTWFileId& Expected, bool Removal, const TOpenFiles* Open,
               const TLockTable& Locks) {
  if (Expected.Valid() && !(Expected == IdOf(T.St))) return Fail(TTWFailure::Changed);
  const bool Link = S_ISLNK(T.St.Mode);
  if (!Link && !S_ISREG(T.St.Mode))
    return Fail(S_ISDIR(T.St.Mode) ? TTWFailure::Changed : KindFailure(T, Expected));
  if (OnOtherMount(T.St, T.ParentSt)) return Fail(TTWFailure::LinkOrMount);
  if (Removal && !Link && ReadOnlyMode(T.St.Mode)) return Fail(TTWFailure::AccessDenied);
  if (Open && (Open->Contains(T.St) || (!Link && Locks.Contains(T.St))))
    return Fail(TTWFailure::InUse);
  return true;
}

}  // namespace

bool WineDeleteFile(const std::string& PrefixDir, const std::string& Path,
                    const TTWFileId& Expected, const TOpenFiles* Open, TDeleteRun* Run) {
  TTarget T;
  if (!Reach(PrefixDir, Path, T, Run)) return Fail(ReachFailure(T));
  TFd F;
  if (!FileMayGo(T, Expected, true, Open, F)) return false;
  if (unlinkat(T.Parent->Get(), T.Name.c_str(), 0) != 0)  // a link goes as a link
    return FailErrno(errno);
  return true;
}

bool WineRemoveDirectory(const std::string& PrefixDir, const std::string& Path,
                         const TTWFileId& Expected, const TOpenFiles* Open, TDeleteRun* Run) {
  TTarget T;
  if (!Reach(PrefixDir, Path, T, Run)) return Fail(ReachFailure(T));
  if (!S_ISDIR(T.St.Mode))  // a link is not a directory here
    return Fail(S_ISLNK(T.St.Mode) ? TTWFailure::LinkOrMount : TTWFailure::Changed);
  if (OnOtherMount(T.St, T.ParentSt)) return Fail(TTWFailure::LinkOrMount);
  if (Expected.Valid() && !(Expected == IdOf(T.St))) return Fail(TTWFailure::Changed);
  TStatInfo St;
  TFd D = OpenChecked(T, O_RDONLY | O_DIRECTORY, St);
  if (!D.Valid()) return FailErrno(errno);
  if (InUse(Open, D.Get(), St, false)) return Fail(TTWFailure::InUse);
  if (Run) Run->Leave(T);
  if (unlinkat(T.Parent->Get(), T.Name.c_str(), AT_REMOVEDIR) != 0) return FailErrno(errno);
  return true;
}

TTWOpenResult WineOpenForOverwrite(const std::string& PrefixDir, const std::string& Path,
                                   const TTWFileId& Expected, std::unique_ptr<TTWFile>& File,
                                   const TOpenFiles* Open, TDeleteRun* Run) {
  File.reset();
  TTarget T;
  if (!Reach(PrefixDir, Path, T, Run)) return OpenFail(ReachFailure(T));
  if (S_ISLNK(T.St.Mode)) {
    if (Expected.Valid() && !(Expected == IdOf(T.St))) return OpenFail(TTWFailure::Changed);
    return TTWOpenResult::RemoveOnly;
  }
  if (Expected.Valid() && !(Expected == IdOf(T.St))) return OpenFail(TTWFailure::Changed);
  // Never open anything but a regular file: a FIFO could block, a device could react.
  if (!S_ISREG(T.St.Mode)) return OpenFail(KindFailure(T, Expected));
  if (OnOtherMount(T.St, T.ParentSt))  // mounted over the name
    return OpenFail(TTWFailure::LinkOrMount);
  if (T.St.Nlink > 1) return TTWOpenResult::RemoveOnly;
  if (ReadOnlyMode(T.St.Mode)) return OpenFail(TTWFailure::AccessDenied);

  TFd F(openat(T.Parent->Get(), T.Name.c_str(),
               O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!F.Valid()) {
    if (IsLinkError(errno))  // a link swapped in since the look
      return Expected.Valid() ? OpenFail(TTWFailure::Changed) : TTWOpenResult::RemoveOnly;
    return OpenFail(FailureOf(errno));
  }
  // What holds is what the descriptor says, not what the name said a moment ago.
  TStatInfo St;
  if (!StatAt(F.Get(), "", false, St) || !S_ISREG(St.Mode)) return OpenFail(TTWFailure::Changed);
  if (!(IdOf(St) == IdOf(T.St))) return OpenFail(TTWFailure::Changed);  // changed since the look
  if (OnOtherMount(St, T.ParentSt)) return OpenFail(TTWFailure::LinkOrMount);
  if (St.Nlink > 1) return TTWOpenResult::RemoveOnly;
  if (ReadOnlyMode(St.Mode)) return OpenFail(TTWFailure::AccessDenied);
  if (Open && (Open->Contains(St) || LockedElsewhere(F.Get()))) return OpenFail(TTWFailure::InUse);
  if (flock(F.Get(), LOCK_EX | LOCK_NB) != 0) return OpenFail(TTWFailure::InUse);  // in use
  File = std::make_unique<TWineFile>(std::move(F));
  return TTWOpenResult::Opened;
}

std::string HomeTrashDir(const char* XdgDataHome, const char* Home) {
  if (XdgDataHome && XdgDataHome[0] == '/') return std::string(XdgDataHome) + "/Trash";
  if (Home && Home[0] == '/') return std::string(Home) + "/.local/share/Trash";
  return std::string();
}

std::string TrashPathEncode(const std::string& Bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  static const char kSpecial[] = "^&`{}|[]'<>\\#%\"+";
  std::string Out;
  Out.reserve(Bytes.size());
  for (char C : Bytes) {
    auto B = static_cast<unsigned char>(C);
    if (B <= 0x20 || B >= 0x7F || strchr(kSpecial, C)) {
      Out += '%';
      Out += kHex[B >> 4];
      Out += kHex[B & 15];
    } else {
      Out += C;
    }
  }
  return Out;
}

namespace {

// The two folders of one trash, opened.
using TTrash = TDeleteRun::TTrashDirs;

bool OpenTrashParts(int Trash, TTrash& Out) {
  Out.Files = OpenTrashSub(Trash, "files");
  Out.Info = OpenTrashSub(Trash, "info");
  return Out.Files.Valid() && Out.Info.Valid();
}

// The mount point of mount Id, from /proc/self/mountinfo, its octal escapes decoded.
std::string MountPointOf(uint64_t Id) {
  TFd F(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  std::string Text;
  if (!F.Valid() || !ReadAllFromFd(F.Get(), Text, 64u << 20)) return std::string();
  for (size_t At = 0; At < Text.size();) {
    size_t End = Text.find('\n', At);
    if (End == std::string::npos) End = Text.size();
    const std::string Line = Text.substr(At, End - At);
    At = End + 1;
    // "id parent major:minor root mount-point options ..."
    char* E;
    if (strtoull(Line.c_str(), &E, 10) != Id || *E != ' ') continue;
    size_t P = 0;
    for (int Field = 0; Field < 4 && P != std::string::npos; ++Field) P = Line.find(' ', P + 1);
    if (P == std::string::npos) return std::string();
    size_t Q = Line.find(' ', P + 1);
    const std::string Raw =
        Line.substr(P + 1, Q == std::string::npos ? std::string::npos : Q - P - 1);
    std::string Point;
    for (size_t I = 0; I < Raw.size(); ++I) {
      if (Raw[I] == '\\' && I + 3 < Raw.size() && Raw[I + 1] >= '0' && Raw[I + 1] <= '3') {
        Point += static_cast<char>((Raw[I + 1] - '0') * 64 + (Raw[I + 2] - '0') * 8 +
                                   (Raw[I + 3] - '0'));
        I += 3;
      } else {
        Point += Raw[I];
      }
    }
    return Point;
  }
  return std::string();
}

// A folder of a top-directory trash: a real folder on the mount Top, owned by us, that
// nobody else may write to.
TFd OpenOwnTrashDir(int Dir, const char* Name, const TStatInfo& Top) {
  if (mkdirat(Dir, Name, 0700) != 0 && errno != EEXIST) return TFd();
  TFd D(openat(Dir, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  TStatInfo St;
  if (!D.Valid() || !StatAt(D.Get(), "", false, St) || OnOtherMount(St, Top) ||
      St.Uid != geteuid() || (St.Mode & 022) != 0)
    return TFd();
  return D;
}

// The trash at the top of the mount the folder PSt lies on: $topdir/.Trash/$uid when
// $topdir/.Trash is a real folder with the sticky bit, else $topdir/.Trash-$uid.
bool OpenTopTrash(const TStatInfo& PSt, TTrash& Out) {
  if (PSt.MntId == 0) return false;  // the mount cannot be told: no trash of its own
  const std::string Point = MountPointOf(PSt.MntId);
  if (Point.empty() || Point[0] != '/') return false;
  TFd Top(open(Point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  TStatInfo TopSt;
  // The path of a mount point may have changed since: the folder must be that mount's top.
  if (!Top.Valid() || !StatAt(Top.Get(), "", false, TopSt) || TopSt.MntId != PSt.MntId ||
      TopSt.Dev != PSt.Dev || !TopSt.MountRoot)
    return false;
  const std::string Uid = std::to_string(geteuid());
  TFd Shared(openat(Top.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  TStatInfo SSt;
  if (Shared.Valid() && StatAt(Shared.Get(), "", false, SSt) && S_ISDIR(SSt.Mode) &&
      (SSt.Mode & S_ISVTX) && !OnOtherMount(SSt, TopSt)) {
    TFd Mine = OpenOwnTrashDir(Shared.Get(), Uid.c_str(), TopSt);
    if (Mine.Valid() && OpenTrashParts(Mine.Get(), Out)) return true;
  }
  TFd Own = OpenOwnTrashDir(Top.Get(), (".Trash-" + Uid).c_str(), TopSt);
  return Own.Valid() && OpenTrashParts(Own.Get(), Out);
}

// Moves T into the trash Tr: the info file first, created exclusively, then the object
// under the same name, never replacing anything. kErrNotSameDevice when the trash is on
// another mount (nothing is left behind then).
int32_t MoveInto(const TTarget& T, TTrash& Tr, const std::string& Text) {
  // Room for "-xxxxxxxx.trashinfo" in a 255-byte name.
  const size_t MaxStem = 255 - 9 - 10;
  const std::string Stem = T.Name.size() > MaxStem ? T.Name.substr(0, MaxStem) : T.Name;
  for (int Try = 0; Try < 1000; ++Try) {
    std::string Base = (Try == 0 && T.Name.size() + 10 <= 255) ? T.Name : Stem + "-" + RandomHex8();
    std::string InfoName = Base + ".trashinfo";
    TFd F(openat(Tr.Info.Get(), InfoName.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!F.Valid()) {
      if (errno == EEXIST) continue;
      return TrashFail(TTWFailure::NoTrash, kErrAccessDenied);
    }
    // One write, no flush: the freedesktop Trash specification asks for none, and a flush per item
    // made a disk's trash several times slower than other tools' (the rename that
    // follows is ordered after this write by the journal of the common file systems).
    bool Written = WriteAllToFd(F.Get(), Text);
    if (close(F.Release()) != 0) Written = false;
    if (!Written) {
      unlinkat(Tr.Info.Get(), InfoName.c_str(), 0);
      return TrashFail(TTWFailure::NoTrash, kErrAccessDenied);
    }
    if (renameat2(T.Parent->Get(), T.Name.c_str(), Tr.Files.Get(), Base.c_str(),
                  RENAME_NOREPLACE) != 0) {
      int E = errno;
      unlinkat(Tr.Info.Get(), InfoName.c_str(), 0);
      if (E == EEXIST) continue;  // an orphan in files/: never replaced
      SetLastFailure(E == EXDEV ? TTWFailure::NoTrash : FailureOf(E));
      return MapErr(E);
    }
    // What went in must be what was checked; a swap is moved back.
    TStatInfo Moved;
    if (!StatAt(Tr.Files.Get(), Base.c_str(), false, Moved) || !(IdOf(Moved) == IdOf(T.St))) {
      if (renameat2(Tr.Files.Get(), Base.c_str(), T.Parent->Get(), T.Name.c_str(),
                    RENAME_NOREPLACE) == 0)
        unlinkat(Tr.Info.Get(), InfoName.c_str(), 0);
      return TrashFail(TTWFailure::Changed, kErrAccessDenied);
    }
    return 0;
  }
  return TrashFail(TTWFailure::NoTrash, kErrAccessDenied);
}

}  // namespace

namespace {

// Moves T, checked, into a trash that can take it without copying (see WineMoveToTrash).
int32_t TrashReached(const std::string& PrefixDir, const std::string& HomeTrash, const TTarget& T,
                     TDeleteRun* Run) {
  std::string Original = PrefixDir + "/dosdevices/" + T.Letter + ":";
  for (const std::string& S : T.Spelled) Original += "/" + S;
  Original += "/" + T.Name;
  char Date[32];
  time_t Now = time(nullptr);
  struct tm Local;
  localtime_r(&Now, &Local);
  strftime(Date, sizeof Date, "%Y-%m-%dT%H:%M:%S", &Local);
  const std::string Text =
      "[Trash Info]\nPath=" + TrashPathEncode(Original) + "\nDeletionDate=" + Date + "\n";

  // The home trash serves its own file system; a move there from another one would be a
  // copy, which a trash never makes.
  int32_t R = kErrNotSameDevice;
  if (Run) {
    bool Failed = false;
    if (TTrash* H = Run->HomeTrash(T.ParentSt.Dev, Failed)) {
      R = MoveInto(T, *H, Text);
      if (R != kErrNotSameDevice) return R;
    } else if (Failed) {
      return TrashFail(TTWFailure::NoTrash, kErrAccessDenied);
    }
    TTrash* Top = Run->TopTrash(T.ParentSt);
    if (!Top) return TrashFail(TTWFailure::NoTrash, R);
    R = MoveInto(T, *Top, Text);
  } else {
    TFd Home = OpenTrash(HomeTrash);
    TStatInfo HomeSt;
    TTrash Tr;
    if (Home.Valid() && StatAt(Home.Get(), "", false, HomeSt) && HomeSt.Dev == T.ParentSt.Dev) {
      if (!OpenTrashParts(Home.Get(), Tr)) return TrashFail(TTWFailure::NoTrash, kErrAccessDenied);
      R = MoveInto(T, Tr, Text);
      if (R != kErrNotSameDevice) return R;
    }
    Tr = TTrash();
    if (!OpenTopTrash(T.ParentSt, Tr)) return TrashFail(TTWFailure::NoTrash, R);
    R = MoveInto(T, Tr, Text);
  }
  if (R == kErrNotSameDevice) SetLastFailure(TTWFailure::NoTrash);
  return R;
}

}  // namespace

int32_t WineMoveToTrash(const std::string& PrefixDir, const std::string& HomeTrash,
                        const std::string& Path, bool IsDirectory, const TTWFileId& Expected,
                        const TOpenFiles* Open, TDeleteRun* Run) {
  TTarget T;
  if (!Reach(PrefixDir, Path, T, Run))
    return TrashFail(ReachFailure(T), T.ParentMissing   ? kErrPathNotFound
                                      : T.Err == ENOENT ? kErrFileNotFound
                                                        : MapErr(T.Err));
  if (Expected.Valid() && !(Expected == IdOf(T.St)))
    return TrashFail(TTWFailure::Changed, kErrAccessDenied);
  TFd Held;  // the object, open until it has moved
  if (IsDirectory) {
    if (!S_ISDIR(T.St.Mode))
      return TrashFail(S_ISLNK(T.St.Mode) ? TTWFailure::LinkOrMount : TTWFailure::Changed,
                       kErrAccessDenied);
    if (OnOtherMount(T.St, T.ParentSt)) return TrashFail(TTWFailure::LinkOrMount, kErrAccessDenied);
    TStatInfo St;
    Held = OpenChecked(T, O_RDONLY | O_DIRECTORY, St);
    if (!Held.Valid()) return TrashFail(FailureOf(errno), kErrAccessDenied);
    if (!DirIsEmpty(Held.Get())) return TrashFail(TTWFailure::NotEmpty, kErrDirNotEmpty);
    if (InUse(Open, Held.Get(), St, false)) return TrashFail(TTWFailure::InUse, kErrAccessDenied);
    if (Run) Run->Leave(T);
  } else if (!FileMayGo(T, Expected, false, Open, Held)) {
    return kErrAccessDenied;
  }
  return TrashReached(PrefixDir, HomeTrash, T, Run);
}

// --- What a run keeps of the trash

TTrash* TDeleteRun::HomeTrash(uint64_t Dev, bool& Failed) {
  Failed = false;
  if (!FHomeTried) {
    FHomeTried = true;
    TFd Home = OpenTrash(FHomeTrash);
    TStatInfo St;
    if (Home.Valid() && StatAt(Home.Get(), "", false, St)) {
      FHomeDev = St.Dev;
      FHome = std::make_unique<TTrash>();
      if (!OpenTrashParts(Home.Get(), *FHome)) FHomeFailed = true;
    }
  }
  if (!FHome || FHomeDev != Dev) return nullptr;
  Failed = FHomeFailed;
  return FHomeFailed ? nullptr : FHome.get();
}

TTrash* TDeleteRun::TopTrash(const TStatInfo& PSt) {
  for (auto& [Mount, Tr] : FTops)
    if (Mount == PSt.MntId && PSt.MntId != 0) return Tr.get();
  auto Tr = std::make_unique<TTrash>();
  if (!OpenTopTrash(PSt, *Tr)) Tr.reset();
  if (PSt.MntId == 0) return nullptr;  // the mount cannot be told: nothing to keep
  FTops.emplace_back(PSt.MntId, std::move(Tr));
  return FTops.back().second.get();
}

// --- Removals prepared ahead

namespace {

class TWineRemoval : public TTWRemoval {
 public:
  TWineRemoval(TDeleteRun& Run, TTarget T, TFd F, bool ToTrash)
      : FRun(Run), FT(std::move(T)), FHeld(std::move(F)), FToTrash(ToTrash) {}
  bool Commit() override {
    // Its folder still the one checked, and its name still the object checked: a name
    // swapped since the checks is another object, and stays.
    FRun.EndBurst();
    if (!FRun.FolderInPlace(FT) || !FRun.NameInPlace(FT)) return false;
    if (FToTrash) return TrashReached(FRun.PrefixDir(), FRun.HomeTrashDir(), FT, &FRun) == 0;
    if (unlinkat(FT.Parent->Get(), FT.Name.c_str(), 0) != 0) return FailErrno(errno);
    return true;
  }

 private:
  TDeleteRun& FRun;
  TTarget FT;
  TFd FHeld;
  bool FToTrash;
};

}  // namespace

std::unique_ptr<TTWRemoval> WinePrepareRemoval(TDeleteRun& Run, const std::string& Path,
                                               bool ToTrash, const TTWFileId& Expected,
                                               const TOpenFiles* Open) {
  TTarget T;
  TFd F;
  // Commit looks whether the folder moved: no need to look now as well.
  if (!Run.Reach(Path, T, false, &F)) {
    SetLastFailure(ReachFailure(T));
    return nullptr;
  }
  // Held as a path, it is checked on that descriptor, its locks taken from the burst's
  // table; otherwise opened and probed itself.
  const TLockTable* Locks = F.Valid() ? Run.LocksFor(T.ParentSt) : nullptr;
  if (Locks ? !HeldMayGo(T, Expected, !ToTrash, Open, *Locks)
            : !FileMayGo(T, Expected, !ToTrash, Open, F))
    return nullptr;
  return std::make_unique<TWineRemoval>(Run, std::move(T), std::move(F), ToTrash);
}

}  // namespace twl
