// The host platform on Windows: the services answered by the Windows API itself. Paths
// and names cross into the core as 8-bit text in the ANSI code page, converted exactly
// (see win_text.h); the file system is reached as described in win_fs.h.
#include "platform/win32/win_fs.h"
// After the platform headers (see win_fs.h).
#include <shellapi.h>
#include <shlobj.h>
#include <algorithm>

#include "platform/win32/win_unmacro.h"

#include <string>
#include <vector>

using namespace tww;

namespace {

// Each function that uses this size treats a result too long for it as a failure or falls back to
// another value. None of them grows the buffer.
constexpr DWORD kPathBuffer = MAX_PATH;  // what the program's A calls are given

// Accepts only a drive root in the forms "C:", "C:\" or "C:/", with the letter in either case, and
// writes it in the normalised form "C:\". For example, "d:/" gives "D:\". Both "C:\Windows" (too
// long) and "1:" (not a letter) return false and leave Out untouched.
bool DriveRoot(const std::string& Root, std::string& Out) {
  if (Root.size() < 2 || Root.size() > 3 || Root[1] != ':') return false;
  if (Root.size() == 3 && Root[2] != '\\' && Root[2] != '/') return false;
  // Clearing bit 0x20 upper-cases an ASCII letter. Any other byte lands outside 'A'..'Z' and is
  // rejected by the next check.
  const char L = static_cast<char>(Root[0] & ~0x20);
  if (L < 'A' || L > 'Z') return false;
  Out = std::string(1, L) + ":\\";
  return true;
}

// Implements the platform interface with direct Windows API calls. It holds no state, so
// OpenSystem and CreateHostPlatform each just make a new instance. The enumeration and destruction
// calls forward to the win_fs helpers.
class TWinPlatform : public TTWPlatform {
 public:
  // --- Drives and system folders

  uint32_t GetDriveType(const std::string& Root) override {
    std::string R;
    // Text that DriveRoot rejects gets DRIVE_NO_ROOT_DIR, the value Windows gives for a bad root,
    // without calling the API.
    if (!DriveRoot(Root, R)) return DRIVE_NO_ROOT_DIR;
    return GetDriveTypeA(R.c_str());
  }

  // Under Wine each letter's type costs a round trip to the server, present or not.
  uint32_t DriveLetters() override {
    const DWORD Letters = GetLogicalDrives();
    // GetLogicalDrives returns 0 on failure. In that case every letter in kAllDriveLetters is
    // reported, so callers probe each letter rather than see no drives. Bits outside that mask are
    // dropped.
    return Letters ? static_cast<uint32_t>(Letters) & kAllDriveLetters : kAllDriveLetters;
  }

  bool GetDiskFreeSpace(const std::string& Root, uint64_t& FreeBytes,
                        uint64_t& TotalBytes) override {
    std::string R;
    if (!DriveRoot(Root, R)) return false;
    // No "insert a disk" dialog for an empty drive.
    const UINT Old = SetErrorMode(SEM_FAILCRITICALERRORS);
    ULARGE_INTEGER Avail, Total, Free;
    const BOOL Ok = GetDiskFreeSpaceExA(R.c_str(), &Avail, &Total, &Free);
    SetErrorMode(Old);
    if (!Ok) return false;
    // Avail is the space available to the calling user, which can be less than Free under quotas.
    // This is the figure reported as free.
    FreeBytes = Avail.QuadPart;
    TotalBytes = Total.QuadPart;
    return true;
  }

  std::string GetDriveDisplayName(char Letter) override {
    // The letter is only upper-cased, not validated. A bad letter makes the shell call fail, and
    // the plain "X:" fallback is returned.
    const char U = static_cast<char>(Letter & ~0x20);
    const std::string Root = std::string(1, U) + ":\\";
    SHFILEINFOA Info{};
    if (SHGetFileInfoA(Root.c_str(), 0, &Info, sizeof Info, SHGFI_DISPLAYNAME) &&
        Info.szDisplayName[0])
      return Info.szDisplayName;
    return std::string(1, U) + ":";
  }

  std::string GetWindowsDirectory() override {
    char Buf[kPathBuffer];
    const UINT N = GetWindowsDirectoryA(Buf, kPathBuffer);
    // GetWindowsDirectoryA returns the needed size, terminator included, when the buffer is too
    // small. So N >= kPathBuffer means the path did not fit, and the fixed fallback is used.
    if (N == 0 || N >= kPathBuffer) return "C:\\Windows";
    return std::string(Buf, N);
  }

