/*
 * Holds the found entries in fixed blocks that never move, copies each path into packed text
 * blocks, and keeps an open-addressed hash index from file identity, or case-folded path, to entry
 * number, so that one object is listed once. Add first tests the last path component against the
 * file-exception masks and probes the index. It then reserves index room and path text, fills the
 * next block slot and indexes the new entry. Systems split entry numbers into ranges by their
 * First entry: a look-up by path alone stays within the last begun system, and SystemOf and
 * PlatformOf map an entry back to its range.
 */
#include "search/tw_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/tw_assert.h"
#include "platform/tw_platform.h"
#include "search/tw_helper.h"

// The masks are compiled once for the list's life; when CreateMasks throws it has already emptied
// them, and the list is not constructed.
TTWFileList::TTWFileList(const TTWRecordConfig& Settings) : FSettings(Settings) {
  TTWHelper::CreateMasks(FFileExceptions, Settings.Exceptions.FileMasks);
}

TTWFileList::~TTWFileList() {
  TTWHelper::FreeMasks(FFileExceptions);
}

// First is the entry count at this moment, so systems cover consecutive ranges. Two calls with no
// entry in between give two systems with the same First, and SystemOf then returns the later one.
void TTWFileList::BeginSystem(std::string Name, TTWPlatform* SystemPlatform) {
  FSystems.push_back(TSystem{std::move(Name), SystemPlatform, FCount});
}

// upper_bound finds the first system starting after Entry, and the one before it is Entry's
// system. With Firsts 0 and 40, Entry 39 gives 0 and Entry 40 gives 1. An entry before the first
// system, or any entry when none was begun, gives -1.
int TTWFileList::SystemOf(int Entry) const {
  if (FSystems.empty() || Entry < FSystems.front().First) return -1;
  const auto after = std::upper_bound(FSystems.begin(), FSystems.end(), Entry,
                                      [](int E, const TSystem& S) { return E < S.First; });
  return static_cast<int>(after - FSystems.begin()) - 1;
}

// For the last system the end is the current Count, so it moves as entries are appended.
int TTWFileList::SystemEnd(int Index) const {
  const size_t next = static_cast<size_t>(Index) + 1;
  return next < FSystems.size() ? FSystems[next].First : FCount;
}

// Falls back to Platform() when the entry precedes every system or its system was begun with a
// null platform.
TTWPlatform& TTWFileList::PlatformOf(int Entry) const {
  const int s = SystemOf(Entry);
  return s >= 0 && FSystems[static_cast<size_t>(s)].Platform
             ? *FSystems[static_cast<size_t>(s)].Platform
             : Platform();
}

// Only the text after the last backslash or colon is tested: "C:\a\b.tmp" and "C:b.tmp" both test
// "b.tmp". A forward slash does not cut, so "a/b.tmp" is tested whole.
bool TTWFileList::Accepts(std::string_view Path) const {
  const size_t cut = Path.find_last_of("\\:");
  const size_t start = (cut == std::string_view::npos) ? 0 : cut + 1;
  return !TTWHelper::MatchesAny(FFileExceptions, Path.data() + start, Path.size() - start);
}

TTWPath TTWFileList::Keep(std::string_view Text) {
  // The length must fit the path's 32-bit field with room for the NUL.
  if (Text.size() >= std::numeric_limits<uint32_t>::max())
    throw std::length_error("tw_files: path too long");
  // need counts the NUL. A text needing more than 16384 bytes (a quarter of kTextBlock) gets a
  // block of exactly its size; shorter ones share blocks.
  const size_t need = Text.size() + 1;
  char* at;
  if (need > kTextBlock / 4) {
    auto own = std::make_unique_for_overwrite<char[]>(need);
    at = own.get();
    FTexts.push_back(std::move(own));
  } else {
    // When the text does not fit what is left, the rest of the old block is left unused and a new
    // shared block starts.
    if (need > FTextLeft) {
      auto block = std::make_unique_for_overwrite<char[]>(kTextBlock);
      FTexts.push_back(std::move(block));
      FTextNext = FTexts.back().get();
      FTextLeft = kTextBlock;
    }
    at = FTextNext;
    FTextNext += need;
    FTextLeft -= need;
  }
  // An empty Text may have no data to copy, so only the NUL is written.
  if (!Text.empty()) std::memcpy(at, Text.data(), Text.size());
  at[Text.size()] = '\0';
  return TTWPath(at, static_cast<uint32_t>(Text.size()));
}

namespace {
// Folds ASCII letters only; bytes from 0x80 up are compared as they are.
inline char UpAscii(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}
// Scrambles the bits so that the low bits the index masks with depend on every bit of X.
inline uint64_t Mix(uint64_t X) {
  X ^= X >> 33;
  X *= 0xff51afd7ed558ccdULL;
  X ^= X >> 33;
  X *= 0xc4ceb9fe1a85ec53ULL;
  X ^= X >> 33;
  return X;
}
}  // namespace

// A valid Id alone gives the key, the path unused, so one object reached by two paths hashes
// alike, as SameObject needs. Without one, every path byte is folded to upper case before hashing,
// so "a.TMP" and "A.tmp" share a key.
uint64_t TTWFileList::KeyOf(const TTWFileId& Id, std::string_view Path) {
  if (Id.Valid()) return Mix(Id.Dev * 0x9e3779b97f4a7c15ULL ^ Mix(Id.Ino));
  uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : Path) h = (h ^ static_cast<uint8_t>(UpAscii(c))) * 0x100000001b3ULL;
  return Mix(h);
}

