/*
 * Tests TTWConfig::Save against the in-memory TConfigPlatform, which keeps every written file in
 * P.Files, so each test saves and then inspects or reloads the text stored under the config's
 * path. The expected default file is kept line by line without line endings, and Lines strips CR
 * LF from the saved text and reports whether every line had one. A second fixture,
 * ConfigSaveOnDisk, sends only reading, replacing and checking of files to the host platform and
 * works in a fresh temporary folder, so atomic replacement and failure to replace are seen on a
 * real file system.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "config/tw_config.h"
#include "config_compare.h"
#include "config_platform.h"

namespace {

// Expected lines, without line endings, for a default config saved on the ConfigSave fixture's
// machine. The parenthesised pair of literals is a single line, so there are 87 entries, and the
// zero-based index 78 is the DeleteFiles line.
const char* const kDefaultFile[] = {
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
    "<TDW Version=\"1.0.0\" Language=\"de_DE\">",
    "  <FileSearchMasks>",
    "    <FileMask>*.---</FileMask>",
    "    <FileMask>*.$$$</FileMask>",
    "    <FileMask>*.??~</FileMask>",
    "    <FileMask>*.?~?</FileMask>",
    "    <FileMask>*._mp</FileMask>",
    "    <FileMask>*.~*</FileMask>",
    "    <FileMask>*.001</FileMask>",
    "    <FileMask>*.002</FileMask>",
    "    <FileMask>*.alt</FileMask>",
    "    <FileMask>*.bak</FileMask>",
    "    <FileMask>*.cb</FileMask>",
    "    <FileMask>*.cln</FileMask>",
    "    <FileMask>*.cor</FileMask>",
    "    <FileMask>*.cpy</FileMask>",
    "    <FileMask>*.dmp</FileMask>",
    "    <FileMask>*.err</FileMask>",
    "    <FileMask>*.fix</FileMask>",
    "    <FileMask>*.fts</FileMask>",
    "    <FileMask>*.gid</FileMask>",
    "    <FileMask>*.nav</FileMask>",
    "    <FileMask>*.old</FileMask>",
    "    <FileMask>*.prv</FileMask>",
    "    <FileMask>*.qdk</FileMask>",
    "    <FileMask>*.sc0</FileMask>",
    "    <FileMask>*.sik</FileMask>",
    "    <FileMask>*.syd</FileMask>",
    "    <FileMask>*.tmp</FileMask>",
    "    <FileMask>*.ubk</FileMask>",
    "    <FileMask>*.umb</FileMask>",
    "    <FileMask>*.ump</FileMask>",
    "    <FileMask>*~.*</FileMask>",
    "    <FileMask>~*.*</FileMask>",
    "    <FileMask>0???????.nch</FileMask>",
    "    <FileMask>bootlog.txt</FileMask>",
    "    <FileMask>chkdsk.chk</FileMask>",
    "    <FileMask>Deleted Items.dbx</FileMask>",
    "    <FileMask>drwtsn32.log</FileMask>",
    "    <FileMask>file*.chk</FileMask>",
    "    <FileMask>modem.log</FileMask>",
    "    <FileMask>mscreate.dir</FileMask>",
    "    <FileMask>scandisk.log</FileMask>",
    "    <FileMask>swapfile.*</FileMask>",
    "    <FileMask>Thumbs.db</FileMask>",
    "  </FileSearchMasks>",
    "  <Exceptions>",
    "    <FileMask>AUTOEXEC.BAT</FileMask>",
    "    <FileMask>boot.ini</FileMask>",
    "    <FileMask>CONFIG.SYS</FileMask>",
    "    <FileMask>DATA.BAK</FileMask>",
    "    <FileMask>Data.sav</FileMask>",
    "    <FileMask>EDB.chk</FileMask>",
    "    <FileMask>INFO2</FileMask>",
    "    <FileMask>INSTAL.log</FileMask>",
    "    <FileMask>INSTALL.log</FileMask>",
    "    <FileMask>IO.SYS</FileMask>",
    "    <FileMask>MSDOS.SYS</FileMask>",
    "    <FileMask>MSFORMS.exd</FileMask>",
    "    <FileMask>NTGRDT.log</FileMask>",
    "    <FileMask>OPA??.bak</FileMask>",
    "    <FileMask>REFEDIT.EXD</FileMask>",
    "    <FileMask>Script.bak</FileMask>",
    "    <FileMask>SETUP LOG File.log</FileMask>",
    "    <FileMask>System.bak</FileMask>",
    "    <FileMask>System.old</FileMask>",
    "    <FileMask>UNINSTAL.log</FileMask>",
    "    <FileMask>UNINSTALL.log</FileMask>",
    "    <FileMask>UNPATCH.bak</FileMask>",
    "    <FileMask>User.old</FileMask>",
    "    <FileMask>WBEMESS.log</FileMask>",
    "    <FileMask>Win.bak</FileMask>",
    "    <FileMask>Win.old</FileMask>",
    "    <FileMask>WNCCDCTL.log</FileMask>",
    "    <DirectoryMask>$hf_mig$</DirectoryMask>",
    "    <DirectoryMask>winsxs</DirectoryMask>",
    "  </Exceptions>",
    "  <DeleteFiles ConformationDialog=\"1\"/>",
    "  <Browsers InternetExplorer=\"1\" Firefox=\"0\" Opera=\"0\" Safari=\"0\" Chrome=\"1\">",
    "    <Options Cookies=\"1\" Cache=\"1\" History=\"1\"/>",
    "  </Browsers>",
    ("  <AdditionalOptions FileSearchMasks=\"1\" TemporaryDirectory=\"1\" RecentDocuments=\"1\" "
     "RecycleBin=\"1\" OldUpdateFiles=\"1\" SystemLog=\"1\"/>"),
    "  <Drives>",
    "    <Drive>C</Drive>",
    "  </Drives>",
    "</TDW>",
};

// Splits at CR LF; every line, the last included, must end with one.
std::vector<std::string> Lines(const std::string& Text, bool& AllCrLf) {
  std::vector<std::string> out;
  AllCrLf = true;
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t lf = Text.find('\n', pos);
    // Text whose last line has no LF keeps that line in the result but clears AllCrLf; for example
    // "a\r\nb" gives {"a","b"} and false.
    if (lf == std::string::npos) {
      AllCrLf = false;
      out.push_back(Text.substr(pos));
      break;
    }
    // A bare LF fails the check. The lf == pos test also keeps lf - 1 from going below zero when
    // the text begins with LF.
    if (lf == pos || Text[lf - 1] != '\r') AllCrLf = false;
    // Only a CR that is really there is dropped, so "ab\r\n" gives "ab" and "ab\n" stays "ab". A
    // final CR LF ends the loop with pos == size, so no empty last line is added.
    out.push_back(Text.substr(pos, lf - pos - (lf > pos && Text[lf - 1] == '\r' ? 1 : 0)));
    pos = lf + 1;
  }
  return out;
}

class ConfigSave : public ::testing::Test {
 protected:
  // Adds Chrome and a fixed drive E on top of the base machine's fixed C and CD-ROM D.
  ConfigSave() {
    P.RegisterChrome();
    P.Drives['E'] = DRIVE_FIXED;
  }
  // Always reads kConfigFile, whatever path the config was given; operator[] yields an empty
  // string if Save wrote nothing.
  std::string Saved(TTWConfig& C) {
    C.Save();
    return P.Files[kConfigFile];
  }
  TConfigPlatform P;
  // Declared after P, so M is built after P and destroyed before it, while P is still alive.
  TConfigMachine M{P, "de_DE"};
};

TEST_F(ConfigSave, DefaultsGiveTheKnownFileLineByLine) {
  TTWConfig config(kConfigFile);
  std::string text = Saved(config);
  bool crlf = false;
  std::vector<std::string> lines = Lines(text, crlf);
  EXPECT_TRUE(crlf) << "every line must end with CR LF";
  const size_t expected = sizeof kDefaultFile / sizeof kDefaultFile[0];
  // Asserted rather than expected, so the loop below never indexes past the end of lines.
  ASSERT_EQ(lines.size(), expected);
  for (size_t i = 0; i < expected; ++i) EXPECT_EQ(lines[i], kDefaultFile[i]) << "line " << i + 1;
  // No UTF-8 byte order mark may begin the file, since it declares ISO-8859-1. The check below
  // finds no NUL byte anywhere in it.
  EXPECT_NE(text[0], '\xEF') << "no byte order mark";
  EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(ConfigSave, DeleteMethodChoosesTheAttributes) {
  // 0, 1 and 2 each pick a different attribute, and 7 falls back to the plain form also written
  // for 0.
  const struct {
    uint8_t Method;
    const char* Line;
  } cases[] = {
      {0, "  <DeleteFiles ConformationDialog=\"1\"/>"},
      {1, "  <DeleteFiles MoveToRecycleBin=\"1\" ConformationDialog=\"1\"/>"},
      {2, "  <DeleteFiles Shred=\"1\" ConformationDialog=\"1\"/>"},
      {7, "  <DeleteFiles ConformationDialog=\"1\"/>"},
  };
  for (const auto& c : cases) {
    // Cast so that a failure shows the method as a number and not as a raw byte character.
    SCOPED_TRACE(static_cast<int>(c.Method));
    // A fresh config in each round keeps the method set in one case from reaching the next.
    TTWConfig config(kConfigFile);
    config.Current.DeleteFiles.DeleteMethod = c.Method;
    bool crlf = false;
    std::vector<std::string> lines = Lines(Saved(config), crlf);
    // Guards index 78 against a shorter file; the index is 3 opening lines, 43 search masks, their
    // closing tag, the Exceptions tag and 29 masks.
    ASSERT_GT(lines.size(), 78u);
    EXPECT_EQ(lines[78], c.Line);
  }
}

TEST_F(ConfigSave, FlagsAreWrittenAsTheirByteAndEmptyElementsShrink) {
  TTWConfig config(kConfigFile);
  TTWRecordConfig& c = config.Current;
  c.FileSearchMasks.clear();
  c.Exceptions.FileMasks.clear();
  c.Exceptions.DirectoryMasks = {"tmp"};
  c.DeleteFiles.ConformationDialog = 0;
  c.Browsers.Opera = 2;
  c.Browsers.Options.Cache = 255;
  c.AdditionalOptions.RecycleBin = 0;
  // With no drive selected, Drives shrinks to a self-closing element, just like the emptied mask
  // list.
  for (TTWDriveEntry& e : c.Drives.Entries) e.Selected = 0;
  bool crlf = false;
  std::vector<std::string> lines = Lines(Saved(config), crlf);
  // Flags are written as plain decimal bytes (2 and 255 as they are). Exceptions keeps its open
  // and close tags because one directory mask is left.
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
      "<TDW Version=\"1.0.0\" Language=\"de_DE\">",
      "  <FileSearchMasks/>",
      "  <Exceptions>",
      "    <DirectoryMask>tmp</DirectoryMask>",
      "  </Exceptions>",
      "  <DeleteFiles ConformationDialog=\"0\"/>",
      "  <Browsers InternetExplorer=\"1\" Firefox=\"0\" Opera=\"2\" Safari=\"0\" Chrome=\"1\">",
      "    <Options Cookies=\"1\" Cache=\"255\" History=\"1\"/>",
      "  </Browsers>",
      "  <AdditionalOptions FileSearchMasks=\"1\" TemporaryDirectory=\"1\" RecentDocuments=\"1\" "
      "RecycleBin=\"0\" OldUpdateFiles=\"1\" SystemLog=\"1\"/>",
      "  <Drives/>",
      "</TDW>",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(crlf);
}

TEST_F(ConfigSave, MarkupCharactersAreEscapedAndReadBack) {
  TTWConfig config(kConfigFile);
  config.Current.FileSearchMasks = {"a&b<c>d'e\"f"};
  config.Current.Language = "x\"&<y";
  std::string text = Saved(config);
  // In element text only & and < are escaped, while >, ' and " stay as they are; the line must
  // still end with CR LF.
  EXPECT_NE(text.find("    <FileMask>a&amp;b&lt;c>d'e\"f</FileMask>\r\n"), std::string::npos);
  // In the attribute the double quote is escaped too, because the value is delimited by double
  // quotes.
  EXPECT_NE(text.find("<TDW Version=\"1.0.0\" Language=\"x&quot;&amp;&lt;y\">"), std::string::npos);

  // A second config reads the same in-memory file through P, so the check covers the whole round
  // trip.
  TTWConfig again(kConfigFile);
  again.Load();
  EXPECT_EQ(again.Current.FileSearchMasks, (TStringList{"a&b<c>d'e\"f"}));
  EXPECT_EQ(again.Current.Language, "x\"&<y");
}

TEST_F(ConfigSave, AFailedWriteKeepsThePreviousFile) {
  P.Files[kConfigFile] = "previous";
  P.FailReplace = true;
  TTWConfig config(kConfigFile);
  config.Save();
  // Exactly one attempt: Save does not retry, and because the fake leaves Files alone on failure,
  // the old text must remain.
  EXPECT_EQ(P.Replaces, 1);
  EXPECT_EQ(P.Files[kConfigFile], "previous");
}

// The default file in the user's settings folder has its folder made just before it is
// written; a file named otherwise never does.
TEST_F(ConfigSave, OnlyAFileThatAsksHasItsFolderMade) {
  // Built with the path alone, so it must never ask for a folder.
  TTWConfig named(kConfigFile);
  named.Save();
  EXPECT_TRUE(P.FoldersMade.empty());
  const std::string inUser = "/home/u/.config/tidewell/system.dat";
  TTWConfig config(inUser, true);
  config.Save();
  // The 1 means one file had been replaced when the folder was asked for, so the folder comes
  // before this save's own write, the second replacement.
  EXPECT_EQ(P.FoldersMade,
            (std::vector<std::pair<std::string, int>>{{"/home/u/.config/tidewell", 1}}));
  EXPECT_EQ(P.Replaces, 2);
  // Both saves hold the same default record, so the text is the same whatever the path.
  EXPECT_EQ(P.Files[inUser], P.Files[kConfigFile]);
}

// The writer's text ends at a NUL; such a setting must not cut the file short.
TEST_F(ConfigSave, ANulInASettingNeverWritesAShortenedFile) {
  // Seeded so that a save that refuses to write can be told apart from one that writes something
  // short.
  P.Files[kConfigFile] = "previous";
  TTWConfig config(kConfigFile);
  // Given an explicit length of 3, the string keeps its NUL; the literal alone would stop at "a".
  // The NUL sits in the list at position 1, not at its end.
  config.Current.FileSearchMasks.insert(config.Current.FileSearchMasks.begin() + 1,
                                        std::string("a\0b", 3));
  config.Save();
  const std::string& text = P.Files[kConfigFile];
  bool kept = text == "previous";
  // Either the old text is kept or the new text ends in the full closing line, which is 8 bytes
  // long with its CR LF.
  bool whole = text.size() > 8 && text.compare(text.size() - 8, 8, "</TDW>\r\n") == 0;
  EXPECT_TRUE(kept || whole) << text;
}

// --- On a real folder, through the host's file services.

class THostFilesPlatform : public TConfigPlatform {
 public:
  // Only reading, replacing and checking go to the host; drives, registry, CreateFolders and the
  // counters stay those of TConfigPlatform.
  THostFilesPlatform() : Host(CreateHostPlatform()) {}
  bool ReadWholeFile(const std::string& Path, std::string& Data) override {
    return Host->ReadWholeFile(Path, Data);
  }
  bool ReplaceFile(const std::string& Path, const std::string& Data) override {
    return Host->ReplaceFile(Path, Data);
  }
  TSettingsFile CheckSettingsFile(const std::string& Path, std::string& Why) override {
    return Host->CheckSettingsFile(Path, Why);
  }
  std::unique_ptr<TTWPlatform> Host;
};

class ConfigSaveOnDisk : public ::testing::Test {
 protected:
  ConfigSaveOnDisk() {
    // A folder of its own, made with create_directory alone so that it builds anywhere.
    std::random_device rd;
    // create_directory returns false for a folder that already exists, so a name clash just tries
    // another number. If all 100 tries fail, Dir stays empty and each test asserts on that.
    for (int i = 0; i < 100 && Dir.empty(); ++i) {
      std::filesystem::path p =
          std::filesystem::temp_directory_path() / ("tw_config_" + std::to_string(rd()));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) Dir = p.string();
    }
  }
  // The error_code overload keeps remove_all from throwing out of the destructor.
  ~ConfigSaveOnDisk() override {
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
  }
  // directory_iterator gives no fixed order, so callers compare only lists of a single name.
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Dir))
      out.push_back(e.path().filename().string());
    return out;
  }
  THostFilesPlatform P;
  TConfigMachine M{P, "de_DE"};
  std::string Dir;
};

TEST_F(ConfigSaveOnDisk, SaveReplacesTheFileAndLeavesNothingElse) {
  ASSERT_FALSE(Dir.empty());
  std::string path = Dir + "/system.dat";
  {
    std::ofstream old(path, std::ios::binary);
    old << "old content that is longer than nothing";
  }
  TTWConfig config(path);
  config.Current.FileSearchMasks = {"*.one", "*.two"};
  config.Current.DeleteFiles.DeleteMethod = 2;
  config.Save();
  // Only the target is left in the folder, with no temporary or backup file beside it.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"system.dat"}));

  TTWConfig again(path);
  again.Load();
  // An empty difference means every field read back equals the record that was saved.
  EXPECT_EQ(RecordDifference(again.Current, config.Current), "");
}

TEST_F(ConfigSaveOnDisk, AnUnwritableTargetKeepsWhatIsThere) {
  ASSERT_FALSE(Dir.empty());
  // The target is a folder with content: it cannot be replaced by a file.
  std::string path = Dir + "/system.dat";
  // A folder with a file inside cannot be replaced by a file, so Save has to fail and leave it and
  // its content in place.
  std::filesystem::create_directory(path);
  { std::ofstream(path + "/keep") << "x"; }
  TTWConfig config(path);
  config.Save();
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(std::filesystem::exists(path + "/keep"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"system.dat"}));

  // And a missing folder: nothing is created, nothing is reported.
  TTWConfig nowhere(Dir + "/missing/system.dat");
  nowhere.Save();
  EXPECT_FALSE(std::filesystem::exists(Dir + "/missing"));
}

}  // namespace
