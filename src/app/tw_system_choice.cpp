#include "app/tw_system_choice.h"

#include "app/tw_shown_text.h"
#include "config/tw_config.h"

namespace {

// A host path is at most this long (PATH_MAX); a larger file is not ours.
constexpr size_t kChoiceLimit = 4096;

}  // namespace

std::string SystemChoiceFileName(const std::string& SettingsFile) {
  // A Windows path may use either slash; elsewhere a backslash is a character of a name.
#ifdef _WIN32
  const size_t end = SettingsFile.find_last_of("\\/");
#else
  const size_t end = SettingsFile.find_last_of(Platform().HostPathDelimiter());
#endif
  const std::string folder =
      end == std::string::npos ? std::string() : SettingsFile.substr(0, end + 1);
  return folder + "system-choice";
}

std::string ReadSystemChoice(const std::string& FileName) {
  std::string data, why;
  // It decides what a run cleans: only a file of the user's own, as the settings file.
  if (Platform().CheckSettingsFile(FileName, why) != TTWPlatform::TSettingsFile::Present ||
      !Platform().ReadSmallFile(FileName, kChoiceLimit, data, why))
    return std::string();
  const size_t end = data.find_first_of("\r\n");
  if (end != std::string::npos) data.resize(end);
  // Never a name with a NUL in it: the path goes to the system as it is.
  if (data.find('\0') != std::string::npos) return std::string();
  return data;
}

bool WriteSystemChoice(const std::string& FileName, const std::string& Path) {
  std::string why;
  if (Path.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
      Platform().CheckSettingsFile(FileName, why) == TTWPlatform::TSettingsFile::Untrusted)
    return false;
  return Platform().ReplaceFile(FileName, Path + "\n");
}

TTWSystemItem SystemItem(const TTWWindowsSystem& System) {
  TTWSystemItem Item;
  // Names and paths come from files and the disk: shown with their controls visible.
  Item.Caption = ShownText(System.Name);
  if (!System.Path.empty() && System.Path != System.Name)
    Item.Caption += " (" + ShownText(System.Path) + ")";
  Item.Enabled = System.Usable();
  if (!Item.Enabled) Item.Why = ShownText(SystemProblemMessage(System.Problem, System.Detail));
  return Item;
}

void FollowSystem(TTWConfig& Cfg) {
  // Found once at start, for the system of that moment: the finder and Options would
  // otherwise see another system's browsers.
  Cfg.DetectBrowsers();
  TTWRecordConfig fresh;
  Cfg.FillDefaults(fresh);
  Cfg.Defaults.Browsers = fresh.Browsers;
  Cfg.Defaults.Drives = fresh.Drives;
  for (TTWDriveEntry& e : fresh.Drives.Entries)
    for (const TTWDriveEntry& old : Cfg.Current.Drives.Entries)
      if (old.Letter == e.Letter) e.Selected = old.Selected;
  Cfg.Current.Drives = std::move(fresh.Drives);
}
