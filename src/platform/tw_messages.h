// Window messages between the worker threads and the main window. The workers speak to
// a TTWMessageTarget: on Windows the main window's own handle (SendMessageA and
// PostMessageA), elsewhere a TTWMessageReceiver, the same rules without a toolkit.
// A receiver belongs to one thread (the one that runs its loop); any thread may send
// or post to it. A sent message blocks the sender until the receiver's thread has
// handled it; posted messages are queued in order. A pending sent message is always
// handled before the posted queue, so a worker's end message, posted after its last
// send, arrives after it. A published status (PublishStatus) never blocks: the receiver
// shows the latest one at its own pace and always before the sender's next post or send.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_SHOWMAIN = WM_USER + 1;  // 1025
inline constexpr uint32_t WM_FINDFINISHED = 5274;     // 0x149A
inline constexpr uint32_t WM_DELETEFINISHED = 5275;   // 0x149B
inline constexpr uint32_t WM_SHOWSTATUS = 5276;       // 0x149C

using TTWWParam = uintptr_t;
using TTWLParam = intptr_t;
using TTWLResult = intptr_t;

// Counters of the hand-off, for benchmarks and tuning. Read them on the receiver's
// thread while nothing is being sent.
struct TTWMessageStats {
  uint64_t Sent = 0;            // sent messages handled
  uint64_t Posted = 0;          // posted messages handled
  uint64_t SenderSleeps = 0;    // sends that had to block after spinning
  uint64_t ReceiverSleeps = 0;  // waits of the receiver that had to block
  uint64_t Wakes = 0;           // wake-ups issued (each one a system call)
  uint64_t Published = 0;       // statuses published
  uint64_t Shown = 0;           // published statuses handed to the handler
};

// Where a worker's messages go. A sent message returns after the main window's thread
// has handled it; a posted one is queued behind every message sent before it.
class TTWMessageTarget {
 public:
  virtual ~TTWMessageTarget() = default;
  virtual TTWLResult SendMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) = 0;
  virtual void PostMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) = 0;
  // Sends Msg once for each of the Count LParams, in their order, as that many sends
  // would; before each one, a set Stop ends the row. Returns how many were handled (each
  // of them before this returns). A target that can hand them over at once does so.
  virtual size_t SendMessages(uint32_t Msg, TTWWParam WParam, const TTWLParam* LParams,
                              size_t Count, const std::atomic<bool>* Stop) {
    size_t Handled = 0;
    for (; Handled < Count; ++Handled) {
      if (Stop && Stop->load(std::memory_order_acquire)) break;
      SendMessage(Msg, WParam, LParams[Handled]);
    }
    return Handled;
  }
  // A status that only says where the sender is: Msg as a send would carry it. A target
  // may take it without waiting and hand over only the latest of those that come in a
  // row (each in their order, the last one always), before anything the same sender sends
  // or posts after it; LParam must stay valid until then. By default it is sent.
  virtual void PublishStatus(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) {
    SendMessage(Msg, WParam, LParam);
  }
  // Hints about the sender's next sends, for a target that waits awake for them; the
  // others need not care.
  virtual void SenderWillBeBusy() {}
  virtual void SenderWillSendSoon() {}
};

class TTWMessageReceiver final : public TTWMessageTarget {
 public:
  using THandler = std::function<TTWLResult(uint32_t Msg, TTWWParam WParam, TTWLParam LParam)>;

  // The constructing thread is the receiver's thread until SetOwnerThread says otherwise.
  TTWMessageReceiver();
  explicit TTWMessageReceiver(THandler Handler);
  ~TTWMessageReceiver() override;
  TTWMessageReceiver(const TTWMessageReceiver&) = delete;
  TTWMessageReceiver& operator=(const TTWMessageReceiver&) = delete;

  // Set before any message can arrive.
  void SetHandler(THandler Handler);
  // Makes the calling thread the one that handles messages.
  void SetOwnerThread();
  // Spinning before blocking cuts a round trip to well under a microsecond when both
  // threads run on their own CPU. It is on by default only when the process may run on
  // two or more CPUs; off, every wait blocks at once.
  void SetSpinning(bool On);
  bool Spinning() const { return FSpinAllowed.load(std::memory_order_relaxed); }

