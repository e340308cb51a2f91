/*
 * Checks how TTWConfig reads its settings file with Load and writes it with Save, on a simulated
 * platform. The fixture registers Chrome, adds a removable E drive and uses de_DE, so every config
 * lists C and E with C ticked by default. LoadText puts a text in the simulated file and loads it
 * into a fresh config, whose Current starts at the defaults. The tests cover round trips, the
 * number rule, where reading stops and what a list keeps when it does, drive letters, ignored
 * markup, every truncation of a saved file and very large or deeply nested input. LastReadStop
 * holds the kind, line, name and parent of a stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "config/tw_config.h"
#include "config_compare.h"
#include "config_platform.h"

namespace {

// Read, then each of Defaults not among Read in any ASCII case, in their order.
TStringList WithDefaults(TStringList Read, const TStringList& Defaults) {
  // Only the first n entries, those read, are searched, so defaults are never matched against one
  // another. The compare upper-cases both sides: Read {"WinSxS"} with Defaults {"$hf_mig$",
  // "winsxs"} gives {"WinSxS", "$hf_mig$"}.
  const size_t n = Read.size();
  for (const std::string& d : Defaults) {
    bool there = false;
    for (size_t i = 0; i < n && !there; ++i) {
      there = Read[i].size() == d.size() &&
              std::equal(d.begin(), d.end(), Read[i].begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
              });
    }
    if (!there) Read.push_back(d);
  }
  return Read;
}

class ConfigLoad : public ::testing::Test {
 protected:
  ConfigLoad() {
    P.RegisterChrome();
    // With E removable the drive list has two entries, C and E, which DriveLetters and
    // HostileFilesEndQuietly count on.
    P.Drives['E'] = DRIVE_REMOVABLE;
  }
  // A fresh object (every setting at its default) that has read Text.
  std::unique_ptr<TTWConfig> LoadText(const std::string& Text) {
    // Replaces any earlier text of the same file, so passes of a loop do not see each other's
    // input.
    P.Files[kConfigFile] = Text;
    auto c = std::make_unique<TTWConfig>(kConfigFile);
    c->Load();
    return c;
  }
  static std::string Root(const std::string& Body) { return "<TDW>" + Body + "</TDW>"; }
  TConfigPlatform P;
  // Members are built before the constructor body runs, so M is made from P before Chrome and the
  // E drive are added; the configs still list E, so these changes reach them.
  TConfigMachine M{P, "de_DE"};
};

// Every field away from its default, so that a round trip shows each one.
void ChangeEverything(TTWRecordConfig& R) {
  // A repeated mask and an ampersand in a directory mask check that the round trip keeps
  // duplicates and escapes markup characters.
  R.FileSearchMasks = {"*.one", "two?.*", "*.one"};
  R.Exceptions.FileMasks = {"keep.me"};
  R.Exceptions.DirectoryMasks = {"System Volume Information", "x&y"};
  R.DeleteFiles.DeleteMethod = 1;
  R.DeleteFiles.ConformationDialog = 0;
  R.Browsers.InternetExplorer = 0;
  R.Browsers.Firefox = 1;
  // A value of 2 shows that browser flags keep more than 0 and 1.
  R.Browsers.Opera = 2;
  R.Browsers.Safari = 1;
  R.Browsers.Chrome = 0;
  R.Browsers.Options.Cookies = 0;
  R.Browsers.Options.Cache = 200;
  R.Browsers.Options.History = 0;
  R.AdditionalOptions.FileSearchMasks = 0;
  R.AdditionalOptions.TemporaryDirectory = 0;
  R.AdditionalOptions.RecentDocuments = 0;
  R.AdditionalOptions.RecycleBin = 0;
  R.AdditionalOptions.OldUpdateFiles = 0;
  R.AdditionalOptions.SystemLog = 0;
  // Only E is ticked, the reverse of the default C.
  for (TTWDriveEntry& e : R.Drives.Entries) e.Selected = e.Letter == 'E';
  R.Language = "tr";
}

TEST_F(ConfigLoad, SavedSettingsReadBackEqual) {
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed settings" : "defaults");
    TTWConfig config(kConfigFile);
    if (changed) ChangeEverything(config.Current);
    config.Save();
    TTWConfig again(kConfigFile);
    if (changed) {
      // Before Load the second config still holds defaults, so the changed record must differ; the
      // later equality then comes from Load alone.
      ASSERT_NE(RecordDifference(again.Current, config.Current), "");
    }
    again.Load();
    EXPECT_EQ(RecordDifference(again.Current, config.Current), "");
  }
}

TEST_F(ConfigLoad, MasksComeBackTrimmedAndEmptyOnesDisappear) {
  TTWConfig config(kConfigFile);
  // Save and Load trim the ends and collapse runs of blanks, tabs and line breaks into one blank,
  // then drop masks left empty: "  a   b\t" becomes "a b" and "\r\nc\n" becomes "c", while "" and
  // " " vanish.
  config.Current.FileSearchMasks = {"  a   b\t", "", "\r\nc\n", " "};
  config.Save();
  TTWConfig again(kConfigFile);
  again.Load();
  EXPECT_EQ(again.Current.FileSearchMasks, (TStringList{"a b", "c"}));
}

// None of these texts has a TDW root in exact case, so nothing is taken and Current stays equal to
// the defaults.
TEST_F(ConfigLoad, UnreadableOrForeignFilesKeepTheDefaults) {
  const struct {
    const char* Name;
    const char* Text;
  } cases[] = {
      {"empty", ""},
      {"declaration only", "<?xml version=\"1.0\"?>\r\n"},
      {"plain text", "FileSearchMasks=*.tmp"},
      {"foreign root", "<html><TDW Language=\"fr\"/></html>"},
      {"root in other case", "<tdw Language=\"fr\"><FileSearchMasks/></tdw>"},
      {"binary", "\x01\xff\xfe<\x00>\x00\x00"},
      {"only an end tag", "</TDW>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto config = LoadText(c.Text);
    EXPECT_EQ(RecordDifference(config->Current, config->Defaults), "");
  }
  // No file at all.
  P.Files.clear();
  TTWConfig missing(kConfigFile);
  missing.Load();
  EXPECT_EQ(RecordDifference(missing.Current, missing.Defaults), "");
}

// A file that is there but was not read (no permission, another user's) is never
// replaced by the defaults: this run uses them, and the file stays as it was.
TEST_F(ConfigLoad, AFileThatWasNotReadIsNeverWrittenOver) {
  const std::string saved = Root("<DeleteFiles MoveToRecycleBin=\"1\"/>");
  const struct {
    const char* Name;
    std::set<std::string>* Set;
    TTWLoadProblem Problem;
  } cases[] = {{"unreadable", &P.Unreadable, TTWLoadProblem::Unreadable},
               {"another user's", &P.Untrusted, TTWLoadProblem::Untrusted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    P.Unreadable.clear();
    P.Untrusted.clear();
    P.Files[kConfigFile] = saved;
    // Only this case's set names the file, so each pass tests one problem alone.
    c.Set->insert(kConfigFile);
    TTWConfig config(kConfigFile);
    config.Load();
    EXPECT_EQ(config.LoadProblem, c.Problem);
    EXPECT_EQ(RecordDifference(config.Current, config.Defaults), "");
    config.Current.DeleteFiles.ConformationDialog = 0;  // changed in the window
    const int replaces = P.Replaces;
    // After a read problem Save replaces nothing, even with Current changed, and the file text
    // stays byte for byte.
    config.Save();
    EXPECT_EQ(P.Replaces, replaces);
    EXPECT_EQ(P.Files[kConfigFile], saved);
  }
  // A file that is simply not there is made at the end, as always.
  P.Unreadable.clear();
  P.Untrusted.clear();
  P.Files.clear();
  TTWConfig fresh(kConfigFile);
  fresh.Load();
  EXPECT_EQ(fresh.LoadProblem, TTWLoadProblem::None);
  fresh.Save();
  EXPECT_EQ(P.Files.count(kConfigFile), 1u);
}

// Attributes are applied in name order, MoveToRecycleBin before Shred. A recycle value that reads
// as nonzero sets 1, even over an earlier 2, and a nonzero Shred sets 2, so Shred wins in either
// written order. Zero and unreadable values leave the method as it was. Only the low byte counts:
// "256" reads as 0 and changes nothing, "$101" has low byte 1. ConformationDialog sorts first and
// is read as 0 in every case.
TEST_F(ConfigLoad, DeleteMethodIsOnlyRaisedAndShredWins) {
  const struct {
    uint8_t Before;
    const char* Attributes;
    uint8_t After;
  } cases[] = {
      {0, "MoveToRecycleBin=\"1\"", 1},
      {0, "Shred=\"1\"", 2},
      {0, "Shred=\"1\" MoveToRecycleBin=\"1\"", 2},
      {0, "MoveToRecycleBin=\"1\" Shred=\"1\"", 2},
      {2, "MoveToRecycleBin=\"1\"", 1},
      {1, "Shred=\"5\"", 2},
      {1, "MoveToRecycleBin=\"0\" Shred=\"0\"", 1},
      {2, "MoveToRecycleBin=\"0\"", 2},
      {0, "MoveToRecycleBin=\"256\"", 0},  // low byte 0
      {0, "MoveToRecycleBin=\"$101\"", 1},
      {1, "MoveToRecycleBin=\"yes\"", 1},  // not a number: unchanged
      {2, "Shred=\"\"", 2},
      {0, "Shred=\"on\"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Attributes);
    P.Files[kConfigFile] =
        Root(std::string("<DeleteFiles ") + c.Attributes + " ConformationDialog=\"0\"/>");
    TTWConfig config(kConfigFile);
    config.Current.DeleteFiles.DeleteMethod = c.Before;
    config.Load();
    EXPECT_EQ(config.Current.DeleteFiles.DeleteMethod, c.After);
    EXPECT_EQ(config.Current.DeleteFiles.ConformationDialog, 0);
  }
}

// Decimal values must fit a signed 32-bit integer and hex ones 32 bits, then only the low byte is
// kept: "-1" gives 255, "257" gives 1, "2147483647" gives 255 and "$FFFFFFFF" gives 255.
// "2147483648" and "$100000000" are refused.
TEST_F(ConfigLoad, NumbersFollowTheNumberRule) {
  // The flag starts at 7, so a refused text shows as unchanged.
  const uint8_t kUnchanged = 7;
  // The value may have leading blanks and one sign, then decimal digits, where "08" is 8 and
  // "0010" is 10. Hex digits may follow $, x, X, 0x or 0X, and "-$1" is -1. References are
  // resolved first, so "&#49;" is "1". Trailing blanks, other characters, a prefix without digits,
  // a sign after the prefix and binary notation are refused.
  const struct {
    const char* Value;
    uint8_t Flag;
  } cases[] = {
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {"256", 0},
      {"257", 1},
      {"-1", 255},
      {"+5", 5},
      {"   3", 3},
      {"\t4", 4},  // the reader turns a tab into a blank
      {"0010", 10},
      {"08", 8},
      {"$1", 1},
      {"$ff", 255},
      {"x10", 16},
      {"X1f", 31},
      {"0x1FF", 255},
      {"0X0a", 10},
      {"-$1", 255},
      {"$FFFFFFFF", 255},
      {"$0000000FE", 254},
      {"2147483647", 255},
      {"-2147483648", 0},
      {"&#49;", 1},
      {"", kUnchanged},
      {" ", kUnchanged},
      {"1 ", kUnchanged},
      {"1a", kUnchanged},
      {"1.0", kUnchanged},
      {"abc", kUnchanged},
      {"$", kUnchanged},
      {"0x", kUnchanged},
      {"x", kUnchanged},
      {"-", kUnchanged},
      {"+-1", kUnchanged},
      {"$-1", kUnchanged},
      {"$G", kUnchanged},
      {"$100000000", kUnchanged},
      {"2147483648", kUnchanged},
      {"-2147483649", kUnchanged},
      {"99999999999999999999", kUnchanged},
      {"0b1", kUnchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.Value + "\"");
    P.Files[kConfigFile] = Root(std::string("<AdditionalOptions SystemLog=\"") + c.Value + "\"/>");
    TTWConfig config(kConfigFile);
    config.Current.AdditionalOptions.SystemLog = kUnchanged;
    config.Load();
    EXPECT_EQ(config.Current.AdditionalOptions.SystemLog, c.Flag);
  }
}

// The reader hands attributes over sorted by name; the rules run in that order and stop
// at the first unknown one.
TEST_F(ConfigLoad, AnUnknownBrowsersAttributeStopsInSortedOrder) {
  const std::string rest =
      "<Options Cookies=\"0\"/></Browsers>"
      "<AdditionalOptions SystemLog=\"0\"/><Drives><Drive>E</Drive></Drives>";
  {
    SCOPED_TRACE("Zebra sorts after Chrome and Firefox");
    // Sorted: Chrome, Firefox, Zebra. Both known values are read before the stop, and everything
    // after is left at its default: Cookies 1, SystemLog 1, C ticked.
    auto c = LoadText(Root("<Browsers Zebra=\"1\" Chrome=\"0\" Firefox=\"1\">" + rest));
    EXPECT_EQ(c->Current.Browsers.Chrome, 0);
    EXPECT_EQ(c->Current.Browsers.Firefox, 1);
    EXPECT_EQ(c->Current.Browsers.Options.Cookies, 1);
    EXPECT_EQ(c->Current.AdditionalOptions.SystemLog, 1);
    EXPECT_EQ(SelectedDrives(c->Current), "C");
  }
  {
    SCOPED_TRACE("Dolphin sorts between Chrome and Firefox");
    // Sorted: Chrome, Dolphin, Firefox. Reading stops at Dolphin, so Firefox keeps its default 0
    // although the file says 1.
    auto c = LoadText(Root("<Browsers Chrome=\"0\" Firefox=\"1\" Dolphin=\"1\">" + rest));
    EXPECT_EQ(c->Current.Browsers.Chrome, 0);
    EXPECT_EQ(c->Current.Browsers.Firefox, 0);
    EXPECT_EQ(c->Current.Browsers.Options.Cookies, 1);
    EXPECT_EQ(SelectedDrives(c->Current), "C");
  }
}

// Root attributes are read in name order and matched in exact case. An empty Language keeps de_DE.
// An unknown one stops the whole read: Build sorts before Language, so even fr is not taken, while
// Zebra sorts after it, so fr is. In both the body is skipped and the 43 default masks stay.
TEST_F(ConfigLoad, RootAttributes) {
  const struct {
    const char* Root;
    const char* Language;
    bool BodyRead;
  } cases[] = {
      {"<TDW Version=\"1.0.0\" Language=\"fr\">", "fr", true},
      {"<TDW Language=\"fr\" Version=\"9.9\">", "fr", true},
      {"<TDW Language=\"\">", "de_DE", true},
      {"<TDW>", "de_DE", true},
      {"<TDW Build=\"7\" Language=\"fr\" Version=\"1.0.0\">", "de_DE", false},
      {"<TDW Language=\"fr\" Zebra=\"1\">", "fr", false},
      {"<TDW language=\"fr\">", "de_DE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Root);
    auto config = LoadText(std::string(c.Root) +
                           "<FileSearchMasks><FileMask>*.x</FileMask></FileSearchMasks></TDW>");
    EXPECT_EQ(config->Current.Language, c.Language);
    EXPECT_EQ(config->Current.FileSearchMasks.size(), c.BodyRead ? 1u : 43u);
  }
}

TEST_F(ConfigLoad, AnythingOutOfPlaceStopsAndKeepsWhatWasRead) {
  const struct {
    const char* Name;
    const char* Body;
  } cases[] = {
      {"unknown element", "<Extra/>"},
      {"element in other case", "<deletefiles Shred=\"1\"/>"},
      {"attribute on a list", "<Exceptions Kind=\"1\"/>"},
      {"child in DeleteFiles", "<DeleteFiles Shred=\"1\"><X/></DeleteFiles>"},
      {"unknown DeleteFiles attribute", "<DeleteFiles Shred=\"1\" Wipe=\"1\"/>"},
      {"text outside a mask", "<Exceptions>loose</Exceptions>"},
      {"wrong end tag in Exceptions", "<Exceptions><FileMask>a</DirectoryMask></Exceptions>"},
      {"foreign child in Browsers", "<Browsers><Option Cookies=\"0\"/></Browsers>"},
      {"child in Options", "<Browsers><Options><X/></Options></Browsers>"},
      {"child in AdditionalOptions", "<AdditionalOptions><X/></AdditionalOptions>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each body sits between a mask list that is read and settings after it. A stop inside the
    // body keeps *.x but leaves Cookies, SystemLog and the ticks at their defaults; the trailing
    // <Drives/> would otherwise untick C.
    auto config = LoadText(Root(std::string("<FileSearchMasks><FileMask>*.x</FileMask>"
                                            "</FileSearchMasks>") +
                                c.Body + "<AdditionalOptions SystemLog=\"0\"/><Drives/>"));
    EXPECT_EQ(config->Current.FileSearchMasks, (TStringList{"*.x"}));
    EXPECT_EQ(config->Current.Browsers.Options.Cookies, 1);
    EXPECT_EQ(config->Current.AdditionalOptions.SystemLog, 1);
    EXPECT_EQ(SelectedDrives(config->Current), "C");
  }
}

TEST_F(ConfigLoad, ListElements) {
  {
    SCOPED_TRACE("empty elements empty the lists");
    // An empty element, in either form, clears its list; for Drives it unticks every letter.
    auto c = LoadText(Root("<FileSearchMasks/><Exceptions></Exceptions><Drives></Drives>"));
    EXPECT_TRUE(c->Current.FileSearchMasks.empty());
    EXPECT_TRUE(c->Current.Exceptions.FileMasks.empty());
    EXPECT_TRUE(c->Current.Exceptions.DirectoryMasks.empty());
    EXPECT_EQ(SelectedDrives(c->Current), "");
  }
  {
    SCOPED_TRACE("empty masks, empty-element tags and CDATA add nothing");
    // A FileMask holding only a CDATA section adds nothing, so only " *.a " survives, trimmed.
    auto c =
        LoadText(Root("<FileSearchMasks><FileMask></FileMask><FileMask/><FileMask>  </FileMask>"
                      "<FileMask><![CDATA[*.cdata]]></FileMask><FileMask> *.a </FileMask>"
                      "</FileSearchMasks>"));
    EXPECT_EQ(c->Current.FileSearchMasks, (TStringList{"*.a"}));
  }
  {
    SCOPED_TRACE("file and directory masks in any order, duplicates kept");
    auto c =
        LoadText(Root("<Exceptions><DirectoryMask>d1</DirectoryMask><FileMask>f1</FileMask>"
                      "<DirectoryMask>d2</DirectoryMask><FileMask>f1</FileMask></Exceptions>"));
    EXPECT_EQ(c->Current.Exceptions.FileMasks, (TStringList{"f1", "f1"}));
    EXPECT_EQ(c->Current.Exceptions.DirectoryMasks, (TStringList{"d1", "d2"}));
  }
  {
    SCOPED_TRACE("references are resolved");
    // The standard references are decoded: &amp; to &, &lt; to <, &gt; to >.
    auto c =
        LoadText(Root("<FileSearchMasks><FileMask>a&amp;b&lt;c&gt;</FileMask>"
                      "</FileSearchMasks>"));
    EXPECT_EQ(c->Current.FileSearchMasks, (TStringList{"a&b<c>"}));
  }
}

// A mask whose element is not closed still counts when the list ends or reading stops
// right after its text; only the end of the file inside a mask drops it.
TEST_F(ConfigLoad, AMaskLeftOpenCountsUnlessTheFileEndsInIt) {
  const struct {
    const char* Name;
    const char* Body;
    TStringList Search, Files, Dirs;
  } cases[] = {
      {"list ends inside a mask",
       "<FileSearchMasks><FileMask>a</FileMask><FileMask>k</FileSearchMasks>",
       {"a", "k"},
       {},
       {}},
      {"unknown element after the text",
       "<FileSearchMasks><FileMask>a</FileMask><FileMask>k<Bogus/></FileMask></FileSearchMasks>",
       {"a", "k"},
       {},
       {}},
      {"exceptions end inside a file mask", "<Exceptions><FileMask>f</Exceptions>", {}, {"f"}, {}},
      {"unknown element in a directory mask",
       "<Exceptions><DirectoryMask>d<X/></DirectoryMask></Exceptions>",
       {},
       {},
       {"d"}},
      {"mismatched end tag in a directory mask",
       "<Exceptions><DirectoryMask>d</FileMask></Exceptions>",
       {},
       {},
       {"d"}},
      {"file ends inside a mask",
       "<FileSearchMasks><FileMask>a</FileMask><FileMask>~*",
       {"a"},
       {},
       {}},
      {"file ends inside an exception",
       "<Exceptions><FileMask>f</FileMask><DirectoryMask>d</DirectoryMask><FileMask>x",
       {},
       {"f"},
       {"d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Bodies without a search list test the exception lists instead.
    const bool search = std::string(c.Body).find("<FileSearchMasks>") != std::string::npos;
    auto config = LoadText("<TDW>" + std::string(c.Body));
    if (search) {
      EXPECT_EQ(config->Current.FileSearchMasks, c.Search);
    } else {
      // A list read to its end tag stays as read; one the file cut short gets the
      // default exceptions it lacks.
      const TTWReadStop& stop = config->LastReadStop;
      // Defaults are expected back when the stop's parent is Exceptions, or the file ended inside
      // an element other than TDW. For "file ends inside an exception" that gives f and d, each
      // followed by the defaults its list lacks.
      const bool cut =
          stop.Parent == "Exceptions" || (stop.Kind == TTWReadStop::CutOff && stop.Name != "TDW");
      EXPECT_EQ(config->Current.Exceptions.FileMasks,
                cut ? WithDefaults(c.Files, config->Defaults.Exceptions.FileMasks) : c.Files);
      EXPECT_EQ(config->Current.Exceptions.DirectoryMasks,
                cut ? WithDefaults(c.Dirs, config->Defaults.Exceptions.DirectoryMasks) : c.Dirs);
    }
  }
}

// A stop inside an exception list (a file cut short, an element of a newer version) must
// not open what the defaults spare: the list keeps what was read, then each default
// exception it lacks, in the default order. A list read to its end tag, even an empty
// one, stays exactly as read, and the search masks never gain anything.
TEST_F(ConfigLoad, AnExceptionListCutShortKeepsTheDefaultExceptions) {
  // A fresh config supplies the default file exceptions; the directory defaults are written out.
  const TStringList defFiles = TTWConfig(kConfigFile).Defaults.Exceptions.FileMasks;
  const TStringList defDirs = {"$hf_mig$", "winsxs"};
  // "WinSxS" read then cut gets only "$hf_mig$" added, because winsxs matches regardless of case.
  // <Rule/> inside Exceptions stops the read like a cut. "<Exceptions></Exceptions><Bogus/>" stops
  // only after the list closed, so it stays empty.
  const struct {
    const char* Name;
    const char* Body;
    TStringList Files, Dirs;
  } cases[] = {
      {"cut after the first file mask", "<Exceptions><FileMask>mine.tmp</FileMask>",
       WithDefaults({"mine.tmp"}, defFiles), defDirs},
      {"cut after a directory mask in another case",
       "<Exceptions><FileMask>INFO2</FileMask><DirectoryMask>WinSxS</DirectoryMask>",
       WithDefaults({"INFO2"}, defFiles),
       {"WinSxS", "$hf_mig$"}},
      {"an element of a newer version",
       "<Exceptions><DirectoryMask>Cache</DirectoryMask><Rule/>",
       defFiles,
       {"Cache", "$hf_mig$", "winsxs"}},
      {"read to its end, empty", "<Exceptions></Exceptions><Bogus/>", {}, {}},
      {"read to its end",
       "<Exceptions><DirectoryMask>Cache</DirectoryMask></Exceptions>",
       {},
       {"Cache"}},
      {"an empty element", "<Exceptions/>", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto config = LoadText("<TDW>" + std::string(c.Body));
    EXPECT_EQ(config->Current.Exceptions.FileMasks, c.Files);
    EXPECT_EQ(config->Current.Exceptions.DirectoryMasks, c.Dirs);
  }
  // A search list cut short keeps only the closed *.tmp and gains no defaults.
  auto cut = LoadText("<TDW><FileSearchMasks><FileMask>*.tmp</FileMask>");
  EXPECT_EQ(cut->Current.FileSearchMasks, (TStringList{"*.tmp"}));
}

// Where reading stopped is noted for the front ends, which may warn about it.
TEST_F(ConfigLoad, WhereReadingStoppedIsNoted) {
  using K = TTWReadStop;
  const struct {
    const char* Name;
    std::string Text;
    TTWReadStop::TKind Kind;
    // Text is placed at the line where its node starts: "<Exceptions>\n\nloose" gives 1, since the
    // node begins right after the tag.
    int Line;
    const char* What;
    const char* Parent;
    // True whenever the stop came before DeleteFiles could be read; false only for a whole file,
    // an empty one, or a cut after DeleteFiles.
    bool MethodUnread = false;  // the delete method came after the stop
  } cases[] = {
      {"whole file", Root("<DeleteFiles MoveToRecycleBin=\"1\"/>"), K::None, 0, "", ""},
      {"empty file", "", K::None, 0, "", ""},
      {"foreign root", "<?xml version=\"1.0\"?>\r\n<html>\r\n</html>", K::Element, 2, "html", "",
       true},
      {"root attribute", "<TDW Build=\"7\" Language=\"de\"/>", K::Attribute, 1, "Build", "TDW",
       true},
      {"unknown element", "<TDW>\r\n  <Extra/>\r\n</TDW>", K::Element, 2, "Extra", "TDW", true},
      {"unknown attribute before the method",
       "<TDW>\n<DeleteFiles\n Aardvark=\"1\" MoveToRecycleBin=\"1\"/>\n</TDW>", K::Attribute, 2,
       "Aardvark", "DeleteFiles", true},
      {"attribute on a list", Root("<Exceptions Kind=\"1\"/>"), K::Attribute, 1, "Kind",
       "Exceptions", true},
      {"options attribute", Root("<Browsers><Options Zebra=\"1\"/></Browsers>"), K::Attribute, 1,
       "Zebra", "Options", true},
      {"child of AdditionalOptions", Root("<AdditionalOptions>\n<X/></AdditionalOptions>"),
       K::Element, 2, "X", "AdditionalOptions", true},
      {"text outside a mask", Root("<Exceptions>\n\nloose</Exceptions>"), K::Text, 1, "",
       "Exceptions", true},
      {"stray end tag", Root("<Drives></Drive></Drives>"), K::EndTag, 1, "Drive", "Drives", true},
      {"cut off in a mask", "<TDW><FileSearchMasks><FileMask>*.t", K::CutOff, 0, "FileMask", "",
       true},
      {"cut off in the drives", "<TDW><Drives><Drive>C</Drive>", K::CutOff, 0, "Drives", "", true},
      {"cut off after the method",
       "<TDW><DeleteFiles MoveToRecycleBin=\"1\"/><Drives><Drive>C</Drive>", K::CutOff, 0, "Drives",
       ""},
      {"cut off in the root", "<TDW><Drives/>", K::CutOff, 0, "TDW", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto config = LoadText(c.Text);
    const TTWReadStop& s = config->LastReadStop;
    EXPECT_EQ(s.Kind, c.Kind);
    EXPECT_EQ(s.Line, c.Line);
    EXPECT_EQ(s.Name, c.What);
    EXPECT_EQ(s.Parent, c.Parent);
    EXPECT_EQ(s.MethodUnread, c.MethodUnread);
  }
  // A later Load starts afresh.
  P.Files[kConfigFile] = Root("");
  TTWConfig config(kConfigFile);
  // Load resets LastReadStop first, so a kind set by hand does not survive a clean read.
  config.LastReadStop.Kind = K::Element;
  config.Load();
  EXPECT_EQ(config.LastReadStop.Kind, K::None);
}

// A Drive's text ticks the letter of its first character in any case: "cdrom" ticks C and "e:\\"
// ticks E. A letter without an entry, a digit or an empty Drive ticks nothing. The ticks are
// replaced as a whole and the entry list never grows from the file.
TEST_F(ConfigLoad, DriveLetters) {
  const struct {
    const char* Drives;
    const char* Selected;
  } cases[] = {
      {"<Drive>E</Drive>", "E"},
      {"<Drive>cdrom</Drive>", "C"},
      {"<Drive>e:\\</Drive><Drive>C</Drive>", "CE"},
      {"<Drive>D</Drive>", ""},  // a CD-ROM letter has no entry
      {"<Drive>Q</Drive>", ""},
      {"<Drive>1</Drive>", ""},
      {"<Drive/><Drive>E</Drive>", "E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Drives);
    auto config = LoadText(Root(std::string("<Drives>") + c.Drives + "</Drives>"));
    EXPECT_EQ(SelectedDrives(config->Current), c.Selected);
    EXPECT_EQ(config->Current.Drives.Entries.size(), 2u);
  }
}

TEST_F(ConfigLoad, CommentsInstructionsAndDoctypeAreIgnored) {
  auto plain = LoadText(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
      "<TDW Language=\"nl\"><FileSearchMasks><FileMask>*.a</FileMask></FileSearchMasks>"
      "<Browsers Firefox=\"1\"><Options History=\"0\"></Options></Browsers>"
      "<Drives><Drive>E</Drive></Drives></TDW>");
  // Comments, processing instructions, a DOCTYPE with an internal subset, stray text between the
  // root's children and a CDATA section in Browsers are skipped. The noisy file loads to the same
  // record as the plain one.
  auto noisy = LoadText(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- top -->"
      "<!DOCTYPE TDW [<!ELEMENT TDW ANY>]><?app hint?>"
      "<TDW Language=\"nl\"><!-- c --><?pi x?>"
      "<FileSearchMasks><!-- c --><FileMask><!-- c -->*.a<?pi?></FileMask><?pi?>"
      "</FileSearchMasks>stray text"
      "<Browsers Firefox=\"1\"><!-- c --><Options History=\"0\"><?pi?></Options>"
      "<![CDATA[x]]></Browsers>"
      "<Drives><!-- c --><Drive><!-- c -->E</Drive><?pi?></Drives></TDW><!-- end -->");
  EXPECT_EQ(plain->Current.FileSearchMasks, (TStringList{"*.a"}));
  EXPECT_EQ(plain->Current.Browsers.Options.History, 0);
  EXPECT_EQ(RecordDifference(noisy->Current, plain->Current), "");
}

// Each root is read in turn over the same record: the language ends as tr and the second mask list
// replaces the first. RecycleBin 0 from the first root stays, since later roots do not set it.
TEST_F(ConfigLoad, ARootWrittenTwiceIsReadTwice) {
  auto c = LoadText(
      "<TDW Language=\"fr\"><FileSearchMasks><FileMask>first</FileMask></FileSearchMasks>"
      "<AdditionalOptions SystemLog=\"0\" RecycleBin=\"0\"/></TDW>"
      "<TDW Language=\"ja\"><FileSearchMasks><FileMask>second</FileMask></FileSearchMasks>"
      "<AdditionalOptions SystemLog=\"1\"/></TDW>"
      "<TDW Language=\"tr\"/>");
  EXPECT_EQ(c->Current.Language, "tr");
  EXPECT_EQ(c->Current.FileSearchMasks, (TStringList{"second"}));
  EXPECT_EQ(c->Current.AdditionalOptions.SystemLog, 1);
  EXPECT_EQ(c->Current.AdditionalOptions.RecycleBin, 0);
}

// A file cut off anywhere: lists hold only whole masks that were closed before the cut,
// a Drives element without its end tag ticks nothing.
TEST_F(ConfigLoad, TruncatedFilesKeepOnlyWhatWasWhole) {
  TTWConfig source(kConfigFile);
  ChangeEverything(source.Current);
  source.Current.FileSearchMasks = {"*.~*", "file*.chk", "Deleted Items.dbx"};
  source.Current.Exceptions.FileMasks = {"boot.ini", "OPA??.bak"};
  source.Current.Exceptions.DirectoryMasks = {"winsxs"};
  source.Save();
  // full is the text Save wrote; the loop loads every prefix of it, from empty to whole.
  const std::string full = P.Files[kConfigFile];
  const size_t drives_start = full.find("<Drives>");
  // 9 is the length of "</Drives>", so drives_end points just past it.
  const size_t drives_end = full.find("</Drives>") + 9;
  ASSERT_NE(drives_start, std::string::npos);

  // A search list cut short must be a leading part of the written list with nothing added.
  auto is_prefix = [](const TStringList& Got, const TStringList& Of) {
    return Got.size() <= Of.size() && std::equal(Got.begin(), Got.end(), Of.begin());
  };
  // What an exception list cut short holds: a part of the written list, then the default
  // exceptions it lacks.
  auto cut_exceptions = [](const TStringList& Got, const TStringList& Of,
                           const TStringList& Defaults) {
    // Tries every leading part, from no mask to all of them, each followed by the defaults it
    // lacks.
    for (size_t k = 0; k <= Of.size(); ++k)
      if (Got == WithDefaults(TStringList(Of.begin(), Of.begin() + static_cast<long>(k)), Defaults))
        return true;
    return false;
  };
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    auto c = LoadText(full.substr(0, cut));
    const TTWRecordConfig& r = c->Current;
    // Search masks equal to the defaults mean the list was never reached and need no check.
    if (r.FileSearchMasks != c->Defaults.FileSearchMasks) {
      EXPECT_TRUE(is_prefix(r.FileSearchMasks, source.Current.FileSearchMasks));
    }
    if (r.Exceptions.FileMasks != source.Current.Exceptions.FileMasks) {
      EXPECT_TRUE(cut_exceptions(r.Exceptions.FileMasks, source.Current.Exceptions.FileMasks,
                                 c->Defaults.Exceptions.FileMasks));
    }
    if (r.Exceptions.DirectoryMasks != source.Current.Exceptions.DirectoryMasks) {
      EXPECT_TRUE(cut_exceptions(r.Exceptions.DirectoryMasks,
                                 source.Current.Exceptions.DirectoryMasks,
                                 c->Defaults.Exceptions.DirectoryMasks));
    }
    // Around the tags themselves a cut may leave a tag whose name is still whole.
    const std::string ticked = SelectedDrives(r);
    // Up to "<Drives" the default C stays. While the tag name is partial, C or nothing may result.
    // From then until the last character of "</Drives>", an unclosed Drives ticks nothing. With
    // only ">" missing, E or nothing; after that, E.
    if (cut <= drives_start) {
      EXPECT_EQ(ticked, "C");
    } else if (cut < drives_start + 7) {
      EXPECT_TRUE(ticked == "C" || ticked.empty()) << ticked;
    } else if (cut < drives_end - 1) {
      EXPECT_EQ(ticked, "");
    } else if (cut < drives_end) {
      EXPECT_TRUE(ticked == "E" || ticked.empty()) << ticked;
    } else {
      EXPECT_EQ(ticked, "E");
    }
    // Only the whole text must give back every field.
    if (cut == full.size()) {
      EXPECT_EQ(RecordDifference(r, source.Current), "");
    }
  }
}

// The file cannot hold a NUL; a setting with one could never be saved again.
TEST_F(ConfigLoad, TextsWithANulReferenceAreNotTaken) {
  auto c = LoadText(
      "<TDW Language=\"a&#0;b\"><FileSearchMasks><FileMask>x&#0;y</FileMask>"
      "<FileMask>z</FileMask></FileSearchMasks>"
      "<Exceptions><FileMask>&#x0;</FileMask><DirectoryMask>d&#0;</DirectoryMask></Exceptions>"
      "</TDW>");
  // A Language with &#0; is refused and de_DE stays. Each mask with one is dropped, in decimal or
  // hex form alike, so only z is left. Both exception lists were read to their end, so they stay
  // empty without defaults.
  EXPECT_EQ(c->Current.Language, "de_DE");
  EXPECT_EQ(c->Current.FileSearchMasks, (TStringList{"z"}));
  EXPECT_TRUE(c->Current.Exceptions.FileMasks.empty());
  EXPECT_TRUE(c->Current.Exceptions.DirectoryMasks.empty());
  P.Files.clear();
  c->Save();
  const std::string& saved = P.Files[kConfigFile];
  // Saving writes the z mask, then the closing list tag on the next CRLF line, indented by two
  // blanks.
  EXPECT_NE(saved.find("<FileMask>z</FileMask>\r\n  </FileSearchMasks>\r\n"), std::string::npos);
}

// Each input must end without failing and keep both drive entries. The inputs are 100000 opening
// brackets, 20000 nested FileMask tags, a 2^20-character attribute and 20000 Drive elements.
// Nested entities whose reference would expand to 5120 characters, a DOCTYPE naming an outside
// resource and NUL bytes inside the text follow.
TEST_F(ConfigLoad, HostileFilesEndQuietly) {
  const std::string deep = std::string(100000, '<') + "TDW";
  std::string nested = "<TDW><FileSearchMasks>";
  for (int i = 0; i < 20000; ++i) nested += "<FileMask>";
  const std::string huge_value = "<TDW Language=\"" + std::string(1 << 20, 'x') + "\"/>";
  std::string many_drives = "<TDW><Drives>";
  for (int i = 0; i < 20000; ++i) many_drives += "<Drive>E</Drive>";
  many_drives += "</Drives></TDW>";
  const std::string laughs =
      "<!DOCTYPE TDW [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
      "<TDW><FileSearchMasks><FileMask>&d;</FileMask></FileSearchMasks></TDW>";
  const std::string external =
      "<!DOCTYPE TDW SYSTEM \"file:///etc/passwd\"><TDW Language=\"&x;\"/>";
  // The explicit length 59 is the whole literal, so the embedded NUL bytes are kept instead of
  // ending the string.
  const std::string nul("<TDW Language=\"a\0b\"><FileSearchMasks><FileMask>\0</FileMask>", 59);
  for (const std::string* text : std::initializer_list<const std::string*>{
           &deep, &nested, &huge_value, &many_drives, &laughs, &external, &nul}) {
    auto c = LoadText(*text);
    EXPECT_EQ(c->Current.Drives.Entries.size(), 2u);
  }
  // Repeated E elements still tick just E.
  EXPECT_EQ(LoadText(many_drives)->Current.Drives.Entries[1].Selected, 1);
  // A 2^20-character Language is taken whole.
  EXPECT_EQ(LoadText(huge_value)->Current.Language.size(), size_t{1} << 20);
}

}  // namespace
