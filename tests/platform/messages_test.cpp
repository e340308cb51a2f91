#include "platform/tw_messages.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TLog {
  std::vector<uint32_t> Msgs;
  std::vector<std::string> Texts;
};

// Runs Count sends of WM_SHOWSTATUS with "dir<i>" and then posts WM_FINDFINISHED, on
// a worker, while the test thread runs the receiver's loop.
// Before(i), when given, runs on the worker before send i, and Before(Count) before the post.
void RunWorker(TTWMessageReceiver& R, TLog& Log, int Count, bool* SendsReturnedInOrder,
               const std::function<void(int)>& Before = nullptr) {
  std::atomic<bool> finished{false};
  R.SetHandler([&](uint32_t Msg, TTWWParam, TTWLParam L) -> TTWLResult {
    Log.Msgs.push_back(Msg);
    if (Msg == WM_SHOWSTATUS) {
      Log.Texts.emplace_back(reinterpret_cast<const char*>(L));
      return static_cast<TTWLResult>(Log.Texts.size());
    }
    if (Msg == WM_FINDFINISHED) finished = true;
    return 0;
  });
  std::thread worker([&] {
    bool inOrder = true;
    for (int i = 0; i < Count; ++i) {
      if (Before) Before(i);
      std::string text = "dir" + std::to_string(i);
      // The handler has run when the send returns: its result is the number of texts so far.
      if (R.SendMessage(WM_SHOWSTATUS, 0, reinterpret_cast<TTWLParam>(text.c_str())) != i + 1) {
        inOrder = false;
      }
      text.assign("overwritten after the call");
    }
    if (SendsReturnedInOrder) *SendsReturnedInOrder = inOrder;
    if (Before) Before(Count);
    R.PostMessage(WM_FINDFINISHED, 0, 0);
  });
  R.RunUntil([&] { return finished.load(); });
  worker.join();
}

class MessagesTest : public ::testing::TestWithParam<bool> {};

