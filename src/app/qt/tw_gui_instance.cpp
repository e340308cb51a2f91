#include "app/qt/tw_gui_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAck[] = "ok\n";

// Registered message numbers lie in 0xC000..0xFFFF; the same name gives the same number.
uint32_t MessageNumber(const std::string& Name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : Name) h = (h ^ c) * 16777619u;
  return 0xC000u + (h % 0x4000u);
}

// The user's runtime folder, when the environment names one.
std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/' ? std::string(runtime) : std::string();
}

// The folder at Path, opened without following a link, when it is a folder of this user's
// that no one else may write to; -1 otherwise.
int OpenPrivateFolder(const std::string& Path) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class TLocalInstance : public TTWInstance {
 public:
  TLocalInstance(const std::string& Name, const std::string& Folder, int ReachMs)
      : FName(Name), FFolder(Folder), FReachMs(ReachMs) {
    if (FFolder.empty()) {
      FFolder = InstanceFolder();
      // Only the folder in the shared temporary folder is made here; it is then checked
      // like any other, so one that someone else made first is not used.
      FMakeFolder = RuntimeFolder().empty();
    }
    const std::string base =
        "tidewell-" + Name + "-" + std::to_string(static_cast<unsigned long>(::getuid()));
    FLockName = base + ".lock";
    FSocketName = base + ".socket";
  }
  ~TLocalInstance() override { Close(); }

  uint32_t RegisterMessage() override {
    FMessage = MessageNumber(FName);
    return FMessage;
  }

  bool AlreadyRunning() override {
    bool busy = false;
    return !TryLock(busy) && busy;
  }

  bool Locked() const override { return FLockFd >= 0; }

  TBroadcast Broadcast() override {
    const QDeadlineTimer deadline(FReachMs);
    for (;;) {
      if (OpenFolder()) {
        QLocalSocket socket;
        socket.connectToServer(FSocketPath);
        if (socket.waitForConnected(500)) {
          socket.write(kActivate);
          socket.waitForBytesWritten(1000);
          if (socket.waitForReadyRead(2000) && socket.read(sizeof kAck) == kAck)
            return TBroadcast::Answered;
        }
      }
      // The first instance may not listen yet, or may just have ended: then this start is
      // the first one now.
      bool busy = false;
      if (TryLock(busy)) return TBroadcast::Vanished;
      if (deadline.hasExpired()) return TBroadcast::NoAnswer;
      QThread::msleep(20);
    }
  }

  void Listen(TMessageHook Hook) override {
    if (FLockFd < 0) return;
    FHook = std::move(Hook);
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket file left here belongs to a dead instance.
    QLocalServer::removeServer(FSocketPath);
    if (!FServer->listen(FSocketPath)) return;
    QObject::connect(FServer.get(), &QLocalServer::newConnection, FServer.get(), [this] {
      while (QLocalSocket* s = FServer->nextPendingConnection()) {
        QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
          // Only a bounded, exact request counts; anything else is dropped.
          const QByteArray data = s->read(64);
          if (data != kActivate) {
            s->disconnectFromServer();
            return;
          }
          s->write(kAck);
          s->flush();
          if (FHook) FHook(FMessage);
        });
      }
    });
  }

  void Close() override {
    if (FServer) {
      FServer->close();
      FServer.reset();
    }
    if (FLockFd >= 0) {
      ::close(FLockFd);  // releases the lock
      FLockFd = -1;
    }
    if (FDirFd >= 0) {
      ::close(FDirFd);
      FDirFd = -1;
    }
  }

 private:
  // Opens the folder once and checks it as opened; the lock and the socket are then
  // reached through that very folder, whatever its name comes to lead to.
  bool OpenFolder() {
    if (FDirFd >= 0) return true;
    if (FFolder.empty()) return false;
    if (FMakeFolder) ::mkdir(FFolder.c_str(), 0700);  // an existing one is checked below
    FDirFd = OpenPrivateFolder(FFolder);
    if (FDirFd < 0) return false;
    const std::string viaFd = "/proc/self/fd/" + std::to_string(FDirFd);
    FSocketPath = QFile::decodeName(QByteArray::fromStdString(
        (::access(viaFd.c_str(), X_OK) == 0 ? viaFd : FFolder) + "/" + FSocketName));
    return true;
  }

  // The lock is an advisory lock on a file that is never removed: the kernel drops it
  // when its holder ends in any way (SIGKILL included), and two starts that race can
  // never both hold it, as they could if stale lock files were detected and deleted. Busy
  // tells a lock another process holds from one that cannot be had.
  bool TryLock(bool& Busy) {
    Busy = false;
    if (FLockFd >= 0) return true;
    if (!OpenFolder()) return false;
    const int fd = ::openat(FDirFd, FLockName.c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat st;
    // Only a lock file of this user's counts: no one else's lock keeps this start away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
      ::close(fd);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      Busy = errno == EWOULDBLOCK;
      ::close(fd);
      return false;
    }
    FLockFd = fd;
    return true;
  }

  std::string FName, FFolder, FLockName, FSocketName;
  QString FSocketPath;
  int FReachMs;
  bool FMakeFolder = false;
  int FDirFd = -1;
  int FLockFd = -1;
  std::unique_ptr<QLocalServer> FServer;
  TMessageHook FHook;
  uint32_t FMessage = 0;
};

}  // namespace

std::string InstanceFolder() {
  const std::string runtime = RuntimeFolder();
  if (!runtime.empty()) return runtime;
  // A folder of the user's own in the temporary folder, as the runtime folder would be.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tidewell-" + std::to_string(static_cast<unsigned long>(::getuid()));
}

std::unique_ptr<TTWInstance> CreateInstance(const std::string& Name, const std::string& Folder,
                                            int ReachMs) {
  return std::make_unique<TLocalInstance>(Name, Folder, ReachMs);
}
