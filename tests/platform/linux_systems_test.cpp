// Discovery of the user's Windows systems on fixture homes that hold each kind of system,
// broken, foreign-owned and hostile ones, and the platform opened on one of them: its
// profile found as the prefix names it, the other systems kept out of its walks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/wine_systems.h"
#include "platform/tw_platform.h"
#include "support/sample_prefix.h"

namespace {

using namespace twl;

// A fresh folder holding a home ("home/") and whatever a test lays out beside it.
class THome {
 public:
  // mkdtemp writes the unique name into T's buffer in place. A failure is recorded, but the test
  // goes on.
  THome() {
    std::string T = "/tmp/tw-systems-XXXXXX";
    if (!mkdtemp(T.data())) ADD_FAILURE() << "mkdtemp";
    FRoot = T;
    Dir("home");
  }
  // Deletes everything the test laid out, home included.
  ~THome() { RemoveHostTree(FRoot); }
  THome(const THome&) = delete;
  THome& operator=(const THome&) = delete;

  std::string At(const std::string& Rel) const { return FRoot + "/" + Rel; }
  std::string Home() const { return At("home"); }

  // Makes each missing folder from just below the root down to Rel, ignoring those that already
  // exist, then applies Mode to the last one only. For example, Dir("home/Games/x", 0777) makes
  // home, home/Games and home/Games/x, then chmods x to 0777, so the umask never narrows Mode.
  std::string Dir(const std::string& Rel, mode_t Mode = 0755) {
    std::string P = At(Rel);
    // I == P.size() counts the final component as well as each one that ends at a '/'.
    for (size_t I = FRoot.size() + 1; I <= P.size(); ++I) {
      if (I == P.size() || P[I] == '/') {
        const std::string Part = P.substr(0, I);
        mkdir(Part.c_str(), 0755);
      }
    }
    chmod(P.c_str(), Mode);
    return P;
  }
  // Parent folders are made first, and the content is written as raw bytes.
  std::string File(const std::string& Rel, const std::string& Content) {
    const size_t Slash = Rel.find_last_of('/');
    if (Slash != std::string::npos) Dir(Rel.substr(0, Slash));
    std::ofstream(At(Rel), std::ios::binary) << Content;
    return At(Rel);
  }
  // The target is stored as given, so a relative target is read from the link's own folder.
  std::string Link(const std::string& Rel, const std::string& Target) {
    const size_t Slash = Rel.find_last_of('/');
    if (Slash != std::string::npos) Dir(Rel.substr(0, Slash));
    EXPECT_EQ(symlink(Target.c_str(), At(Rel).c_str()), 0) << Rel;
    return At(Rel);
  }
  // A prefix laid out as Wine lays it out, with one user's profile.
  std::string Prefix(const std::string& Rel, const std::string& User = "tester") {
    // Lays out dosdevices/, system.reg and user.reg, which the NotPrefix case below lists as what
    // a prefix needs. C: links to ../drive_c relative to dosdevices.
    Dir(Rel + "/drive_c/users/Public");
    Dir(Rel + "/drive_c/users/" + User + "/Temp");
    Dir(Rel + "/dosdevices");
    Link(Rel + "/dosdevices/c:", "../drive_c");
    File(Rel + "/system.reg", TSamplePrefix::SystemRegText());
    File(Rel + "/user.reg", TSamplePrefix::UserRegText());
    return At(Rel);
  }

  // Uses the real uid, so ownership checks see the folders made here as the user's own.
  TSystemsEnv Env() const {
    TSystemsEnv E;
    E.Home = Home();
    E.Uid = getuid();
    return E;
  }
  TTWSystemList Find() const { return FindWineSystems(Env()); }

