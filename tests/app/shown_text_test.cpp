#include "app/tw_shown_text.h"

#include <gtest/gtest.h>

namespace {

// What the windows show of a name: the hidden formatting characters as their code, and
// everything else left as it is (control characters and stray bytes have rules of their
// own in each front end).
TEST(ShownText, HiddenFormatCharactersShowAsTheirCode) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"rtl\xe2\x80\xaegnp.tmp", "rtl\\u202egnp.tmp"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d\xe2\x81\xa0\xef\xbb\xbf",
       "\\u200b\\u200c\\u200d\\u2060\\ufeff"},
      {"\xd8\x9c\xe1\xa0\x8e", "\\u061c\\u180e"},
      {"caf\xc3\xa9 \xe4\xb8\xad.tmp", "caf\xc3\xa9 \xe4\xb8\xad.tmp"},  // visible letters stay
      {"\xe2\x80\x90-\xe2\x80\xa8", "\xe2\x80\x90-\xe2\x80\xa8"},        // a hyphen, a separator
      {"a\x1b\xe2\x80", "a\x1b\xe2\x80"},  // a control and a cut sequence: the caller's rules
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowHiddenFormatCharacters(c.In), c.Out) << c.In;
}

// A host folder or a system's name in a window: nothing of it can hide or reorder what is
// shown, and what is printable stays as it is.
TEST(ShownText, EveryByteThatIsNotPrintableIsShownAsItsCode) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"/mnt/games", "/mnt/games"},
      {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x8e\xae"},
      {"a\nb\tc\x1b[31m", "a\\x0ab\\x09c\\x1b[31m"},
      {"\x7f\xc2\x85", "\\x7f\\xc2\\x85"},  // DEL, a C1 control
      {"\xff\xc3(", "\\xff\\xc3("},         // stray bytes
      {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong slash
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"rtl\xe2\x80\xaegnp.tmp", "rtl\\u202egnp.tmp"},
      {"\xef\xbb\xbfx", "\\ufeffx"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.In), c.Out) << c.In;
}

}  // namespace
