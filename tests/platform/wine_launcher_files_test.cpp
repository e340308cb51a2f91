// The readers of the launchers' files: what discovery takes from real files of each kind,
// the forms each format allows, and refusal of what is not the format or goes beyond the
// bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/wine_launcher_files.h"

namespace {

using namespace twl;

// Two libraries in the current form: the second label holds escaped quotes, which the reader must
// turn back into plain quotes, and its apps block is empty.
const char kLibraryFolders[] = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/u/.local/share/Steam"
		"label"		""
		"contentid"		"1234567890"
		"totalsize"		"0"
		"apps"
		{
			"228980"		"175500405"
			"220"		"4212132016"
		}
	}
	"1"
	{
		"path"		"/mnt/games/SteamLibrary"
		"label"		"Games \"fast\" disk"
		"apps"
		{
		}
	}
}
)";

// The form Steam wrote before 2021.
const char kOldLibraryFolders[] = R"("LibraryFolders"
{
	"TimeNextStatsReport"		"1600000000"
	"ContentStatsID"		"-123"
	"1"		"/mnt/old\\library"
}
)";

// The manifest mixes forms the reader must accept: a conditional tag after a value, a line
// comment, a nested block and an unquoted key and value.
const char kManifest[] = R"("AppState"
{
	"appid"		"220"
	"Universe"		"1"
	"name"		"Half-Life 2" [$WIN32]
	"StateFlags"		"4"
	// a comment
	"InstalledDepots"
	{
		"221"
		{
			"manifest"		"3365542064036578734"
		}
	}
	bare_key bare_value
}
)";

