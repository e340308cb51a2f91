// Which link texts of the branding file the shell is asked to open.
#include <gtest/gtest.h>

#include <string>

#include "platform/tw_platform.h"

namespace {

// Expected as openable: http and https addresses with a host, mailto, and absolute drive paths
// ending in .html or .pdf in any case. Refused: executables, shortcuts, paths with "..", share and
// relative paths, file: and other schemes, and line breaks.
TEST(LinkTarget, WebAddressesMailAndHelpDocumentsOnly) {
  const struct {
    const char* Target;
    bool Openable;
  } cases[] = {
      {"https://github.com/tidewell/tidewell", true},
      {"HTTP://example.org/", true},
      {"mailto:help@example.org", true},
      {"C:\\Program Files\\Tidewell\\help\\index.html", true},
      {"d:\\manual.PDF", true},
      {"", false},
      {"https://", false},
      {"C:\\Windows\\System32\\cmd.exe", false},
      {"C:\\x\\run.bat", false},
      {"C:\\x\\site.url", false},
      {"C:\\x\\readme.txt.lnk", false},
      {"C:\\x\\..\\..\\Windows\\notepad.exe", false},
      {"C:\\docs\\..\\a.html", false},
      {"\\\\server\\share\\help.html", false},
      {"help.html", false},
      {"C:\\help.html\\run", false},
      {"file:///C:/Windows/notepad.exe", false},
      {"javascript:alert(1)", false},
      {"ms-settings:", false},
      {"https://example.org/\r\nC:\\x.exe", false},
      {"calc", false},
  };
  // Streaming the target into the failure message names the row that failed, since every row
  // shares this one assertion.
  for (const auto& c : cases) EXPECT_EQ(LinkTargetIsOpenable(c.Target), c.Openable) << c.Target;
}

}  // namespace
