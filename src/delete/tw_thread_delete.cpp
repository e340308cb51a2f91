#include "delete/tw_thread_delete.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "config/tw_config.h"
#include "delete/tw_random.h"
#include "platform/tw_messages.h"
#include "search/tw_files.h"

namespace {

// The files that follow in one folder are made ready for their removal together
// (reached, checked, held; what other programs hold open is looked up once for them all),
// then removed one by one, each after its status. The bounds keep the files held open
// few.
constexpr auto kBurstTime = std::chrono::milliseconds(25);

// The folder part of a path, up to its last backslash.
std::string_view FolderOf(std::string_view Path) {
  const size_t at = Path.rfind('\\');
  return at == std::string_view::npos ? std::string_view() : Path.substr(0, at);
}

}  // namespace

std::atomic<int> TTWThreadDelete::BurstFiles{64};

TTWThreadDelete::TTWThreadDelete(TTWFileList* FileList, const TTWConfig& Cfg,
                                 TTWMessageTarget* Target)
    : FFileList(FileList), FCfg(Cfg), FTarget(Target) {}

TTWThreadDelete::~TTWThreadDelete() {
  WaitFor();
}

void TTWThreadDelete::Execute() {
  try {
    DeleteEntries();
  } catch (...) {
    // Whatever went wrong, the main window must get its end message; the entries not
    // reached keep Deleted false.
  }
  if (FTarget) FTarget->PostMessage(WM_DELETEFINISHED, 0, 0);
}

void TTWThreadDelete::DeleteEntries() {
  using TMethod = int32_t (*)(const std::string&, bool, const TTWFileId&);
  TMethod method;
  switch (FCfg.Current.DeleteFiles.DeleteMethod) {
    case TW_DELETE_RECYCLE:
      method = &RecycleEntry;
      break;
    case TW_DELETE_SHRED:
      method = &ShredEntry;
      break;
    default:
      method = &RemoveEntry;
      break;
  }
  // One look at what other programs hold open serves the whole run.
  struct TRunScope {
    TRunScope() { Platform().BeginDeleteRun(); }
    ~TRunScope() { Platform().EndDeleteRun(); }
  } run;
  const int count = FEnd < 0 ? FFileList->Count() : std::min(FEnd, FFileList->Count());
  const int first = std::max(0, FFirst);
  // Nothing on a drive that leads to the host's own folders is touched, however its
  // entry came into the list. Each drive is asked once.
  TTWDriveReach reach[26];
  bool asked[26] = {};
  auto refused = [&](const TTWPath& Path) {
    const char c = Path.empty() ? '\0' : static_cast<char>(Path.c_str()[0] & ~0x20);
    if (c < 'A' || c > 'Z') return false;
    const int i = c - 'A';
    if (!asked[i]) {
      reach[i] = Platform().DriveWhere(c).Reach;
      asked[i] = true;
    }
    return reach[i] == TTWDriveReach::Refused;
  };
  // With each text goes how many ticked entries are done: the window counts what has gone,
  // never the entry the text names. The text is published, not sent: the window shows the
  // latest one when it comes to it, and this thread never waits for it. The entries' paths
  // stay put until the end message has been handled.
  TTWWParam done = 0;
  auto show = [&](const TTWRecordFile& Entry) {
    if (FTarget) {
      FTarget->PublishStatus(WM_SHOWSTATUS, done, reinterpret_cast<TTWLParam>(Entry.Path.c_str()));
    }
  };
  auto record = [](TTWRecordFile& Entry, bool Deleted) {
    const TTWFailure why = LastFailure();
    Entry.Deleted = Deleted;
    Entry.Failure = Deleted ? TTWFailure::None : why != TTWFailure::None ? why : TTWFailure::Other;
  };
  auto deleteOne = [&](TTWRecordFile& Entry) {
    show(Entry);
    if (refused(Entry.Path)) {
      SetLastFailure(TTWFailure::OutsideSystem);
      record(Entry, false);
      return;
    }
    SetLastFailure(TTWFailure::None);
    record(Entry, method(Entry.Path, Entry.Kind == TW_KIND_DIRECTORY, Entry.Id) == 0);
  };
  // Files go in bursts, except shredded ones: a shred takes long enough on its own.
  // Folders go one at a time, since a folder goes only once what came before it has.
  const bool bursts = method != &ShredEntry;
  const bool toRecycleBin = method == &RecycleEntry;
  const size_t burstFiles = static_cast<size_t>(std::max(1, BurstFiles.load()));
  struct TPrepared {
    int Index;
    std::unique_ptr<TTWRemoval> Removal;
    TTWFailure Failure;
  };
  std::vector<TPrepared> burst;
  // Backwards: a directory's contents come after it in the list, so they go first.
  for (int i = count - 1; i >= first;) {
    if (Terminated()) break;
    TTWRecordFile& entry = FFileList->Items(i);
    if (!entry.Checked) {
      --i;
      continue;
    }
    if (!bursts || entry.Kind == TW_KIND_DIRECTORY) {
      deleteOne(entry);
      ++done;
      --i;
      continue;
    }
    // Nothing anyone sees changes while the burst is made ready.
    const std::string_view folder = FolderOf(entry.Path);
    const auto began = std::chrono::steady_clock::now();
    int next = i;
    Platform().BeginBurst();
    while (next >= first && burst.size() < burstFiles) {
      const TTWRecordFile& e = FFileList->Items(next);
      if (e.Checked && (e.Kind == TW_KIND_DIRECTORY || FolderOf(e.Path) != folder)) break;
      --next;
      if (!e.Checked) continue;
      SetLastFailure(TTWFailure::None);
      TPrepared& p = burst.emplace_back();
      p.Index = next + 1;
      if (refused(e.Path)) {
        p.Failure = TTWFailure::OutsideSystem;
      } else {
        p.Removal = Platform().PrepareRemoval(e.Path, toRecycleBin, e.Id);
        p.Failure = p.Removal ? TTWFailure::None : LastFailure();
      }
      if ((burst.size() & 7) == 0 && std::chrono::steady_clock::now() - began >= kBurstTime) break;
    }
    // Then the files go in the list's order, each after its status, a stop heeded before
    // each one: the file in hand finishes, the rest stay untouched.
    bool stopped = false;
    for (TPrepared& p : burst) {
      if (Terminated()) {
        stopped = true;
        break;
      }
      TTWRecordFile& e = FFileList->Items(p.Index);
      show(e);
      SetLastFailure(p.Failure);
      record(e, p.Removal && p.Removal->Commit());
      ++done;
    }
    burst.clear();
    if (stopped) break;
    i = next;
  }
  // An object two steps of the search reach is listed once, by the first: a ticked
  // folder can then hold an entry that comes before it in the list, and was still full
  // when its turn came. Those folders get one more try.
  for (int i = count - 1; i >= first; --i) {
    if (Terminated()) break;
    TTWRecordFile& entry = FFileList->Items(i);
    if (!entry.Checked || entry.Deleted || entry.Kind != TW_KIND_DIRECTORY ||
        entry.Failure != TTWFailure::NotEmpty)
      continue;
    deleteOne(entry);
  }
}

