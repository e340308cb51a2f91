// What both programs answer before they start anything: --help and --version, and the
// tables of exit codes that their help texts, manual pages and README list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The version of this build: project(VERSION) in the top CMakeLists.txt.
const char* ProductVersion();

// "PROGRAM (Tidewell) VERSION", then the licence lines, each ending in a line break.
std::string VersionText(std::string_view Program);

bool IsHelpWord(std::string_view Arg);     // --help, -h, /?
bool IsVersionWord(std::string_view Arg);  // --version

enum class TTWInfoRequest { None, Help, Version };

// The first --help or --version among the arguments, walked as ParseCommandLine walks
// them: the argument after "/f" is a path, whatever it looks like.
TTWInfoRequest FindInfoRequest(const std::vector<std::string>& Args);

struct TTWExitCode {
  int Code;
  const char* Meaning;
};

// "Exit status:" and one line per code, for a help text.
std::string ExitCodeHelp(std::span<const TTWExitCode> Codes);

// The desktop program's exit codes.
inline constexpr int kTidewellExitUsage = 2;
inline constexpr int kTidewellExitNoDisplay = 3;
inline constexpr TTWExitCode kTidewellExitCodes[] = {
    {0, "success; also a second start that brought the running window to the front"},
    {kTidewellExitUsage, "bad usage: an argument it does not accept"},
    {kTidewellExitNoDisplay, "no display could be reached (tidewell-cli works without one)"},
};

// The desktop program's --help.
std::string TidewellHelp();
