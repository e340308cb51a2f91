// The About window's texts and links without a toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/tw_about.h"
#include "support/null_platform.h"

namespace {

// Platform double that records each link target in Opened instead of opening it, so a test can
// compare the targets and their order.
class TLinkPlatform : public TTWNullPlatform {
 public:
  void OpenLink(const std::string& Target) override { Opened.push_back(Target); }
  std::vector<std::string> Opened;
};

TGlobalVars Branding(const std::string& Version) {
  TGlobalVars V;
  V.Version = Version;
  V.Copyright = "The Holders";
  V.HelpHomePageLink = "https://example.org/home";
  V.HelpSupportLink = "mailto:help@example.org";
  return V;
}

TEST(About, TextsFilledFromTheBrandingValues) {
  const struct {
    const char* Version;
    int Year;
    const char* Title;
  } Cases[] = {
      {"1.2.3", 2025, "Tidewell 1.2.3"},
      {"", 2030, "Tidewell "},  // an empty version leaves the title and one space
      {"<b>9</b> & %s %d", 2031, "Tidewell <b>9</b> & %s %d"},  // taken as it stands
  };
  for (const auto& C : Cases) {
    // A fresh window per case, so no text filled by an earlier case can be left over.
    TTWAbout About;
    About.Fill(Branding(C.Version), "Tidewell", C.Year);
    EXPECT_EQ(About.VersionText(), C.Version);
    EXPECT_EQ(About.TitleText(), C.Title);
    EXPECT_EQ(About.WebText(), "https://example.org/home");
    EXPECT_EQ(About.SupportText(), "mailto:help@example.org");
    const std::string Copyright = About.CopyrightText();
    EXPECT_NE(Copyright.find(std::to_string(C.Year)), std::string::npos) << Copyright;
    EXPECT_EQ(Copyright.substr(Copyright.size() - 11), "The Holders");
  }
  EXPECT_EQ(FormatCopyright("Copyright %d %s", 2030, "Me"), "Copyright 2030 Me");
  // The second argument holds %s and %d of its own; they come out as they stand instead of being
  // expanded again.
  EXPECT_EQ(FormatCopyright("(c) 2025-%d %s", 2030, "%s %d"), "(c) 2025-2030 %s %d");
}

TEST(About, LinksOpenTheirValues) {
  TLinkPlatform Platform;
  ScopedPlatform Scoped(Platform);
  // GlobalVars is process-wide, so it is saved here and put back before the expectations, leaving
  // later tests with the values they had.
  const TGlobalVars Saved = GlobalVars;
  GlobalVars = Branding("1");
  TTWAbout About;
  About.Fill(GlobalVars, "Tidewell", 2025);
  About.LabelWebClick();  // the label and the picture alike
  About.LabelSupportEmailClick();
  GlobalVars = Saved;
  EXPECT_EQ(Platform.Opened,
            (std::vector<std::string>{"https://example.org/home", "mailto:help@example.org"}));
  EXPECT_NE(std::string(TTWAbout::LicenceText()).find("GNU General Public License"),
            std::string::npos);
}

}  // namespace
