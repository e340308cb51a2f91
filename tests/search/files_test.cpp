#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "config/tw_types.h"
#include "platform/tw_assert.h"
#include "search/Masks.h"
#include "search/tw_files.h"
#include "support/null_platform.h"

namespace {

constexpr int64_t GiB = int64_t{1} << 30;

TTWRecordConfig Settings(TStringList FileExceptions, TTWBool ConformationDialog = 1) {
  TTWRecordConfig s;
  s.Exceptions.FileMasks = std::move(FileExceptions);
  s.DeleteFiles.ConformationDialog = ConformationDialog;
  return s;
}

TEST(FileList, GrowsInBlocksOfAHundredAndKeepsOrder) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(list.Add("C:\\f" + std::to_string(i), i, 0, 0));
  EXPECT_EQ(list.Count(), 100);
  EXPECT_EQ(list.Capacity(), 100);
  list.Add("C:\\f100", 100, 0, 0);
  EXPECT_EQ(list.Count(), 101);
  EXPECT_EQ(list.Capacity(), 200);
  for (int i = 0; i < 250; ++i) list.Add("C:\\g" + std::to_string(i), 0, 0, 0);
  EXPECT_EQ(list.Capacity(), 400);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(list.Items(i).Path, "C:\\f" + std::to_string(i));
    EXPECT_EQ(list.Items(i).Size, i);
  }
}

// A path of Length characters whose text depends on Seed, so that two entries that got
// each other's text would show.
std::string PathOf(size_t Length, int Seed) {
  std::string p = "C:\\";
  for (size_t i = 0; p.size() < Length; ++i)
    p += static_cast<char>('a' + (static_cast<size_t>(Seed) * 7 + i) % 26);
  p.resize(Length);
  return p;
}

TEST(FileList, PathsOfEveryLengthReadBackExactly) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  // Around the short-string limit, around the text block's share for one path (a
  // quarter of 64 KiB, with the NUL), a whole block and beyond it.
  const size_t lengths[] = {1,     2,     15,    16,    17,    100,   4095,  16382,
                            16383, 16384, 16385, 65535, 65536, 65537, 200000};
  std::vector<std::string> expected;
  for (int round = 0; round < 3; ++round) {
    for (size_t length : lengths) {
      // Short ones in between fill the shared blocks, so that some texts land at a
      // block's end and the next shared one starts a new block.
      for (int i = 0; i < 40; ++i) expected.push_back(PathOf(97 + i, round + i));
      expected.push_back(PathOf(length, round));
    }
  }
  // Distinct objects: some paths come more than once.
  uint64_t ino = 0;
  for (const std::string& p : expected)
    ASSERT_TRUE(list.Add(p, 1, TW_KIND_FILE, 0, TTWFileId{1, ++ino}));
  ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.Count(); ++i) {
    const TTWPath& path = list.Items(i).Path;
    const std::string& want = expected[static_cast<size_t>(i)];
    ASSERT_EQ(path.size(), want.size()) << "entry " << i;
    ASSERT_TRUE(path == want) << "entry " << i << " of " << want.size() << " characters";
    ASSERT_EQ(std::strlen(path.c_str()), want.size()) << "entry " << i;  // NUL-terminated
  }
}