 private:
  std::string FRoot;
};

// Falls back to the path as given when it cannot be resolved. Expected paths go through this
// because found systems are reported resolved and /tmp may itself be a link.
std::string Real(const std::string& P) {
  char Buf[PATH_MAX];
  return realpath(P.c_str(), Buf) ? Buf : P;
}

// Returns the first system with exactly this path, or null.
const TTWWindowsSystem* ByPath(const TTWSystemList& L, const std::string& Path) {
  for (const TTWWindowsSystem& S : L.Systems)
    if (S.Path == Path) return &S;
  return nullptr;
}

// One line per system and per note, for failure messages.
std::string Describe(const TTWSystemList& L) {
  std::string Out;
  for (const TTWWindowsSystem& S : L.Systems)
    Out += std::string(SystemSourceId(S.Source)) + " '" + S.Name + "' " + S.Path + " " +
           SystemProblemId(S.Problem) + " " + S.Detail + "\n";
  for (const TTWSystemNote& N : L.Notes)
    Out += std::string("note ") + SystemSourceId(N.Source) + " " + N.Path + " " +
           SystemProblemId(N.Problem) + " " + N.Detail + "\n";
  return Out;
}

TEST(WineSystems, EverySourceInItsOrderEachFolderOnce) {
  THome H;
  const std::string Home = H.Home();
  TSystemsEnv Env = H.Env();
  Env.HaveWinePrefix = true;
  // WINEPREFIX is given with a trailing slash, yet it comes back first, without the slash, and
  // named after its last folder.
  Env.WinePrefix = H.Prefix("elsewhere/pfx") + "/";
  H.Prefix("home/.wine");
  // Steam: ~/.steam/steam leads to ~/.local/share/Steam (one library, read once); a
  // second library outside the home; the Flatpak one; apps with and without manifests.
  H.Link("home/.steam/steam", "../.local/share/Steam");
  // The home link and the library file both lead to this library; it must be read only once.
  H.Prefix("home/.local/share/Steam/steamapps/compatdata/220/pfx", "steamuser");
  // The manifest gives app 220 its name. App 1000 has none and gets a name built from its number.
  H.File("home/.local/share/Steam/steamapps/appmanifest_220.acf",
         "\"AppState\"\n{\n\t\"name\"\t\t\"Half-Life 2\"\n}\n");
  H.Prefix("home/.local/share/Steam/steamapps/compatdata/1000/pfx", "steamuser");
  // An app folder without pfx, and one whose name is not a number, are both skipped without a
  // note.
  H.Dir("home/.local/share/Steam/steamapps/compatdata/999");  // no prefix made yet
  H.Prefix("home/.local/share/Steam/steamapps/compatdata/notanapp/pfx");
  H.Prefix("disk/Library/steamapps/compatdata/400/pfx", "steamuser");
  H.File("disk/Library/steamapps/appmanifest_400.acf", "\"AppState\" { \"name\" \"Portal\" }");
  // The library file lists the home library again, a second library under disk, and one that does
  // not exist, which adds no note.
  H.File("home/.local/share/Steam/steamapps/libraryfolders.vdf",
         "\"libraryfolders\" { \"0\" { \"path\" \"" + Home +
             "/.local/share/Steam\" } \"1\" { \"path\" \"" + H.At("disk/Library") +
             "\" } \"2\" { \"path\" \"" + H.At("disk/missing") + "\" } }");
  H.Prefix("home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/70/pfx");
  // Lutris: the game's prefix, "~/" expanded; a native game names none; one names the
  // Steam prefix again.
  H.Prefix("home/Games/the-witcher-3");
  // A leading "~/" in a configured prefix is expanded with the home folder.
  H.File("home/.config/lutris/games/the-witcher-3-1612345678.yml",
         "game:\n  exe: x.exe\n  prefix: ~/Games/the-witcher-3\nwine:\n  version: x\n");
  // A game that names no prefix adds nothing.
  H.File("home/.config/lutris/games/native-1.yml", "game:\n  exe: /usr/bin/true\n");
  H.Prefix("home/Games/older");
  H.File("home/.local/share/lutris/games/older.yml", "wine:\n  prefix: " + Home + "/Games/older\n");
  // Names app 220's prefix again through the link in the home; it is not listed a second time.
  H.File("home/.local/share/lutris/games/again-2.yml",
         "game:\n  prefix: " + Home + "/.steam/steam/steamapps/compatdata/220/pfx\n");
  // Bottles, native and Flatpak.
  H.Prefix("home/.local/share/bottles/bottles/Gaming");
  // The name comes from this file. Office has none and is named by its folder.
  H.File("home/.local/share/bottles/bottles/Gaming/bottle.yml", "Name: My Bottle\nPath: Gaming\n");
  H.Prefix("home/.var/app/com.usebottles.bottles/data/bottles/bottles/Office");
  // Heroic: Prefixes/<game>, Prefixes/default/<game>, and a configured one elsewhere.
  H.Prefix("home/Games/Heroic/Prefixes/default/Fortnite");
  H.Prefix("home/Games/Heroic/Prefixes/Hades");
  H.Prefix("home/Games/Other/Control");
  // Names the folder already found under Prefixes/default, so it stays one entry.
  H.File("home/.config/heroic/GamesConfig/Fortnite.json",
         "{\"Fortnite\":{\"winePrefix\":\"" + Home + "/Games/Heroic/Prefixes/default/Fortnite\"}}");
  H.File("home/.config/heroic/GamesConfig/Control.json",
         "{\"Control\":{\"winePrefix\":\"~/Games/Other/Control\"},\"version\":\"v0\"}");

  const TTWSystemList L = FindWineSystems(Env);
  // R is the resolved root, since every expected path is resolved.
  const std::string R = Real(H.At(""));
  const std::string Steam = R + "/home/.local/share/Steam/steamapps/compatdata/";
  struct TWant {
    TTWSystemSource Source;
    std::string Name, Path;
  };
  // The order follows the sources: WINEPREFIX first, then ~/.wine, then each launcher's systems in
  // turn.
  const std::vector<TWant> Want = {
      {TTWSystemSource::WinePrefix, "pfx", R + "/elsewhere/pfx"},
      {TTWSystemSource::Wine, "Wine", R + "/home/.wine"},
      {TTWSystemSource::Steam, "Half-Life 2", Steam + "220/pfx"},
      {TTWSystemSource::Steam, "Steam app 1000", Steam + "1000/pfx"},
      {TTWSystemSource::Steam, "Portal", R + "/disk/Library/steamapps/compatdata/400/pfx"},
      {TTWSystemSource::Steam, "Steam app 70",
       R + "/home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/70/pfx"},
      {TTWSystemSource::Lutris, "the-witcher-3", R + "/home/Games/the-witcher-3"},
      {TTWSystemSource::Lutris, "older", R + "/home/Games/older"},
      {TTWSystemSource::Bottles, "My Bottle", R + "/home/.local/share/bottles/bottles/Gaming"},
      {TTWSystemSource::Bottles, "Office",
       R + "/home/.var/app/com.usebottles.bottles/data/bottles/bottles/Office"},
      {TTWSystemSource::Heroic, "Hades", R + "/home/Games/Heroic/Prefixes/Hades"},
      {TTWSystemSource::Heroic, "Fortnite", R + "/home/Games/Heroic/Prefixes/default/Fortnite"},
      {TTWSystemSource::Heroic, "Control", R + "/home/Games/Other/Control"},
  };
  // Asserting on the count keeps the loop from indexing past the list.
  ASSERT_EQ(L.Systems.size(), Want.size()) << Describe(L);
  for (size_t I = 0; I < Want.size(); ++I) {
    SCOPED_TRACE(Describe(L));
    EXPECT_EQ(L.Systems[I].Source, Want[I].Source) << I;
    EXPECT_EQ(L.Systems[I].Name, Want[I].Name) << I;
    EXPECT_EQ(L.Systems[I].Path, Want[I].Path) << I;
    EXPECT_TRUE(L.Systems[I].Usable()) << I;
    EXPECT_TRUE(L.Systems[I].Id.Valid()) << I;
  }
  // Neither the missing library nor the game without a prefix leaves a note.
  EXPECT_TRUE(L.Notes.empty()) << Describe(L);
}

TEST(WineSystems, WhatCannotBeCleanedIsReportedWithTheReason) {
  THome H;
  // Root reads any folder, so the unreadable case is built only without it.
  const bool Root = geteuid() == 0;
  struct TCase {
    std::string Rel;  // below home/Games, named by a Lutris configuration
    TTWSystemProblem Want;
    // An empty Detail matches any detail, since find("") gives 0.
    std::string Detail;  // part of the detail, when one is expected
  };
  std::vector<TCase> Cases;
  // Each configuration names one prefix by path, one file per case.
  auto lutris = [&](const std::string& Name, const std::string& Prefix) {
    H.File("home/.config/lutris/games/" + Name + ".yml", "game:\n  prefix: " + Prefix + "\n");
  };
  lutris("missing", H.At("home/Games/missing"));
  Cases.push_back({"missing", TTWSystemProblem::Missing, ""});
  // A relative prefix is reported as spelled, not resolved, so it is looked up by "Games/relative"
  // at the end.
  lutris("relative", "Games/relative");
  H.Dir("home/Games/empty");
  lutris("empty", H.At("home/Games/empty"));
  // The detail lists every part the folder lacks.
  Cases.push_back(
      {"empty", TTWSystemProblem::NotPrefix, "missing: dosdevices/, system.reg, user.reg"});
  H.Prefix("home/Games/linkedreg");
  unlink(H.At("home/Games/linkedreg/system.reg").c_str());
  // With system.reg replaced by a link to user.reg, system.reg counts as missing: a link is not
  // accepted as the file.
  H.Link("home/Games/linkedreg/system.reg", H.At("home/Games/linkedreg/user.reg"));
  lutris("linkedreg", H.At("home/Games/linkedreg"));
  Cases.push_back({"linkedreg", TTWSystemProblem::NotPrefix, "missing: system.reg"});
  H.File("home/Games/afile", "x");
  lutris("afile", H.At("home/Games/afile"));
  Cases.push_back({"afile", TTWSystemProblem::NotFolder, ""});
  H.Link("home/Games/rootlink", "/");
  lutris("rootlink", H.At("home/Games/rootlink"));
  // A link to "/" leads outside the home, and the detail names where it leads.
  Cases.push_back({"rootlink", TTWSystemProblem::LinkOutsideHome, "/"});
  H.Prefix("outside/pfx");
  H.Link("home/Games/outlink", H.At("outside/pfx"));
  lutris("outlink", H.At("home/Games/outlink"));
  Cases.push_back({"outlink", TTWSystemProblem::LinkOutsideHome, Real(H.At("outside/pfx"))});
  H.Prefix("home/Games/inside-target");
  H.Link("home/Games/inlink", "inside-target");
  lutris("inlink", H.At("home/Games/inlink"));
  // A link whose target stays in the home is followed, and the system is reported by the target's
  // path.
  Cases.push_back({"inside-target", TTWSystemProblem::None, ""});  // through a link in the home
  // Prefix returns the folder, which is then made writable by everyone.
  chmod(H.Prefix("home/Games/open").c_str(), 0777);
  lutris("open", H.At("home/Games/open"));
  // The detail names the folder that others can write to, here the prefix itself.
  Cases.push_back({"open", TTWSystemProblem::WritableByOthers, "/home/Games/open"});
  H.Dir("home/Games/shared", 0777);
  H.Prefix("home/Games/shared/pfx");
  lutris("shared", H.At("home/Games/shared/pfx"));
  // Here that folder is the parent, so a writable folder above the prefix counts as well.
  Cases.push_back({"shared/pfx", TTWSystemProblem::WritableByOthers, "/home/Games/shared"});
  // The sticky bit on the parent, 01777, keeps the prefix below it usable.
  H.Dir("home/Games/sticky", 01777);
  H.Prefix("home/Games/sticky/pfx");
  lutris("sticky", H.At("home/Games/sticky/pfx"));
  Cases.push_back({"sticky/pfx", TTWSystemProblem::None, ""});
  if (!Root) {  // root reads what it likes
    chmod(H.Prefix("home/Games/closed").c_str(), 0);
    lutris("closed", H.At("home/Games/closed"));
    Cases.push_back({"closed", TTWSystemProblem::Unreadable, ""});
  }
  const TTWSystemList L = H.Find();
  // Access is given back so the destructor can remove the tree.
  if (!Root) chmod(H.At("home/Games/closed").c_str(), 0755);
  const std::string Games = Real(H.Home()) + "/Games/";
  // Each case is found by its resolved path below home/Games and must come from the configuration
  // source.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Rel + "\n" + Describe(L));
    const TTWWindowsSystem* S = ByPath(L, Games + C.Rel);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->Problem, C.Want);
    EXPECT_NE(S->Detail.find(C.Detail), std::string::npos) << S->Detail;
    EXPECT_EQ(S->Source, TTWSystemSource::Lutris);
  }
  const TTWWindowsSystem* Relative = ByPath(L, "Games/relative");
  ASSERT_NE(Relative, nullptr) << Describe(L);
  EXPECT_EQ(Relative->Problem, TTWSystemProblem::RelativePath);
}

