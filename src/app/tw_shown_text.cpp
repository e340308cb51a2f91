#include "app/tw_shown_text.h"

#include <cstdio>

bool IsHiddenFormatCharacter(uint32_t Code) {
  return Code == 0x061C || Code == 0x180E || (Code >= 0x200B && Code <= 0x200F) ||
         (Code >= 0x202A && Code <= 0x202E) || (Code >= 0x2060 && Code <= 0x2064) ||
         (Code >= 0x2066 && Code <= 0x206F) || Code == 0xFEFF || (Code >= 0xFFF9 && Code <= 0xFFFB);
}

std::string ShowHiddenFormatCharacters(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    // Every character of interest takes two or three bytes; a lead byte that does not
    // start a well-formed sequence is copied as it is.
    size_t n = 1;
    uint32_t code = c;
    if ((c & 0xE0) == 0xC0 && i + 1 < Text.size() && (Text[i + 1] & 0xC0) == 0x80) {
      n = 2;
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(Text[i + 1]) & 0x3Fu);
    } else if ((c & 0xF0) == 0xE0 && i + 2 < Text.size() && (Text[i + 1] & 0xC0) == 0x80 &&
               (Text[i + 2] & 0xC0) == 0x80) {
      n = 3;
      code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(Text[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(Text[i + 2]) & 0x3Fu);
    }
    if (n > 1 && IsHiddenFormatCharacter(code)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code));
      out += buf;
    } else {
      out.append(Text.data() + i, n);
    }
    i += n;
  }
  return out;
}