TEST(FileList, EntriesAndTheirPathsNeverMove) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  // Enough entries for several record blocks and text blocks, with now and then a path
  // that needs a text block of its own.
  const int n = 5000;
  std::vector<const TTWRecordFile*> entries;
  std::vector<const char*> texts;
  for (int i = 0; i < n; ++i) {
    const size_t length = i % 997 == 0 ? 70000 : 3 + static_cast<size_t>(i % 300);
    ASSERT_TRUE(list.Add(PathOf(length, i), i, TW_KIND_FILE, static_cast<uint8_t>(i % 40),
                         TTWFileId{1, static_cast<uint64_t>(i) + 1}));
    entries.push_back(&list.Items(i));
    texts.push_back(list.Items(i).Path.c_str());
    // Capacity still comes in blocks of a hundred, whatever the storage does.
    ASSERT_EQ(list.Capacity(), (list.Count() + 99) / 100 * 100) << "after " << list.Count();
    if (i == 10) list.Items(3).Checked = true;  // a change made while the list grows
  }
  for (int i = 0; i < n; ++i) {
    const TTWRecordFile& e = list.Items(i);
    ASSERT_EQ(&e, entries[static_cast<size_t>(i)]) << "entry " << i;
    ASSERT_EQ(e.Path.c_str(), texts[static_cast<size_t>(i)]) << "entry " << i;
    const size_t length = i % 997 == 0 ? 70000 : 3 + static_cast<size_t>(i % 300);
    ASSERT_TRUE(e.Path == PathOf(length, i)) << "entry " << i;
    ASSERT_EQ(e.Size, i);
    ASSERT_EQ(e.Group, i % 40);
  }
  EXPECT_TRUE(list.Items(3).Checked);
}

// Only the list makes a path or puts one into an entry: a path made from a caller's
// string would dangle once the string is gone.
static_assert(!std::is_constructible_v<TTWPath, std::string>);
static_assert(!std::is_constructible_v<TTWPath, const char*>);
static_assert(!std::is_assignable_v<TTWPath&, const TTWPath&>);
static_assert(std::is_copy_constructible_v<TTWPath>);

TEST(FilePath, DefaultIsTheEmptyText) {
  const TTWPath p;
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(p.size(), 0u);
  ASSERT_NE(p.c_str(), nullptr);
  EXPECT_STREQ(p.c_str(), "");
  EXPECT_TRUE(p == "");
  EXPECT_TRUE(p == std::string());
  EXPECT_TRUE(p < "a");
}

TEST(FilePath, ComparesAndConvertsLikeItsText) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  list.Add("C:\\b", 0, 0, 0, TTWFileId{1, 1});
  list.Add("C:\\b", 0, 0, 0, TTWFileId{1, 2});
  const TTWPath& p = list.Items(0).Path;
  struct Case {
    const char* Other;
    int Order;  // of p against Other
  } cases[] = {
      {"C:\\b", 0}, {"C:\\a", 1}, {"C:\\c", -1}, {"C:\\b\\x", -1}, {"C:", 1}, {"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Other);
    const std::string str = c.Other;
    const std::string_view view = c.Other;
    EXPECT_EQ(p == c.Other, c.Order == 0);
    EXPECT_EQ(p == str, c.Order == 0);
    EXPECT_EQ(p == view, c.Order == 0);
    EXPECT_EQ(c.Other == p, c.Order == 0);
    EXPECT_EQ(str == p, c.Order == 0);
    EXPECT_EQ(p != str, c.Order != 0);
    EXPECT_EQ(p < c.Other, c.Order < 0);
    EXPECT_EQ(p < str, c.Order < 0);
    EXPECT_EQ(p < view, c.Order < 0);
    EXPECT_EQ(str<p, c.Order> 0);
    EXPECT_EQ(p > view, c.Order > 0);
  }
  // Against another entry's path: the texts count, not where they are kept.
  const TTWPath& q = list.Items(1).Path;
  EXPECT_NE(p.c_str(), q.c_str());
  EXPECT_TRUE(p == q);
  EXPECT_FALSE(p < q);

  const std::string& asString = p;  // what readers that want a std::string do
  EXPECT_EQ(asString, "C:\\b");
  const std::string_view asView = p;
  EXPECT_EQ(asView.data(), p.c_str());
  EXPECT_EQ(p.str(), "C:\\b");
  EXPECT_EQ(testing::PrintToString(p), "C:\\b");
}

TEST(FileList, RecordsEveryField) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  ASSERT_TRUE(list.Add("C:\\Temp\\sub", 0, TW_KIND_DIRECTORY, 16, TTWFileId{7, 9}));
  const TTWRecordFile& e = list.Items(0);
  EXPECT_FALSE(e.Deleted);
  EXPECT_EQ(e.Path, "C:\\Temp\\sub");
  EXPECT_EQ(e.Kind, TW_KIND_DIRECTORY);
  EXPECT_EQ(e.Group, 16);
  EXPECT_EQ(e.Id, (TTWFileId{7, 9}));
}

