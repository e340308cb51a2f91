// The items of the main window's language menu: which code each selects and which item
// a code ticks. Their captions are the languages' English names in every language.
#pragma once

#include <string>

struct TTWLanguageItem {
  const char* Name;     // component name
  const char* Caption;  // never translated
  const char* Code;
};

inline constexpr int TW_LANGUAGE_COUNT = 6;
// In the menu's order: Dutch, English, French, German, Japanese, Turkish.
const TTWLanguageItem& LanguageItem(int Index);
// The item SelectLanguage ticks for Code, compared exactly: "de", "ja", "nl", "tr", "fr"
// their own, English for anything else.
int LanguageItemFor(const std::string& Code);
