/*
 * An in-memory tree of drives, folders and files that a test builds and then drives through the
 * platform calls. Resolve is the shared path walker: every lookup, creation and removal goes
 * through it, matching each component without regard to ASCII case and making missing directories
 * only when asked. Find handles take a snapshot of a folder's child names and look each one up
 * again as they go, so children removed mid-enumeration are skipped. Open files and find handles
 * keep a reference to the platform and record what they do in its public logs. INI values for both
 * the direct read and the opened-file reader live in one map under an upper-cased
 * "file|section|key" key.
 */
#include "fake_fs_platform.h"

#include <algorithm>
#include <utility>

namespace {

char Upper(char C) {
  // Only a to z are folded, so bytes outside ASCII compare exactly.
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}

std::string UpperText(std::string S) {
  for (char& c : S) c = Upper(c);
  return S;
}

bool SameName(const std::string& A, const std::string& B) {
  return UpperText(A) == UpperText(B);
}

std::vector<std::string> Components(const std::string& Path) {
  std::vector<std::string> parts;
  // Components assumes a "X:\" prefix and returns the parts after it, skipping empty ones:
  // "C:\a\\b\" gives {"a","b"}, and "C:" gives none.
  size_t start = 3;  // after "X:\"
  while (start < Path.size()) {
    size_t end = Path.find('\\', start);
    if (end == std::string::npos) end = Path.size();
    if (end > start) parts.push_back(Path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// '?' consumes exactly one name character; '*' recursively tries every split, including an empty
// one. Example: "a*c" against "abbc" fails for splits 1 and 2 and succeeds at 3, where 'c' matches
// and both strings end.
bool MatchFrom(const std::string& P, size_t Pi, const std::string& N, size_t Ni) {
  while (Pi < P.size()) {
    if (P[Pi] == '*') {
      for (size_t k = Ni; k <= N.size(); ++k) {
        if (MatchFrom(P, Pi + 1, N, k)) return true;
      }
      return false;
    }
    if (Ni >= N.size()) return false;
    if (P[Pi] != '?' && Upper(P[Pi]) != Upper(N[Ni])) return false;
    ++Pi;
    ++Ni;
  }
  // The pattern is used up, so it is a match only if the name is too.
  return Ni == N.size();
}

}  // namespace

class TFakeFindHandle : public TTWFindHandle {
 public:
  TFakeFindHandle(TTWFakeFsPlatform& Owner, TTWFakeFsPlatform::TNode& Dir, std::string Pattern,
                  bool Lazy)
      : FOwner(Owner), FDir(Dir), FPattern(std::move(Pattern)), FLazy(Lazy) {
    // Only names are kept; Next finds each node again, so a child removed after this snapshot is
    // skipped and one added later is never reported.
    for (auto& c : Dir.Children) FNames.push_back(c->Name);
  }
  bool Next(TTWFindData& Data) override {
    while (FIndex < FNames.size()) {
      const std::string& name = FNames[FIndex++];
      TTWFakeFsPlatform::TNode* n = Child(name);
      // Child compares names exactly, unlike Resolve, which ignores case.
      if (!n || !TTWFakeFsPlatform::WildcardMatch(FPattern, name)) continue;
      FCurrent = name;
      Data = TTWFakeFsPlatform::DataOf(*n);
      // A lazy entry keeps only the directory, reparse and hidden bits and clears size and id;
      // HasDetails false tells the caller to ask Details for the rest.
      if (FLazy) {
        Data.Attributes &=
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN;
        Data.Size = 0;
        Data.Id = {};
        Data.HasDetails = false;
      }
      return true;
    }
    return false;
  }
  bool Details(TTWFindData& Data) override {
    // Counted before the lookup, so failed calls are counted too.
    ++FOwner.DetailsCalls;
    TTWFakeFsPlatform::TNode* n = Child(FCurrent);
    if (!n) return false;
    Data = TTWFakeFsPlatform::DataOf(*n);
    return true;
  }
  std::unique_ptr<TTWFindHandle> FindFirstIn(const TTWFindData& ChildData,
                                             const std::string& Pattern, bool Lazy) override {
    TTWFakeFsPlatform::TNode* n = Child(ChildData.Name);
    // A directory link has the DIRECTORY bit, so it passes this check and its children are
    // enumerated.
    if (!n || !n->IsDir()) return nullptr;
    FOwner.Enumerated.push_back(FOwner.PathOf(n));
    return std::make_unique<TFakeFindHandle>(FOwner, *n, Pattern, Lazy);
  }

 private:
  TTWFakeFsPlatform::TNode* Child(const std::string& Name) {
    for (auto& c : FDir.Children) {
      if (c->Name == Name) return c.get();
    }
    return nullptr;
  }
  TTWFakeFsPlatform& FOwner;
  TTWFakeFsPlatform::TNode& FDir;
  std::string FPattern;
  bool FLazy;
  std::vector<std::string> FNames;
  size_t FIndex = 0;
  std::string FCurrent;
};

class TFakeFile : public TTWFile {
 public:
  TFakeFile(TTWFakeFsPlatform& Owner, TTWFakeFsPlatform::TNode& Node)
      : FOwner(Owner), FNode(Node) {}
  // Every fake file records Close when destroyed, so a test can check the file was released.
  ~TFakeFile() override { FOwner.FileEvents.push_back({TTWFakeFsPlatform::TFileEvent::Close, 0}); }
  bool GetSize(uint64_t& Size) override {
    Size = FNode.Size;
    FOwner.FileEvents.push_back({TTWFakeFsPlatform::TFileEvent::Size, Size});
    return true;
  }
  bool Seek(uint64_t Offset) override {
    FPos = Offset;
    FOwner.FileEvents.push_back({TTWFakeFsPlatform::TFileEvent::Seek, Offset});
    return true;
  }
  // The data is ignored: each piece of at most BlockSize bytes is only logged. FWritten carries
  // over between calls, so FailWriteAfter caps the file's total. Example: BlockSize 4096, Total
  // 10000, FailWriteAfter 5000 logs 4096 and 904, then stops and returns 5000.
  uint64_t WritePieces(const uint8_t*, uint32_t BlockSize, uint64_t Total) override {
    uint64_t done = 0;
    while (done < Total) {
      uint64_t piece = std::min<uint64_t>(BlockSize, Total - done);
      if (FOwner.FailWriteAfter >= 0) {
        // The min keeps the subtraction from wrapping once FWritten has reached the limit.
        const uint64_t left = static_cast<uint64_t>(FOwner.FailWriteAfter) -
                              std::min<uint64_t>(FOwner.FailWriteAfter, FWritten);
        if (left == 0) break;
        piece = std::min(piece, left);
      }
      FOwner.FileEvents.push_back({TTWFakeFsPlatform::TFileEvent::Write, piece});
      done += piece;
      FWritten += piece;
    }
    return done;
  }
  // Reports the first data extent ending after From, clipped to the file size; with no extent
  // left, Start is the size and Length 0. Example: size 100, ranges (10,20) and (50,80), From 35:
  // the first range ends at 30 and is skipped, the second gives Start 50, Length 50; From 60 gives
  // Start 60, Length 40.
  bool NextData(uint64_t From, uint64_t& Start, uint64_t& Length) override {
    Start = FNode.Size;
    Length = 0;
    if (FNode.DataRanges.empty()) {
      if (From < FNode.Size) {
        Start = From;
        Length = FNode.Size - From;
      }
      return true;
    }
    for (const auto& [s, n] : FNode.DataRanges) {
      const uint64_t end = std::min(s + n, FNode.Size);
      if (end <= From || s >= FNode.Size) continue;
      Start = std::max(s, From);
      Length = end - Start;
      break;
    }
    return true;
  }
  bool Flush() override {
    FOwner.FileEvents.push_back({TTWFakeFsPlatform::TFileEvent::Flush, 0});
    return true;
  }

 private:
  TTWFakeFsPlatform& FOwner;
  TTWFakeFsPlatform::TNode& FNode;
  uint64_t FPos = 0;
  uint64_t FWritten = 0;
};

TTWFakeFsPlatform::TTWFakeFsPlatform() = default;
TTWFakeFsPlatform::~TTWFakeFsPlatform() = default;

bool TTWFakeFsPlatform::WildcardMatch(const std::string& Pattern, const std::string& Name) {
  // Handled first so that "*.*" also matches names without a dot, which MatchFrom would reject.
  if (Pattern == "*.*" || Pattern == "*") return true;
  return MatchFrom(Pattern, 0, Name, 0);
}

TTWFindData TTWFakeFsPlatform::DataOf(const TNode& Node) {
  TTWFindData d;
  d.Name = Node.Name;
  // A node with no attributes is reported as ARCHIVE, so find data never carries zero; the node
  // itself keeps 0.
  d.Attributes = Node.Attributes == 0 ? FILE_ATTRIBUTE_ARCHIVE : Node.Attributes;
  d.ReparseTag = Node.ReparseTag;
  // Directories, including directory links, report size 0; a file link reports the size AddLink
  // gave it.
  d.Size = Node.IsDir() ? 0 : Node.Size;
  d.Id = Node.Id;
  d.HasDetails = true;
  return d;
}

// Builds from the leaf upward; the root's name is its letter. Example: root C, a, b gives "b",
// then "a\b", then "C:\a\b"; the root alone gives "C:\".
std::string TTWFakeFsPlatform::PathOf(const TNode* Node) const {
  std::string path;
  for (const TNode* n = Node; n; n = n->Parent) {
    if (!n->Parent) {
      path = n->Name + ":\\" + path;
    } else {
      path = n->Name + (path.empty() ? "" : "\\") + path;
    }
  }
  return path;
}

TTWFakeFsPlatform::TNode* TTWFakeFsPlatform::Resolve(const std::string& Path, bool Create) {
  // Only the second character is checked, so "C:" alone resolves to the root.
  if (Path.size() < 2 || Path[1] != ':') return nullptr;
  const char letter = Upper(Path[0]);
  // operator[] leaves a null entry for an unknown letter; the check below treats it as absent.
  auto& root = FRoots[letter];
  if (!root) {
    if (!Create) return nullptr;
    root = std::make_unique<TNode>();
    root->Name = std::string(1, letter);
    root->Attributes = FILE_ATTRIBUTE_DIRECTORY;
  }
  TNode* node = root.get();
  for (const std::string& part : Components(Path)) {
    TNode* next = nullptr;
    for (auto& c : node->Children) {
      // No break: if two children differ only in case, the last one wins.
      if (SameName(c->Name, part)) next = c.get();
    }
    if (!next) {
      if (!Create) return nullptr;
      auto n = std::make_unique<TNode>();
      n->Name = part;
      // Every created part starts as a directory; AddFile and the other builders then overwrite
      // the last one's attributes. Ids count up from 100, one per created node; roots keep a
      // default id.
      n->Attributes = FILE_ATTRIBUTE_DIRECTORY;
      n->Parent = node;
      n->Id = {1, FNextIno++};
      next = n.get();
      node->Children.push_back(std::move(n));
    }
    node = next;
  }
  return node;
}

TTWFakeFsPlatform::TNode* TTWFakeFsPlatform::Find(const std::string& Path) {
  return Resolve(Path, false);
}

TTWFakeFsPlatform::TNode& TTWFakeFsPlatform::AddDir(const std::string& Path, uint32_t Attributes) {
  TNode* n = Resolve(Path, true);
  // Attributes are replaced, not merged, so calling this on an existing file turns it into a
  // directory.
  n->Attributes = FILE_ATTRIBUTE_DIRECTORY | Attributes;
  return *n;
}

TTWFakeFsPlatform::TNode& TTWFakeFsPlatform::AddFile(const std::string& Path, uint64_t Size,
                                                     uint32_t Attributes) {
  TNode* n = Resolve(Path, true);
  // On an existing directory this clears the DIRECTORY bit but keeps its children.
  n->Attributes = Attributes;
  n->Size = Size;
  return *n;
}

TTWFakeFsPlatform::TNode& TTWFakeFsPlatform::AddLink(const std::string& Path, bool ToDirectory) {
  TNode* n = Resolve(Path, true);
  n->Attributes = FILE_ATTRIBUTE_REPARSE_POINT | (ToDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0);
  n->ReparseTag = IO_REPARSE_TAG_SYMLINK;
  n->Size = 12;
  return *n;
}

TTWFakeFsPlatform::TNode& TTWFakeFsPlatform::AddMount(const std::string& Path) {
  TNode* n = Resolve(Path, true);
  n->Attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  n->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
  return *n;
}

void TTWFakeFsPlatform::SetDrive(char Letter, uint32_t Type, bool Ready) {
  FDrives[Upper(Letter)] = {Type, Ready};
}

void TTWFakeFsPlatform::SetIniValue(const std::string& FileName, const std::string& Section,
                                    const std::string& Key, const std::string& Value) {
  FIni[UpperText(FileName + "|" + Section + "|" + Key)] = Value;
}

uint32_t TTWFakeFsPlatform::GetDriveType(const std::string& Root) {
  // Only the first character counts: "c:\" and "C:\x" both find drive C.
  auto it = FDrives.find(Root.empty() ? '?' : Upper(Root[0]));
  return it == FDrives.end() ? DRIVE_NO_ROOT_DIR : it->second.first;
}

bool TTWFakeFsPlatform::GetDiskFreeSpace(const std::string& Root, uint64_t& FreeBytes,
                                         uint64_t& TotalBytes) {
  auto it = FDrives.find(Root.empty() ? '?' : Upper(Root[0]));
  if (it == FDrives.end() || !it->second.second) return false;
  // The same fixed amounts, 1 MiB free of 1 GiB, for every ready drive.
  FreeBytes = 1 << 20;
  TotalBytes = 1 << 30;
  return true;
}

bool TTWFakeFsPlatform::GetSpecialFolderPath(int Csidl, std::string& Path) {
  auto it = FSpecial.find(Csidl);
  if (it == FSpecial.end()) return false;
  Path = it->second;
  return true;
}

std::unique_ptr<TTWFindHandle> TTWFakeFsPlatform::FindFirst(const std::string& Pattern, bool Lazy) {
  // Splits at the last backslash: "C:\a\*.txt" lists "C:\a\" with pattern "*.txt". The logged path
  // is spelled as stored in the tree, not as given.
  const size_t slash = Pattern.rfind('\\');
  if (slash == std::string::npos) return nullptr;
  TNode* dir = Resolve(Pattern.substr(0, slash + 1), false);
  if (!dir || !dir->IsDir()) return nullptr;
  Enumerated.push_back(PathOf(dir));
  return std::make_unique<TFakeFindHandle>(*this, *dir, Pattern.substr(slash + 1), Lazy);
}

bool TTWFakeFsPlatform::FindOne(const std::string& Path, TTWFindData& Data) {
  TNode* n = Resolve(Path, false);
  // Drive roots have no parent and so return no find data.
  if (!n || !n->Parent) return false;
  Data = DataOf(*n);
  return true;
}

// Checks run in a fixed order, so the first failing one decides the reason: absent, id changed,
// directory link, wrong kind, not empty, read-only. Erasing the node frees its whole subtree.
bool TTWFakeFsPlatform::Unlink(const std::string& Path, const TTWFileId& Expected, bool Directory) {
  auto fail = [](TTWFailure Why) {
    SetLastFailure(Why);
    return false;
  };
  TNode* n = Resolve(Path, false);
  if (!n || !n->Parent) return fail(TTWFailure::Gone);
  if (Expected.Valid() && !(Expected == n->Id)) return fail(TTWFailure::Changed);
  const bool isLink = (n->Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (Directory && isLink) return fail(TTWFailure::LinkOrMount);
  // Example: DeleteFile on a plain directory fails as Changed, while DeleteFile on a directory
  // link passes, even with children, since a link counts as a file here.
  if (Directory != (n->IsDir() && !isLink)) return fail(TTWFailure::Changed);
  if (Directory && !n->Children.empty()) return fail(TTWFailure::NotEmpty);
  if (!Directory && (n->Attributes & FILE_ATTRIBUTE_READONLY))
    return fail(TTWFailure::AccessDenied);
  auto& siblings = n->Parent->Children;
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [n](const std::unique_ptr<TNode>& c) { return c.get() == n; }));
  return true;
}

bool TTWFakeFsPlatform::DeleteFile(const std::string& Path, const TTWFileId& Expected) {
  // The hook runs before any check, so it fires for deletions that then fail and may change the
  // tree first.
  if (OnDeleteFile) OnDeleteFile(Path);
  if (!Unlink(Path, Expected, false)) return false;
  Removed.push_back(Path);
  return true;
}

bool TTWFakeFsPlatform::RemoveDirectory(const std::string& Path, const TTWFileId& Expected) {
  if (!Unlink(Path, Expected, true)) return false;
  Removed.push_back(Path);
  return true;
}

int32_t TTWFakeFsPlatform::MoveToRecycleBin(const std::string& Path, bool IsDirectory,
                                            const TTWFileId& Expected) {
  // Every failure gives 2 and success 0; the reason is still set through Unlink.
  if (!Unlink(Path, Expected, IsDirectory)) return 2;
  Recycled.push_back(Path);
  return 0;
}

TTWOpenResult TTWFakeFsPlatform::OpenForOverwrite(const std::string& Path,
                                                  const TTWFileId& Expected,
                                                  std::unique_ptr<TTWFile>& File) {
  TNode* n = Resolve(Path, false);
  // The reparse check comes before the read-only and kind checks, so any link, even a read-only
  // one or one to a directory, gives RemoveOnly.
  if (!n || !n->Parent || (Expected.Valid() && !(Expected == n->Id))) return TTWOpenResult::Failed;
  if (n->Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TTWOpenResult::RemoveOnly;
  if (n->IsDir() || n->Special || (n->Attributes & FILE_ATTRIBUTE_READONLY)) {
    return TTWOpenResult::Failed;
  }
  // A file with more than one hard link is never opened, only offered for removal.
  if (n->Links > 1) return TTWOpenResult::RemoveOnly;
  Opened.push_back(Path);
  File = std::make_unique<TFakeFile>(*this, *n);
  return TTWOpenResult::Opened;
}

std::string TTWFakeFsPlatform::GetPrivateProfileString(const std::string& Section,
                                                       const std::string& Key,
                                                       const std::string& Default,
                                                       const std::string& FileName) {
  ++IniReads;
  // The key is built and upper-cased as in SetIniValue, so file, section and key all match without
  // regard to case.
  auto it = FIni.find(UpperText(FileName + "|" + Section + "|" + Key));
  return it == FIni.end() ? Default : it->second;
}

namespace {
class TFakeIni : public TTWIniFile {
 public:
  TFakeIni(const std::map<std::string, std::string>& Values, std::string FileName)
      : FValues(Values), FFileName(std::move(FileName)) {}
  std::string GetString(const std::string& Section, const std::string& Key,
                        const std::string& Default) override {
    auto it = FValues.find(UpperText(FFileName + "|" + Section + "|" + Key));
    return it == FValues.end() ? Default : it->second;
  }

 private:
  // A reference to the platform's map: the reader sees later SetIniValue calls and must not
  // outlive the platform.
  const std::map<std::string, std::string>& FValues;
  std::string FFileName;
};
}  // namespace

std::unique_ptr<TTWIniFile> TTWFakeFsPlatform::OpenIniFile(const std::string& FileName) {
  ++IniOpens;
  // Reads through the returned reader do not count in IniReads.
  return std::make_unique<TFakeIni>(FIni, FileName);
}

TTWDriveWhere TTWFakeFsPlatform::DriveWhere(char Letter) {
  const char upper = Upper(Letter);
  TTWDriveWhere where;
  // Refused is tested first, so a letter in both lists is refused; a letter in neither gets the
  // default value.
  if (RefusedDrives.find(upper) != std::string::npos) {
    where.Reach = TTWDriveReach::Refused;
    where.HostFolder = "/";
  } else if (OutsideDrives.find(upper) != std::string::npos) {
    where.Reach = TTWDriveReach::Outside;
    where.HostFolder = std::string("/mnt/") + upper;
  }
  return where;
}