TEST(WineSystems, AFolderOfAnotherUserIsNeverUsable) {
  // Without root no file can be given away: the check is asked for another user instead,
  // on a prefix right in /tmp, whose folders above (/ and /tmp) are root's.
  std::string T = "/tmp/tw-foreign-XXXXXX";
  // mkdtemp reserves a unique name in /tmp. The folder is then removed and the prefix renamed onto
  // it, so the prefix sits right in /tmp with only / and /tmp above it.
  ASSERT_TRUE(mkdtemp(T.data()));
  THome Scratch;  // for the prefix's files
  const std::string Made = Scratch.Prefix("pfx");
  ASSERT_EQ(rmdir(T.c_str()), 0);
  ASSERT_EQ(rename(Made.c_str(), T.c_str()), 0);
  TSystemsEnv Other = Scratch.Env();
  // A uid other than the caller's, so the same folder is checked as if another user were asking.
  Other.Uid = getuid() + 12345;
  TTWWindowsSystem S;
  // S is reused. The second call must overwrite Problem, since it is expected usable after the
  // first call set NotOwned.
  CheckPrefixFolder(T, Other, S);
  EXPECT_EQ(S.Problem, TTWSystemProblem::NotOwned) << S.Detail;
  CheckPrefixFolder(T, Scratch.Env(), S);
  EXPECT_TRUE(S.Usable()) << SystemProblemId(S.Problem) << " " << S.Detail;
  // Removed before the skip below, so nothing stays behind in /tmp when not running as root.
  RemoveHostTree(T);

  if (geteuid() != 0) GTEST_SKIP() << "giving folders to another user needs root";
  THome H;
  const std::string Given = H.Prefix("home/Games/given");
  // The prefix itself now belongs to another user.
  ASSERT_EQ(chown(Given.c_str(), 54321, 54321), 0);
  H.Prefix("home/Games/under/pfx");
  // The folder above belongs to another user, which counts as writable by others for the prefix
  // below it.
  ASSERT_EQ(chown(H.At("home/Games/under").c_str(), 54321, 0), 0);
  const std::string Grouped = H.Prefix("home/Games/grouped");
  ASSERT_EQ(chown(Grouped.c_str(), 0, 54321), 0);  // a group that is no one's own
  // Group write for a group that is not the user's makes the prefix writable by others.
  ASSERT_EQ(chmod(Grouped.c_str(), 0775), 0);
  struct TCase {
    const char* Rel;
    TTWSystemProblem Want;
  } const Cases[] = {
      {"home/Games/given", TTWSystemProblem::NotOwned},
      {"home/Games/under/pfx", TTWSystemProblem::WritableByOthers},
      {"home/Games/grouped", TTWSystemProblem::WritableByOthers},
  };
  for (const TCase& C : Cases) {
    CheckPrefixFolder(H.At(C.Rel), H.Env(), S);
    EXPECT_EQ(S.Problem, C.Want) << C.Rel << ": " << S.Detail;
  }
}