TEST_P(MessagesTest, SendIsSynchronousAndTheEndMessageComesLast) {
  TTWMessageReceiver r;
  r.SetSpinning(GetParam());
  TLog log;
  bool inOrder = false;
  RunWorker(r, log, 500, &inOrder);
  EXPECT_TRUE(inOrder);
  ASSERT_EQ(log.Msgs.size(), 501u);
  EXPECT_EQ(log.Msgs.back(), WM_FINDFINISHED);
  ASSERT_EQ(log.Texts.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(log.Texts[i], "dir" + std::to_string(i));
  const TTWMessageStats s = r.Stats();
  EXPECT_EQ(s.Sent, 500u);
  EXPECT_EQ(s.Posted, 1u);
}

// The sender's hints only change how the receiver waits: whether or not a send follows
// a "busy" or a "soon", every message arrives once, in order, and the loop ends.
TEST_P(MessagesTest, SenderHintsLoseAndReorderNothing) {
  TTWMessageReceiver r;
  r.SetSpinning(GetParam());
  TLog log;
  bool inOrder = false;
  RunWorker(r, log, 300, &inOrder, [&](int I) {
    if (I % 2 == 0) r.SenderWillBeBusy();
    if (I % 3 == 0) r.SenderWillSendSoon();
    if (I % 5 == 0) {
      // Said and not followed by a send for a while.
      r.SenderWillBeBusy();
      r.SenderWillSendSoon();
      std::this_thread::yield();
      r.SenderWillSendSoon();
    }
  });
  EXPECT_TRUE(inOrder);
  ASSERT_EQ(log.Texts.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(log.Texts[i], "dir" + std::to_string(i));
  EXPECT_EQ(log.Msgs.back(), WM_FINDFINISHED);
}

// A row of sends in one hand-off arrives as that many sends: each text once, in order,
// valid during its call, between single sends; a stop set by a handler (as Cancel does on
// the window's thread) ends the row before the next text, and the sender learns how many
// went. On the receiver's own thread the same, with direct calls.
TEST_P(MessagesTest, RowOfSendsArrivesInOrderAndStopsWhereAsked) {
  struct TCase {
    int Rows, Size, StopAt;  // StopAt: the text whose handler sets the stop; -1 none
    bool OwnThread;
  } cases[] = {{40, 64, -1, false}, {3, 5, 7, false}, {2, 3, 0, false}, {3, 4, 5, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rows << "x" << c.Size << " stop " << c.StopAt
                                    << (c.OwnThread ? " own thread" : ""));
    TTWMessageReceiver r;
    r.SetSpinning(GetParam());
    std::atomic<bool> stop{false}, finished{false};
    std::vector<std::string> texts;
    r.SetHandler([&](uint32_t Msg, TTWWParam, TTWLParam L) -> TTWLResult {
      if (Msg == WM_FINDFINISHED) finished = true;
      if (Msg != WM_SHOWSTATUS) return 0;
      texts.emplace_back(reinterpret_cast<const char*>(L));
      if (static_cast<int>(texts.size()) - 1 == c.StopAt) stop = true;
      return 0;
    });
    std::vector<size_t> went;
    auto send = [&] {
      int n = 0;
      for (int row = 0; row < c.Rows; ++row) {
        std::vector<std::string> batch;
        std::vector<TTWLParam> params;
        for (int i = 0; i < c.Size; ++i) batch.push_back("t" + std::to_string(n++));
        for (const std::string& t : batch) params.push_back(reinterpret_cast<TTWLParam>(t.c_str()));
        went.push_back(r.SendMessages(WM_SHOWSTATUS, 0, params.data(), params.size(), &stop));
        for (std::string& t : batch) t.assign("overwritten after the call");
        const std::string single = "single" + std::to_string(row);
        r.SendMessage(WM_SHOWSTATUS, 0, reinterpret_cast<TTWLParam>(single.c_str()));
      }
      r.PostMessage(WM_FINDFINISHED, 0, 0);
    };
    if (c.OwnThread) {
      send();
    } else {
      std::thread worker(send);
      r.RunUntil([&] { return finished.load(); });
      worker.join();
    }
    std::vector<std::string> want;
    std::vector<size_t> wantWent;
    bool stopped = false;
    auto show = [&](const std::string& T) {
      want.push_back(T);
      if (static_cast<int>(want.size()) - 1 == c.StopAt) stopped = true;
    };
    for (int row = 0, n = 0; row < c.Rows; ++row) {
      size_t k = 0;
      for (int i = 0; i < c.Size; ++i, ++n) {
        if (stopped) continue;
        show("t" + std::to_string(n));
        ++k;
      }
      wantWent.push_back(k);
      show("single" + std::to_string(row));  // a single send heeds no stop
    }
    EXPECT_EQ(texts, want);
    EXPECT_EQ(went, wantWent);
  }
}

INSTANTIATE_TEST_SUITE_P(SpinAndBlock, MessagesTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Spinning" : "Blocking"; });

TEST(MessagesTest, PostedMessagesKeepTheirOrderAndParameters) {
  TTWMessageReceiver r;
  std::vector<std::pair<uint32_t, TTWLParam>> got;
  r.SetHandler([&](uint32_t Msg, TTWWParam W, TTWLParam L) -> TTWLResult {
    EXPECT_EQ(W, 7u);
    got.emplace_back(Msg, L);
    return 0;
  });
  r.PostMessage(WM_SHOWMAIN, 7, 1);
  r.PostMessage(WM_FINDFINISHED, 7, 2);
  r.PostMessage(WM_DELETEFINISHED, 7, 3);
  EXPECT_TRUE(r.WaitMessage(std::chrono::microseconds(0)));
  EXPECT_EQ(r.DispatchMessages(), 3);
  const std::vector<std::pair<uint32_t, TTWLParam>> want = {
      {WM_SHOWMAIN, 1}, {WM_FINDFINISHED, 2}, {WM_DELETEFINISHED, 3}};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(r.WaitMessage(std::chrono::microseconds(1000)));
  EXPECT_EQ(r.DispatchMessages(), 0);
}

TEST(MessagesTest, SendOnTheReceiversOwnThreadCallsTheHandlerDirectly) {
  TTWMessageReceiver r([](uint32_t Msg, TTWWParam, TTWLParam L) -> TTWLResult {
    return Msg == WM_SHOWSTATUS ? L * 2 : -1;
  });
  EXPECT_EQ(r.SendMessage(WM_SHOWSTATUS, 0, 21), 42);
}

TEST(MessagesTest, PendingSendGoesBeforeAnEarlierQueuedPost) {
  TTWMessageReceiver r;
  r.SetSpinning(false);
  std::vector<uint32_t> order;
  r.SetHandler([&](uint32_t Msg, TTWWParam, TTWLParam) -> TTWLResult {
    order.push_back(Msg);
    return 0;
  });
  std::thread sender([&] { r.SendMessage(WM_SHOWSTATUS, 0, 0); });
  // Without spinning the sender counts its sleep once its message is in the slot.
  while (r.Stats().SenderSleeps == 0) std::this_thread::yield();
  r.PostMessage(WM_SHOWMAIN, 0, 0);
  EXPECT_EQ(r.DispatchMessages(), 2);
  sender.join();
  const std::vector<uint32_t> want = {WM_SHOWSTATUS, WM_SHOWMAIN};
  EXPECT_EQ(order, want);
}

// A published status never holds its sender, even when the receiver does not turn at
// all: of a row, the latest one is handed over, before what the sender posts or sends
// next; the receiver's own thread gets the handler at once.
TEST(MessagesTest, PublishedStatusNeverWaitsAndTheLatestComesFirst) {
  struct TCase {
    const char* Name;
    bool SendAfter;  // a send follows the row, else a post
  };
  for (const TCase& c : {TCase{"then a post", false}, TCase{"then a send", true}}) {
    SCOPED_TRACE(c.Name);
    TTWMessageReceiver r;
    std::vector<std::pair<uint32_t, TTWWParam>> got;
    bool done = false;
    r.SetHandler([&](uint32_t Msg, TTWWParam W, TTWLParam L) -> TTWLResult {
      got.emplace_back(Msg, W);
      if (Msg == WM_SHOWSTATUS) {
        EXPECT_EQ(L, static_cast<TTWLParam>(W) * 10);
      }
      if (Msg == WM_DELETEFINISHED) done = true;
      return 0;
    });
    std::atomic<bool> published{false};
    std::thread worker([&] {
      for (TTWWParam i = 1; i <= 1000; ++i)
        r.PublishStatus(WM_SHOWSTATUS, i, static_cast<TTWLParam>(i) * 10);
      published = true;
      if (c.SendAfter)
        r.SendMessage(WM_DELETEFINISHED, 0, 0);
      else
        r.PostMessage(WM_DELETEFINISHED, 0, 0);
    });
    // Nothing is handled until the whole row was published.
    while (!published) std::this_thread::yield();
    r.RunUntil([&] { return done; });
    worker.join();
    const std::vector<std::pair<uint32_t, TTWWParam>> want = {{WM_SHOWSTATUS, 1000},
                                                              {WM_DELETEFINISHED, 0}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(r.Stats().Published, 1000u);
    EXPECT_EQ(r.Stats().Shown, 1u);
  }
  TTWMessageReceiver own([](uint32_t, TTWWParam W, TTWLParam) -> TTWLResult {
    EXPECT_EQ(W, 5u);
    return 0;
  });
  own.PublishStatus(WM_SHOWSTATUS, 5, 0);
  EXPECT_EQ(own.Stats().Shown, 0u);  // handled at once, never kept
}

// While a sender publishes without pause, the receiver's loop shows some of its statuses
// as it goes, in their order, at most one per interval, and the last one at the end.
TEST(MessagesTest, PublishedStatusesAreShownAsTheReceiverTurns) {
  TTWMessageReceiver r;
  std::vector<TTWWParam> shown;
  bool done = false;
  r.SetHandler([&](uint32_t Msg, TTWWParam W, TTWLParam) -> TTWLResult {
    if (Msg == WM_SHOWSTATUS) shown.push_back(W);
    if (Msg == WM_DELETEFINISHED) done = true;
    return 0;
  });
  TTWWParam last = 0;
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    TTWWParam i = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(120))
      r.PublishStatus(WM_SHOWSTATUS, ++i, 0);
    last = i;
    r.PostMessage(WM_DELETEFINISHED, 0, 0);
  });
  r.RunUntil([&] { return done; });
  const auto took = std::chrono::steady_clock::now() - start;
  worker.join();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), last);
  for (size_t k = 1; k < shown.size(); ++k) EXPECT_LT(shown[k - 1], shown[k]);
  EXPECT_LE(shown.size(), 1 + static_cast<size_t>(took / TTWMessageReceiver::kStatusEvery));
  EXPECT_LT(shown.size(), static_cast<size_t>(last));
}

