/*
 * Tests the translation layer: choosing the language from LANG or the user locale, finding and
 * reading compiled .mo catalogs through the host platform, and the plural rules. TLocalePlatform
 * stands in for the host, serving catalog bytes from a map and recording every path that was asked
 * for. MakeCatalog builds those bytes in the msgfmt layout. Language, catalog and handler are
 * process-wide state, so the I18n fixture resets them before and after each test. Catalogs are
 * opened on the first lookup after a language change. TLatin1Platform checks that translations,
 * untranslated texts and system texts all reach the program in one form, either 8-bit text or
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/tw_plural.h"
#include "support/null_platform.h"

namespace {

class TLocalePlatform : public TTWNullPlatform {
 public:
  // Only LANG is answered; every other variable reads as empty, so detection cannot pick up
  // variables from the machine running the test.
  std::string GetEnvironmentVariable(const std::string& Name) override {
    return Name == "LANG" ? Lang : std::string();
  }
  bool GetUserLocale(std::string& Language, std::string& Country) override {
    // Without HasLocale the host reports no user locale, leaving LANG or the "C" default as the
    // only sources.
    if (!HasLocale) return false;
    Language = LocaleLanguage;
    Country = LocaleCountry;
    return true;
  }
  bool ReadWholeFile(const std::string& HostPath, std::string& Data) override {
    // Every path is recorded, misses included, so tests can check which catalog files a lookup
    // tried and that none lies outside the locale folder.
    Asked.push_back(HostPath);
    auto it = Files.find(HostPath);
    if (it == Files.end()) return false;
    Data = it->second;
    return true;
  }
  std::string Lang;
  bool HasLocale = false;
  std::string LocaleLanguage, LocaleCountry;
  std::map<std::string, std::string> Files;
  std::vector<std::string> Asked;
};

// A header whose Content-Type declares UTF-8, which the layer requires before it uses a catalog's
// translations.
const char* const kUtf8Header =
    "Project-Id-Version: tidewell\nMIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";

// Writes V as four bytes, low byte first unless Big; 0x01020304 becomes 04 03 02 01, or 01 02 03
// 04 with Big.
void Put32(std::string& Out, uint32_t V, bool Big) {
  for (int i = 0; i < 4; ++i) {
    int shift = Big ? 24 - 8 * i : 8 * i;
    Out += static_cast<char>((V >> shift) & 0xFF);
  }
}

// A compiled catalog in the layout msgfmt writes (no hash table).
std::string MakeCatalog(std::vector<std::pair<std::string, std::string>> Entries,
                        const std::string& Header = kUtf8Header, bool Big = false) {
  // The header is the entry whose original is empty; sorting by original puts it first and orders
  // the originals the way msgfmt lays them out.
  Entries.emplace_back("", Header);
  std::sort(Entries.begin(), Entries.end());
  const uint32_t n = static_cast<uint32_t>(Entries.size());
  // The header is seven 32-bit words, 28 bytes, and each table holds n pairs of 8 bytes (length,
  // offset). For n = 3, the originals start at 28, the translations at 52 and the strings at 76.
  const uint32_t originals = 28, translations = originals + 8 * n;
  uint32_t data = translations + 8 * n;
  std::string head, tables, strings;
  Put32(head, 0x950412de, Big);
  Put32(head, 0, Big);
  Put32(head, n, Big);
  Put32(head, originals, Big);
  Put32(head, translations, Big);
  Put32(head, 0, Big);
  Put32(head, data, Big);
  std::string orig_table, trans_table;
  for (const auto& e : Entries) {
    Put32(orig_table, static_cast<uint32_t>(e.first.size()), Big);
    // Offsets count from the start of the file; each string gets a NUL after it, and the length
    // excludes that NUL.
    Put32(orig_table, data + static_cast<uint32_t>(strings.size()), Big);
    strings += e.first + '\0';
  }
  for (const auto& e : Entries) {
    Put32(trans_table, static_cast<uint32_t>(e.second.size()), Big);
    Put32(trans_table, data + static_cast<uint32_t>(strings.size()), Big);
    strings += e.second + '\0';
  }
  return head + orig_table + trans_table + strings;
}

// Catalog paths follow the pattern locale/<code>/LC_MESSAGES/default.mo under the program's
// folder.
const std::string kGermanPath = "/opt/tidewell/locale/de/LC_MESSAGES/default.mo";
const std::string kAustrianPath = "/opt/tidewell/locale/de_AT/LC_MESSAGES/default.mo";
const std::string kFrenchPath = "/opt/tidewell/locale/fr/LC_MESSAGES/default.mo";

class I18n : public ::testing::Test {
 protected:
  // The language, catalog and problem handler outlive a test, so they are reset on entry and again
  // on exit.
  I18n() { ResetTranslationLayer(); }
  ~I18n() override {
    SetLocalisationProblemHandler(nullptr);
    ResetTranslationLayer();
  }
  // P is declared before Scope, so P already exists when Scope installs it and is destroyed only
  // after Scope is gone.
  TLocalePlatform P;
  ScopedPlatform Scope{P};
};

TEST_F(I18n, EnvironmentLanguage) {
  const struct {
    const char* Lang;
    bool HasLocale;
    const char* Language;
    const char* Country;
    const char* Expected;
  } cases[] = {
      {"de_DE.UTF-8", true, "fr", "FR", "de_DE"},
      {"tr_TR", false, "", "", "tr_TR"},
      {"ja", false, "", "", "ja"},
      {"fr_FR@euro", false, "", "", "fr_FR"},
      {"de_DE.ISO-8859-15@euro", false, "", "", "de_DE"},
      {"C.UTF-8", false, "", "", "C"},
      {"", true, "de", "AT", "de_AT"},
      {"", true, "no", "NO", "nb_NO"},
      {"", true, "pt", "", "pt"},
      {".UTF-8", true, "nl", "BE", "nl_BE"},
      {"", true, "", "US", "C"},
      {"", false, "", "", "C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LANG=") + c.Lang + " locale " + c.Language + "_" + c.Country);
    // LANG wins over the user locale, and its code set (.UTF-8) and modifier (@euro) are cut off.
    // An empty or emptied LANG falls back to the locale, where "no" becomes "nb" and a missing
    // country leaves the language alone. With no language at all the result is "C".
    P.Lang = c.Lang;
    P.HasLocale = c.HasLocale;
    P.LocaleLanguage = c.Language;
    P.LocaleCountry = c.Country;
    EXPECT_EQ(DetectEnvironmentLanguage(), c.Expected);
  }
}

TEST_F(I18n, CurrentLanguageIsDetectedOnceAndCanBeSet) {
  P.Lang = "tr_TR.UTF-8";
  EXPECT_EQ(CurrentLanguage(), "tr_TR");
  P.Lang = "fr_FR";
  // The first call caches the detected code, so a later change of LANG goes unseen until
  // UseLanguage("") asks for detection again.
  EXPECT_EQ(CurrentLanguage(), "tr_TR") << "the environment is read on first use only";
  UseLanguage("de");
  EXPECT_EQ(CurrentLanguage(), "de");
  UseLanguage("pt");
  EXPECT_EQ(CurrentLanguage(), "pt");
  UseLanguage("");
  EXPECT_EQ(CurrentLanguage(), "fr_FR") << "an empty code detects again";
}

TEST_F(I18n, LooksUpTheCatalogOfTheLanguageThenOfItsFirstTwoLetters) {
  P.Files[kGermanPath] = MakeCatalog({{"Finished", "Fertig"}, {"Canceled", "Abgebrochen"}});
  P.Files[kAustrianPath] = MakeCatalog({{"Finished", "Erledigt"}});
  P.Files[kFrenchPath] = MakeCatalog({{"Finished", "Termin\xc3\xa9"}});

  const struct {
    const char* Code;
    const char* Finished;
    const char* Canceled;
  } cases[] = {
      {"de", "Fertig", "Abgebrochen"},      {"de_DE", "Fertig", "Abgebrochen"},  // only "de" exists
      {"de_AT", "Erledigt", "Canceled"},  // no fallback for a missing text
      {"fr", "Termin\xc3\xa9", "Canceled"}, {"pt", "Finished", "Canceled"},
      {"C", "Finished", "Canceled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    // "de_DE" finds no folder of its own and uses "de". "de_AT" uses its own catalog, and a text
    // missing there stays English instead of coming from "de". "pt" and "C" have no catalog.
    UseLanguage(c.Code);
    EXPECT_EQ(Translate("Finished"), c.Finished);
    EXPECT_EQ(Translate("Canceled"), c.Canceled);
    EXPECT_EQ(Translate("MB"), "MB");
  }
}

// A code as a locale spells it, with a code set or a modifier: its own folder if there
// is one, else the two-letter one; the check on the code applies to each folder tried.
TEST_F(I18n, ALocaleSpelledCodeFallsBackToItsFirstTwoLetters) {
  P.Files[kGermanPath] = MakeCatalog({{"Finished", "Fertig"}});
  P.Files["/opt/tidewell/locale/fr_FR.UTF-8/LC_MESSAGES/default.mo"] =
      MakeCatalog({{"Finished", "Fini"}});
  const struct {
    const char* Code;
    const char* Finished;
  } cases[] = {
      {"de_DE.UTF-8", "Fertig"}, {"de_DE@euro", "Fertig"}, {"de.ISO-8859-1", "Fertig"},
      {"de/../x", "Fertig"},     {"fr_FR.UTF-8", "Fini"},  {"fr_FR", "Finished"},
      {"..", "Finished"},        {"..de", "Finished"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    UseLanguage(c.Code);
    EXPECT_EQ(Translate("Finished"), c.Finished);
  }
  // "de/../x" falls back to "de" without its own folder being tried, since no asked path contains
  // "/../".
  for (const std::string& path : P.Asked) EXPECT_EQ(path.find("/../"), std::string::npos) << path;
}

TEST_F(I18n, TheCatalogIsOpenedOnTheFirstLookupAfterAChange) {
  P.Files[kGermanPath] = MakeCatalog({{"Finished", "Fertig"}});
  UseLanguage("de");
  // UseLanguage alone reads nothing; the file is first asked for by the Translate below, and the
  // second lookup reuses the loaded catalog.
  EXPECT_TRUE(P.Asked.empty());
  EXPECT_EQ(Translate("Finished"), "Fertig");
  EXPECT_EQ(Translate("Finished"), "Fertig");
  EXPECT_EQ(P.Asked, (std::vector<std::string>{kGermanPath}));
  UseLanguage("de");  // no change: nothing to reopen
  Translate("Finished");
  EXPECT_EQ(P.Asked.size(), 1u);
}

TEST_F(I18n, LineBreaks) {
  // "Plural" maps to a translation with two NUL-separated forms; Translate returns the first one.
  P.Files[kGermanPath] = MakeCatalog({{"One\nTwo", "Eins\nZwei"},
                                      {"A\nB", "X\r\nY\n"},
                                      {"\nLead", "\nVorne"},
                                      {"Plural", std::string("Einzahl\0Mehrzahl", 16)}});
  UseLanguage("de");
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"One\r\nTwo", "Eins\r\nZwei"},  // CR removed before the lookup
      {"One\nTwo", "Eins\r\nZwei"},   {"One\r\r\nTwo", "Eins\r\nZwei"},
      {"A\nB", "X\r\nY\r\n"},  // an existing CR LF is kept as it is
      {"\nLead", "\r\nVorne"},        {"Plural", "Einzahl"},
      {"Two\nOne", "Two\nOne"},  // untranslated: the text itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Translate(c.Text), c.Expected);
  }
}

TEST_F(I18n, ACatalogThatIsNotUtf8TurnsTranslationsOff) {
  P.Files[kGermanPath] =
      MakeCatalog({{"Finished", "Fertig"}}, "Content-Type: text/plain; charset=ISO-8859-1\n");
  P.Files[kFrenchPath] = MakeCatalog({{"Finished", "Fini"}});
  std::vector<std::pair<std::string, std::string>> told;
  // The handler collects the problem reports; the checks below expect exactly one message, for the
  // German catalog.
  SetLocalisationProblemHandler(
      [&](const std::string& Title, const std::string& Text) { told.emplace_back(Title, Text); });

  UseLanguage("de_DE");
  EXPECT_EQ(Translate("Finished"), "Finished");
  EXPECT_EQ(Translate("Finished"), "Finished");
  UseLanguage("fr");
  // Once a catalog without UTF-8 has been seen, translation stays off for the process even though
  // the French catalog is valid.
  EXPECT_EQ(Translate("Finished"), "Finished") << "off for the rest of the process";
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, "Localization problem");
  EXPECT_EQ(told[0].second, "The translation for the language code de_DE (in " + kGermanPath +
                                ") does not have charset=utf-8 in its Content-Type. "
                                "Translations are turned off.");
}

TEST_F(I18n, CatalogHeaderVariants) {
  const struct {
    const char* Name;
    std::string Catalog;
    const char* Expected;
  } cases[] = {
      {"charset in other case",
       MakeCatalog({{"Finished", "Fertig"}}, "Content-Type: text/plain; CHARSET=utf-8\n"),
       "Fertig"},
      {"big-endian file", MakeCatalog({{"Finished", "Fertig"}}, kUtf8Header, true), "Fertig"},
      {"charset elsewhere than Content-Type",
       MakeCatalog({{"Finished", "Fertig"}}, "X-Note: charset=utf-8\nContent-Type: text/plain\n"),
       "Finished"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each variant starts from a reset layer, since a catalog already loaded for "de" would
    // otherwise be kept.
    ResetTranslationLayer();
    P.Files[kGermanPath] = c.Catalog;
    UseLanguage("de");
    EXPECT_EQ(Translate("Finished"), c.Expected);
  }
}

TEST_F(I18n, DamagedCatalogsGiveTheEnglishText) {
  const std::string good = MakeCatalog({{"Finished", "Fertig"}, {"Canceled", "Abgebrochen"}});
  std::vector<std::string> bad;
  // Every prefix of a valid catalog, from empty up to one byte short.
  for (size_t cut = 0; cut < good.size(); ++cut) bad.push_back(good.substr(0, cut));
  std::string huge_count = good;
  // Bytes 8 to 11 are the entry count, so this claims far more entries than the file holds.
  huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = '\xff';
  bad.push_back(huge_count);
  std::string wild_offset = good;
  // Bytes 12 to 14 lie in the offset of the originals table, pushing it far past the end of the
  // file.
  wild_offset[12] = wild_offset[13] = wild_offset[14] = '\xff';
  bad.push_back(wild_offset);
  std::string wild_string = good;
  // Bytes 28 + 4 onward are the offset of the first original string, so that string points outside
  // the file.
  wild_string[28 + 4] = wild_string[28 + 5] = wild_string[28 + 6] = '\x7f';
  bad.push_back(wild_string);
  std::string new_major = good;
  // Byte 6 lies in the upper half of the revision word, giving a major revision other than 0.
  new_major[6] = '\x05';
  bad.push_back(new_major);
  bad.push_back(std::string(64, '\0'));

  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE("damaged catalog " + std::to_string(i));
    ResetTranslationLayer();
    P.Files[kGermanPath] = bad[i];
    UseLanguage("de");
    std::string finished = Translate("Finished");
    // Some damage leaves the Finished entry readable, so either answer passes; what matters is
    // that the lookup returns and falls back to the English text.
    EXPECT_TRUE(finished == "Finished" || finished == "Fertig") << finished;
    EXPECT_EQ(Translate("Options"), "Options");
  }
}

TEST_F(I18n, ACodeThatLeavesTheLocaleFolderOpensNoFile) {
  P.Files["/opt/tidewell/locale/../../../tmp/x/LC_MESSAGES/default.mo"] =
      MakeCatalog({{"Finished", "pwned"}});
  for (const char* code : {"../../../tmp/x", "de/../..", "de\\..", "C:", ""}) {
    SCOPED_TRACE(code);
    // An empty code would mean "detect again", so a code with a space stands in for an invalid one
    // in that case.
    UseLanguage(std::string(code).empty() ? "x y" : code);
    EXPECT_EQ(Translate("Finished"), "Finished");
  }
  // None of these codes may lead to a path containing "..", whatever the result of the lookup.
  for (const std::string& path : P.Asked) EXPECT_EQ(path.find(".."), std::string::npos) << path;
  EXPECT_EQ(CatalogFileName("nl"), "/opt/tidewell/locale/nl/LC_MESSAGES/default.mo");
}

}  // namespace

namespace {

TEST_F(I18n, EntriesThatShareTheirBytesClaimNoMoreThanTheFile) {
  // 2,000 entries whose translations all point at one 4 KB text: read naively, a file of
  // 20 KB would hold 8 MB of texts.
  const std::string text(4096, 'x');
  // The ids' lengths (1 to 64) and starts (0 to 1023) repeat with period 1024, so the 2,000
  // entries hold 1,024 distinct ids, all inside the one text.
  const uint32_t n = 2000, originals = 28, translations = originals + 8 * n;
  const uint32_t data = translations + 8 * n;
  std::string mo, ids;
  for (uint32_t v : {0x950412deu, 0u, n, originals, translations, 0u, data}) Put32(mo, v, false);
  for (uint32_t i = 0; i < n; ++i) {
    Put32(mo, 1 + i % 64, false);  // ids: distinct starts and lengths within the text
    Put32(mo, data + i % 1024, false);
  }
  for (uint32_t i = 0; i < n; ++i) {
    Put32(mo, static_cast<uint32_t>(text.size()), false);
    Put32(mo, data, false);
  }
  mo += text;
  TTWCatalog entries;
  std::string header;
  ASSERT_TRUE(ReadMoCatalog(mo, entries, header));
  size_t total = 0;
  for (const auto& [id, translation] : entries) total += id.size() + translation.size();
  // Counting every id and translation, the entries kept must take no more bytes than the catalog
  // itself; sharing must not multiply the data.
  EXPECT_LE(total, mo.size());
  EXPECT_FALSE(entries.empty());
}

TEST_F(I18n, TranslationsThatAreNotUtf8ReachTheProgramReplaced) {
  const struct {
    std::string Translation;
    std::string Shown;
  } cases[] = {
      {"Gr\xc3\xb6\xc3\x9f"
       "e",
       "Gr\xc3\xb6\xc3\x9f"
       "e"},  // valid: unchanged
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},                       // a stray byte
      {"a\xc3", "a\xef\xbf\xbd"},  // cut at the end
      {"\xe6\x97"
       "x",
       "\xef\xbf\xbd"
       "x"},                                                     // one mark for a cut sequence
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // > U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                                  // outside the BMP
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    ResetTranslationLayer();
    P.Files[kGermanPath] = MakeCatalog({{"Text", c.Translation}});
    UseLanguage("de");
    // Each stray byte, or each cut multi-byte sequence, becomes one replacement mark. Overlong
    // forms, surrogates and code points above U+10FFFF lose every byte to a mark of its own.
    EXPECT_EQ(Translate("Text"), c.Shown);
  }
}

// Plural forms: the catalog's rule picks the form for the number; without a catalog, a
// rule or an entry, English picks between the two texts.
TEST_F(I18n, TranslatePluralTakesTheFormTheCatalogsRuleGives) {
  // A three-form rule: 1 takes form 0, numbers ending in 2 to 4 outside 12 to 14 take form 1, and
  // the rest take form 2.
  const std::string Rule =
      "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
      "(n%100<10 || n%100>=20) ? 1 : 2);\n";
  // A plural original is singular NUL plural, and its translation holds the forms separated by
  // NULs; "%d F\0\0" leaves forms 1 and 2 empty.
  P.Files[kGermanPath] =
      MakeCatalog({{std::string("%d entry\0%d entries", 19), std::string("%d A\0%d B\0%d C", 14)},
                   {std::string("%d file\0%d files", 17), std::string("%d F\0\0", 6)}},
                  std::string(kUtf8Header) + Rule);
  struct {
    uint64_t N;
    const char* Entry;
    const char* File;
  } const Cases[] = {
      {1, "%d A", "%d F"},     {2, "%d B", "%d files"},  {4, "%d B", "%d files"},
      {5, "%d C", "%d files"}, {12, "%d C", "%d files"}, {22, "%d B", "%d files"},
      {0, "%d C", "%d files"},
  };
  UseLanguage("de");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.N);
    EXPECT_EQ(TranslatePlural("%d entry", "%d entries", C.N), C.Entry);
    // A form the catalog left empty is English.
    EXPECT_EQ(TranslatePlural("%d file", "%d files", C.N), C.File);
  }
  // Not in the catalog, or no catalog: English.
  EXPECT_EQ(TranslatePlural("%d day", "%d days", 1), "%d day");
  EXPECT_EQ(TranslatePlural("%d day", "%d days", 3), "%d days");
  UseLanguage("fr");
  // With no French catalog, English applies: form 0 only for 1, so 0 takes the plural text.
  EXPECT_EQ(TranslatePlural("%d entry", "%d entries", 1), "%d entry");
  EXPECT_EQ(TranslatePlural("%d entry", "%d entries", 0), "%d entries");
  // The plural entry is also its singular's plain translation.
  UseLanguage("de");
  // The plural entry is keyed by its singular, so a plain lookup of the singular gives the first
  // form.
  EXPECT_EQ(Translate("%d entry"), "%d A");
}

TEST(PluralRule, ReadsTheRulesOfTheCatalogsAndRefusesWhatItCannotRead) {
  struct {
    const char* Name;
    std::string Value;
    bool Reads;
    std::vector<int> Forms;  // for n = 0, 1, 2, 5, 11, 21, 101
  } const Cases[] = {
      {"germanic", "nplurals=2; plural=(n != 1);", true, {1, 0, 1, 1, 1, 1, 1}},
      {"french", " nplurals=2; plural=(n > 1);", true, {0, 0, 1, 1, 1, 1, 1}},
      {"japanese", "nplurals=1; plural=0;", true, {0, 0, 0, 0, 0, 0, 0}},
      {"no spaces, no last ';'", "nplurals=2;plural=n!=1", true, {1, 0, 1, 1, 1, 1, 1}},
      {"russian",
       "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
       "n%100>=20) ? 1 : 2);",
       true,
       {2, 0, 1, 2, 2, 0, 0}},
      {"arithmetic and negation",
       "nplurals=4; plural=!(n-1) + 2*(n/5) - (n*0);",
       true,
       {0, 1, 0, 2, 0, 0, 0}},
      {"a form beyond nplurals is the first", "nplurals=2; plural=n;", true, {0, 1, 0, 0, 0, 0, 0}},
      {"division by zero is 0", "nplurals=2; plural=n/0 + n%0;", true, {0, 0, 0, 0, 0, 0, 0}},
      {"nesting", "nplurals=2; plural=((((((((((n!=1))))))))));", true, {1, 0, 1, 1, 1, 1, 1}},
      {"nplurals missing", "plural=(n != 1);", false, {}},
      {"nplurals zero", "nplurals=0; plural=0;", false, {}},
      {"nplurals too many", "nplurals=1000; plural=n;", false, {}},
      {"plural missing", "nplurals=2;", false, {}},
      {"unknown variable", "nplurals=2; plural=(m != 1);", false, {}},
      {"unbalanced", "nplurals=2; plural=((n != 1);", false, {}},
      {"trailing words", "nplurals=2; plural=n != 1 x;", false, {}},
      {"a ? without its :", "nplurals=2; plural=n ? 1;", false, {}},
      {"huge number", "nplurals=2; plural=n > 99999999999999999999;", false, {}},
      {"nested too deep",
       "nplurals=2; plural=" + std::string(300, '(') + "n" + std::string(300, ')') + ";",
       false,
       {}},
      {"too long", "nplurals=2; plural=" + std::string(2000, ' ') + "n;", false, {}},
      {"too many nodes",
       "nplurals=2; plural=n" +
           [] {
             std::string S;
             for (int I = 0; I < 200; ++I) S += "+n";
             return S;
           }() +
           ";",
       false,
       {}},
  };
  // The numbers for which each case's Forms are listed, in order.
  const uint64_t Ns[] = {0, 1, 2, 5, 11, 21, 101};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTWPluralRule R;
    EXPECT_EQ(R.Parse(C.Value), C.Reads);
    if (!C.Reads) {
      // The English rule stays.
      EXPECT_EQ(R.FormCount(), 2);
      EXPECT_EQ(R.FormFor(1), 0);
      EXPECT_EQ(R.FormFor(3), 1);
      continue;
    }
    for (size_t I = 0; I < C.Forms.size(); ++I) EXPECT_EQ(R.FormFor(Ns[I]), C.Forms[I]) << Ns[I];
  }
  // Found in a header among other lines, its name in any case.
  EXPECT_EQ(TTWPluralRule::FromHeader("Language: fr\nplural-FORMS: nplurals=2; plural=(n > 1);\n")
                .FormFor(0),
            0);
  // A header without a Plural-Forms line keeps the English rule, so 0 takes form 1.
  EXPECT_EQ(TTWPluralRule::FromHeader("Language: fr\n").FormFor(0), 1);
}

// A host whose 8-bit text is Latin-1, as a Windows code page is: what it lacks is lost.
class TLatin1Platform : public TLocalePlatform {
 public:
  std::string Utf8ToSystemText(const std::string& Utf8) override {
    std::string Out;
    for (size_t I = 0; I < Utf8.size(); ++I) {
      const unsigned char C = static_cast<unsigned char>(Utf8[I]);
      if (C < 0x80) {
        Out += static_cast<char>(C);
      } else if ((C == 0xC2 || C == 0xC3) && I + 1 < Utf8.size()) {
        Out += static_cast<char>(((C & 0x03) << 6) | (Utf8[++I] & 0x3F));
      } else {
        Out += '?';
        while (I + 1 < Utf8.size() && (Utf8[I + 1] & 0xC0) == 0x80) ++I;
      }
    }
    return Out;
  }
  // The reverse mapping: each byte from 0x80 up becomes two bytes, so 0xE9 gives C3 A9.
  std::string SystemTextToUtf8(const std::string& Text) override {
    std::string Out;
    for (char Ch : Text) {
      const unsigned char C = static_cast<unsigned char>(Ch);
      if (C < 0x80) {
        Out += Ch;
      } else {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
      }
    }
    return Out;
  }
};

// Translated and untranslated texts of the program come in one form: the 8-bit text, or
// UTF-8 for a window that shows texts through the wide API; texts of the system join them
// in that form.
TEST(InterfaceTexts, OneFormForTranslationsTheProgramsOwnTextsAndTheSystems) {
  // This test runs outside the I18n fixture, so it resets the layer and installs its own platform
  // itself.
  ResetTranslationLayer();
  TLatin1Platform P;
  ScopedPlatform Scope{P};
  P.Files["/opt/tidewell/locale/ja/LC_MESSAGES/default.mo"] =
      MakeCatalog({{"Finished", "\xe5\xae\x8c\xe4\xba\x86"},
                   {"Size",
                    "Gr\xc3\xb6\xc3\x9f"
                    "e"}});
  UseLanguage("ja");
  const std::string Path = "C:\\caf\xe9.tmp";  // Latin-1, as the system names it
  const struct {
    bool Utf8;
    const char* Finished;
    const char* Size;
    const char* Copyright;  // untranslated, with a character beyond ASCII
    const char* Path;
  } cases[] = {
      {false, "??",
       "Gr\xf6\xdf"
       "e",
       "\xa9 2025", "C:\\caf\xe9.tmp"},
      {true, "\xe5\xae\x8c\xe4\xba\x86",
       "Gr\xc3\xb6\xc3\x9f"
       "e",
       "\xc2\xa9 2025", "C:\\caf\xc3\xa9.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Utf8 ? "UTF-8" : "8-bit text");
    // The same texts are checked in both forms: in 8-bit text, translations are converted down to
    // the system's bytes; in UTF-8, the system's Latin-1 path is converted up.
    SetInterfaceTextsUtf8(c.Utf8);
    EXPECT_EQ(InterfaceTextsUtf8(), c.Utf8);
    EXPECT_EQ(Translate("Finished"), c.Finished);
    EXPECT_EQ(Translate("Size"), c.Size);
    EXPECT_EQ(Translate("\xc2\xa9 2025"), c.Copyright);
    EXPECT_EQ(InterfaceText(Path), c.Path);
    // A message that holds a path holds it in the same form as its words.
    EXPECT_NE(OpenErrorText(Path, "gone").find(std::string("\"") + c.Path + "\""),
              std::string::npos);
  }
  // After a reset the interface form is 8-bit text again, as the closing check shows.
  ResetTranslationLayer();
  EXPECT_FALSE(InterfaceTextsUtf8());
}

}  // namespace
