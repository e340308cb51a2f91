// A machine for the settings tests: chosen drive types, a Windows directory, browsers
// registered in the registry, and host files held in memory.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/tw_i18n.h"
#include "support/null_platform.h"

class TConfigPlatform : public TTWNullPlatform {
 public:
  // Only C and D are known at first; any other letter reports DRIVE_NO_ROOT_DIR until a test adds
  // it to Drives.
  TConfigPlatform() {
    Drives['C'] = DRIVE_FIXED;
    Drives['D'] = DRIVE_CDROM;
  }

  // Only a three-character root such as "C:\" is looked up; "C:" or "C:\x" fail the shape test,
  // and "c:\" fails the lookup because the map keys are case-sensitive.
  uint32_t GetDriveType(const std::string& Root) override {
    if (Root.size() != 3 || Root[1] != ':' || Root[2] != '\\') return DRIVE_NO_ROOT_DIR;
    auto it = Drives.find(Root[0]);
    return it == Drives.end() ? DRIVE_NO_ROOT_DIR : it->second;
  }
  uint32_t DriveLetters() override { return Present; }
  // A bitmask returned as is by DriveLetters; it is set apart from Drives, so the two can be made
  // to disagree.
  uint32_t Present = kAllDriveLetters;
  std::string GetWindowsDirectory() override { return WindowsDir; }
  // The result keeps its default Reach unless Reaches holds an entry for the letter.
  TTWDriveWhere DriveWhere(char Letter) override {
    TTWDriveWhere w;
    auto it = Reaches.find(Letter);
    if (it != Reaches.end()) w.Reach = it->second;
    return w;
  }
  std::map<char, TTWDriveReach> Reaches;  // drives not inside the system

  // A browser counts as registered when its key has a non-empty default string value.
  bool RegKeyExists(TTWHive Hive, const std::string& KeyPath) override {
    // Keys from any hive other than LocalMachine never exist, even when the path is in Keys.
    return Hive == TTWHive::LocalMachine && Keys.count(KeyPath) > 0;
  }
  bool RegQueryValue(TTWHive Hive, const std::string& KeyPath, const std::string& ValueName,
                     uint32_t& Type, std::string& Data) override {
    // Only the unnamed default value of a registered key is answered; its data ends with an
    // explicit NUL, so Data.size() counts it.
    if (!RegKeyExists(Hive, KeyPath) || !ValueName.empty()) return false;
    Type = REG_SZ;
    Data = "browser.exe";
    Data += '\0';
    return true;
  }
  void RegisterChrome() { Keys.insert("SOFTWARE\\Clients\\StartMenuInternet\\Google Chrome"); }
  void RegisterFirefox() { Keys.insert("SOFTWARE\\Clients\\StartMenuInternet\\FIREFOX.EXE"); }

  // Untrusted is checked first and wins even when the path is also in Files or Unreadable.
  TSettingsFile CheckSettingsFile(const std::string& HostPath, std::string& Why) override {
    if (Untrusted.count(HostPath)) {
      Why = "it belongs to another user (uid 1001)";
      return TSettingsFile::Untrusted;
    }
    // An Unreadable path counts as Present, so the caller goes on to ReadWholeFile and fails
    // there.
    return Files.count(HostPath) || Unreadable.count(HostPath) ? TSettingsFile::Present
                                                               : TSettingsFile::Missing;
  }
  std::set<std::string> Unreadable, Untrusted;  // settings files there but not to be read

  bool ReadWholeFile(const std::string& HostPath, std::string& Data) override {
    // The count grows before any check, so failed reads are counted too.
    ++Reads;
    if (Unreadable.count(HostPath)) return false;
    auto it = Files.find(HostPath);
    if (it == Files.end()) return false;
    Data = it->second;
    return true;
  }
  bool ReplaceFile(const std::string& HostPath, const std::string& Data) override {
    // Counted before FailReplace is tested, so a failed write still shows as one attempt while
    // Files keeps its old text.
    ++Replaces;
    if (FailReplace) return false;
    Files[HostPath] = Data;
    return true;
  }

  bool CreateFolders(const std::string& HostFolder) override {
    // Recording Replaces at this moment shows whether the folder was asked for before or after a
    // file was written.
    FoldersMade.push_back({HostFolder, Replaces});
    return true;
  }

  std::string GetEnvironmentVariable(const std::string& Name) override {
    auto it = Env.find(Name);
    // An unset variable and one set to an empty string both give an empty result.
    return it == Env.end() ? std::string() : it->second;
  }
  bool GetUserLocale(std::string& Language, std::string& Country) override {
    // When HasLocale is false, Language and Country are left untouched.
    if (!HasLocale) return false;
    Language = LocaleLanguage;
    Country = LocaleCountry;
    return true;
  }

  std::map<char, uint32_t> Drives;
  std::string WindowsDir = "C:\\windows";
  std::set<std::string> Keys;
  std::map<std::string, std::string> Files;
  bool FailReplace = false;
  int Reads = 0;
  int Replaces = 0;
  // Each folder asked for, with the number of files replaced before it.
  std::vector<std::pair<std::string, int>> FoldersMade;
  std::map<std::string, std::string> Env;
  bool HasLocale = false;
  std::string LocaleLanguage, LocaleCountry;
};

// Installs the machine and a fixed interface language for one test.
class TConfigMachine {
 public:
  // Scope is built in the initializer list before the body runs, so the platform is installed
  // before the translation layer is reset and the language is chosen.
  explicit TConfigMachine(TConfigPlatform& P, const std::string& Language = "de_DE") : Scope(P) {
    ResetTranslationLayer();
    UseLanguage(Language);
  }
  // The body runs before Scope is destroyed, so the reset happens while this test's platform is
  // still installed.
  ~TConfigMachine() { ResetTranslationLayer(); }

 private:
  ScopedPlatform Scope;
};

inline const char* const kConfigFile = "/opt/tidewell/system.dat";
