#include "delete/tw_thread_delete.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "config/tw_config.h"
#include "delete/tw_random.h"
#include "platform/tw_messages.h"
#include "search/tw_files.h"
#include "support/fake_fs_platform.h"
#include "support/sending_target.h"

namespace {

using TTexts = std::vector<std::string>;
using TEvent = TTWFakeFsPlatform::TFileEvent;

class DeleteTest : public ::testing::Test {
 protected:
  DeleteTest() {
    Cfg.Current.Exceptions.FileMasks.clear();
    Cfg.Current.DeleteFiles.ConformationDialog = 0;  // entries arrive ticked
    List = std::make_unique<TTWFileList>(Cfg.Current);
  }

  // Adds an entry for a node of the fake file system, as the finder would.
  void Add(const std::string& Path, bool Checked = true) {
    TTWFakeFsPlatform::TNode* n = Fs.Find(Path);
    ASSERT_NE(n, nullptr) << Path;
    const bool dir = n->IsDir() && !(n->Attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(List->Add(Path, static_cast<int64_t>(n->Size),
                          dir ? TW_KIND_DIRECTORY : TW_KIND_FILE, 0, n->Id));
    List->Items(List->Count() - 1).Checked = Checked;
  }
  bool Deleted(const std::string& Path) const {
    for (int i = 0; i < List->Count(); ++i) {
      if (List->Items(i).Path == Path) return List->Items(i).Deleted;
    }
    ADD_FAILURE() << "no entry " << Path;
    return false;
  }

  void Run(uint8_t Method,
           std::function<void(TTWThreadDelete&, const std::string&)> OnStatus = nullptr) {
    Cfg.Current.DeleteFiles.DeleteMethod = Method;
    Statuses.clear();
    Dones.clear();
    Messages.clear();
    bool finished = false;
    TTWThreadDelete* thread = nullptr;
    TTWMessageReceiver receiver([&](uint32_t Msg, TTWWParam W, TTWLParam L) -> TTWLResult {
      Messages.push_back(Msg);
      if (Msg == WM_SHOWSTATUS) {
        Statuses.emplace_back(reinterpret_cast<const char*>(L));
        Dones.push_back(W);
        if (OnStatus) OnStatus(*thread, Statuses.back());
      }
      if (Msg == WM_DELETEFINISHED) finished = true;
      return 0;
    });
    // Most tests act from the status handler while the thread waits for it; Published
    // lets the thread publish its statuses to the receiver as in the program.
    TTWSendingTarget sending(receiver);
    TTWThreadDelete del(List.get(), Cfg,
                        Published ? static_cast<TTWMessageTarget*>(&receiver) : &sending);
    if (RangeEnd >= 0) del.SetRange(RangeFirst, RangeEnd);
    thread = &del;
    Running = &del;
    del.Resume();
    receiver.RunUntil([&] { return finished; });
    Running = nullptr;
  }

  TTWFakeFsPlatform Fs;
  ScopedPlatform Scope{Fs};
  TTWConfig Cfg{"/nonexistent/system.dat"};
  std::unique_ptr<TTWFileList> List;
  TTexts Statuses;
  std::vector<TTWWParam> Dones;  // the done count that came with each status
  std::vector<uint32_t> Messages;
  bool Published = false;
  TTWThreadDelete* Running = nullptr;  // the run's thread, while it runs
  // The entries a run is limited to (RangeEnd -1: the whole list).
  int RangeFirst = 0, RangeEnd = -1;
};

// Every ticked entry ends deleted or with the reason it was not; an entry that was not
// ticked, or not reached, carries none.
TEST_F(DeleteTest, EachTickedEntryThatStaysSaysWhy) {
  Fs.AddFile("C:\\t\\gone.tmp");
  Fs.AddFile("C:\\t\\ro.tmp");
  Fs.Find("C:\\t\\ro.tmp")->Attributes |= FILE_ATTRIBUTE_READONLY;
  Fs.AddFile("C:\\t\\kept.tmp");
  Fs.AddFile("C:\\t\\ok.tmp");
  Add("C:\\t");
  Add("C:\\t\\gone.tmp");
  Add("C:\\t\\ro.tmp");
  Add("C:\\t\\kept.tmp", false);
  Add("C:\\t\\ok.tmp");
  Fs.DeleteFile("C:\\t\\gone.tmp", {});  // removed by someone else after the search
  Run(TW_DELETE_REMOVE);
  struct {
    int Index;
    bool Deleted;
    TTWFailure Why;
  } want[] = {{0, false, TTWFailure::NotEmpty},
              {1, false, TTWFailure::Gone},
              {2, false, TTWFailure::AccessDenied},
              {3, false, TTWFailure::None},
              {4, true, TTWFailure::None}};
  for (const auto& w : want) {
    const TTWRecordFile& e = List->Items(w.Index);
    SCOPED_TRACE(e.Path.str());
    EXPECT_EQ(e.Deleted, w.Deleted);
    EXPECT_EQ(e.Failure, w.Why);
  }
}

// A folder's entry can come after an entry inside it, when an earlier step of the search
// listed that one (a *.tmp of the Temp folder is a search hit first): the folder still
// goes once the entry before it is gone.
TEST_F(DeleteTest, AFolderWhoseContentWasListedBeforeItStillGoes) {
  for (uint8_t method : {TW_DELETE_REMOVE, TW_DELETE_RECYCLE, TW_DELETE_SHRED}) {
    SCOPED_TRACE(static_cast<int>(method));
    List = std::make_unique<TTWFileList>(Cfg.Current);
    Fs.AddFile("C:\\Temp\\sub\\deep\\a.tmp");
    Add("C:\\Temp\\sub\\deep\\a.tmp");  // step 1: a search hit
    Add("C:\\Temp\\sub");               // step 3: the temporary folder's tree
    Add("C:\\Temp\\sub\\deep");
    Run(method);
    EXPECT_EQ(Fs.Find("C:\\Temp\\sub"), nullptr);
    for (int i = 0; i < List->Count(); ++i) {
      EXPECT_TRUE(List->Items(i).Deleted) << List->Items(i).Path;
      EXPECT_EQ(List->Items(i).Failure, TTWFailure::None);
    }
  }
}

// However an entry on a drive that leads to the host's own folders got into the list,
// it is not touched.
TEST_F(DeleteTest, NothingOnARefusedDriveIsTouched) {
  Fs.SetDrive('Z', DRIVE_FIXED);
  Fs.RefusedDrives = "Z";
  Fs.AddFile("Z:\\home\\me\\doc.bak");
  for (uint8_t method : {TW_DELETE_REMOVE, TW_DELETE_RECYCLE, TW_DELETE_SHRED}) {
    SCOPED_TRACE(static_cast<int>(method));
    List = std::make_unique<TTWFileList>(Cfg.Current);
    Fs.AddFile("C:\\a.tmp");
    Add("Z:\\home\\me\\doc.bak");
    Add("C:\\a.tmp");
    Run(method);
    EXPECT_NE(Fs.Find("Z:\\home\\me\\doc.bak"), nullptr);
    EXPECT_FALSE(List->Items(0).Deleted);
    EXPECT_EQ(List->Items(0).Failure, TTWFailure::OutsideSystem);
    EXPECT_TRUE(List->Items(1).Deleted);
  }
}

TEST_F(DeleteTest, EmptyOrUntickedListOnlyPostsTheEndMessage) {
  Run(TW_DELETE_REMOVE);
  EXPECT_EQ(Messages, (std::vector<uint32_t>{WM_DELETEFINISHED}));
  Fs.AddFile("C:\\a");
  Add("C:\\a", false);
  Run(TW_DELETE_REMOVE);
  EXPECT_EQ(Messages, (std::vector<uint32_t>{WM_DELETEFINISHED}));
  EXPECT_TRUE(Fs.Exists("C:\\a"));
  EXPECT_FALSE(Deleted("C:\\a"));
}

TEST_F(DeleteTest, EntriesGoFromLastToFirst) {
  for (const char* p : {"C:\\A", "C:\\B", "C:\\C"}) {
    Fs.AddFile(p);
    Add(p);
  }
  Run(TW_DELETE_REMOVE);
  EXPECT_EQ(Statuses, (TTexts{"C:\\C", "C:\\B", "C:\\A"}));
  EXPECT_EQ(Messages.back(), WM_DELETEFINISHED);
  EXPECT_TRUE(Deleted("C:\\A") && Deleted("C:\\B") && Deleted("C:\\C"));
}

// A run limited to some of the list's entries (one system's, in a run over several)
// touches nothing before or after them, whatever the method, even where a burst of one
// folder's files would reach past its edge.
TEST_F(DeleteTest, ARangeTouchesOnlyItsOwnEntries) {
  for (uint8_t Method : {TW_DELETE_REMOVE, TW_DELETE_RECYCLE, TW_DELETE_SHRED}) {
    SCOPED_TRACE(static_cast<int>(Method));
    List = std::make_unique<TTWFileList>(Cfg.Current);
    const std::string Folder = "C:\\f" + std::to_string(Method) + "\\";
    std::vector<std::string> Files;
    for (int I = 0; I < 6; ++I) {
      Files.push_back(Folder + std::to_string(I));
      Fs.AddFile(Files.back(), 10);
      Add(Files.back());
    }
    RangeFirst = 2;
    RangeEnd = 5;
    Run(Method);
    EXPECT_EQ(Statuses, (TTexts{Files[4], Files[3], Files[2]}));
    for (int I = 0; I < 6; ++I) {
      const bool In = I >= 2 && I < 5;
      EXPECT_EQ(Fs.Exists(Files[static_cast<size_t>(I)]), !In) << I;
      EXPECT_EQ(List->Items(I).Deleted, In) << I;
      EXPECT_EQ(List->Items(I).Failure, TTWFailure::None) << I;
    }
  }
}

// A directory with two files, for the plain and the Recycle Bin methods, with both
// files ticked or one unticked.
TEST_F(DeleteTest, DirectoryGoesOnlyWhenItsContentsWent) {
  for (uint8_t method : {TW_DELETE_REMOVE, TW_DELETE_RECYCLE, TW_DELETE_SHRED}) {
    for (bool bothTicked : {true, false}) {
      SCOPED_TRACE(testing::Message() << "method " << int(method) << " both " << bothTicked);
      List = std::make_unique<TTWFileList>(Cfg.Current);
      Fs.Removed.clear();
      Fs.Recycled.clear();
      Fs.AddFile("C:\\d\\f1", 10);
      Fs.AddFile("C:\\d\\f2", 10);
      Add("C:\\d");
      Add("C:\\d\\f1");
      Add("C:\\d\\f2", bothTicked);
      Run(method);
      EXPECT_TRUE(Deleted("C:\\d\\f1"));
      EXPECT_EQ(Deleted("C:\\d\\f2"), bothTicked);
      EXPECT_EQ(Deleted("C:\\d"), bothTicked);
      EXPECT_EQ(Fs.Exists("C:\\d"), !bothTicked);
      EXPECT_EQ(Fs.Exists("C:\\d\\f2"), !bothTicked);
      const TTexts& gone = method == TW_DELETE_RECYCLE ? Fs.Recycled : Fs.Removed;
      EXPECT_EQ(gone.size(), bothTicked ? 3u : 1u);
      Fs.AddDir("C:\\d");  // for the next round
    }
  }
}

TEST_F(DeleteTest, OtherMethodValuesRemove) {
  Fs.AddFile("C:\\a", 1);
  Add("C:\\a");
  Run(7);
  EXPECT_TRUE(Deleted("C:\\a"));
  EXPECT_EQ(Fs.Removed, (TTexts{"C:\\a"}));
  EXPECT_TRUE(Fs.Opened.empty());
}

TEST_F(DeleteTest, ShredWritesFivePassesOfFreshBlocksThenRemoves) {
  Fs.AddFile("C:\\f", 10000);
  Add("C:\\f");
  RandomSeed(1);
  Run(TW_DELETE_SHRED);
  EXPECT_TRUE(Deleted("C:\\f"));
  EXPECT_FALSE(Fs.Exists("C:\\f"));
  std::vector<TEvent::TKind> pass = {TEvent::Size,  TEvent::Seek,  TEvent::Write,
                                     TEvent::Write, TEvent::Write, TEvent::Flush};
  std::vector<TEvent::TKind> want;
  for (int i = 0; i < 5; ++i) want.insert(want.end(), pass.begin(), pass.end());
  want.push_back(TEvent::Close);
  ASSERT_EQ(Fs.FileEvents.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(Fs.FileEvents[i].Kind, want[i]) << i;
    if (want[i] == TEvent::Seek) {
      EXPECT_EQ(Fs.FileEvents[i].Value, 0u);
    }
  }
  EXPECT_EQ(Fs.FileEvents[2].Value, 4096u);
  EXPECT_EQ(Fs.FileEvents[3].Value, 4096u);
  EXPECT_EQ(Fs.FileEvents[4].Value, 1808u);
  // One block per pass: 5 x 4096 generator steps.
  RandomSeed(1);
  uint8_t block[TW_RANDOM_BLOCK_SIZE];
  for (int i = 0; i < 5; ++i) FillRandomBlock(block);
  const uint32_t expected = RandomState();
  RandomSeed(1);
  Fs.AddFile("C:\\g", 1);
  List = std::make_unique<TTWFileList>(Cfg.Current);
  Add("C:\\g");
  Run(TW_DELETE_SHRED);
  EXPECT_EQ(RandomState(), expected);
}

// A sparse file: only its data ranges are written, each widened to whole 4096-byte
// pieces of the file (never beyond its end), in every pass.
TEST_F(DeleteTest, ShredWritesTheDataOfASparseFileAndSkipsItsHoles) {
  struct TCase {
    uint64_t Size;
    std::vector<std::pair<uint64_t, uint64_t>> Data;
    std::vector<std::pair<uint64_t, uint64_t>> Writes;  // (seek, bytes) per pass
  };
  const uint64_t K = 4096;
  const TCase cases[] = {
      {100 * K, {{3 * K + 100, 50}, {10 * K, 2 * K}}, {{3 * K, K}, {10 * K, 2 * K}}},
      {1ull << 30, {{0, 10}, {(1ull << 30) - 5, 5}}, {{0, K}, {(1ull << 30) - K, K}}},
      {10 * K + 7, {{9 * K + 1, K + 6}}, {{9 * K, K + 7}}},  // the last piece ends the file
      {8 * K, {{K, K}, {2 * K, K}, {2 * K + 10, 5}}, {{K, K}, {2 * K, K}}},  // no byte twice
      {8 * K, {{K + 1, 1}, {K + 2, 1}}, {{K, K}}},
      {100 * K, {}, {{0, 100 * K}}},  // no hole at all
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Size);
    List = std::make_unique<TTWFileList>(Cfg.Current);
    Fs.FileEvents.clear();
    Fs.AddFile("C:\\sparse.tmp", c.Size).DataRanges = c.Data;
    Add("C:\\sparse.tmp");
    Run(TW_DELETE_SHRED);
    EXPECT_TRUE(Deleted("C:\\sparse.tmp"));
    std::vector<std::pair<uint64_t, uint64_t>> pass, all;
    int flushes = 0;
    for (const TEvent& e : Fs.FileEvents) {
      if (e.Kind == TEvent::Seek) pass.push_back({e.Value, 0});
      if (e.Kind == TEvent::Write) pass.back().second += e.Value;
      if (e.Kind == TEvent::Flush) {
        ++flushes;
        EXPECT_EQ(pass, c.Writes) << "pass " << flushes;
        pass.clear();
      }
    }
    EXPECT_EQ(flushes, TW_SHRED_PASSES);
  }
}

TEST_F(DeleteTest, EachRunLooksOnceAtWhatIsInUse) {
  for (const char* p : {"C:\1", "C:\2", "C:\3"}) {
    Fs.AddFile(p, 10);
    Add(p);
  }
  Run(TW_DELETE_REMOVE, [this](TTWThreadDelete&, const std::string&) {
    EXPECT_EQ(Fs.RunsBegun, 1);  // before the first entry, and only once
    EXPECT_EQ(Fs.RunsEnded, 0);
  });
  EXPECT_EQ(Fs.RunsBegun, 1);
  EXPECT_EQ(Fs.RunsEnded, 1);
  Run(TW_DELETE_SHRED);  // an empty walk still opens and closes its run
  EXPECT_EQ(Fs.RunsBegun, 2);
  EXPECT_EQ(Fs.RunsEnded, 2);
}

TEST_F(DeleteTest, ShredOfAnEmptyFileFlushesFiveTimesWithoutWrites) {
  Fs.AddFile("C:\\empty", 0);
  Add("C:\\empty");
  Run(TW_DELETE_SHRED);
  int flushes = 0, writes = 0;
  for (const TEvent& e : Fs.FileEvents) {
    flushes += e.Kind == TEvent::Flush;
    writes += e.Kind == TEvent::Write;
  }
  EXPECT_EQ(flushes, 5);
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(Deleted("C:\\empty"));
}

TEST_F(DeleteTest, ShredRefusesToWriteIntoAnythingButALoneRegularFile) {
  struct TCase {
    const char* Name;
    std::function<void(TTWFakeFsPlatform&)> Make;
    bool Removed;
  };
  const TCase cases[] = {
      {"C:\\link", [](TTWFakeFsPlatform& F) { F.AddLink("C:\\link", false); }, true},
      {"C:\\hard", [](TTWFakeFsPlatform& F) { F.AddFile("C:\\hard", 50).Links = 2; }, true},
      {"C:\\fifo", [](TTWFakeFsPlatform& F) { F.AddFile("C:\\fifo").Special = true; }, false},
      {"C:\\ro", [](TTWFakeFsPlatform& F) { F.AddFile("C:\\ro", 50, FILE_ATTRIBUTE_READONLY); },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make(Fs);
    Add(c.Name);
  }
  Run(TW_DELETE_SHRED);
  EXPECT_TRUE(Fs.Opened.empty());
  EXPECT_TRUE(Fs.FileEvents.empty());
  for (const TCase& c : cases) {
    EXPECT_EQ(Deleted(c.Name), c.Removed) << c.Name;
    EXPECT_EQ(Fs.Exists(c.Name), !c.Removed) << c.Name;
  }
}

TEST_F(DeleteTest, ShredFailedWriteEndsTheOverwritingAndStillRemoves) {
  Fs.AddFile("C:\\f", 10000);
  Add("C:\\f");
  Fs.FailWriteAfter = 12000;  // the second pass stops short
  Run(TW_DELETE_SHRED);
  int flushes = 0;
  for (const TEvent& e : Fs.FileEvents) flushes += e.Kind == TEvent::Flush;
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(Fs.FileEvents.back().Kind, TEvent::Close);
  EXPECT_TRUE(Deleted("C:\\f"));
}

TEST_F(DeleteTest, EntryThatChangedSinceTheSearchIsLeftAlone) {
  Fs.AddFile("C:\\a", 1);
  Add("C:\\a");
  Fs.Find("C:\\a")->Id = {1, 999999};  // replaced by another object
  for (uint8_t method : {TW_DELETE_REMOVE, TW_DELETE_RECYCLE, TW_DELETE_SHRED}) {
    Run(method);
    EXPECT_FALSE(Deleted("C:\\a"));
    EXPECT_TRUE(Fs.Exists("C:\\a"));
  }
  EXPECT_TRUE(Fs.Opened.empty());
}

TEST_F(DeleteTest, CancelFinishesTheEntryInHandAndStops) {
  for (const char* p : {"C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5"}) {
    Fs.AddFile(p, 5000);
    Add(p);
  }
  Run(TW_DELETE_SHRED, [](TTWThreadDelete& T, const std::string& S) {
    if (S == "C:\\3") T.Terminate();
  });
  EXPECT_EQ(Statuses, (TTexts{"C:\\5", "C:\\4", "C:\\3"}));
  EXPECT_TRUE(Deleted("C:\\5") && Deleted("C:\\4") && Deleted("C:\\3"));
  EXPECT_FALSE(Deleted("C:\\2") || Deleted("C:\\1"));
  EXPECT_TRUE(Fs.Exists("C:\\2") && Fs.Exists("C:\\1"));
  int flushes = 0;
  for (const TEvent& e : Fs.FileEvents) flushes += e.Kind == TEvent::Flush;
  EXPECT_EQ(flushes, 15);  // the third one got all its passes
  EXPECT_EQ(Messages.back(), WM_DELETEFINISHED);
}

// Cancel pressed while the files of a burst go, all of them made ready: the file in hand
// finishes, the ones after it stay untouched and show no status.
TEST_F(DeleteTest, CancelWhileABurstGoesLetsOnlyTheFileInHandFinish) {
  Fs.AddDir("C:\\d");
  Add("C:\\d");
  for (int i = 0; i < 5; ++i) {
    Fs.AddFile("C:\\d\\f" + std::to_string(i), 1);
    Add("C:\\d\\f" + std::to_string(i));
  }
  TTWThreadDelete* thread = nullptr;
  Fs.OnDeleteFile = [&](const std::string& P) {
    if (P == "C:\\d\\f3") thread->Terminate();  // the second file to go
  };
  Run(TW_DELETE_REMOVE, [&](TTWThreadDelete& T, const std::string&) { thread = &T; });
  Fs.OnDeleteFile = nullptr;
  EXPECT_EQ(Statuses, (TTexts{"C:\\d\\f4", "C:\\d\\f3"}));
  EXPECT_TRUE(Deleted("C:\\d\\f4") && Deleted("C:\\d\\f3"));
  for (const char* p : {"C:\\d\\f2", "C:\\d\\f1", "C:\\d\\f0", "C:\\d"}) {
    EXPECT_FALSE(Deleted(p)) << p;
    EXPECT_TRUE(Fs.Exists(p)) << p;
  }
  for (int i = 0; i < List->Count(); ++i) {
    if (!List->Items(i).Deleted) {
      EXPECT_EQ(List->Items(i).Failure, TTWFailure::None) << List->Items(i).Path;
    }
  }
  EXPECT_EQ(Messages.back(), WM_DELETEFINISHED);
}

// The files of a folder go in bursts: made ready first, then removed in the list's order,
// each after its status. Whatever the burst, each status text comes while its object is
// still there, after everything shown before it went, with the count of what went. A
// folder and an unticked file end nothing early (the folder holding it stays, and gets
// its second try); a stop lets the file shown go and nothing after it.
TEST_F(DeleteTest, EachStatusComesJustBeforeItsObjectGoesWhateverTheBurst) {
  const TTexts order = {"C:\\e\\g2", "C:\\e\\g1", "C:\\e",       "C:\\d\\f9", "C:\\d\\f8",
                        "C:\\d\\f7", "C:\\d\\f6", "C:\\d\\s\\x", "C:\\d\\s",  "C:\\d\\f4",
                        "C:\\d\\f3", "C:\\d\\f2", "C:\\d\\f1",   "C:\\d\\f0", "C:\\d"};
  for (int burst : {1, 3, 64}) {
    for (uint8_t method : {TW_DELETE_REMOVE, TW_DELETE_RECYCLE}) {
      for (bool stop : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "burst " << burst << " method " << int(method) << " stop " << stop);
        TTWThreadDelete::BurstFiles = burst;
        List = std::make_unique<TTWFileList>(Cfg.Current);
        auto file = [&](const std::string& P, bool Ticked = true) {
          Fs.AddFile(P, 1);
          Add(P, Ticked);
        };
        Fs.AddDir("C:\\d");
        Add("C:\\d");
        for (int i = 0; i < 5; ++i) file("C:\\d\\f" + std::to_string(i));
        Fs.AddDir("C:\\d\\s");
        Add("C:\\d\\s");
        file("C:\\d\\s\\x");
        file("C:\\d\\f5", false);
        for (int i = 6; i < 10; ++i) file("C:\\d\\f" + std::to_string(i));
        Fs.AddDir("C:\\e");
        Add("C:\\e");
        file("C:\\e\\g1");
        file("C:\\e\\g2");
        TTexts before;
        Run(method, [&](TTWThreadDelete& T, const std::string& S) {
          EXPECT_TRUE(Fs.Exists(S)) << S;
          for (size_t k = 0; k < before.size(); ++k) {
            if (before[k] != "C:\\d") {
              EXPECT_FALSE(Fs.Exists(before[k])) << before[k] << " before " << S;
            }
          }
          before.push_back(S);
          if (stop && S == "C:\\d\\f3") T.Terminate();
        });
        const size_t shown = stop ? 11 : order.size();
        TTexts want(order.begin(), order.begin() + shown);
        if (!stop) want.push_back("C:\\d");  // not empty: one more try at the end
        EXPECT_EQ(Statuses, want);
        for (size_t k = 0; k < shown && k < Dones.size(); ++k) EXPECT_EQ(Dones[k], k) << k;
        for (size_t i = 0; i + 1 < order.size(); ++i)
          EXPECT_EQ(Deleted(order[i]), i < shown) << order[i];
        EXPECT_FALSE(Deleted("C:\\d"));
        EXPECT_EQ(List->Items(0).Failure, stop ? TTWFailure::None : TTWFailure::NotEmpty);
        EXPECT_TRUE(Fs.Exists("C:\\d\\f5"));
        EXPECT_FALSE(Deleted("C:\\d\\f5"));
        EXPECT_EQ(Messages.back(), WM_DELETEFINISHED);
        // For the next round.
        for (int i = 0; i < List->Count(); ++i) {
          const std::string p = List->Items(i).Path;
          if (Fs.Exists(p) && !Fs.Find(p)->IsDir()) Fs.DeleteFile(p, {});
        }
        for (const char* d : {"C:\\d\\s", "C:\\d", "C:\\e"})
          if (Fs.Exists(d)) Fs.RemoveDirectory(d, {});
      }
    }
  }
  TTWThreadDelete::BurstFiles = 64;
}

// Published as the program does, the statuses cost the thread no wait: the receiver
// shows the latest one when it comes to it. Whatever it skips, the ones it shows come in
// the list's order backwards, each with the count of the entries that went before it
// (never one that is only named), the last one always, and before the end message.
TEST_F(DeleteTest, PublishedStatusesAreTheLatestInOrderAndNeverCountAhead) {
  TTexts order;
  for (int d = 0; d < 3; ++d) {
    const std::string dir = "C:\\d" + std::to_string(d);
    Fs.AddDir(dir);
    Add(dir);
    for (int f = 0; f < 100; ++f) {
      Fs.AddFile(dir + "\\f" + std::to_string(f), 1);
      Add(dir + "\\f" + std::to_string(f));
    }
  }
  for (int i = List->Count() - 1; i >= 0; --i) order.push_back(List->Items(i).Path);
  // Slow enough that the receiver comes by several times during the run.
  Fs.OnDeleteFile = [](const std::string&) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  Published = true;
  Run(TW_DELETE_REMOVE);
  Fs.OnDeleteFile = nullptr;
  ASSERT_FALSE(Statuses.empty());
  EXPECT_EQ(Statuses.back(), "C:\\d0");
  EXPECT_EQ(Messages.back(), WM_DELETEFINISHED);
  size_t at = 0;
  for (size_t k = 0; k < Statuses.size(); ++k) {
    while (at < order.size() && order[at] != Statuses[k]) ++at;
    ASSERT_LT(at, order.size()) << Statuses[k] << " out of order";
    EXPECT_EQ(Dones[k], at) << Statuses[k];
    ++at;
  }
  for (const std::string& p : order) EXPECT_TRUE(Deleted(p)) << p;
}

// A stop that comes while the thread publishes lets only the entry in hand finish, and
// the end message still comes after the last status.
TEST_F(DeleteTest, PublishedStatusesStillStopBeforeTheNextEntry) {
  Fs.AddDir("C:\\d");
  Add("C:\\d");
  for (int i = 0; i < 50; ++i) {
    Fs.AddFile("C:\\d\\f" + std::to_string(i), 1);
    Add("C:\\d\\f" + std::to_string(i));
  }
  int gone = 0;
  Fs.OnDeleteFile = [&](const std::string&) {
    if (++gone == 10) Running->Terminate();
  };
  Published = true;
  Run(TW_DELETE_REMOVE);
  Fs.OnDeleteFile = nullptr;
  EXPECT_EQ(gone, 10);
  int deleted = 0;
  for (int i = 0; i < List->Count(); ++i) deleted += List->Items(i).Deleted ? 1 : 0;
  EXPECT_EQ(deleted, 10);
  EXPECT_TRUE(Fs.Exists("C:\\d\\f39") && !Fs.Exists("C:\\d\\f40"));
  EXPECT_EQ(Messages.back(), WM_DELETEFINISHED);
  ASSERT_FALSE(Statuses.empty());
  EXPECT_EQ(Statuses.back(), "C:\\d\\f40");
}

}  // namespace