TEST(MessagesTest, NestedLoopInAHandlerDoesNotHandleTheSameSendTwice) {
  TTWMessageReceiver r;
  int statuses = 0;
  bool done = false;
  r.SetHandler([&](uint32_t Msg, TTWWParam, TTWLParam) -> TTWLResult {
    if (Msg == WM_SHOWSTATUS) {
      ++statuses;
      r.DispatchMessages();  // a modal dialog runs its own loop
    }
    if (Msg == WM_DELETEFINISHED) done = true;
    return 0;
  });
  std::thread worker([&] {
    r.SendMessage(WM_SHOWSTATUS, 0, 0);
    r.SendMessage(WM_SHOWSTATUS, 0, 0);
    r.PostMessage(WM_DELETEFINISHED, 0, 0);
  });
  r.RunUntil([&] { return done; });
  worker.join();
  EXPECT_EQ(statuses, 2);
}

TEST(MessagesTest, ThrowingHandlerStillReleasesTheSender) {
  TTWMessageReceiver r([](uint32_t, TTWWParam, TTWLParam) -> TTWLResult {
    throw std::runtime_error("handler failed");
  });
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    r.SendMessage(WM_SHOWSTATUS, 0, 0);
    returned = true;
  });
  while (!returned) {
    if (r.WaitMessage(std::chrono::milliseconds(10))) {
      EXPECT_THROW(r.DispatchMessages(), std::runtime_error);
    }
  }
  sender.join();
}