  // --- Any thread
  // Returns after the receiver's thread has handled the message, with the handler's
  // result. On the receiver's own thread the handler is called directly.
  TTWLResult SendMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override;
  // A row of sends in one hand-off: the receiver's thread handles them in a row and the
  // sender is woken once.
  size_t SendMessages(uint32_t Msg, TTWWParam WParam, const TTWLParam* LParams, size_t Count,
                      const std::atomic<bool>* Stop) override;
  // Queues the message and returns at once.
  void PostMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override;
  // Keeps the status and returns at once: the receiver's thread hands the latest one to
  // the handler at most once every kStatusEvery, and before the sender's next posted or
  // sent message. On the receiver's own thread the handler is called directly.
  void PublishStatus(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override;
  static constexpr std::chrono::milliseconds kStatusEvery{15};
  // The sending thread says that it will be busy for a while before it sends again: the
  // receiver does not spin waiting for it, until its next send.
  void SenderWillBeBusy() override;
  // The sending thread will send shortly: a receiver asleep is woken now, to wait awake
  // for it (as long as it would wait for the next of a run of messages).
  void SenderWillSendSoon() override;

  // --- The receiver's thread
  // Waits until a message is pending or Timeout has passed; true when one is pending.
  // Does not handle anything.
  bool WaitMessage(std::chrono::microseconds Timeout);
  // Handles what is pending: a sent message first, then the posted messages that are
  // queued now, each posted one followed by any sent message that arrived meanwhile.
  // Returns how many were handled.
  int DispatchMessages();
  // Waits for and handles messages until Done() is true (checked after each one and
  // before the first wait).
  void RunUntil(const std::function<bool()>& Done);

  TTWMessageStats Stats() const;

 private:
  enum : uint32_t { SlotEmpty = 0, SlotFull = 1, SlotBusy = 2, SlotDone = 3 };

  bool OnOwnerThread() const;
  // Fills the slot and waits until it is handled; the result is in FSlotResult.
  void SendAndWait();
  // The handler over the messages of the slot, counting them in FSlotHandled.
  void HandleSlot(TTWLResult& Result);
  bool HasWork() const;
  // A published status that is waiting and may be shown now.
  bool StatusDue() const;
  // Hands the waiting status to the handler: when it is due, or at once with Now.
  bool HandleStatus(bool Now);
  bool HandleSent();  // the slot, if full
  bool HandleOnePosted();
  void WakeReceiver();
  void WakeSender();

  // The members are grouped by the thread that writes them, each group on cache lines
  // of its own, so that a round trip moves as few lines between the CPUs as it can.
  static constexpr size_t kLine = 64;

  // Read-mostly.
  THandler FHandler;
  std::atomic<std::thread::id> FOwner;
  std::atomic<bool> FSpinAllowed{false};

  // The mailbox: one message in flight at a time; senders queue on FSendLock. Written
  // by the sender (the receiver writes only the state and the result). A slot that is
  // Done stays so until the next send: to the receiver it is as empty.
  alignas(kLine) std::atomic<uint32_t> FSlot{SlotEmpty};
  uint32_t FSlotMsg = 0;
  TTWWParam FSlotWParam = 0;
  TTWLParam FSlotLParam = 0;
  TTWLResult FSlotResult = 0;
  const TTWLParam* FSlotLParams = nullptr;  // a row of sends: Count LParams
  size_t FSlotCount = 1;
  const std::atomic<bool>* FSlotStop = nullptr;
  size_t FSlotHandled = 0;
  std::atomic<int> FSenderCpu{-1};  // where the last sender ran
  std::atomic<bool> FSenderBusy{false};

  // Senders only: the lock they queue on, and the adaptive spin budget in nanoseconds,
  // halved after a spin that ended in sleep, doubled after one that succeeded; at 0 a
  // short probe now and then finds out whether spinning pays again. Guarded by the lock.
  // The lock lives here, not beside the slot, so taking it moves no line the receiver
  // is watching.
  alignas(kLine) std::mutex FSendLock;
  int64_t FSenderSpinNs;
  uint32_t FSenderSkipped = 0;
  std::atomic<uint64_t> FSenderSleeps{0};
  std::atomic<uint64_t> FWakes{0};

  // Receiver-only.
  alignas(kLine) int64_t FReceiverSpinNs;
  bool FSenderActive = false;  // a sent message was handled since the last posted one
  uint64_t FSentCount = 0;
  uint64_t FPostedHandled = 0;
  uint64_t FReceiverSleeps = 0;

  // Sleeping: each side sets its flag before it blocks, the other side wakes it only
  // when the flag is set.
  alignas(kLine) std::mutex FSleepLock;
  std::condition_variable FReceiverCond;
  std::condition_variable FSenderCond;
  std::atomic<bool> FReceiverSleeping{false};
  std::atomic<bool> FSenderSleeping{false};
  std::atomic<bool> FWakeToSpin{false};  // the receiver was woken to wait awake

  // The latest published status, written by the sender under its lock; the receiver
  // takes it and clears the flag.
  alignas(kLine) std::mutex FStatusLock;
  std::atomic<bool> FStatusWaiting{false};
  uint32_t FStatusMsg = 0;
  TTWWParam FStatusWParam = 0;
  TTWLParam FStatusLParam = 0;
  std::atomic<uint64_t> FStatusPublished{0};
  // Receiver-only: when the next status may be shown.
  std::chrono::steady_clock::time_point FStatusDue{};
  uint64_t FStatusShown = 0;

  // Posted queue.
  std::deque<uint32_t> FPostedMsg;
  std::deque<TTWWParam> FPostedWParam;
  std::deque<TTWLParam> FPostedLParam;
  std::atomic<uint32_t> FPostedCount{0};
};
