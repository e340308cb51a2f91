/*
 * Default versions of TTWPlatform's overridable services, built only from its pure virtual calls,
 * plus the free helpers the header declares. Platform() returns the platform set through
 * SetPlatform, or else a host platform created on first use. Each thread keeps its own last
 * failure. The INI reader and the prepared removal defer to the platform they hold a reference to,
 * so that platform must outlive them. The other defaults describe a single system and accept any
 * settings file that can be read.
 */
#include "platform/tw_platform.h"

#include <mutex>
#include <string>
#include <utility>

namespace {
// Null makes Platform() fall back to the host platform; SetPlatform(nullptr) restores that.
TTWPlatform* g_override = nullptr;
// thread_local, so one thread's failure never overwrites another's between a failed call and the
// LastFailure right after it.
thread_local TTWFailure g_lastFailure = TTWFailure::None;

// A function-local static: created by the first call, once even if threads race, and kept until
// the process exits.
TTWPlatform& HostPlatform() {
  static std::unique_ptr<TTWPlatform> host = CreateHostPlatform();
  return *host;
}
// Asks the platform anew for each key, so the file is read again on every GetString.
class TIniByCalls : public TTWIniFile {
 public:
  TIniByCalls(TTWPlatform& P, std::string FileName) : FP(P), FFileName(std::move(FileName)) {}
  std::string GetString(const std::string& Section, const std::string& Key,
                        const std::string& Default) override {
    return FP.GetPrivateProfileString(Section, Key, Default, FFileName);
  }

 private:
  TTWPlatform& FP;
  std::string FFileName;
};
}  // namespace

std::unique_ptr<TTWIniFile> TTWPlatform::OpenIniFile(const std::string& FileName) {
  return std::make_unique<TIniByCalls>(*this, FileName);
}

void SetLastFailure(TTWFailure Failure) {
  g_lastFailure = Failure;
}

TTWFailure LastFailure() {
  return g_lastFailure;
}

// The file is read in full only to see whether it can be read: readable gives Present, anything
// else Missing, and Untrusted is never returned here.
TTWPlatform::TSettingsFile TTWPlatform::CheckSettingsFile(const std::string& HostPath,
                                                          std::string& Why) {
  Why.clear();
  std::string data;
  return ReadWholeFile(HostPath, data) ? TSettingsFile::Present : TSettingsFile::Missing;
}

// A value-initialised TTWDriveWhere: Reach Inside and an empty HostFolder, for every letter.
TTWDriveWhere TTWPlatform::DriveWhere(char) {
  return {};
}

namespace {
// Checks nothing ahead: Commit makes the whole DeleteFile or MoveToRecycleBin call, with the
// Expected id kept from preparation.
class TDeferredRemoval : public TTWRemoval {
 public:
  TDeferredRemoval(TTWPlatform& P, std::string Path, bool ToRecycleBin, const TTWFileId& Expected)
      : FP(P), FPath(std::move(Path)), FToRecycleBin(ToRecycleBin), FExpected(Expected) {}
  bool Commit() override {
    // MoveToRecycleBin returns 0 on success, hence the comparison.
    return FToRecycleBin ? FP.MoveToRecycleBin(FPath, false, FExpected) == 0
                         : FP.DeleteFile(FPath, FExpected);
  }

 private:
  TTWPlatform& FP;
  std::string FPath;
  bool FToRecycleBin;
  TTWFileId FExpected;
};
}  // namespace

std::unique_ptr<TTWRemoval> TTWPlatform::PrepareRemoval(const std::string& Path, bool ToRecycleBin,
                                                        const TTWFileId& Expected) {
  return std::make_unique<TDeferredRemoval>(*this, Path, ToRecycleBin, Expected);
}

TTWPlatform& Platform() {
  return g_override ? *g_override : HostPlatform();
}

void SetPlatform(TTWPlatform* P) {
  g_override = P;
}

// The whole file is read before its size is compared with Limit. On failure Data is untouched; on
// success Why is left as it was.
bool TTWPlatform::ReadSmallFile(const std::string& HostPath, size_t Limit, std::string& Data,
                                std::string& Why) {
  std::string All;
  if (!ReadWholeFile(HostPath, All)) {
    Why = "The file cannot be read.";
    return false;
  }
  if (All.size() > Limit) {
    Why = "The file is too large.";
    return false;
  }
  Data.swap(All);
  return true;
}

