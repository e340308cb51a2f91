/*
 * Answers what both programs can say before starting anything: the version with its licence lines,
 * whether an argument asks for help or the version, and a table of exit codes for a help text.
 * FindInfoRequest walks the arguments with IsHelpWord and IsVersionWord, and TidewellHelp adds
 * ExitCodeHelp's table for kTidewellExitCodes after the desktop program's usage lines.
 */
#include "app/tw_usage.h"

#ifndef TW_VERSION
#error "TW_VERSION comes from the build (project VERSION)"
#endif

const char* ProductVersion() {
  return TW_VERSION;
}

std::string VersionText(std::string_view Program) {
  std::string out(Program);
  out += " (Tidewell) ";
  out += ProductVersion();
  out +=
      "\nLicense GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return out;
}

bool IsHelpWord(std::string_view Arg) {
  return Arg == "--help" || Arg == "-h" || Arg == "/?";
}

bool IsVersionWord(std::string_view Arg) {
  return Arg == "--version";
}

TTWInfoRequest FindInfoRequest(const std::vector<std::string>& Args) {
  // The first request found wins: "--version --help" gives Version.
  for (size_t i = 0; i < Args.size(); ++i) {
    if (Args[i] == "/f") {
      // The argument after "/f" is skipped, so "/f --help" names a settings file called "--help"
      // and asks for nothing; a "/f" as the last argument just ends the loop.
      ++i;
    } else if (IsHelpWord(Args[i])) {
      return TTWInfoRequest::Help;
    } else if (IsVersionWord(Args[i])) {
      return TTWInfoRequest::Version;
    }
  }
  return TTWInfoRequest::None;
}

std::string ExitCodeHelp(std::span<const TTWExitCode> Codes) {
  std::string out = "Exit status:\n";
  for (const TTWExitCode& c : Codes) {
    std::string code = std::to_string(c.Code);
    // Each meaning starts after a column of five for the code: "0" and "2" are followed by four
    // spaces, so meanings line up; a code of five characters or more gets a single space.
    out += "  " + code + std::string(code.size() < 5 ? 5 - code.size() : 1, ' ') + c.Meaning + "\n";
  }
  return out;
}

std::string TidewellHelp() {
  return "Usage: tidewell [/f FILE] [/autorun]\n"
         "       tidewell --help | --version\n"
         "\n"
         "Frees disk space and removes traces of use on a Windows system, under your\n"
         "review. On Linux the system is the Wine prefix named by WINEPREFIX (or ~/.wine).\n"
         "One window per user session: a second start brings the first to the front.\n"
         "\n"
         "  /f FILE        the settings file (default: system.dat beside the program, or\n"
         "                 tidewell/system.dat in your settings folder when you cannot\n"
         "                 write to the program's folder)\n"
         "  /autorun       start a run at once with the window minimised; end after it\n"
         "  -h, --help, /? show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "Without a display, tidewell-cli previews and cleans with the same settings.\n"
         "\n" +
         ExitCodeHelp(kTidewellExitCodes);
}