// Two steps of a search can reach one object (a *.tmp in the Temp folder is a search
// hit and part of the temporary folder): it is listed once, by the first, so that it
// is counted and deleted once.
TEST(FileList, ListsEachObjectOnce) {
  struct Case {
    const char* Name;
    const char* First;
    TTWFileId FirstId;
    const char* Second;
    TTWFileId SecondId;
    bool SecondListed;
  } cases[] = {
      {"same object, another spelling",
       "C:\\windows\\temp\\x.tmp",
       {3, 40},
       "C:\\windows\\Temp\\x.tmp",
       {3, 40},
       false},
      {"same object, same path", "C:\\t\\a.tmp", {3, 41}, "C:\\t\\a.tmp", {3, 41}, false},
      {"another object at the same path", "C:\\t\\a.tmp", {3, 41}, "C:\\t\\a.tmp", {3, 42}, true},
      {"another device", "C:\\t\\a.tmp", {3, 41}, "D:\\t\\a.tmp", {4, 41}, true},
      {"no identity: the path in any case", "C:\\t\\a.tmp", {}, "c:\\T\\A.TMP", {}, false},
      {"no identity: another path", "C:\\t\\a.tmp", {}, "C:\\t\\b.tmp", {}, true},
      {"identity on one side only", "C:\\t\\a.tmp", {3, 41}, "C:\\t\\a.tmp", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTWRecordConfig s = Settings({});
    TTWFileList list(s);
    ASSERT_TRUE(list.Add(c.First, 10, TW_KIND_FILE, 0, c.FirstId));
    EXPECT_EQ(list.Add(c.Second, 10, TW_KIND_FILE, 16, c.SecondId), c.SecondListed);
    ASSERT_EQ(list.Count(), c.SecondListed ? 2 : 1);
    EXPECT_EQ(list.Items(0).Group, 0);  // the first finding stays as it was
  }
  // Many objects: the index grows and still finds every one.
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  const int n = 20000;
  for (int i = 0; i < n; ++i)
    ASSERT_TRUE(list.Add("C:\\f" + std::to_string(i), i, 0, 0, TTWFileId{1, 1000u + i}));
  for (int i = 0; i < n; ++i) {
    EXPECT_FALSE(list.Add("C:\\g" + std::to_string(i), i, 0, 16, TTWFileId{1, 1000u + i}));
    EXPECT_FALSE(list.Add("c:\\F" + std::to_string(i), i, 0, 16, TTWFileId{1, 1000u + i}));
  }
  EXPECT_EQ(list.Count(), n);
}

TEST(FileList, KeepsTheWholeSize) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  list.Add("C:\\big", 3 * GiB, 0, 0);
  list.Add("C:\\bigger", 4 * GiB + 10, 0, 0);
  EXPECT_EQ(list.Items(0).Size, 3221225472);
  EXPECT_EQ(list.Items(1).Size, 4 * GiB + 10);
}

TEST(FileList, FileExceptionsTestTheLastComponent) {
  const TTWRecordConfig s = Settings({"INFO2", "OPA??.bak"});
  TTWFileList list(s);
  struct Case {
    const char* Path;
    bool Accepted;
  } cases[] = {
      {"C:\\RECYCLER\\S-1-5\\info2", false},  // case ignored
      {"C:\\RECYCLER\\S-1-5\\INFO2", false},
      {"C:info2", false},          // drive-relative: the text after the colon
      {"INFO2", false},            // no separator at all
      {"C:\\INFO2\\x.tmp", true},  // only the last component counts
      {"C:\\RECYCLER\\info2.old", true},
      {"C:\\Windows\\opa12.BAK", false},
      {"C:\\Windows\\opa1.bak", true},
      {"C:\\", true},  // empty last component
  };
  for (const Case& c : cases) {
    const int before = list.Count();
    EXPECT_EQ(list.Accepts(c.Path), c.Accepted) << c.Path;
    EXPECT_EQ(list.Add(c.Path, 1, TW_KIND_DIRECTORY, 0), c.Accepted) << c.Path;
    EXPECT_EQ(list.Count(), before + (c.Accepted ? 1 : 0)) << c.Path;
  }
}