TEST(LauncherFiles, SteamFilesGiveTheirLibrariesAndNames) {
  TConfigTree T;
  std::string Error;
  // One tree serves all three parses. Each parse replaces what the last one left, so the paths
  // checked at 76 come from the old file alone.
  ASSERT_TRUE(ParseVdf(kLibraryFolders, T, Error)) << Error;
  EXPECT_EQ(SteamLibraryPaths(T),
            (std::vector<std::string>{"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}));
  EXPECT_EQ(T.Scalar({"libraryfolders", "1", "label"}), "Games \"fast\" disk");
  ASSERT_TRUE(ParseVdf(kOldLibraryFolders, T, Error)) << Error;
  // In the old form, numeric keys hold the paths directly and the other keys are skipped. The
  // doubled backslash in the file reads back as one.
  EXPECT_EQ(SteamLibraryPaths(T), std::vector<std::string>{"/mnt/old\\library"});
  ASSERT_TRUE(ParseVdf(kManifest, T, Error)) << Error;
  // The conditional tag after the name is not part of the value.
  EXPECT_EQ(SteamAppName(T), "Half-Life 2");
  EXPECT_EQ(T.Scalar({"appstate", "bare_key"}), "bare_value");  // keys ignore case
  EXPECT_EQ(T.Scalar({"AppState", "InstalledDepots", "221", "manifest"}), "3365542064036578734");
}

// The prefix is read from game.prefix. The empty quoted prelaunch_command must read back as an
// empty string, not as a missing value.
const char kLutris[] = R"(game:
  args: -dx11
  exe: /home/u/Games/the-witcher-3/drive_c/GOG Games/The Witcher 3/bin/x64/witcher3.exe
  prefix: /home/u/Games/the-witcher-3
system:
  env:
    DXVK_HUD: compiler
  prelaunch_command: ''
wine:
  dxvk: true
  overrides:
    d3d11: n,b
  version: lutris-GE-Proton8-26-x86_64
)";

// The quoted name has a colon that is not a key separator and a doubled single quote that stands
// for one quote. The dependency list sits at its key's own indentation, yet Name and Runner after
// it stay top-level keys.
const char kBottle[] = R"(Arch: win64
Custom_Path: false
DLL_Overrides: {}
Environment: Gaming
Environment_Variables: {}
External_Programs:
  abc:
    executable: setup.exe
    name: 'Setup: it''s "quoted"'
Installed_Dependencies:
- vcredist2019
- dotnet48
Name: My Bottle
Parameters:
  dxvk: true
Path: My-Bottle
Runner: soda-7.0-9
)";

TEST(LauncherFiles, LutrisAndBottlesFilesGiveThePrefixAndTheName) {
  TConfigTree T;
  std::string Error;
  ASSERT_TRUE(ParseYaml(kLutris, T, Error)) << Error;
  EXPECT_EQ(LutrisPrefix(T), "/home/u/Games/the-witcher-3");
  EXPECT_EQ(T.Scalar({"game", "exe"}),
            "/home/u/Games/the-witcher-3/drive_c/GOG Games/The Witcher 3/bin/x64/witcher3.exe");
  EXPECT_EQ(T.Scalar({"wine", "overrides", "d3d11"}), "n,b");
  EXPECT_EQ(T.Scalar({"system", "prelaunch_command"}), "");
  ASSERT_TRUE(ParseYaml(kBottle, T, Error)) << Error;
  EXPECT_EQ(BottleName(T), "My Bottle");
  EXPECT_EQ(T.Scalar({"External_Programs", "abc", "name"}), "Setup: it's \"quoted\"");
  EXPECT_EQ(T.Scalar({"Runner"}), "soda-7.0-9");  // after a list at the key's indentation
}

TEST(LauncherFiles, YamlScalarForms) {
  struct TCase {
    const char* Text;
    const char* Want;  // the value of a/b
  };
  // Each case is read at a/b. The tricky ones: a comment inside quotes is kept, CRLF line ends and
  // a leading document marker are accepted, only the first of two documents is read, and a key
  // with nothing after it gives an empty value.
  const TCase Cases[] = {
      {"a:\n  b: plain text # comment\n", "plain text"},
      {"a:\n  b: 'single ''quoted'' # not a comment'\n", "single 'quoted' # not a comment"},
      {"a:\n  b: \"tab\\there \\u00e9 \\x41 \\\\ \\\"\"\n", "tab\there \xC3\xA9 A \\ \""},
      // PyYAML folds long plain and quoted scalars over more indented lines.
      {"a:\n  b: /home/u/My\n    Games/x\n  c: 1\n", "/home/u/My Games/x"},
      {"a:\n  b: \"/home/u/My\n    Games/x\"\n", "/home/u/My Games/x"},
      {"a:\n  b: \"/home/u/My\\\n    Games/x\"\n", "/home/u/MyGames/x"},
      {"a:\n  b: 'one\n\n    two'\n", "one\ntwo"},
      {"---\na:\r\n  b: crlf\r\n", "crlf"},
      {"a:\n  \"b\": quoted key\n", "quoted key"},
      {"a:\n  list:\n  - x\n  - y: z\n    w: v\n  b: after a list\n", "after a list"},
      {"a:\n  text: |\n    b: inside a block scalar\n  b: after it\n", "after it"},
      {"a:\n  flow: {x: 1,\n    b: 2}\n  b: after a flow mapping\n", "after a flow mapping"},
      {"a:\n  b: first\n---\na:\n  b: second document\n", "first"},
      {"a:\n  b:\n", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    TConfigTree T;
    std::string Error;
    ASSERT_TRUE(ParseYaml(C.Text, T, Error)) << Error;
    EXPECT_EQ(T.Scalar({"a", "b"}), C.Want);
  }
}

// The prefix is written with escaped slashes, which decode to plain ones. Top-level entries that
// are not objects, such as version and explicit, give no prefix. The exponent number and the empty
// array must also parse.
const char kHeroic[] = R"({
  "Fortnite": {
    "autoInstallDxvk": true,
    "winePrefix": "\/home\/u\/Games\/Heroic\/Prefixes\/default\/Fortnite",
    "wineVersion": {"bin": "/usr/bin/wine", "name": "Wine Default", "type": "wine"},
    "enviromentOptions": [],
    "launcherArgs": "",
    "maxSharpness": 5.5e0
  },
  "version": "v0",
  "explicit": true
})";