std::string TTWPlatform::Utf8ToSystemText(const std::string& Utf8) {
  // The UTF-8 encoding of U+FFFD.
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string Out;
  Out.reserve(Utf8.size());
  const auto* B = reinterpret_cast<const unsigned char*>(Utf8.data());
  const size_t N = Utf8.size();
  size_t I = 0;
  while (I < N) {
    const unsigned char C = B[I];
    size_t Len = 0;
    // Only the second byte gets a narrower range, per lead byte. Lead bytes 0x80 to 0xC1 and 0xF5
    // to 0xFF keep Len 0, which makes them invalid.
    unsigned char Lo = 0x80, Hi = 0xBF;  // the allowed range of the second byte
    if (C < 0x80) {
      Len = 1;
    } else if (C >= 0xC2 && C <= 0xDF) {
      Len = 2;
    } else if (C >= 0xE0 && C <= 0xEF) {
      Len = 3;
      if (C == 0xE0) Lo = 0xA0;  // no overlong forms
      if (C == 0xED) Hi = 0x9F;  // no surrogates
    } else if (C >= 0xF0 && C <= 0xF4) {
      Len = 4;
      if (C == 0xF0) Lo = 0x90;
      if (C == 0xF4) Hi = 0x8F;  // nothing above U+10FFFF
    }
    // Good counts the lead byte plus the continuation bytes accepted so far; it is 0 for an
    // invalid lead byte.
    size_t Good = Len == 0 ? 0 : 1;
    // Also stops at the end of the input, so a sequence cut short there ends with Good < Len.
    while (Good > 0 && Good < Len && I + Good < N) {
      const unsigned char D = B[I + Good];
      if (D < (Good == 1 ? Lo : 0x80) || D > (Good == 1 ? Hi : 0xBF)) break;
      ++Good;
    }
    if (Len > 0 && Good == Len) {
      Out.append(Utf8, I, Len);
      I += Len;
    } else {
      // One replacement for the longest start of a sequence, as the Unicode practice has it.
      Out += kReplacement;
      I += Good > 0 ? Good : 1;
    }
  }
  return Out;
}

// --- Windows systems

TTWWindowsSystem TTWPlatform::CurrentSystem() {
  // Source keeps its default Windows and Path stays empty.
  TTWWindowsSystem S;
  S.Name = "Windows";
  std::string Why;
  if (!SystemFound(Why)) {
    S.Problem = TTWSystemProblem::Missing;
    S.Detail = Why;
  }
  return S;
}

// One entry, CurrentSystem, and no Notes.
TTWSystemList TTWPlatform::FindSystems() {
  TTWSystemList L;
  L.Systems.push_back(CurrentSystem());
  return L;
}

// Every path is marked NotThisSystem, so no chosen folder is ever usable through this default.
TTWWindowsSystem TTWPlatform::CheckSystem(const std::string& HostPath) {
  TTWWindowsSystem S;
  S.Name = HostPath;
  S.Source = TTWSystemSource::Chosen;
  S.Path = HostPath;
  S.Problem = TTWSystemProblem::NotThisSystem;
  return S;
}

std::unique_ptr<TTWPlatform> TTWPlatform::OpenSystem(const TTWWindowsSystem&,
                                                     const std::vector<TTWWindowsSystem>&) {
  return nullptr;
}

bool LinkTargetIsOpenable(const std::string& Target) {
  // Control characters and DEL are refused before anything else is looked at.
  if (Target.empty()) return false;
  for (char C : Target) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (U < 0x20 || U == 0x7F) return false;
  }
  // Lowercases ASCII letters only, so scheme and extension matching ignore case.
  auto Lower = [](std::string S) {
    for (char& C : S)
      if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return S;
  };
  const std::string L = Lower(Target);
  for (const char* Scheme : {"http://", "https://", "mailto:"}) {
    const size_t N = std::char_traits<char>::length(Scheme);
    if (L.size() > N && L.compare(0, N, Scheme) == 0) return true;
  }
  // A document on a drive (a full path to a help file), without a way up out of it.
  const bool Drive = L.size() > 3 && L[0] >= 'a' && L[0] <= 'z' && L[1] == ':' && L[2] == '\\';
  // Refuses any "\.." (a parent step) and any forward slash. "C:\help\..\x.txt" fails here.
  if (!Drive || L.find("\\..") != std::string::npos || L.find('/') != std::string::npos)
    return false;
  const size_t Dot = L.find_last_of('.');
  // The last dot must lie in the last path component. "C:\a.b\readme" has a backslash after its
  // dot and is refused. "C:\Help\Guide.PDF" passes with the extension ".pdf".
  if (Dot == std::string::npos || L.find('\\', Dot) != std::string::npos) return false;
  const std::string Ext = L.substr(Dot);
  for (const char* Doc : {".htm", ".html", ".chm", ".pdf", ".txt"})
    if (Ext == Doc) return true;
  return false;
}

