/*
 * Derives paths for the program's own files from where the running program lives and the host's
 * separator, all via Platform(); a few text helpers sit beside them.
 */
#include "app/UtilFuncs.h"

#include "platform/tw_platform.h"

// An empty path gives "\\" alone; a trailing backslash is kept, so a second call adds nothing.
std::string WithTrailingBackslash(const std::string& Path) {
  if (!Path.empty() && Path.back() == '\\') return Path;
  return Path + '\\';
}

std::string WithTrailingPathDelimiter(const std::string& HostPath) {
  char delim = Platform().HostPathDelimiter();
  if (!HostPath.empty() && HostPath.back() == delim) return HostPath;
  return HostPath + delim;
}

// Flips every bit of each byte, so inverting twice restores the text.
std::string InvertText(const std::string& Text) {
  std::string out(Text);
  for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

// A program name without any separator yields ".", e.g. "./" on a '/' host.
std::string GetProgramDir() {
  std::string exe = Platform().GetProgramFileName();
  size_t pos = exe.find_last_of(Platform().HostPathDelimiter());
  return WithTrailingPathDelimiter(pos == std::string::npos ? std::string(".")
                                                            : exe.substr(0, pos));
}

std::string GetBrandingFileName() {
  return GetProgramDir() + "lamecore.dll";
}

std::string GetLogoFileName() {
  return GetProgramDir() + "logo.png";
}

// E.g. base "/home/u/.config" on a '/' host gives "/home/u/.config/tidewell/system.dat"; both
// fallbacks leave InUserFolder false.
TTWConfigLocation GetDefaultConfigLocation() {
  const std::string programDir = GetProgramDir();
  if (Platform().SettingsBesideProgram(programDir)) return {programDir + "system.dat", false};
  const std::string base = Platform().GetUserConfigFolder();
  if (base.empty()) return {programDir + "system.dat", false};
  const char delim = Platform().HostPathDelimiter();
  // Each host's habit for the folder's name.
  const std::string folder = delim == '\\' ? "Tidewell" : "tidewell";
  return {WithTrailingPathDelimiter(base) + folder + delim + "system.dat", true};
}

void OpenLink(const std::string& Target) {
  Platform().OpenLink(Target);
}
