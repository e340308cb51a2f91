#include "search/tw_files.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/tw_assert.h"
#include "platform/tw_platform.h"
#include "search/tw_helper.h"

TTWFileList::TTWFileList(const TTWRecordConfig& Settings) : FSettings(Settings) {
  TTWHelper::CreateMasks(FFileExceptions, Settings.Exceptions.FileMasks);
}

TTWFileList::~TTWFileList() {
  TTWHelper::FreeMasks(FFileExceptions);
}

bool TTWFileList::Accepts(std::string_view Path) const {
  const size_t cut = Path.find_last_of("\\:");
  const size_t start = (cut == std::string_view::npos) ? 0 : cut + 1;
  return !TTWHelper::MatchesAny(FFileExceptions, Path.data() + start, Path.size() - start);
}

TTWPath TTWFileList::Keep(std::string_view Text) {
  // The length must fit the path's 32-bit field with room for the NUL.
  if (Text.size() >= std::numeric_limits<uint32_t>::max())
    throw std::length_error("tw_files: path too long");
  const size_t need = Text.size() + 1;
  char* at;
  if (need > kTextBlock / 4) {
    auto own = std::make_unique_for_overwrite<char[]>(need);
    at = own.get();
    FTexts.push_back(std::move(own));
  } else {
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
  if (!Text.empty()) std::memcpy(at, Text.data(), Text.size());
  at[Text.size()] = '\0';
  return TTWPath(at, static_cast<uint32_t>(Text.size()));
}

bool TTWFileList::Add(std::string_view Path, int64_t Size, uint8_t Kind, uint8_t Group,
                      const TTWFileId& Id) {
  if (!Accepts(Path)) return false;
  // The text first: should either allocation fail, the entries stay as they were.
  const TTWPath text = Keep(Path);
  const int slot = FCount & (kBlockEntries - 1);
  if (slot == 0) FBlocks.push_back(std::make_unique<TTWRecordFile[]>(kBlockEntries));
  TTWRecordFile& item = FBlocks.back()[static_cast<size_t>(slot)];
  item.Path = text;
  item.Checked = FSettings.DeleteFiles.ConformationDialog == 0;
  item.Deleted = false;
  item.Size = Size;
  item.Kind = Kind;
  item.Group = Group;
  item.Id = Id;
  ++FCount;
  // Capacity is counted in blocks of GrowBy, whatever the storage's own blocks are.
  if (FCount > FCapacity) FCapacity += GrowBy;
  return true;
}

void TTWFileList::AddFile(const std::string& Path, uint8_t Group) {
  TTWFindData data;
  if (!Platform().FindOne(Path, data)) return;
  // Sizes beyond the signed range do not exist on any file system; clamp all the same.
  const int64_t size =
      data.Size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(data.Size);
  Add(Path, size, TW_KIND_FILE, Group, data.Id);
}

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