int32_t TTWThreadDelete::RemoveEntry(const std::string& Path, bool IsDirectory,
                                     const TTWFileId& Id) {
  const bool removed =
      IsDirectory ? Platform().RemoveDirectory(Path, Id) : Platform().DeleteFile(Path, Id);
  return removed ? 0 : 1;
}

int32_t TTWThreadDelete::RecycleEntry(const std::string& Path, bool IsDirectory,
                                      const TTWFileId& Id) {
  if (IsDirectory) {
    // Like the other methods, a directory goes only when it is empty; whatever is left
    // in it was not meant to go.
    std::unique_ptr<TTWFindHandle> h = Platform().FindFirst(Path + "\\*.*", true);
    TTWFindData d;
    while (h && h->Next(d)) {
      if (d.Name != "." && d.Name != "..") {
        SetLastFailure(TTWFailure::NotEmpty);
        return 1;
      }
    }
  }
  return Platform().MoveToRecycleBin(Path, IsDirectory, Id);
}

int32_t TTWThreadDelete::ShredEntry(const std::string& Path, bool IsDirectory,
                                    const TTWFileId& Id) {
  if (IsDirectory) return RemoveEntry(Path, true, Id);
  std::unique_ptr<TTWFile> file;
  switch (Platform().OpenForOverwrite(Path, Id, file)) {
    case TTWOpenResult::Opened:
      break;
    case TTWOpenResult::RemoveOnly:
      // A link or a file with other names: writing would reach data that stays.
      return RemoveEntry(Path, false, Id);
    case TTWOpenResult::Failed:
    default:
      return -1;
  }
  if (!file) return -1;
  uint8_t block[TW_RANDOM_BLOCK_SIZE];
  constexpr uint64_t piece = TW_RANDOM_BLOCK_SIZE;
  for (int pass = 0; pass < TW_SHRED_PASSES; ++pass) {
    FillRandomBlock(block);
    uint64_t size = 0;
    if (!file->GetSize(size)) break;
    // Only the file's data is overwritten, never its holes: writing a hole would fill the
    // device with a sparse file's apparent size. Each range is widened to whole pieces
    // of the file, so every byte carries the byte of the block at its offset, as when
    // the whole file is written from the start.
    bool ok = true;
    for (uint64_t pos = 0; ok && pos < size;) {
      uint64_t start = 0, length = 0;
      if (!file->NextData(pos, start, length) || start < pos) {
        ok = false;
        break;
      }
      if (length == 0 || start >= size) break;
      const uint64_t from = std::max(pos, start - start % piece);
      const uint64_t end = std::min(size, start + std::min(length, size - start));
      const uint64_t to = std::min(size, end + (piece - end % piece) % piece);
      // A short write (an error, or no progress at all) ends the overwriting at once.
      ok = file->Seek(from) &&
           file->WritePieces(block, TW_RANDOM_BLOCK_SIZE, to - from) == to - from;
      pos = to;
    }
    if (!ok || !file->Flush()) break;
  }
  file.reset();  // closes the file before it is removed
  return RemoveEntry(Path, false, Id);
}