TEST(WineSystems, HostileLauncherFilesAreBoundedAndNoted) {
  THome H;
  const std::string Home = H.Home();
  // A 10 MB libraryfolders.vdf: not read, noted; the library's own prefixes are found.
  H.Prefix("home/.local/share/Steam/steamapps/compatdata/10/pfx");
  // 10 << 20 bytes of spaces come before the content, past the read limit the note reports. The
  // "/" library in it is never used, while the home library's app 10 is still found.
  H.File("home/.local/share/Steam/steamapps/libraryfolders.vdf",
         std::string(10 << 20, ' ') + "\"libraryfolders\" { \"1\" \"/\" }");
  // A FIFO for a manifest: never waited on.
  ASSERT_EQ(mkfifo(H.At("home/.local/share/Steam/steamapps/appmanifest_10.acf").c_str(), 0644), 0);
  // Flatpak Steam reached through a link out of the home: not read.
  H.Prefix("outside/Steam/steamapps/compatdata/20/pfx");
  // A data folder that links out of the home is not entered, so app 20 there is not listed.
  H.Link("home/.var/app/com.valvesoftware.Steam/data/Steam", H.At("outside/Steam"));
  // Lutris: a configuration that is a link, one that is not YAML.
  H.File("outside/evil.yml", "game:\n  prefix: /\n");
  // A configuration that is a link is not read, so its "/" prefix never becomes a system.
  H.Link("home/.config/lutris/games/linked.yml", H.At("outside/evil.yml"));
  H.File("home/.config/lutris/games/broken.yml", "game:\n  prefix: 'never closed\n");
  // Heroic: more prefixes in one file than are looked at.
  std::string Json = "{";
  // Ten entries more than kMaxHeroicPrefixesPerFile. The ~/h prefixes do not exist, yet those
  // within the cap are still listed.
  for (size_t I = 0; I < kMaxHeroicPrefixesPerFile + 10; ++I)
    Json += (I ? "," : "") + std::string("\"g") + std::to_string(I) + "\":{\"winePrefix\":\"~/h/" +
            std::to_string(I) + "\"}";
  H.File("home/.config/heroic/GamesConfig/many.json", Json + "}");
  // More apps in a compatdata folder than are looked at.
  for (size_t I = 0; I <= kMaxFolderEntries; ++I)
    H.Dir("home/.local/share/Steam/steamapps/compatdata/" + std::to_string(100000 + I));

  const auto Start = std::chrono::steady_clock::now();
  const TTWSystemList L = H.Find();
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(60));  // never hangs
  const std::string R = Real(H.At(""));
  struct TNote {
    std::string PathEnd;
    TTWSystemProblem Problem;
    std::string Detail;
  };
  // Notes come in this order. Each is matched by the end of its path, because the leading part
  // depends on where the home lies.
  const std::vector<TNote> Want = {
      {"/Steam/steamapps/libraryfolders.vdf", TTWSystemProblem::TooLarge, "read up to 1048576"},
      {"/home/.var/app/com.valvesoftware.Steam/data/Steam", TTWSystemProblem::LinkOutsideHome,
       R + "/outside/Steam"},
      {"/Steam/steamapps/compatdata", TTWSystemProblem::TooMany, "4096"},
      {"/Steam/steamapps/appmanifest_10.acf", TTWSystemProblem::Unreadable, "not a regular file"},
      {"/lutris/games/broken.yml", TTWSystemProblem::Malformed, "line 2: a quoted text"},
      {"/lutris/games/linked.yml", TTWSystemProblem::Unreadable, "a link"},
      {"/GamesConfig/many.json", TTWSystemProblem::TooMany, "64"},
  };
  ASSERT_EQ(L.Notes.size(), Want.size()) << Describe(L);
  for (size_t I = 0; I < Want.size(); ++I) {
    SCOPED_TRACE(Describe(L));
    const TTWSystemNote& N = L.Notes[I];
    // min keeps substr in range even when the size check above failed.
    EXPECT_GE(N.Path.size(), Want[I].PathEnd.size());
    EXPECT_EQ(N.Path.substr(N.Path.size() - std::min(N.Path.size(), Want[I].PathEnd.size())),
              Want[I].PathEnd);
    EXPECT_EQ(N.Problem, Want[I].Problem) << I;
    EXPECT_NE(N.Detail.find(Want[I].Detail), std::string::npos) << I << ": " << N.Detail;
  }
  // App 10 is still found and usable despite the notes about its library file and manifest.
  const TTWWindowsSystem* Ten =
      ByPath(L, R + "/home/.local/share/Steam/steamapps/compatdata/10/pfx");
  ASSERT_NE(Ten, nullptr) << Describe(L);
  EXPECT_TRUE(Ten->Usable());
  EXPECT_EQ(Ten->Name, "Steam app 10");
  // Exactly the cap of systems comes from that configuration source; the ten extra entries are
  // dropped.
  EXPECT_EQ(
      std::count_if(L.Systems.begin(), L.Systems.end(),
                    [](const TTWWindowsSystem& S) { return S.Source == TTWSystemSource::Heroic; }),
      static_cast<long>(kMaxHeroicPrefixesPerFile));
  // No system from the hostile files leads to the host's root.
  for (const TTWWindowsSystem& S : L.Systems) EXPECT_NE(S.Path, "/") << Describe(L);
}

