/*
 * Checks the settings a freshly built TTWConfig starts with on a simulated machine. Each test
 * fills a TConfigPlatform with drive types, the Windows directory, reach, environment or files. It
 * then builds a TConfigMachine from that platform and only then the config, so every platform
 * field is set before the config sees it. RecordDifference returns an empty string when two
 * records match, and SelectedDrives lists the ticked letters. Together they compare Defaults with
 * Current and check that the two stay separate objects.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/tw_config.h"
#include "config_compare.h"
#include "config_platform.h"

namespace {

// Joins the letter of each drive entry in list order, so a record with entries for C and E gives
// "CE"; the expected strings below are written in that order.
std::string Letters(const TTWRecordConfig& R) {
  std::string out;
  for (const TTWDriveEntry& e : R.Drives.Entries) out += e.Letter;
  return out;
}

// One simulated machine and the drive list expected from it.
struct DriveCase {
  const char* Name;
  std::map<char, uint32_t> Types;
  std::string WindowsDir;
  std::string Listed;    // letters with an entry
  std::string Selected;  // letters ticked by default
  // Left empty, no letter gets a special reach; the refused and outside cases show that a Windows
  // letter with such a reach is listed but not ticked.
  std::map<char, TTWDriveReach> Reaches = {};
  // A bit mask with bit 0 for A; the last case passes 1u << 2, only C, so E gets no entry even
  // though its type is fixed.
  uint32_t Present = TTWPlatform::kAllDriveLetters;  // the letters the system names now
};

TEST(ConfigDefaults, DrivesListOnlyQualifyingLettersAndTickTheWindowsDrive) {
  // Only removable, fixed and remote letters get an entry (mixed machine: A, C, N and Z of seven).
  // The Windows letter is ticked only when it has an entry, so a Windows directory on a CD-ROM or
  // RAM disk letter, or an empty one, ticks nothing.
  const DriveCase cases[] = {
      {"mixed machine",
       {{'A', DRIVE_REMOVABLE},
        {'C', DRIVE_FIXED},
        {'D', DRIVE_CDROM},
        {'E', DRIVE_RAMDISK},
        {'F', DRIVE_UNKNOWN},
        {'N', DRIVE_REMOTE},
        {'Z', DRIVE_FIXED}},
       "C:\\windows",
       "ACNZ",
       "C"},
      {"Windows on a second fixed drive",
       {{'C', DRIVE_FIXED}, {'E', DRIVE_FIXED}},
       "E:\\WINNT",
       "CE",
       "E"},
      {"Windows on a CD-ROM letter",
       {{'C', DRIVE_FIXED}, {'D', DRIVE_CDROM}},
       "D:\\windows",
       "C",
       ""},
      {"Windows on a RAM disk letter",
       {{'C', DRIVE_FIXED}, {'R', DRIVE_RAMDISK}},
       "R:\\windows",
       "C",
       ""},
      {"no Windows directory", {{'C', DRIVE_FIXED}}, "", "C", ""},
      // A prefix whose C: leads to the host's root, or to a disk outside it: listed, but
      // never ticked unasked.
      {"Windows drive refused",
       {{'C', DRIVE_FIXED}, {'Z', DRIVE_FIXED}},
       "C:\\windows",
       "CZ",
       "",
       {{'C', TTWDriveReach::Refused}}},
      {"Windows drive outside the system",
       {{'C', DRIVE_FIXED}},
       "C:\\windows",
       "C",
       "",
       {{'C', TTWDriveReach::Outside}}},
      {"no drive at all", {}, "C:\\windows", "", ""},
      // A letter the system no longer names is not asked for its type.
      {"a fixed drive gone since",
       {{'C', DRIVE_FIXED}, {'E', DRIVE_FIXED}},
       "C:\\windows",
       "C",
       "C",
       {},
       1u << ('C' - 'A')},
  };
  // Defaults and Current are checked alike, since Current must start as the same list with the
  // same ticks.
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TConfigPlatform p;
    p.Drives = c.Types;
    p.WindowsDir = c.WindowsDir;
    p.Reaches = c.Reaches;
    p.Present = c.Present;
    TConfigMachine m(p);
    TTWConfig config(kConfigFile);
    EXPECT_EQ(Letters(config.Defaults), c.Listed);
    EXPECT_EQ(SelectedDrives(config.Defaults), c.Selected);
    EXPECT_EQ(Letters(config.Current), c.Listed);
    EXPECT_EQ(SelectedDrives(config.Current), c.Selected);
  }
}

// Building the config fills Defaults and copies them into Current without reading the file
// (p.Reads stays 0); the default lists are pinned by their sizes and their first and last entries.
TEST(ConfigDefaults, CurrentStartsEqualToDefaults) {
  TConfigPlatform p;
  p.RegisterChrome();
  // The second argument is the language in effect, which becomes Defaults.Language.
  TConfigMachine m(p, "de_DE");
  TTWConfig config(kConfigFile);
  EXPECT_EQ(config.FileName, kConfigFile);
  EXPECT_EQ(RecordDifference(config.Current, config.Defaults), "");
  EXPECT_EQ(p.Reads, 0) << "creating the settings must not read the file";

  const TTWRecordConfig& d = config.Defaults;
  EXPECT_EQ(d.Language, "de_DE");
  ASSERT_EQ(d.FileSearchMasks.size(), 43u);
  EXPECT_EQ(d.FileSearchMasks.front(), "*.---");
  EXPECT_EQ(d.FileSearchMasks.back(), "Thumbs.db");
  ASSERT_EQ(d.Exceptions.FileMasks.size(), 27u);
  EXPECT_EQ(d.Exceptions.FileMasks.front(), "AUTOEXEC.BAT");
  EXPECT_EQ(d.Exceptions.FileMasks.back(), "WNCCDCTL.log");
  EXPECT_EQ(d.Exceptions.DirectoryMasks, (TStringList{"$hf_mig$", "winsxs"}));
  EXPECT_EQ(d.DeleteFiles.DeleteMethod, 0);
  EXPECT_EQ(d.DeleteFiles.ConformationDialog, 1);
}

// With nothing chosen, the LANG variable decides and its encoding suffix is dropped, so
// "nl_BE.UTF-8" gives "nl_BE"; after UseLanguage, the chosen language fills both records.
TEST(ConfigDefaults, LanguageIsTheOneInEffect) {
  TConfigPlatform p;
  p.Env["LANG"] = "nl_BE.UTF-8";
  TConfigMachine m(p);
  ResetTranslationLayer();  // nothing chosen yet: the environment decides
  TTWConfig detected(kConfigFile);
  EXPECT_EQ(detected.Defaults.Language, "nl_BE");
  UseLanguage("ja");
  TTWConfig chosen(kConfigFile);
  EXPECT_EQ(chosen.Defaults.Language, "ja");
  EXPECT_EQ(chosen.Current.Language, "ja");
}

// Internet Explorer counts as installed with nothing registered, Firefox because RegisterFirefox
// was called; the browser flags of both records match the Installed flags.
TEST(ConfigDefaults, BrowserFlagsFollowDetection) {
  TConfigPlatform p;
  p.RegisterFirefox();
  TConfigMachine m(p);
  TTWConfig config(kConfigFile);

  EXPECT_EQ(config.Installed.InternetExplorer, 1);
  EXPECT_EQ(config.Installed.Firefox, 1);
  EXPECT_EQ(config.Installed.Opera, 0);
  EXPECT_EQ(config.Installed.Safari, 0);
  EXPECT_EQ(config.Installed.Chrome, 0);
  for (const TTWRecordConfig* r : {&config.Defaults, &config.Current}) {
    EXPECT_EQ(r->Browsers.InternetExplorer, 1);
    EXPECT_EQ(r->Browsers.Firefox, 1);
    EXPECT_EQ(r->Browsers.Opera, 0);
    EXPECT_EQ(r->Browsers.Safari, 0);
    EXPECT_EQ(r->Browsers.Chrome, 0);
  }
}

// Current is a separate copy: emptying or growing its lists, ticking E (Entries[1], as C comes
// first) and changing its language leave Defaults as built.
TEST(ConfigDefaults, CurrentAndDefaultsAreIndependent) {
  TConfigPlatform p;
  p.Drives['E'] = DRIVE_FIXED;
  TConfigMachine m(p);
  TTWConfig config(kConfigFile);

  config.Current.FileSearchMasks.clear();
  config.Current.Exceptions.FileMasks.push_back("extra");
  config.Current.Exceptions.DirectoryMasks.clear();
  config.Current.Drives.Entries[1].Selected = 1;
  config.Current.Language = "fr";

  EXPECT_EQ(config.Defaults.FileSearchMasks.size(), 43u);
  EXPECT_EQ(config.Defaults.Exceptions.FileMasks.size(), 27u);
  EXPECT_EQ(config.Defaults.Exceptions.DirectoryMasks.size(), 2u);
  EXPECT_EQ(SelectedDrives(config.Defaults), "C");
  EXPECT_EQ(config.Defaults.Language, "de_DE");
}

// FillDefaults overwrites whatever the record held, so RecordDifference finds no field left that
// differs from Defaults.
TEST(ConfigDefaults, FillDefaultsRestoresAChangedRecord) {
  TConfigPlatform p;
  TConfigMachine m(p);
  TTWConfig config(kConfigFile);

  TTWRecordConfig r;
  r.FileSearchMasks = {"x"};
  r.DeleteFiles.DeleteMethod = 2;
  r.AdditionalOptions.SystemLog = 0;
  r.Language = "tr";
  config.FillDefaults(r);
  EXPECT_EQ(RecordDifference(r, config.Defaults), "");
}

// The main window keeps pointers to the drive entries; reading the file must only change
// their flags.
TEST(ConfigDefaults, DriveEntriesStayInPlaceWhenTheFileIsRead) {
  TConfigPlatform p;
  p.Drives['E'] = DRIVE_FIXED;
  TConfigMachine m(p);
  // The file is put in place before the config is built but is only read by Load.
  p.Files[kConfigFile] = "<TDW><Drives><Drive>E</Drive></Drives></TDW>";
  TTWConfig config(kConfigFile);
  const TTWDriveEntry* first = &config.Current.Drives.Entries[0];
  const TTWDriveEntry* second = &config.Current.Drives.Entries[1];
  // Load changes only the Selected flags of the existing entries: both addresses stay, C drops to
  // 0 and E, named in the file, goes to 1.
  config.Load();
  ASSERT_EQ(config.Current.Drives.Entries.size(), 2u);
  EXPECT_EQ(&config.Current.Drives.Entries[0], first);
  EXPECT_EQ(&config.Current.Drives.Entries[1], second);
  EXPECT_EQ(first->Selected, 0);
  EXPECT_EQ(second->Selected, 1);
}

}  // namespace