TEST(LauncherFiles, HeroicFilesGiveTheirPrefixes) {
  TConfigTree T;
  std::string Error;
  ASSERT_TRUE(ParseJson(kHeroic, T, Error)) << Error;
  EXPECT_EQ(HeroicPrefixes(T),
            std::vector<std::string>{"/home/u/Games/Heroic/Prefixes/default/Fortnite"});
  EXPECT_EQ(T.Scalar({"Fortnite", "wineVersion", "name"}), "Wine Default");
  // A surrogate pair becomes one four-byte UTF-8 character, and the lone low surrogate becomes
  // U+FFFD.
  ASSERT_TRUE(ParseJson("{\"g\":{\"winePrefix\":\"~/x \\ud83d\\ude00 \\udc00\"}}", T, Error));
  EXPECT_EQ(HeroicPrefixes(T), std::vector<std::string>{"~/x \xF0\x9F\x98\x80 \xEF\xBF\xBD"});
  // A leading UTF-8 byte order mark is skipped. A null winePrefix yields no prefix at all, not an
  // empty one.
  ASSERT_TRUE(ParseJson("\xEF\xBB\xBF{\"g\":{\"winePrefix\":null}}", T, Error)) << Error;
  EXPECT_TRUE(HeroicPrefixes(T).empty());
}

TEST(LauncherFiles, TextsNotInTheFormatAreRefusedWhole) {
  struct TCase {
    // The three parsers share one signature, so each case holds its parser by function pointer.
    bool (*Parse)(std::string_view, TConfigTree&, std::string&);
    std::string Text;
  };
  const std::vector<TCase> Cases = {
      {ParseVdf, "\"a\" { \"b\" \"c\""},       // block not closed
      {ParseVdf, "\"a\" \"b\" }"},             // '}' without '{'
      {ParseVdf, "\"a\" { \"b\" }"},           // a key without a value
      {ParseVdf, "{ \"a\" \"b\" }"},           // a block without a key
      {ParseVdf, "\"a\" \"unterminated"},      // quote not closed
      {ParseYaml, "a:\n  b: 1\n c: 2\n"},      // indentation that matches nothing
      {ParseYaml, "a:\n\tb: 1\n"},             // a tab in the indentation
      {ParseYaml, "a: 'not closed\n"},         // quote not closed
      {ParseYaml, "a: \"bad \\q escape\"\n"},  // unknown escape
      {ParseYaml, "just text\n"},              // neither key nor item
      {ParseYaml, "? complex\n: key\n"},       // complex key
      {ParseJson, "{\"a\": }"},                // no value
      {ParseJson, "{\"a\": 1,}"},              // trailing comma
      {ParseJson, "{\"a\": 1} x"},             // text after the value
      {ParseJson, "[1, 2"},                    // not closed
      {ParseJson, "{\"a\": \"ctrl\x01\"}"},    // control character in a string
      {ParseJson, "{\"a\": 01}"},              // leading zero
      {ParseJson, "{'a': 1}"},                 // not JSON quotes
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    TConfigTree T;
    std::string Error;
    EXPECT_FALSE(C.Parse(C.Text, T, Error));
    // Every refusal names the line where it happened.
    EXPECT_NE(Error.find("line "), std::string::npos) << Error;
    EXPECT_EQ(T.Size(), 1u);  // nothing of it is kept
  }
}

TEST(LauncherFiles, DepthAndSizeAreBounded) {
  const size_t Deep = 100000;
  std::string Vdf, Json, Yaml;
  for (size_t I = 0; I < Deep; ++I) Vdf += "\"k\" { ";
  for (size_t I = 0; I < Deep; ++I) Json += "[";
  for (size_t I = 0; I < 64; ++I) Yaml += std::string(2 * I, ' ') + "k:\n";
  TConfigTree T;
  std::string Error;
  EXPECT_FALSE(ParseVdf(Vdf, T, Error));
  // One tree is reused across the refusals, and each must fail with its own message.
  EXPECT_NE(Error.find("nested too deeply"), std::string::npos) << Error;
  EXPECT_FALSE(ParseJson(Json, T, Error));
  EXPECT_NE(Error.find("nested too deeply"), std::string::npos) << Error;
  EXPECT_FALSE(ParseYaml(Yaml, T, Error));
  EXPECT_NE(Error.find("nested too deeply"), std::string::npos) << Error;

  std::string Many = "\"libraryfolders\" {";
  // The loop runs kMaxNodes + 1 times with the same key "1". That the parse fails shows each
  // repeat still counts as a node, so the bound is passed even before the root and the
  // libraryfolders block are counted.
  for (size_t I = 0; I <= TConfigTree::kMaxNodes; ++I) Many += " \"1\" \"/x\"";
  Many += " }";
  EXPECT_FALSE(ParseVdf(Many, T, Error));
  EXPECT_NE(Error.find("too many entries"), std::string::npos) << Error;
}

}  // namespace
