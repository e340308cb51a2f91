/*
 * Maps language menu positions to their items, and codes back to positions, falling back to
 * English for any index out of range or any unlisted code.
 */
#include "app/tw_languages.h"

namespace {

const TTWLanguageItem kItems[TW_LANGUAGE_COUNT] = {
    {"miDutch", "Dutch", "nl"},   {"miEnglish", "English", "en"},   {"miFrench", "French", "fr"},
    {"miGerman", "German", "de"}, {"miJapanese", "Japanese", "ja"}, {"miTurkish", "Turkish", "tr"},
};
// English's position in kItems above.
constexpr int kEnglish = 1;

}  // namespace

const TTWLanguageItem& LanguageItem(int Index) {
  return kItems[Index >= 0 && Index < TW_LANGUAGE_COUNT ? Index : kEnglish];
}

int LanguageItemFor(const std::string& Code) {
  for (int I = 0; I < TW_LANGUAGE_COUNT; ++I)
    if (Code == kItems[I].Code) return I;
  return kEnglish;
}