// --- The platform on a chosen system

TTWWindowsSystem Found(const std::string& Path) {
  // Builds a system as a user would choose it, checked against the real host environment.
  TTWWindowsSystem S;
  S.Source = TTWSystemSource::Chosen;
  CheckPrefixFolder(Path, HostSystemsEnv(), S);
  return S;
}

TEST(WineSystems, TheProfileIsTheOneThePrefixHolds) {
  struct TCase {
    const char* Folder;    // the profile folder's name ("" keeps tester's)
    const char* Registry;  // Volatile Environment USERNAME, "" for none
    const char* Extra;     // another profile folder, "" for none
    const char* Want;      // "" when no profile is there: $USER's is missing, as in Wine
  } const Cases[] = {
      {"steamuser", "steamuser", "", "steamuser"},        // Proton
      {"steamuser", "", "", "steamuser"},                 // the only profile
      {"", "steamuser", "", "tester"},                    // $USER's profile is there
      {"bob", "steamuser", "", "bob"},                    // the registry names a missing one
      {"steamuser", "..\\\\..\\\\windows", "other", ""},  // two candidates, a bad name
      {"steamuser", "steamuser", "Default", "steamuser"},
  };
  // Tracing the cases: a folder named as the registry says wins, and a lone profile wins without
  // the registry's help. tester, kept when Folder is empty, wins over a registry name with no
  // folder. When the registry names a missing folder, the only profile there, bob, is used. Two
  // candidates with a name that climbs out of users give no profile at all.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Folder) + " / " + C.Registry + " / " + C.Extra);
    TSamplePrefix Pfx;
    // Renames tester's profile folder, so only the new name remains.
    if (*C.Folder) {
      ASSERT_EQ(rename(Pfx.HostPath("C:\\users\\tester").c_str(),
                       Pfx.HostPath(std::string("C:\\users\\") + C.Folder).c_str()),
                0);
    }
    if (*C.Extra) Pfx.AddDir(std::string("C:\\users\\") + C.Extra);
    if (*C.Registry)
      Pfx.AddUserValue("Volatile Environment", "USERNAME", std::string("\"") + C.Registry + "\"");
    // The empty list means no other system is kept out.
    std::unique_ptr<TTWPlatform> P = CreateHostPlatform()->OpenSystem(Found(Pfx.Prefix()), {});
    ASSERT_TRUE(P);
    std::string Why, Profile, AppData;
    ASSERT_TRUE(P->SystemFound(Why)) << Why;
    if (!*C.Want) {
      // With no profile, CSIDL_PROFILE is refused and the case stops here.
      EXPECT_FALSE(P->GetSpecialFolderPath(CSIDL_PROFILE, Profile)) << Profile;
      continue;
    }
    const std::string User = std::string("C:\\users\\") + C.Want;
    EXPECT_TRUE(P->GetSpecialFolderPath(CSIDL_PROFILE, Profile));
    EXPECT_EQ(Profile, User);
    // AppData is reported only once its folder exists, so the folder is made before asking.
    Pfx.AddDir(User + "\\AppData\\Roaming");
    EXPECT_TRUE(P->GetSpecialFolderPath(CSIDL_APPDATA, AppData));
    EXPECT_EQ(AppData, User + "\\AppData\\Roaming");
  }
}