  std::string GetTempPath() override {
    char Buf[kPathBuffer + 1];
    // The returned length excludes the terminator on success and is the needed size when the
    // buffer is short. N > kPathBuffer therefore means the path did not fit, and the Windows
    // directory is used instead.
    const DWORD N = GetTempPathA(kPathBuffer, Buf);
    std::string P = (N == 0 || N > kPathBuffer) ? GetWindowsDirectory() : std::string(Buf, N);
    // A trailing backslash is guaranteed so callers can append a file name directly.
    if (P.empty() || P.back() != '\\') P += '\\';
    return P;
  }

  bool GetSpecialFolderPath(int Csidl, std::string& Path) override {
    char Buf[kPathBuffer];
    if (!SHGetSpecialFolderPathA(nullptr, Buf, Csidl, FALSE)) return false;
    // Reached only through a link or junction: not a folder a run may clean.
    TOpened O;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory at all.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so IsReparse sees
    // it.
    if (!OpenExactAnsi(Buf, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, O) ||
        !O.IsDir() || O.IsReparse())
      return false;
    Path = Buf;
    return true;
  }

  bool GetFullPathName(const std::string& Path, std::string& Full) override {
    if (Path.empty()) return false;
    char Buf[kPathBuffer];
    const DWORD N = GetFullPathNameA(Path.c_str(), kPathBuffer, Buf, nullptr);
    // As with the other path calls, a result that needs more than kPathBuffer is refused rather
    // than truncated.
    if (N == 0 || N >= kPathBuffer) return false;
    Full.assign(Buf, N);
    return true;
  }

  // --- Enumeration

  std::unique_ptr<TTWFindHandle> FindFirst(const std::string& Pattern, bool Lazy) override {
    return WinFindFirst(Pattern, Lazy);
  }
  bool FindOne(const std::string& Path, TTWFindData& Data) override {
    return WinFindOne(Path, Data);
  }

  // --- Destruction

  bool DeleteFile(const std::string& Path, const TTWFileId& Expected) override {
    // The destruction calls pass Expected unchanged to the win_fs helpers and return their results
    // as they are.
    return WinDeleteFile(Path, Expected);
  }
  bool RemoveDirectory(const std::string& Path, const TTWFileId& Expected) override {
    return WinRemoveDirectory(Path, Expected);
  }
  int32_t MoveToRecycleBin(const std::string& Path, bool IsDirectory,
                           const TTWFileId& Expected) override {
    return WinMoveToRecycleBin(Path, IsDirectory, Expected);
  }
  TTWOpenResult OpenForOverwrite(const std::string& Path, const TTWFileId& Expected,
                                 std::unique_ptr<TTWFile>& File) override {
    return WinOpenForOverwrite(Path, Expected, File);
  }

  // --- Registry and INI files

  bool RegKeyExists(TTWHive Hive, const std::string& KeyPath) override {
    HKEY K;
    // The key is opened only to test that it exists and is closed at once. Access denied counts
    // the same as absent.
    if (RegOpenKeyExA(Root(Hive), KeyPath.c_str(), 0, KEY_READ, &K) != ERROR_SUCCESS) return false;
    RegCloseKey(K);
    return true;
  }

  bool RegQueryValue(TTWHive Hive, const std::string& KeyPath, const std::string& ValueName,
                     uint32_t& Type, std::string& Data) override {
    HKEY K;
    if (RegOpenKeyExA(Root(Hive), KeyPath.c_str(), 0, KEY_READ, &K) != ERROR_SUCCESS) return false;
    // An empty value name becomes nullptr, which reads the key's default value.
    const char* Name = ValueName.empty() ? nullptr : ValueName.c_str();
    bool Ok = false;
    DWORD T = 0, Size = 0;
    // The value may grow between the two calls: ask again, a few times.
    for (int Try = 0; Try < 4; ++Try) {
      LONG R = RegQueryValueExA(K, Name, nullptr, &T, nullptr, &Size);
      // The first call, with no buffer, only reports the size. Values above 16 MiB (16,777,216
      // bytes) are refused, and so are four ERROR_MORE_DATA results in a row. Type and Data change
      // only on success. Data holds the raw bytes, including any terminating zero of a string
      // value.
      if (R != ERROR_SUCCESS || Size > (16u << 20)) break;
      std::string Buf(Size, '\0');
      DWORD Got = Size;
      R = RegQueryValueExA(K, Name, nullptr, &T, reinterpret_cast<BYTE*>(Buf.data()), &Got);
      if (R == ERROR_MORE_DATA) continue;
      if (R != ERROR_SUCCESS) break;
      Buf.resize(Got);
      Type = T;
      Data.swap(Buf);
      Ok = true;
      break;
    }
    RegCloseKey(K);
    return Ok;
  }