// Values outside the listed enumerators fall through to "unknown".
const char* SystemSourceId(TTWSystemSource Source) {
  switch (Source) {
    case TTWSystemSource::Windows:
      return "windows";
    case TTWSystemSource::WinePrefix:
      return "wineprefix";
    case TTWSystemSource::Wine:
      return "wine";
    case TTWSystemSource::Steam:
      return "steam";
    case TTWSystemSource::Lutris:
      return "lutris";
    case TTWSystemSource::Bottles:
      return "bottles";
    case TTWSystemSource::Heroic:
      return "heroic";
    case TTWSystemSource::Chosen:
      return "chosen";
  }
  return "unknown";
}

const char* SystemSourceText(TTWSystemSource Source) {
  switch (Source) {
    case TTWSystemSource::Windows:
      return "Windows";
    case TTWSystemSource::WinePrefix:
      return "WINEPREFIX";
    case TTWSystemSource::Wine:
      return "Wine";
    case TTWSystemSource::Steam:
      return "Steam";
    case TTWSystemSource::Lutris:
      return "Lutris";
    case TTWSystemSource::Bottles:
      return "Bottles";
    case TTWSystemSource::Heroic:
      return "Heroic";
    case TTWSystemSource::Chosen:
      return "Chosen";
  }
  return "Unknown";
}

const char* SystemProblemId(TTWSystemProblem Problem) {
  switch (Problem) {
    case TTWSystemProblem::None:
      // None has no id, the empty string.
      return "";
    case TTWSystemProblem::Missing:
      return "missing";
    case TTWSystemProblem::NotFolder:
      return "not-folder";
    case TTWSystemProblem::NotPrefix:
      return "not-prefix";
    case TTWSystemProblem::NotOwned:
      return "not-owned";
    case TTWSystemProblem::WritableByOthers:
      return "writable-by-others";
    case TTWSystemProblem::LinkOutsideHome:
      return "link-outside-home";
    case TTWSystemProblem::Unreadable:
      return "unreadable";
    case TTWSystemProblem::RelativePath:
      return "relative-path";
    case TTWSystemProblem::NotThisSystem:
      return "not-this-system";
    case TTWSystemProblem::TooLarge:
      return "too-large";
    case TTWSystemProblem::Malformed:
      return "malformed";
    case TTWSystemProblem::TooMany:
      return "too-many";
  }
  return "unknown";
}

const char* SystemProblemText(TTWSystemProblem Problem) {
  switch (Problem) {
    case TTWSystemProblem::None:
      return "";
    case TTWSystemProblem::Missing:
      return "does not exist";
    case TTWSystemProblem::NotFolder:
      return "is not a folder";
    case TTWSystemProblem::NotPrefix:
      return "is not a Wine prefix";
    case TTWSystemProblem::NotOwned:
      return "is owned by another user";
    case TTWSystemProblem::WritableByOthers:
      return "can be changed by other users";
    case TTWSystemProblem::LinkOutsideHome:
      return "is reached through a link that leads out of your home folder";
    case TTWSystemProblem::Unreadable:
      return "cannot be read";
    case TTWSystemProblem::RelativePath:
      return "is not an absolute path";
    case TTWSystemProblem::NotThisSystem:
      return "is not the Windows system this program runs on";
    case TTWSystemProblem::TooLarge:
      return "is too large to be read";
    case TTWSystemProblem::Malformed:
      return "is not in the expected format";
    case TTWSystemProblem::TooMany:
      return "holds more entries than are looked at";
  }
  // Unlike SystemProblemId, an unlisted value gives an empty text here.
  return "";
}

std::string SystemProblemMessage(TTWSystemProblem Problem, const std::string& Detail) {
  std::string M = SystemProblemText(Problem);
  // Detail is added only when non-empty: Missing with "" gives "does not exist", NotPrefix with
  // "missing: user.reg" gives "is not a Wine prefix (missing: user.reg)".
  if (!Detail.empty()) M += " (" + Detail + ")";
  return M;
}