TEST(WineSystems, AWalkOfOneSystemNeverReachesIntoAnother) {
  TSamplePrefix Outer;
  // Another prefix inside the outer one's drive C:, and the outer one's drive E: into it.
  const std::string Inner = Outer.AddDir("C:\\games\\inner");
  // Gives the inner folder the parts THome::Prefix lays out: dosdevices, a profile, both registry
  // files and a c: link.
  for (const char* D : {"dosdevices", "drive_c\\users\\tester"})
    Outer.AddDir(std::string("C:\\games\\inner\\") + D);
  Outer.AddFile("C:\\games\\inner\\system.reg", 0, 0644, -1, TSamplePrefix::SystemRegText());
  Outer.AddFile("C:\\games\\inner\\user.reg", 0, 0644, -1, TSamplePrefix::UserRegText());
  Outer.AddFile("C:\\games\\inner\\drive_c\\junk.tmp", 10);
  ASSERT_EQ(symlink("../drive_c", (Inner + "/dosdevices/c:").c_str()), 0);
  // E: leads straight into the inner prefix's drive_c.
  Outer.AddDrive('e', Inner + "/drive_c");
  Outer.AddFile("C:\\games\\mine.tmp", 10);

  const TTWWindowsSystem O = Found(Outer.Prefix()), I = Found(Inner);
  ASSERT_TRUE(O.Usable() && I.Usable()) << O.Detail << I.Detail;
  // Lists the names a pattern finds, leaving out . and ..; a null handle gives an empty list.
  auto names = [](TTWPlatform& P, const std::string& Pattern) {
    std::vector<std::string> N;
    auto H = P.FindFirst(Pattern, false);
    TTWFindData D;
    while (H && H->Next(D))
      if (D.Name != "." && D.Name != "..") N.push_back(D.Name);
    return N;
  };
  using V = std::vector<std::string>;
  TTWFindData D;
  {
    // Alone, as before: the inner prefix is a folder of the outer one's drive.
    std::unique_ptr<TTWPlatform> P = CreateHostPlatform()->OpenSystem(O, {});
    EXPECT_EQ(names(*P, "C:\\games\\*"), (V{"inner", "mine.tmp"}));
    EXPECT_TRUE(P->DriveInsideSystem('e'));
  }
  // With both systems known, the outer platform hides the inner prefix from listings and lookups
  // and refuses E:, while its own C: stays inside.
  std::unique_ptr<TTWPlatform> P = CreateHostPlatform()->OpenSystem(O, {O, I});
  EXPECT_EQ(names(*P, "C:\\games\\*"), V{"mine.tmp"});
  EXPECT_FALSE(P->FindOne("C:\\games\\inner", D));
  EXPECT_FALSE(P->FindOne("C:\\games\\inner\\drive_c\\junk.tmp", D));
  EXPECT_TRUE(P->FindFirst("C:\\games\\inner\\drive_c\\*", false) == nullptr);
  EXPECT_TRUE(P->FindFirst("E:\\*", false) == nullptr);
  const TTWDriveWhere E = P->DriveWhere('e');
  EXPECT_EQ(E.Reach, TTWDriveReach::Refused);
  char Real[PATH_MAX];
  ASSERT_TRUE(realpath((Inner + "/drive_c").c_str(), Real));
  // E: is refused, yet it reports where it leads, resolved.
  EXPECT_EQ(E.HostFolder, Real);
  EXPECT_TRUE(P->DriveInsideSystem('c'));
  EXPECT_TRUE(P->FindOne("C:\\games\\mine.tmp", D));
  // The inner system is whole on its own: its drive lies inside the outer prefix too, but
  // the nearest system around it is its own.
  std::unique_ptr<TTWPlatform> In = CreateHostPlatform()->OpenSystem(I, {O, I});
  EXPECT_TRUE(In->DriveInsideSystem('c'));
  // Only the inner system's own junk.tmp matches; mine.tmp belongs to the outer drive.
  EXPECT_EQ(names(*In, "C:\\*.tmp"), V{"junk.tmp"});
  EXPECT_TRUE(Outer.OutsideIntact());
}

