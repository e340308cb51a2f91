// The host services behind the settings file's location on Linux: whether the program's
// folder may be written, the user's settings folder by the XDG rules, and making it.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tw_platform.h"
#include "support/sample_prefix.h"

namespace {

// Sets or unsets an environment variable for the life of the object.
class TScopedEnv {
 public:
  TScopedEnv(const char* Name, std::optional<std::string> Value) : FName(Name) {
    if (const char* Old = getenv(Name)) FOld = Old;
    if (Value)
      setenv(Name, Value->c_str(), 1);
    else
      unsetenv(Name);
  }
  ~TScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

class UserConfigTest : public ::testing::Test {
 protected:
  UserConfigTest() : Host(CreateHostPlatform()) {
    char Tmpl[] = "/tmp/tw_userconf_XXXXXX";
    if (mkdtemp(Tmpl)) Dir = Tmpl;
  }
  ~UserConfigTest() override {
    if (Dir.empty()) return;
    chmod(Dir.c_str(), 0700);
    std::string Cmd = "chmod -R u+rwx '" + Dir + "' 2>/dev/null; rm -rf '" + Dir + "'";
    if (std::system(Cmd.c_str()) != 0) ADD_FAILURE() << "cleanup";
  }
  static mode_t Mode(const std::string& Path) {
    struct stat St;
    return stat(Path.c_str(), &St) == 0 ? St.st_mode & 07777 : 0;
  }
  std::unique_ptr<TTWPlatform> Host;
  std::string Dir;
};

std::string PasswdHome() {
  std::vector<char> Buf(16384);
  passwd Pw;
  passwd* Found = nullptr;
  if (getpwuid_r(geteuid(), &Pw, Buf.data(), Buf.size(), &Found) != 0 || !Found) return {};
  return Pw.pw_dir ? Pw.pw_dir : "";
}

TEST_F(UserConfigTest, TheSettingsFolderFollowsTheXdgRules) {
  struct TCase {
    const char* What;
    std::optional<std::string> Xdg, Home;
    std::string Want;
  };
  const std::string Passwd = PasswdHome();
  const TCase Cases[] = {
      {"XDG_CONFIG_HOME set", "/srv/conf", "/home/u", "/srv/conf"},
      {"its trailing slashes dropped", "/srv/conf//", "/home/u", "/srv/conf"},
      {"XDG_CONFIG_HOME unset", std::nullopt, "/home/u", "/home/u/.config"},
      {"XDG_CONFIG_HOME empty", "", "/home/u/", "/home/u/.config"},
      {"XDG_CONFIG_HOME relative is ignored", "conf", "/home/u", "/home/u/.config"},
      {"HOME at the root", std::nullopt, "/", "/.config"},
      {"HOME unset: the password database", std::nullopt, std::nullopt,
       Passwd.empty() || Passwd[0] != '/' ? "" : (Passwd == "/" ? "" : Passwd) + "/.config"},
      {"HOME relative: the password database", std::nullopt, "home",
       Passwd.empty() || Passwd[0] != '/' ? "" : (Passwd == "/" ? "" : Passwd) + "/.config"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TScopedEnv Xdg("XDG_CONFIG_HOME", C.Xdg);
    TScopedEnv Home("HOME", C.Home);
    EXPECT_EQ(Host->GetUserConfigFolder(), C.Want);
  }
}

TEST_F(UserConfigTest, FoldersAreMadePrivateAndExistingOnesKeptAsTheyAre) {
  ASSERT_FALSE(Dir.empty());
  const mode_t OldMask = umask(0);  // 0700 must not depend on a tight umask
  const std::string Conf = Dir + "/home/.config";
  EXPECT_TRUE(Host->CreateFolders(Conf + "/tidewell"));
  EXPECT_EQ(Mode(Dir + "/home"), 0700u);
  EXPECT_EQ(Mode(Conf), 0700u);
  EXPECT_EQ(Mode(Conf + "/tidewell"), 0700u);

  // An existing folder, and one reached through a link, stay as they are.
  ASSERT_EQ(mkdir((Dir + "/shared").c_str(), 0755), 0);
  ASSERT_EQ(symlink("shared", (Dir + "/link").c_str()), 0);
  EXPECT_TRUE(Host->CreateFolders(Dir + "/link/tidewell/"));
  EXPECT_EQ(Mode(Dir + "/shared"), 0755u);
  EXPECT_EQ(Mode(Dir + "/shared/tidewell"), 0700u);
  EXPECT_TRUE(Host->CreateFolders(Conf + "/tidewell"));  // all there already
  umask(OldMask);

  // A file in the way.
  std::ofstream(Dir + "/file") << "x";
  EXPECT_FALSE(Host->CreateFolders(Dir + "/file"));
  EXPECT_FALSE(Host->CreateFolders(Dir + "/file/tidewell"));
  EXPECT_FALSE(Host->CreateFolders(""));
}

TEST_F(UserConfigTest, AFolderIsWritableOnlyWhenTheSystemWouldLetUsWrite) {
  ASSERT_FALSE(Dir.empty());
  EXPECT_TRUE(Host->CanWriteFolder(Dir));
  EXPECT_TRUE(Host->CanWriteFolder(Dir + "/"));
  EXPECT_FALSE(Host->CanWriteFolder(Dir + "/missing/"));
  EXPECT_FALSE(Host->CanWriteFolder(""));
  std::ofstream(Dir + "/file") << "x";
  EXPECT_FALSE(Host->CanWriteFolder(Dir + "/file/"));

  const std::string Ro = Dir + "/ro";
  ASSERT_EQ(mkdir(Ro.c_str(), 0755), 0);
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(Ro.c_str(), 0555), 0);
    EXPECT_FALSE(Host->CanWriteFolder(Ro + "/"));
    return;
  }
  // Root may write into any folder whatever its mode, but not into a read-only mount.
  ASSERT_EQ(chmod(Ro.c_str(), 0555), 0);
  EXPECT_TRUE(Host->CanWriteFolder(Ro + "/"));
  if (!PrivateMountNamespace()) GTEST_SKIP() << "mounting is not allowed here";
  TTestMount Mount("", Ro);
  ASSERT_TRUE(Mount.Mounted());
  ASSERT_TRUE(Mount.RemountReadOnly());
  EXPECT_FALSE(Host->CanWriteFolder(Ro + "/"));
}

// A settings file decides what a run deletes: one that another user could have put there
// or changed is not used, checked on the folder and the file themselves.
TEST_F(UserConfigTest, OnlyASettingsFileOfTheUsersOwnIsUsed) {
  ASSERT_FALSE(Dir.empty());
  using S = TTWPlatform::TSettingsFile;
  struct TCase {
    const char* Name;
    mode_t FolderMode;
    mode_t FileMode;  // 0: no file
    S Want;
  };
  const TCase cases[] = {
      {"private folder and file", 0700, 0600, S::Present},
      {"usual modes", 0755, 0644, S::Present},
      {"no file yet", 0700, 0, S::Missing},
      {"folder others may write to", 0777, 0644, S::Untrusted},
      {"no file, folder others may write to", 0777, 0, S::Untrusted},
      {"shared folder with the sticky bit", 01777, 0644, S::Present},
      {"file others may write to", 0755, 0666, S::Untrusted},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = Dir + "/case" + std::to_string(n++);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);
    const std::string file = folder + "/system.dat";
    if (c.FileMode) {
      std::ofstream(file) << "<TDW/>";
      ASSERT_EQ(chmod(file.c_str(), c.FileMode), 0);
    }
    std::string why;
    EXPECT_EQ(Host->CheckSettingsFile(file, why), c.Want);
    EXPECT_EQ(why.empty(), c.Want != S::Untrusted) << why;
  }
  // Another user's folder or file: only root can make them.
  if (geteuid() != 0) GTEST_SKIP() << "giving files to another user takes root";
  const std::string theirs = Dir + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  std::string why;
  EXPECT_EQ(Host->CheckSettingsFile(theirs + "/system.dat", why), S::Untrusted);
  EXPECT_NE(why.find("another user"), std::string::npos) << why;
  const std::string mine = Dir + "/mine";
  ASSERT_EQ(mkdir(mine.c_str(), 0755), 0);
  std::ofstream(mine + "/system.dat") << "<TDW/>";
  ASSERT_EQ(chown((mine + "/system.dat").c_str(), 65534, 65534), 0);
  EXPECT_EQ(Host->CheckSettingsFile(mine + "/system.dat", why), S::Untrusted);
}

// A copy of the program keeps its settings beside itself only in a folder of its user's
// own that no one else may write to; never in the system's folders, not even for root.
TEST_F(UserConfigTest, SettingsBesideTheProgramOnlyInAPrivateFolder) {
  ASSERT_FALSE(Dir.empty());
  const std::string own = Dir + "/prog";
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
  EXPECT_TRUE(Host->SettingsBesideProgram(own + "/"));
  const std::string open = Dir + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);  // an install made under umask 000
  EXPECT_FALSE(Host->SettingsBesideProgram(open + "/"));
  // /usr/lib, as an installed copy's folder, reached through a link.
  const std::string installed = Dir + "/usrlib";
  ASSERT_EQ(symlink("/usr/lib", installed.c_str()), 0);
  EXPECT_FALSE(Host->SettingsBesideProgram(installed + "/"));
}

}  // namespace