// A handler that throws on a published status loses neither the status after it nor
// the message that follows it, posted or sent.
TEST(MessagesTest, ThrowingStatusHandlerLosesNothingAfterIt) {
  for (bool sendAfter : {false, true}) {
    SCOPED_TRACE(sendAfter ? "a send after" : "a post after");
    TTWMessageReceiver r;
    std::vector<TTWWParam> statuses;
    bool ended = false;
    r.SetHandler([&](uint32_t Msg, TTWWParam W, TTWLParam) -> TTWLResult {
      if (Msg == WM_SHOWSTATUS) {
        statuses.push_back(W);
        if (W == 1) throw std::runtime_error("handler failed");
      }
      if (Msg == WM_DELETEFINISHED) ended = true;
      return 0;
    });
    std::atomic<bool> published{false};
    std::thread worker([&] {
      r.PublishStatus(WM_SHOWSTATUS, 1, 0);
      published = true;
      if (sendAfter)
        r.SendMessage(WM_DELETEFINISHED, 0, 0);
      else
        r.PostMessage(WM_DELETEFINISHED, 0, 0);
    });
    while (!published) std::this_thread::yield();
    int thrown = 0;
    while (!ended) {
      try {
        if (r.WaitMessage(std::chrono::milliseconds(10))) r.DispatchMessages();
      } catch (const std::runtime_error&) {
        ++thrown;
      }
    }
    worker.join();
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(statuses, std::vector<TTWWParam>{1});
  }
}

TEST(MessagesTest, SeveralSendersAreAllServed) {
  TTWMessageReceiver r;
  int handled = 0;
  int ended = 0;
  r.SetHandler([&](uint32_t Msg, TTWWParam, TTWLParam) -> TTWLResult {
    if (Msg == WM_SHOWSTATUS) ++handled;
    if (Msg == WM_FINDFINISHED) ++ended;
    return 0;
  });
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 200; ++i) r.SendMessage(WM_SHOWSTATUS, 0, 0);
      r.PostMessage(WM_FINDFINISHED, 0, 0);
    });
  }
  r.RunUntil([&] { return ended == 3; });
  for (auto& s : senders) s.join();
  EXPECT_EQ(handled, 600);
}

TEST(MessagesTest, ReceiverOnAnotherThreadAfterSetOwnerThread) {
  TTWMessageReceiver r;
  std::atomic<bool> owned{false};
  std::atomic<bool> stop{false};
  std::thread::id handledOn;
  r.SetHandler([&](uint32_t Msg, TTWWParam, TTWLParam) -> TTWLResult {
    handledOn = std::this_thread::get_id();
    if (Msg == WM_DELETEFINISHED) stop = true;
    return 5;
  });
  std::thread loop([&] {
    r.SetOwnerThread();
    owned = true;
    r.RunUntil([&] { return stop.load(); });
  });
  while (!owned) std::this_thread::yield();
  // The test thread is no longer the owner: the send travels to the loop thread.
  EXPECT_EQ(r.SendMessage(WM_SHOWSTATUS, 0, 0), 5);
  EXPECT_NE(handledOn, std::this_thread::get_id());
  r.PostMessage(WM_DELETEFINISHED, 0, 0);
  loop.join();
}

#ifdef __linux__
// Spinning is decided by the CPUs the process may use, not by how many the machine has:
// pinned to one CPU, a spin only delays the thread it waits for.
TEST(MessagesTest, NoSpinningWhenPinnedToOneCpu) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int cpu = 0;
  while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &saved)) ++cpu;
  ASSERT_LT(cpu, CPU_SETSIZE);
  bool pinnedOk = false, spinning = true;
  // A thread of its own, so the test thread's affinity is never touched.
  std::thread pinned([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    pinnedOk = true;
    TTWMessageReceiver r;
    spinning = r.Spinning();
  });
  pinned.join();
  if (!pinnedOk) GTEST_SKIP() << "cannot set the affinity here";
  EXPECT_FALSE(spinning);
  if (CPU_COUNT(&saved) >= 2) {
    EXPECT_TRUE(TTWMessageReceiver().Spinning());
  }
}
#endif

}  // namespace
