#include "app/tw_shown_text.h"

#include <cstdio>

// Every listed code point is at least 0x80 and at most 0xFFFB, so it needs two or three UTF-8
// bytes and fits four hex digits.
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
    // A four-byte sequence keeps n at 1, so its bytes are copied one at a time, unchanged.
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

namespace {

// The length of the well-formed UTF-8 sequence at Text[I] and its code point; 0 when the
// bytes there are not one (a stray byte, an overlong form, a surrogate, a cut sequence).
size_t Utf8Sequence(std::string_view Text, size_t I, uint32_t& Code) {
  const auto Byte = [&](size_t K) { return static_cast<unsigned char>(Text[I + K]); };
  const unsigned char C = Byte(0);
  size_t N = 0;
  uint32_t Min = 0;
  if (C < 0x80) {
    Code = C;
    return 1;
  } else if ((C & 0xE0) == 0xC0) {
    N = 2, Code = C & 0x1Fu, Min = 0x80;
  } else if ((C & 0xF0) == 0xE0) {
    N = 3, Code = C & 0x0Fu, Min = 0x800;
  } else if ((C & 0xF8) == 0xF0) {
    N = 4, Code = C & 0x07u, Min = 0x10000;
  } else {
    return 0;
  }
  if (I + N > Text.size()) return 0;
  for (size_t K = 1; K < N; ++K) {
    if ((Byte(K) & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (Byte(K) & 0x3Fu);
  }
  // Min rejects overlong forms: C0 80 decodes to 0, below 0x80, so it fails.
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return N;
}

void AppendCode(std::string& Out, const char* Prefix, unsigned Code, int Digits) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%s%0*x", Prefix, Digits, Code);
  Out += Buf;
}

}  // namespace

std::string ShownText(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    uint32_t Code = 0;
    size_t N = Utf8Sequence(Text, I, Code);
    // Control covers ill-formed bytes, C0 controls, DEL and C1 controls: "a\tb" becomes "a\x09b".
    const bool Control = N == 0 || Code < 0x20 || Code == 0x7F || (Code >= 0x80 && Code <= 0x9F);
    // After an ill-formed byte decoding resumes at the next byte, so a cut "E2 80" becomes
    // "\xe2\x80" over two passes.
    if (N == 0) N = 1;
    if (Control) {
      for (size_t K = 0; K < N; ++K)
        AppendCode(Out, "\\x", static_cast<unsigned char>(Text[I + K]), 2);
    } else if (IsHiddenFormatCharacter(Code)) {
      AppendCode(Out, "\\u", Code, 4);
    } else {
      Out.append(Text.data() + I, N);
    }
    I += N;
  }
  return Out;
}