  std::string GetPrivateProfileString(const std::string& Section, const std::string& Key,
                                      const std::string& Default,
                                      const std::string& FileName) override {
    std::vector<char> Buf(2048);
    const DWORD N =
        GetPrivateProfileStringA(Section.c_str(), Key.c_str(), Default.c_str(), Buf.data(),
                                 static_cast<DWORD>(Buf.size()), FileName.c_str());
    // The fixed 2048-byte buffer limits a value to 2047 characters; a longer value comes back
    // truncated. Missing keys yield Default.
    return std::string(Buf.data(), N < Buf.size() ? N : Buf.size() - 1);
  }

  // --- The program's own files

  std::string GetProgramFileName() override {
    std::vector<char> Buf(MAX_PATH);
    for (;;) {
      // A truncated result comes back as N equal to the buffer size. The buffer then doubles: 260,
      // 520, and so on up to 33,280. If the name still does not fit at that size, or the call
      // fails, the result is empty.
      const DWORD N = GetModuleFileNameA(nullptr, Buf.data(), static_cast<DWORD>(Buf.size()));
      if (N == 0) return std::string();
      if (N < Buf.size()) return std::string(Buf.data(), N);
      if (Buf.size() >= 32768) return std::string();
      Buf.resize(Buf.size() * 2);
    }
  }
  char HostPathDelimiter() override { return '\\'; }

