// The deletion benchmarks' Windows system: a minimal Wine-style prefix in DIR whose drive
// C: holds Folders folders, each with Hits files named "hNNN.tmp" (what a run deletes)
// and as many other files "kNNN.dat" (what it must leave), all empty. DIR/tree.info keeps
// the shape; DIR/xdg is the XDG_DATA_HOME whose trash the runs that move to the trash use,
// on the tree's own file system.
//
// Refill puts back the hits a run removed (and empties the trash), so that every timed
// run starts from the same tree; Check tells whether exactly the hits are gone.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

struct TDeleteTree {
  std::string Dir;  // the prefix
  int Folders = 0;
  int Hits = 0;  // per folder; as many other files
  std::string DriveC() const { return Dir + "/drive_c"; }
  std::string Tree() const { return DriveC() + "/tree"; }
  std::string Trash() const { return Dir + "/xdg/Trash"; }
  long Total() const { return static_cast<long>(Folders) * Hits; }

  static std::string FolderName(int F) {
    char b[16];
    std::snprintf(b, sizeof b, "d%05d", F);
    return b;
  }
  static std::string HitName(int I) {
    char b[16];
    std::snprintf(b, sizeof b, "h%03d.tmp", I);
    return b;
  }
  static std::string KeepName(int I) {
    char b[16];
    std::snprintf(b, sizeof b, "k%03d.dat", I);
    return b;
  }

  // Reads the shape of the tree at Dir.
  static TDeleteTree Open(const std::string& Dir) {
    TDeleteTree t;
    t.Dir = Dir;
    FILE* f = std::fopen((Dir + "/tree.info").c_str(), "r");
    if (!f || std::fscanf(f, "%d %d", &t.Folders, &t.Hits) != 2) {
      if (f) std::fclose(f);
      throw std::runtime_error("no deletion tree at " + Dir);
    }
    std::fclose(f);
    return t;
  }

  // Lays out the prefix and the tree; Dir must not exist.
  static TDeleteTree Make(const std::string& Dir, int Folders, int Hits) {
    if (mkdir(Dir.c_str(), 0755) != 0) Fail("cannot create " + Dir + " (it must not exist)");
    TDeleteTree t;
    t.Dir = Dir;
    t.Folders = Folders;
    t.Hits = Hits;
    for (const char* d : {"/dosdevices", "/drive_c", "/drive_c/tree", "/xdg"})
      if (mkdir((Dir + d).c_str(), 0755) != 0) Fail("mkdir " + Dir + d);
    if (symlink("../drive_c", (Dir + "/dosdevices/c:").c_str()) != 0) Fail("link drive C:");
    Write(Dir + "/system.reg",
          "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n");
    Write(Dir + "/user.reg",
          "WINE REGISTRY Version 2\n;; All keys relative to "
          "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n");
    Write(Dir + "/userdef.reg",
          "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\.Default\n\n"
          "#arch=win64\n");
    for (int f = 0; f < Folders; ++f) {
      const std::string folder = t.Tree() + "/" + FolderName(f);
      if (mkdir(folder.c_str(), 0755) != 0) Fail("mkdir " + folder);
      const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0) Fail("open " + folder);
      // Hits and other files alternate, as a real folder mixes them.
      for (int i = 0; i < Hits; ++i) {
        Create(dir, HitName(i), folder);
        Create(dir, KeepName(i), folder);
      }
      close(dir);
    }
    Write(Dir + "/tree.info", std::to_string(Folders) + " " + std::to_string(Hits) + "\n");
    return t;
  }

  // Puts back every hit that is missing and empties the trash; returns how many hits it made.
  long Refill() const {
    EmptyTrash();
    long made = 0;
    for (int f = 0; f < Folders; ++f) {
      const std::string folder = Tree() + "/" + FolderName(f);
      const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0) Fail("open " + folder);
      for (int i = 0; i < Hits; ++i) {
        const int fd =
            openat(dir, HitName(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
          close(fd);
          ++made;
        } else if (errno != EEXIST) {
          Fail("create " + folder + "/" + HitName(i));
        }
      }
      close(dir);
    }
    return made;
  }

  // The trash's files and descriptions go; both folders hold plain files only.
  void EmptyTrash() const {
    for (const char* sub : {"/files", "/info"}) {
      const std::string d = Trash() + sub;
      DIR* dir = opendir(d.c_str());
      if (!dir) continue;
      while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        unlinkat(dirfd(dir), e->d_name, 0);
      }
      closedir(dir);
    }
    unlink((Trash() + "/directorysizes").c_str());
  }

  // Whether exactly the hits are gone from the tree, the other files and the folders still
  // there; with Trashed, also whether the trash holds one file and one description per hit.
  bool Check(bool Trashed, std::string& Why) const {
    long hitsLeft = 0, keptMissing = 0, extra = 0;
    for (int f = 0; f < Folders; ++f) {
      const std::string folder = Tree() + "/" + FolderName(f);
      DIR* dir = opendir(folder.c_str());
      if (!dir) {
        Why = "folder " + folder + " is gone";
        return false;
      }
      long kept = 0;
      while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (n.size() == 8 && n[0] == 'k' && n.compare(4, 4, ".dat") == 0 && e->d_type == DT_REG)
          ++kept;
        else if (n.size() == 8 && n[0] == 'h' && n.compare(4, 4, ".tmp") == 0)
          ++hitsLeft;
        else
          ++extra;
      }
      closedir(dir);
      keptMissing += Hits - kept;
    }
    if (hitsLeft || keptMissing || extra) {
      Why = std::to_string(hitsLeft) + " hits left, " + std::to_string(keptMissing) +
            " other files missing, " + std::to_string(extra) + " unexpected names";
      return false;
    }
    if (Trashed) {
      const long files = Count(Trash() + "/files"), infos = Count(Trash() + "/info");
      if (files != Total() || infos != Total()) {
        Why = "the trash holds " + std::to_string(files) + " files and " + std::to_string(infos) +
              " descriptions for " + std::to_string(Total()) + " hits";
        return false;
      }
    }
    return true;
  }

  // The hits as host paths, for a peer tool that is given them on its command line.
  std::vector<std::string> HitPaths() const {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(Total()));
    for (int f = 0; f < Folders; ++f)
      for (int i = 0; i < Hits; ++i) out.push_back(Tree() + "/" + FolderName(f) + "/" + HitName(i));
    return out;
  }

 private:
  [[noreturn]] static void Fail(const std::string& What) {
    throw std::runtime_error(What + ": " + std::strerror(errno));
  }
  static void Write(const std::string& Path, const std::string& Text) {
    FILE* f = std::fopen(Path.c_str(), "w");
    if (!f) Fail("write " + Path);
    std::fputs(Text.c_str(), f);
    std::fclose(f);
  }
  static void Create(int Dir, const std::string& Name, const std::string& Folder) {
    const int fd = openat(Dir, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("create " + Folder + "/" + Name);
    close(fd);
  }
  static long Count(const std::string& Dir) {
    DIR* dir = opendir(Dir.c_str());
    if (!dir) return 0;
    long n = 0;
    while (dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
    closedir(dir);
    return n;
  }
};
