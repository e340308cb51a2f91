// The found-file list of one cleaning run: an append-only, ordered array of entries.
// The finder appends, the found files dialog changes ticks, the delete thread reads
// the ticks and records the outcome. Hand-over between threads is by the run's window
// messages; the list itself has no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/tw_types.h"
#include "search/Masks.h"

class TTWPlatform;

class TTWFileList {
 public:
  // Compiles Settings.Exceptions.FileMasks (a malformed one throws EMaskException and no
  // list exists). Settings must outlive the list; ConformationDialog is read at each Add.
  explicit TTWFileList(const TTWRecordConfig& Settings);
  ~TTWFileList();
  TTWFileList(const TTWFileList&) = delete;
  TTWFileList& operator=(const TTWFileList&) = delete;

  static constexpr int GrowBy = 100;

  // Appends an entry unless its last path component is a file exception or the object is
  // listed already (the same Id where it is valid, else the same path in any ASCII
  // case): two steps of a search can reach one object, and it is listed once, by the
  // first. The entry is ticked only when the review dialog is off. Returns whether it was
  // appended. The list keeps its own copy of Path.
  bool Add(std::string_view Path, int64_t Size, uint8_t Kind, uint8_t Group,
           const TTWFileId& Id = {});
  // Looks Path itself up (links not followed) and adds it as a file with the size and
  // identity found; nothing when it is not there.
  void AddFile(const std::string& Path, uint8_t Group);
  // False when the text after the last backslash or colon matches a file exception.
  bool Accepts(std::string_view Path) const;

  // A run over several Windows systems: the entries appended from now on were found in
  // the system Name, through SystemPlatform, which must outlive the list. Paths are the
  // system's own, so an object is looked for among its own system's entries only.
  struct TSystem {
    std::string Name;
    TTWPlatform* Platform = nullptr;
    int First = 0;
  };
  void BeginSystem(std::string Name, TTWPlatform* SystemPlatform);
  const std::vector<TSystem>& Systems() const { return FSystems; }
  // The index in Systems() of the system Entry was found in; -1 in a list of one system.
  int SystemOf(int Entry) const;
  // One past the last entry of the system at Index.
  int SystemEnd(int Index) const;
  // The platform Entry is reached through: its system's, else the one in use.
  TTWPlatform& PlatformOf(int Entry) const;

  int Count() const { return FCount; }
  // Allocated length in blocks of GrowBy: always a multiple of it and at least Count.
  int Capacity() const { return FCapacity; }
  // Index 0 .. Count - 1; anything else raises the assertion failure. An entry and the
  // text of its Path stay where they are for the list's whole life.
  TTWRecordFile& Items(int Index);
  const TTWRecordFile& Items(int Index) const;

 private:
  // 1024 entries (48 KiB) to a block: a large run wastes at most one part-filled block,
  // a small one little more than its entries.
  static constexpr int kBlockShift = 10;
  static constexpr int kBlockEntries = 1 << kBlockShift;
  // Path texts are packed into blocks of this size; a text above a quarter of it gets a
  // block of its own, so that a long one never strands much of a shared block.
  static constexpr size_t kTextBlock = size_t{64} * 1024;

  // Copies Text with its NUL into the store.
  TTWPath Keep(std::string_view Text);
  // The index of the objects listed: open addressing over entry numbers plus one (0 is a
  // free slot), kept at most three quarters full; 4 bytes a slot beside each entry's own
  // Id, so that a run of many entries grows by a few bytes an entry.
  static uint64_t KeyOf(const TTWFileId& Id, std::string_view Path);
  static bool SameObject(const TTWRecordFile& E, const TTWFileId& Id, std::string_view Path);
  int FindListed(uint64_t Key, const TTWFileId& Id, std::string_view Path) const;
  // Indexes Entry under Key; with Entry -1, only makes room for the next entry.
  void Index(uint64_t Key, int Entry);
  std::vector<uint32_t> FIndex;

  const TTWRecordConfig& FSettings;
  TTWArrayMasks FFileExceptions;
  // In fixed blocks, not one array: a run of many entries neither leaves up to half an
  // array unused nor copies every entry when it grows, and entries never move.
  std::vector<std::unique_ptr<TTWRecordFile[]>> FBlocks;
  std::vector<std::unique_ptr<char[]>> FTexts;
  char* FTextNext = nullptr;  // free part of the last shared text block
  size_t FTextLeft = 0;
  int FCount = 0;
  int FCapacity = 0;
  std::vector<TSystem> FSystems;
};
