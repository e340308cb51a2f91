// One instance per user session. The first start takes the lock and listens for later
// starts; a later start only tells the first one to come to the front and ends. On
// Linux the lock is a lock file and the channel a local socket in a folder that is the
// user's own and that no one else may write to (an advisory lock that the kernel drops
// with its holder, so no stale lock ever blocks a start); a Windows build would put a
// named semaphore and a broadcast message behind the same interface.
//
// The folder is the user's runtime folder ($XDG_RUNTIME_DIR), else a folder of the user's
// own in the temporary folder. It is checked on the folder as opened, never by its name:
// one that another user owns or may write to (planted before the user's first start) is
// not used. When no lock can be had there, the program starts as the only instance: a
// second window is a smaller harm than a start that never shows one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

inline constexpr const char* TW_INSTANCE_GUID = "{b597dec1-5ab9-4f29-a4bb-4c397bac817b}";

// How long a later start keeps trying to reach the first one, which may still be between
// taking the lock and listening.
inline constexpr int TW_INSTANCE_REACH_MS = 10000;

class TTWInstance {
 public:
  using TMessageHook = std::function<void(uint32_t Msg)>;

  // What became of a later start's message.
  enum class TBroadcast {
    Answered,  // the running instance took it
    NoAnswer,  // an instance holds the lock but did not answer in time
    Vanished,  // the instance ended meanwhile: this one holds the lock now
  };

  virtual ~TTWInstance() = default;

  // The instance message: the same number in every process of the session.
  virtual uint32_t RegisterMessage() = 0;
  // Creates or opens the lock; true when another live instance holds it. A lock left by
  // an instance that was killed does not count, and neither does a lock that cannot be
  // had at all: then this start runs without one.
  virtual bool AlreadyRunning() = 0;
  // Whether this process holds the lock.
  virtual bool Locked() const = 0;
  // A later start: hands the instance message to the running instance.
  virtual TBroadcast Broadcast() = 0;
  // The first instance: from now on every instance message reaches Hook on the calling
  // (main) thread, from its event loop. Nothing listens when no lock is held.
  virtual void Listen(TMessageHook Hook) = 0;
  // Releases the lock (the last step of shut-down).
  virtual void Close() = 0;
};

// Name is the lock's name (the GUID); Folder the folder for its files, empty for the one
// described above; ReachMs how long Broadcast tries.
std::unique_ptr<TTWInstance> CreateInstance(const std::string& Name,
                                            const std::string& Folder = std::string(),
                                            int ReachMs = TW_INSTANCE_REACH_MS);

// The folder that CreateInstance uses when given none, from the environment: empty when
// there is none.
std::string InstanceFolder();
