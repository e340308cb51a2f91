// Texts from disk and from files (names, masks, settings) as the user is shown them. A
// name may hold characters that are not seen but change what is seen: a right-to-left
// override shows "rtl\u202egnp.tmp" as "rtlpmt.png". Those are shown as their code
// ("\u202e"), so the user sees the real name of what is deleted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether the code point is an invisible formatting character that reorders or hides
// text: bidirectional controls (U+061C, U+200E/F, U+202A-U+202E, U+2066-U+2069), zero
// width and joining characters (U+200B-U+200D, U+2060-U+2064, U+FEFF), and the other
// format characters of that kind (U+180E, U+206A-U+206F, U+FFF9-U+FFFB).
bool IsHiddenFormatCharacter(uint32_t Code);

// UTF-8 Text with every such character written as "\uXXXX"; everything else (invalid
// bytes included) is left for the caller's own rules.
std::string ShowHiddenFormatCharacters(std::string_view Text);

// Text for a window, from a file or the disk (a host folder, a system's name): control
// characters, DEL, C1 controls and bytes that are not well-formed UTF-8 as \xNN, one per
// byte, and the hidden formatting characters as \uXXXX. What is left is printable.
std::string ShownText(std::string_view Text);