TEST(WineSystems, ASystemThatChangedSinceItWasFoundIsNotOpened) {
  TSamplePrefix Pfx;
  // Found before the change, so S describes the original folder.
  const TTWWindowsSystem S = Found(Pfx.Prefix());
  ASSERT_TRUE(S.Usable());
  const std::string Moved = Pfx.Root() + "/moved";
  ASSERT_EQ(rename(Pfx.Prefix().c_str(), Moved.c_str()), 0);
  // A new folder at the same path with registry files and dosdevices, so it looks like a prefix.
  ASSERT_EQ(mkdir(Pfx.Prefix().c_str(), 0755), 0);  // another folder in its place
  for (const char* F : {"system.reg", "user.reg"})
    std::ofstream(Pfx.Prefix() + "/" + F) << "WINE REGISTRY Version 2\n";
  mkdir((Pfx.Prefix() + "/dosdevices").c_str(), 0755);
  // S is opened as it was found, without being checked again here.
  std::unique_ptr<TTWPlatform> P = CreateHostPlatform()->OpenSystem(S, {});
  std::string Why;
  EXPECT_FALSE(P->SystemFound(Why));
  EXPECT_NE(Why.find("changed since it was found"), std::string::npos) << Why;
  // The platform's current system carries Unreadable as its problem.
  EXPECT_EQ(P->CurrentSystem().Problem, TTWSystemProblem::Unreadable);
  // Puts the original folder back, so Pfx's destructor finds its own tree.
  RemoveHostTree(Pfx.Prefix());
  ASSERT_EQ(rename(Moved.c_str(), Pfx.Prefix().c_str()), 0);
}

}  // namespace