TEST(FileList, MalformedExceptionFailsCreation) {
  const TTWRecordConfig s = Settings({"*.bak", "[abc"});
  try {
    TTWFileList list(s);
    FAIL();
  } catch (const EMaskException& e) {
    EXPECT_STREQ(e.what(), "'[abc' is an invalid mask at (5)");
  }
}

TEST(FileList, TicksOnlyWhenTheReviewDialogIsOff) {
  TTWRecordConfig s = Settings({}, 1);
  TTWFileList list(s);
  list.Add("C:\\a", 0, 0, 0);
  s.DeleteFiles.ConformationDialog = 0;  // read at each Add
  list.Add("C:\\b", 0, 0, 0);
  s.DeleteFiles.ConformationDialog = 2;  // any non-zero byte is on
  list.Add("C:\\c", 0, 0, 0);
  EXPECT_FALSE(list.Items(0).Checked);
  EXPECT_TRUE(list.Items(1).Checked);
  EXPECT_FALSE(list.Items(2).Checked);
}

TEST(FileList, IndexOutsideTheEntriesIsAContractFailure) {
  const TTWRecordConfig s = Settings({});
  TTWFileList list(s);
  list.Add("C:\\a", 0, 0, 0);
  EXPECT_THROW(list.Items(1), EAssertionFailed);
  EXPECT_THROW(list.Items(-1), EAssertionFailed);
  const TTWFileList& view = list;
  EXPECT_THROW(view.Items(1), EAssertionFailed);
}

class LookupPlatform : public TTWNullPlatform {
 public:
  bool FindOne(const std::string& Path, TTWFindData& Data) override {
    auto it = Objects.find(Path);
    if (it == Objects.end()) return false;
    Data = it->second;
    return true;
  }
  std::map<std::string, TTWFindData> Objects;
};

TEST(FileList, AddFileRecordsWhatTheLookupFinds) {
  LookupPlatform p;
  p.Objects["C:\\Users\\t\\index.dat"] = {
      "index.dat", FILE_ATTRIBUTE_ARCHIVE, 4 * GiB + 10, {3, 44}, true};
  p.Objects["C:\\Users\\t\\Cookies"] = {"Cookies", FILE_ATTRIBUTE_DIRECTORY, 0, {3, 45}, true};
  p.Objects["C:\\RECYCLER\\INFO2"] = {"INFO2", FILE_ATTRIBUTE_HIDDEN, 20, {3, 46}, true};
  ScopedPlatform scoped(p);
  const TTWRecordConfig s = Settings({"INFO2"}, 0);
  TTWFileList list(s);

  list.AddFile("C:\\Users\\t\\missing.dat", 1);
  EXPECT_EQ(list.Count(), 0);
  list.AddFile("C:\\RECYCLER\\INFO2", 18);  // an exception
  EXPECT_EQ(list.Count(), 0);

  list.AddFile("C:\\Users\\t\\index.dat", 2);
  list.AddFile("C:\\Users\\t\\Cookies", 1);
  ASSERT_EQ(list.Count(), 2);
  const TTWRecordFile& f = list.Items(0);
  EXPECT_EQ(f.Path, "C:\\Users\\t\\index.dat");
  EXPECT_EQ(f.Size, 4 * GiB + 10);
  EXPECT_EQ(f.Kind, TW_KIND_FILE);
  EXPECT_EQ(f.Group, 2);
  EXPECT_EQ(f.Id, (TTWFileId{3, 44}));
  EXPECT_TRUE(f.Checked);
  // A directory found this way is recorded as a file with the size reported for it.
  EXPECT_EQ(list.Items(1).Kind, TW_KIND_FILE);
  EXPECT_EQ(list.Items(1).Size, 0);
  EXPECT_EQ(list.Items(1).Id, (TTWFileId{3, 45}));
}

}  // namespace
