// The path of a found entry: a read-only view of a NUL-terminated text that the found
// list keeps for its whole life. Pointer and 32-bit length, so that an entry stays small
// and its path costs no block of its own.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class TTWFileList;

class TTWPath {
 public:
  // The empty text; c_str() is never null.
  TTWPath() noexcept = default;
  TTWPath(const TTWPath&) noexcept = default;

  const char* c_str() const noexcept { return FText; }
  const char* data() const noexcept { return FText; }
  size_t size() const noexcept { return FSize; }
  size_t length() const noexcept { return FSize; }
  bool empty() const noexcept { return FSize == 0; }
  std::string_view view() const noexcept { return {FText, FSize}; }
  std::string str() const { return std::string(FText, FSize); }

  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return str(); }

  friend bool operator==(const TTWPath& A, const TTWPath& B) noexcept {
    return A.view() == B.view();
  }
  friend bool operator==(const TTWPath& A, std::string_view B) noexcept { return A.view() == B; }
  friend bool operator==(const TTWPath& A, const std::string& B) noexcept {
    return A.view() == std::string_view(B);
  }
  friend bool operator==(const TTWPath& A, const char* B) noexcept {
    return A.view() == std::string_view(B);
  }
  friend std::strong_ordering operator<=>(const TTWPath& A, const TTWPath& B) noexcept {
    return A.view() <=> B.view();
  }
  friend std::strong_ordering operator<=>(const TTWPath& A, std::string_view B) noexcept {
    return A.view() <=> B;
  }
  friend std::strong_ordering operator<=>(const TTWPath& A, const std::string& B) noexcept {
    return A.view() <=> std::string_view(B);
  }
  friend std::strong_ordering operator<=>(const TTWPath& A, const char* B) noexcept {
    return A.view() <=> std::string_view(B);
  }
  // For test failure messages and logs.
  friend std::ostream& operator<<(std::ostream& Out, const TTWPath& Path);

 private:
  // Only the list makes or replaces a path: the text must live as long as the entry.
  friend class TTWFileList;
  TTWPath(const char* Text, uint32_t Size) noexcept : FText(Text), FSize(Size) {}
  TTWPath& operator=(const TTWPath&) noexcept = default;

  const char* FText = "";
  uint32_t FSize = 0;
};