  bool ReadWholeFile(const std::string& HostPath, std::string& Data) override {
    THandle F(CreateFileA(HostPath.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only disk files are read. Pipes, devices and (below) directories return false. The share
    // flags let other processes keep writing to or deleting the file meanwhile.
    if (!F.Valid() || GetFileType(F.Get()) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION Info;
    if (!GetFileInformationByHandle(F.Get(), &Info) ||
        (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    std::string Out;
    std::vector<char> Buf(65536);
    for (;;) {
      DWORD N = 0;
      // Reading goes in 64 KiB pieces until ReadFile reports zero bytes, which is end of file.
      // Data is replaced only after a complete read.
      if (!ReadFile(F.Get(), Buf.data(), static_cast<DWORD>(Buf.size()), &N, nullptr)) return false;
      if (N == 0) break;
      Out.append(Buf.data(), N);
    }
    Data.swap(Out);
    return true;
  }

  bool ReplaceFile(const std::string& HostPath, const std::string& Data) override {
    const size_t Slash = HostPath.find_last_of("\\/");
    const std::string Name = Slash == std::string::npos ? HostPath : HostPath.substr(Slash + 1);
    // The last path component must be a real name. A path ending in a separator, ".", or ".." is
    // refused before anything is created.
    if (Name.empty() || Name == "." || Name == "..") return false;
    std::string Tmp;
    THandle F;
    for (int Try = 0; Try < 100 && !F.Valid(); ++Try) {
      char Suffix[32];
      snprintf(
          Suffix, sizeof Suffix, ".%08lx.tmp",
          static_cast<unsigned long>(GetTickCount() * 2654435761u + GetCurrentProcessId() + Try));
      Tmp = HostPath + Suffix;
      F.Reset(CreateFileA(Tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
      if (!F.Valid() && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!F.Valid()) return false;
    bool Ok = true;
    for (size_t Done = 0; Ok && Done < Data.size();) {
      // Data is written in pieces of at most 1 MiB; for example, 2.5 MiB goes as 1 + 1 + 0.5. A
      // write that reports zero bytes counts as failure, so the loop cannot spin.
      const size_t Chunk = Data.size() - Done > (1u << 20) ? (1u << 20) : Data.size() - Done;
      DWORD N = 0;
      Ok = WriteFile(F.Get(), Data.data() + Done, static_cast<DWORD>(Chunk), &N, nullptr) && N > 0;
      Done += N;
    }
    Ok = Ok && FlushFileBuffers(F.Get());
    // The file is flushed and then closed before the rename. It was opened with no sharing, so it
    // could not be moved while the handle stays open.
    F.Reset();
    // The rename is atomic; write-through makes it durable before the call returns.
    if (!Ok || !MoveFileExA(Tmp.c_str(), HostPath.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // On any failure the temporary file is removed, and the target is left as it was.
      DeleteFileA(Tmp.c_str());
      return false;
    }
    return true;
  }

  bool CanWriteFolder(const std::string& HostFolder) override {
    // Rights on Windows are ACLs (and UAC's virtualisation), which only an attempt
    // answers truly: a probe file that the system removes when it is closed.
    if (HostFolder.empty()) return false;
    std::string Dir = HostFolder;
    // A trailing separator is added so the probe name can be appended directly.
    if (Dir.back() != '\\' && Dir.back() != '/') Dir += '\\';
    for (int Try = 0; Try < 100; ++Try) {
      char Name[48];
      snprintf(
          Name, sizeof Name, ".tw-probe-%08lx.tmp",
          static_cast<unsigned long>(GetTickCount() * 2654435761u + GetCurrentProcessId() + Try));
      THandle F(CreateFileA(
          (Dir + Name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
      if (F.Valid()) return true;
      // Only a name clash leads to another try. Any other error, such as access denied or a
      // missing folder, means the folder is reported as not writable.
      if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
  }

  std::string GetUserConfigFolder() override {
    char Buf[kPathBuffer];
    if (!SHGetSpecialFolderPathA(nullptr, Buf, CSIDL_APPDATA, FALSE)) return std::string();
    std::string P = Buf;
    while (P.size() > 3 && (P.back() == '\\' || P.back() == '/')) P.pop_back();
    return P;
  }

  bool CreateFolders(const std::string& HostFolder) override {
    if (HostFolder.empty()) return false;
    // Every level in turn; levels that exist, or cannot be made (a drive root, a share),
    // only matter through the last one. The new folders inherit the parent's ACL, which
    // below the user's profile is the user's own.
    for (size_t I = HostFolder.find_first_of("\\/", 1); I != std::string::npos;
         I = HostFolder.find_first_of("\\/", I + 1))
      CreateDirectoryA(HostFolder.substr(0, I).c_str(), nullptr);
    CreateDirectoryA(HostFolder.c_str(), nullptr);
    const DWORD A = GetFileAttributesA(HostFolder.c_str());
    return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY);
  }

  // --- Shell

  void OpenLink(const std::string& Target) override {
    // The shell runs what a path names: only a web address or a help document is opened.
    if (!LinkTargetIsOpenable(Target)) return;
    // The result of ShellExecuteA is not checked. The caller learns nothing of failure.
    ShellExecuteA(nullptr, "Open", Target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  bool ShowInFolder(const std::string& Path) override {
    std::wstring Wide;
    if (Path.empty() || !ToWide(Path, Wide)) return false;
    // The shell's own call picks the object out in its folder; it needs COM on this thread.
    const HRESULT Com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    bool Shown = false;
    if (PIDLIST_ABSOLUTE Item = ILCreateFromPathW(Wide.c_str())) {
      Shown = SUCCEEDED(SHOpenFolderAndSelectItems(Item, 0, nullptr, 0));
      ILFree(Item);
    }
    if (SUCCEEDED(Com)) CoUninitialize();
    if (Shown) return true;
    // The object is gone: its folder, if that is still there.
    const size_t Cut = Wide.find_last_of(L'\\');
    if (Cut == std::wstring::npos) return false;
    std::wstring Folder = Wide.substr(0, Cut);
    // "C:" alone names the drive's current directory, so a drive root gets its backslash back.
    if (Folder.size() == 2 && Folder[1] == L':') Folder += L'\\';
    const DWORD A = GetFileAttributesW(Folder.c_str());
    if (A == INVALID_FILE_ATTRIBUTES || !(A & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // ShellExecuteW signals success with a value above 32.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Folder.c_str(), nullptr,
                                                   nullptr, SW_SHOWNORMAL)) > 32;
  }

  bool ShowProperties(const std::string& Path) override {
    SHELLEXECUTEINFOA Info{};
    Info.cbSize = sizeof Info;
    // SEE_MASK_INVOKEIDLIST with the "properties" verb opens the shell's Properties dialog. The
    // result says only whether the shell accepted the request.
    Info.fMask = SEE_MASK_INVOKEIDLIST;
    Info.lpVerb = "properties";
    Info.lpFile = Path.c_str();
    Info.nShow = 0;
    return ShellExecuteExA(&Info) != FALSE;
  }

  // --- Environment and clock

  std::string GetEnvironmentVariable(const std::string& Name) override {
    std::vector<char> Buf(256);
    for (int Try = 0; Try < 4; ++Try) {
      const DWORD N =
          GetEnvironmentVariableA(Name.c_str(), Buf.data(), static_cast<DWORD>(Buf.size()));
      if (N == 0) return std::string();
      if (N < Buf.size()) return std::string(Buf.data(), N);
      // When the buffer is too small, the call returns the size it needs, terminator included. The
      // buffer grows to that size and the call is repeated, up to four times in case the value
      // grows meanwhile. An unset variable and an empty one both give "".
      Buf.resize(N + 1);
    }
    return std::string();
  }

  bool GetUserLocale(std::string& Language, std::string& Country) override {
    char L[16], C[16];
    // The codes are ISO 639 and ISO 3166, such as "en" and "US". A count of 1 or less means
    // failure or an empty string. A missing language returns false, while a missing country still
    // returns true with Country empty.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, L, sizeof L) <= 1) return false;
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, C, sizeof C) <= 1) C[0] = '\0';
    Language = L;
    Country = C;
    return true;
  }

  std::string SystemTextToUtf8(const std::string& Text) override {
    std::wstring W;
    // Empty text, or text that ToWide cannot convert, is returned unchanged.
    if (Text.empty() || !ToWide(Text, W)) return Text;
    // Capping the input at 2^29 UTF-16 units keeps the UTF-8 result, at most three bytes per unit,
    // below the int range (1,610,612,736 < 2^31). Longer text is converted only up to that point.
    const int Len = static_cast<int>(std::min<size_t>(W.size(), 1u << 29));
    const int N = WideCharToMultiByte(CP_UTF8, 0, W.data(), Len, nullptr, 0, nullptr, nullptr);
    if (N <= 0) return Text;
    std::string Out(static_cast<size_t>(N), '\0');
    WideCharToMultiByte(CP_UTF8, 0, W.data(), Len, Out.data(), N, nullptr, nullptr);
    return Out;
  }

  std::string Utf8ToSystemText(const std::string& Utf8) override {
    // Unlike SystemTextToUtf8, every failure here returns an empty string, not the input.
    if (Utf8.empty()) return std::string();
    const int Len = static_cast<int>(std::min<size_t>(Utf8.size(), 1u << 30));
    const int Wide = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Len, nullptr, 0);
    if (Wide <= 0) return std::string();
    std::wstring W(static_cast<size_t>(Wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Len, W.data(), Wide);
    // Lossy on purpose: what the code page lacks becomes its default character.
    const int Ansi = WideCharToMultiByte(CP_ACP, 0, W.data(), Wide, nullptr, 0, nullptr, nullptr);
    if (Ansi <= 0) return std::string();
    std::string Out(static_cast<size_t>(Ansi), '\0');
    WideCharToMultiByte(CP_ACP, 0, W.data(), Wide, Out.data(), Ansi, nullptr, nullptr);
    return Out;
  }

  bool QueryPerformanceCounter(uint64_t& Counter) override {
    LARGE_INTEGER L;
    if (!::QueryPerformanceCounter(&L)) return false;
    // These are raw counter ticks; their frequency is not reported here.
    Counter = static_cast<uint64_t>(L.QuadPart);
    return true;
  }
  // Milliseconds since boot. The value wraps after 2^32 ms, about 49.7 days.
  uint32_t GetTickCount() override { return ::GetTickCount(); }

  // The system the program runs on is the one it cleans, and the only one.
  bool SystemFound(std::string& Why) override {
    // Why stays empty because the result is always true.
    Why.clear();
    return true;
  }
  TTWWindowsSystem CurrentSystem() override {
    TTWWindowsSystem S;
    S.Name = "Windows";
    S.Source = TTWSystemSource::Windows;
    // Path may be the "C:\Windows" fallback if the real directory could not be read.
    S.Path = GetWindowsDirectory();
    return S;
  }
  std::unique_ptr<TTWPlatform> OpenSystem(const TTWWindowsSystem& System,
                                          const std::vector<TTWWindowsSystem>&) override {
    // Only the running Windows system can be opened. The list of other systems is ignored, and any
    // other source gives nullptr.
    if (System.Source != TTWSystemSource::Windows) return nullptr;
    return std::make_unique<TWinPlatform>();
  }

 private:
  static HKEY Root(TTWHive Hive) {
    // Every hive other than LocalMachine maps to HKEY_CURRENT_USER.
    return Hive == TTWHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  }
};

}  // namespace

// Each call returns a new, independent instance.
std::unique_ptr<TTWPlatform> CreateHostPlatform() {
  return std::make_unique<TWinPlatform>();
}