// When either side has a valid Id, equality of the Ids decides alone and the paths are not
// compared.
bool TTWFileList::SameObject(const TTWRecordFile& E, const TTWFileId& Id, std::string_view Path) {
  if (Id.Valid() || E.Id.Valid()) return Id == E.Id;
  const std::string_view p = E.Path.view();
  if (p.size() != Path.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (UpAscii(p[i]) != UpAscii(Path[i])) return false;
  return true;
}

// Linear probing from Key & mask; the table size is a power of two, so masking wraps the probe.
// The loop ends at the first free slot, which Index keeps there by never letting the table fill.
int TTWFileList::FindListed(uint64_t Key, const TTWFileId& Id, std::string_view Path) const {
  if (FIndex.empty()) return -1;
  const size_t mask = FIndex.size() - 1;
  for (size_t at = Key & mask;; at = (at + 1) & mask) {
    const uint32_t slot = FIndex[at];
    if (slot == 0) return -1;
    const int entry = static_cast<int>(slot - 1);
    // A path alone names an object only within its own system.
    if (!Id.Valid() && !FSystems.empty() && entry < FSystems.back().First) continue;
    if (SameObject(Items(entry), Id, Path)) return entry;
  }
}

// Example: at 64 slots the limit is 192 quarters, so making room for the 49th entry (196 > 192)
// grows the table to 128. The slots hold only entry numbers, so each key is recomputed from the
// entry's stored Id and path.
void TTWFileList::Index(uint64_t Key, int Entry) {
  // Grown before it is three quarters full, so a probe always meets a free slot. Key 0
  // with Entry -1 only makes room for one entry more, before anything else changes.
  const size_t entries = static_cast<size_t>(Entry < 0 ? FCount : Entry) + 1;
  if (entries * 4 > FIndex.size() * 3) {
    std::vector<uint32_t> grown(std::max<size_t>(64, FIndex.size() * 2), 0);
    const size_t mask = grown.size() - 1;
    for (uint32_t slot : FIndex) {
      if (slot == 0) continue;
      const TTWRecordFile& e = Items(static_cast<int>(slot - 1));
      size_t at = KeyOf(e.Id, e.Path.view()) & mask;
      while (grown[at] != 0) at = (at + 1) & mask;
      grown[at] = slot;
    }
    FIndex.swap(grown);
  }
  if (Entry < 0) return;
  const size_t mask = FIndex.size() - 1;
  size_t at = Key & mask;
  while (FIndex[at] != 0) at = (at + 1) & mask;
  // Entry plus one is stored, so slot value 0 stays free.
  FIndex[at] = static_cast<uint32_t>(Entry) + 1;
}

bool TTWFileList::Add(std::string_view Path, int64_t Size, uint8_t Kind, uint8_t Group,
                      const TTWFileId& Id) {
  if (!Accepts(Path)) return false;
  const uint64_t key = KeyOf(Id, Path);
  if (FindListed(key, Id, Path) >= 0) return false;
  // The index's room and the text first: should an allocation fail, the entries stay as
  // they were.
  Index(0, -1);
  const TTWPath text = Keep(Path);
  // kBlockEntries is a power of two, so the low bits give the slot. Slot 0 means the last block is
  // full, or there is none yet: FCount 1024 starts a second block.
  const int slot = FCount & (kBlockEntries - 1);
  if (slot == 0) FBlocks.push_back(std::make_unique<TTWRecordFile[]>(kBlockEntries));
  TTWRecordFile& item = FBlocks.back()[static_cast<size_t>(slot)];
  item.Path = text;
  // Ticked from the start only when the review dialog is off.
  item.Checked = FSettings.DeleteFiles.ConformationDialog == 0;
  item.Deleted = false;
  item.Failure = TTWFailure::None;
  item.Size = Size;
  item.Kind = Kind;
  item.Group = Group;
  item.Id = Id;
  ++FCount;
  // Indexed after the count rises: Items asserts Index < Count, and a later probe or a regrowth
  // reaches this entry through Items.
  Index(key, FCount - 1);
  // Capacity is counted in blocks of GrowBy, whatever the storage's own blocks are.
  if (FCount > FCapacity) FCapacity += GrowBy;
  return true;
}

void TTWFileList::AddFile(const std::string& Path, uint8_t Group) {
  TTWFindData data;
  // A path that cannot be found adds nothing and reports nothing.
  if (!Platform().FindOne(Path, data)) return;
  // Sizes beyond the signed range do not exist on any file system; clamp all the same.
  const int64_t size =
      data.Size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(data.Size);
  Add(Path, size, TW_KIND_FILE, Group, data.Id);
}

// The high bits (Index >> kBlockShift) choose the block and the low ten bits the position in it:
// Index 1030 is block 1, position 6.
TTWRecordFile& TTWFileList::Items(int Index) {
  TW_ASSERT(Index >= 0 && Index < Count(), "Assertion failure", "tw_files");
  return FBlocks[static_cast<size_t>(Index >> kBlockShift)]
                [static_cast<size_t>(Index & (kBlockEntries - 1))];
}

const TTWRecordFile& TTWFileList::Items(int Index) const {
  TW_ASSERT(Index >= 0 && Index < Count(), "Assertion failure", "tw_files");
  return FBlocks[static_cast<size_t>(Index >> kBlockShift)]
                [static_cast<size_t>(Index & (kBlockEntries - 1))];
}
