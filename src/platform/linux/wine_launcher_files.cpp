/*
 * Parses three text formats, KeyValues, a block subset of YAML and JSON, into one TConfigTree,
 * then pulls out the few values discovery needs such as library paths, prefixes and names. Nodes
 * sit in a vector and link to children by index through FirstChild, LastChild and NextSibling, so
 * Add appends in constant time and keeps document order; kNone stands for no node, and lookups
 * starting from kNone stay kNone or empty. Each parser starts with Clear, and on any error Fail
 * clears the tree again and writes "line N: reason", so a caller gets either the full tree or only
 * the root.
 */
#include "platform/linux/wine_launcher_files.h"

#include <cstring>
#include <utility>

namespace twl {

namespace {

constexpr uint32_t kNone = TConfigTree::kNone;

// ASCII-only folding: bytes outside A-Z must match exactly.
bool EqualNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'A' && X <= 'Z') X = static_cast<char>(X + 32);
    if (Y >= 'A' && Y <= 'Z') Y = static_cast<char>(Y + 32);
    if (X != Y) return false;
  }
  return true;
}

// Clearing means no partial tree survives an error; returning false lets each parser write "return
// Fail(...)".
bool Fail(TConfigTree& Tree, std::string& Error, size_t Line, const char* What) {
  Tree.Clear();
  Error = "line " + std::to_string(Line) + ": " + What;
  return false;
}

// Encodes a code point as one to four UTF-8 bytes; callers map surrogates to U+FFFD first and keep
// values at or below 0x10FFFF. For example 0xA0 gives C2 A0.
void AppendUtf8(std::string& Out, uint32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Digits hex digits at Text[At]; false when there are fewer.
bool ReadHex(std::string_view Text, size_t At, int Digits, uint32_t& Value) {
  // Bounds are checked before any digit is read, so a short text fails without reading past its
  // end.
  if (At + static_cast<size_t>(Digits) > Text.size()) return false;
  Value = 0;
  for (int I = 0; I < Digits; ++I) {
    const int H = HexValue(Text[At + static_cast<size_t>(I)]);
    if (H < 0) return false;
    Value = Value << 4 | static_cast<uint32_t>(H);
  }
  return true;
}

bool IsBlank(char C) {
  return C == ' ' || C == '\t';
}

bool IsDigits(std::string_view S) {
  if (S.empty()) return false;
  for (char C : S)
    if (C < '0' || C > '9') return false;
  return true;
}

// A value that names nothing: YAML's null forms and JSON's null.
bool IsNothing(const std::string& V) {
  return V.empty() || V == "~" || V == "null" || V == "Null" || V == "NULL";
}

}  // namespace

// --- The tree

void TConfigTree::Clear() {
  // Leaves exactly one node, the root, marked as a block, so Scalar on the root alone returns
  // empty.
  FNodes.clear();
  TConfigNode Root;
  Root.Block = true;
  FNodes.push_back(std::move(Root));
}

// Returns kNone at kMaxNodes or for a parent that does not exist. Linking through LastChild keeps
// children in insertion order without walking the list; the parent becomes a block even if it was
// added as a scalar, so Scalar then reports it as empty.
uint32_t TConfigTree::Add(uint32_t Parent, std::string Key, std::string Value, bool Block) {
  if (FNodes.size() >= kMaxNodes || Parent >= FNodes.size()) return kNone;
  const uint32_t N = static_cast<uint32_t>(FNodes.size());
  TConfigNode Node;
  Node.Key = std::move(Key);
  Node.Value = std::move(Value);
  Node.Block = Block;
  FNodes.push_back(std::move(Node));
  // The parent is fetched only after push_back, which may have moved the vector's storage.
  TConfigNode& P = FNodes[Parent];
  P.Block = true;
  if (P.LastChild == kNone)
    P.FirstChild = N;
  else
    FNodes[P.LastChild].NextSibling = N;
  P.LastChild = N;
  return N;
}

// Returns the first child whose key matches case-insensitively; a later duplicate is reachable
// only through Children. Any out-of-range Node, kNone included, gives kNone.
uint32_t TConfigTree::Child(uint32_t Node, std::string_view Key) const {
  if (Node >= FNodes.size()) return kNone;
  for (uint32_t C = FNodes[Node].FirstChild; C != kNone; C = FNodes[C].NextSibling)
    if (EqualNoCase(FNodes[C].Key, Key)) return C;
  return kNone;
}

std::vector<uint32_t> TConfigTree::Children(uint32_t Node) const {
  std::vector<uint32_t> Out;
  if (Node >= FNodes.size()) return Out;
  for (uint32_t C = FNodes[Node].FirstChild; C != kNone; C = FNodes[C].NextSibling)
    Out.push_back(C);
  return Out;
}

// Follows Keys from the root; a missing step makes N kNone, and each later Child call keeps it
// kNone. The result is empty for a missing node or a block, so {"game", "prefix"} yields the text
// under game: prefix:.
std::string TConfigTree::Scalar(std::initializer_list<std::string_view> Keys) const {
  uint32_t N = Root();
  for (std::string_view K : Keys) N = Child(N, K);
  if (N == kNone || FNodes[N].Block) return {};
  return FNodes[N].Value;
}

// --- Valve's KeyValues text
//
//   "libraryfolders" { "0" { "path" "/home/u/.local/share/Steam" "apps" { "220" "1" } } }
//
// Keys and values are quoted strings (escapes \n \t \\ \") or bare words; a block is a
// key followed by { ... }; // starts a comment; a [$WIN32]-style condition after a key or
// value is ignored.

bool ParseVdf(std::string_view Text, TConfigTree& Tree, std::string& Error) {
  // Tokens pair up: the first of a pair is kept as Key, the second is either a scalar value or a
  // '{' that opens a block under that key.
  Tree.Clear();
  Error.clear();
  // The stack of open blocks, with the root at its bottom; a '}' can never pop the root.
  std::vector<uint32_t> Open{Tree.Root()};
  std::string Key;
  bool HaveKey = false;
  size_t Line = 1, I = 0;
  const size_t N = Text.size();
  while (true) {
    // Skips whitespace, counting lines, and // comments up to the line end.
    while (I < N) {
      const char C = Text[I];
      if (C == '\n') {
        ++Line;
        ++I;
      } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v') {
        ++I;
      } else if (C == '/' && I + 1 < N && Text[I + 1] == '/') {
        while (I < N && Text[I] != '\n') ++I;
      } else {
        break;
      }
    }
    if (I >= N) break;
    const char C = Text[I];
    if (C == '{') {
      if (!HaveKey) return Fail(Tree, Error, Line, "a block without a key");
      // Open includes the root, so the limit counts it as one level.
      if (Open.size() > TConfigTree::kMaxDepth) return Fail(Tree, Error, Line, "nested too deeply");
      const uint32_t Node = Tree.Add(Open.back(), std::move(Key), std::string(), true);
      if (Node == kNone) return Fail(Tree, Error, Line, "too many entries");
      Open.push_back(Node);
      Key.clear();
      HaveKey = false;
      ++I;
      continue;
    }
    if (C == '}') {
      if (HaveKey) return Fail(Tree, Error, Line, "a key without a value");
      if (Open.size() == 1) return Fail(Tree, Error, Line, "a '}' without its '{'");
      Open.pop_back();
      ++I;
      continue;
    }
    std::string Token;
    if (C == '"') {
      ++I;
      bool Closed = false;
      while (I < N) {
        const char D = Text[I++];
        if (D == '"') {
          Closed = true;
          break;
        }
        if (D == '\n') ++Line;
        if (D == '\\' && I < N) {
          const char E = Text[I];
          if (E == 'n' || E == 't' || E == '\\' || E == '"') {
            Token += E == 'n' ? '\n' : E == 't' ? '\t' : E;
            ++I;
            continue;
          }
        }
        Token += D;
      }
      if (!Closed) return Fail(Tree, Error, Line, "a quoted text is not closed");
    } else {
      while (I < N) {
        const char D = Text[I];
        if (D == '"' || D == '{' || D == '}' || D == ' ' || D == '\t' || D == '\r' || D == '\n')
          break;
        Token += D;
        ++I;
      }
      // A condition such as [$WIN32] belongs to the key or value before it.
      if (Token.size() >= 2 && Token.front() == '[' && Token.back() == ']') continue;
    }
    // "path" "/x" adds the scalar path = /x, while "apps" { adds a block named apps.
    if (!HaveKey) {
      Key = std::move(Token);
      HaveKey = true;
    } else {
      if (Tree.Add(Open.back(), std::move(Key), std::move(Token), false) == kNone)
        return Fail(Tree, Error, Line, "too many entries");
      Key.clear();
      HaveKey = false;
    }
  }
  // The text must not end between a key and its value or inside an open block.
  if (HaveKey) return Fail(Tree, Error, Line, "a key without a value");
  if (Open.size() > 1) return Fail(Tree, Error, Line, "a block is not closed");
  return true;
}

// --- Block YAML, as PyYAML writes it
//
//   game:
//     exe: /home/u/Games/x/drive_c/x.exe
//     prefix: /home/u/Games/x
//   wine:
//     version: lutris-7.2
//
// Mappings by indentation, with plain, single- and double-quoted scalars (folded over
// lines as YAML folds them). Lists, block scalars, flow collections, anchors and tags are
// read past without being looked into: nothing discovery needs is written that way.

namespace {

// Bounds the work done on a hostile or runaway file.
constexpr size_t kMaxYamlLines = 1000000;

// A quoted scalar from the opening quote at Text[At]; At ends after the closing one.
// Line breaks fold as YAML folds them: one becomes a space, each further empty line a
// line break; in double quotes a '\' at the end of a line joins the lines directly.
bool ReadQuoted(std::string_view Text, size_t& At, std::string& Out, size_t& Line,
                std::string& Why) {
  // Q is the opening quote. Folding turns "a", newline, "  b" into "a b", and "a", an empty line,
  // "  b" into "a", newline, "b".
  const char Q = Text[At++];
  const size_t N = Text.size();
  Out.clear();
  // With Escaped, after a backslash at a line end, trailing blanks are kept and no separator is
  // added, so the lines join directly as "ab".
  auto fold = [&](bool Escaped) {
    // At is at a '\n'; drop the blanks before it, count empty lines after it.
    if (!Escaped)
      while (!Out.empty() && IsBlank(Out.back())) Out.pop_back();
    size_t Breaks = 0;
    while (At < N && Text[At] == '\n') {
      ++At;
      ++Line;
      ++Breaks;
      while (At < N && (IsBlank(Text[At]) || Text[At] == '\r')) ++At;
    }
    if (!Escaped) {
      if (Breaks > 1)
        Out.append(Breaks - 1, '\n');
      else
        Out += ' ';
    }
  };
  while (At < N) {
    const char C = Text[At];
    // In a CRLF pair the '\r' is skipped so the '\n' folds.
    if (C == '\r' && At + 1 < N && Text[At + 1] == '\n') {
      ++At;
      continue;
    }
    if (C == '\n') {
      fold(false);
      continue;
    }
    if (C == Q) {
      // Inside single quotes a doubled quote is the only escape.
      if (Q == '\'' && At + 1 < N && Text[At + 1] == '\'') {
        Out += '\'';
        At += 2;
        continue;
      }
      ++At;
      return true;
    }
    if (Q == '"' && C == '\\') {
      // A backslash as the last character falls through to "not closed".
      if (At + 1 >= N) break;
      const char E = Text[At + 1];
      At += 2;
      uint32_t Code = 0;
      switch (E) {
        case '0':
          Out += '\0';
          break;
        case 'a':
          Out += '\a';
          break;
        case 'b':
          Out += '\b';
          break;
        case 't':
        case '\t':
          Out += '\t';
          break;
        case 'n':
          Out += '\n';
          break;
        case 'v':
          Out += '\v';
          break;
        case 'f':
          Out += '\f';
          break;
        case 'r':
          Out += '\r';
          break;
        case 'e':
          Out += '\x1b';
          break;
        case ' ':
        case '"':
        case '/':
        case '\\':
          Out += E;
          break;
        case 'N':
          AppendUtf8(Out, 0x85);
          break;
        case '_':
          AppendUtf8(Out, 0xA0);
          break;
        case 'L':
          AppendUtf8(Out, 0x2028);
          break;
        case 'P':
          AppendUtf8(Out, 0x2029);
          break;
        case 'x':
        case 'u':
        case 'U': {
          const int Digits = E == 'x' ? 2 : E == 'u' ? 4 : 8;
          if (!ReadHex(Text, At, Digits, Code) || Code > 0x10FFFF) {
            Why = "a bad escape in a quoted text";
            return false;
          }
          At += static_cast<size_t>(Digits);
          AppendUtf8(Out, Code >= 0xD800 && Code <= 0xDFFF ? 0xFFFD : Code);
          break;
        }
        // An escaped '\r' followed by '\n' folds like an escaped '\n'; a lone escaped '\r' appends
        // nothing.
        case '\r':
        case '\n':
          // An escaped line break: At goes back to the '\n' itself.
          if (E == '\n')
            At -= 1;
          else if (At >= N || Text[At] != '\n')
            break;
          fold(true);
          break;
        // Any other escape letter makes the whole file fail.
        default:
          Why = "a bad escape in a quoted text";
          return false;
      }
      continue;
    }
    Out += C;
    ++At;
  }
  Why = "a quoted text is not closed";
  return false;
}

// Whether the rest of a line after a value is empty or a comment.
bool OnlyComment(std::string_view Rest) {
  size_t I = 0;
  while (I < Rest.size() && IsBlank(Rest[I])) ++I;
  // A '\r' also ends the line, for files with CRLF line ends.
  return I == Rest.size() || Rest[I] == '#' || Rest[I] == '\r';
}

// "- x" or a lone "-" is a list item; "-1" is not.
bool IsItem(std::string_view Rest) {
  return !Rest.empty() && Rest[0] == '-' && (Rest.size() == 1 || IsBlank(Rest[1]));
}

std::string_view TrimRight(std::string_view S) {
  while (!S.empty() && (IsBlank(S.back()) || S.back() == '\r')) S.remove_suffix(1);
  return S;
}

// A plain scalar without a trailing comment (" #...").
std::string_view PlainText(std::string_view S) {
  // '#' starts a comment only after a blank, so "a#b" keeps its '#'.
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I] == '#' && I > 0 && IsBlank(S[I - 1])) {
      S = S.substr(0, I);
      break;
    }
  return TrimRight(S);
}

}  // namespace

// Reads line by line. Levels is the stack of open mappings, each with its owner's indentation and
// the indentation its first entry fixes. Pending is a key with no value that the next line may
// turn into a mapping, Plain a scalar that deeper lines continue, and SkipIndent a construct being
// read past. From the example above, "game:" becomes pending at 0, and "  exe: ..." at 2 pushes a
// level owned at 0 whose entries sit at 2.
bool ParseYaml(std::string_view Text, TConfigTree& Tree, std::string& Error) {
  Tree.Clear();
  Error.clear();
  struct TLevel {
    long Owner;  // indentation of the key that opened the mapping; -1 for the root
    long Child;  // indentation of its entries, -1 until the first is seen
    uint32_t Node;
  };
  std::vector<TLevel> Levels{{-1, -1, Tree.Root()}};
  uint32_t Pending = kNone;  // a key with no value yet: a mapping may follow
  long PendingIndent = -1;
  uint32_t Plain = kNone;  // a plain scalar that more indented lines continue
  long PlainIndent = -1;
  // -2 means nothing is being skipped; any real indentation is 0 or more.
  long SkipIndent = -2;  // read past what is deeper than this (and list items at it)
  bool SkipItems = false;
  bool Started = false;
  size_t Line = 0, Pos = 0;
  const size_t N = Text.size();
  while (Pos < N) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = N;
    std::string_view L = Text.substr(Pos, End - Pos);
    const size_t LineStart = Pos;
    Pos = End < N ? End + 1 : N;
    if (++Line > kMaxYamlLines) return Fail(Tree, Error, Line, "too many lines");
    size_t Ind = 0;
    while (Ind < L.size() && L[Ind] == ' ') ++Ind;
    std::string_view Rest = TrimRight(L.substr(Ind));
    size_t Lead = 0;
    while (Lead < Rest.size() && IsBlank(Rest[Lead])) ++Lead;
    if (Lead == Rest.size() || Rest[Lead] == '#') continue;  // empty or a comment
    const long In = static_cast<long>(Ind);
    if (Ind == 0 && Rest[0] == '%') continue;  // a directive
    // A column-0 "---" before any content is passed over; one after content ends reading.
    if (Ind == 0 && (Rest == "---" || Rest.substr(0, 4) == "--- ")) {
      if (Started) break;  // a second document: only the first is read
      continue;
    }
    if (Ind == 0 && Rest == "...") break;
    if (SkipIndent >= -1) {
      // While skipping, deeper lines, and list items at the same indentation when SkipItems is
      // set, are read past; the first other line ends skipping and is parsed normally.
      if (In > SkipIndent || (SkipItems && In == SkipIndent && IsItem(Rest))) continue;
      SkipIndent = -2;
    }
    // A deeper line continues a plain scalar, joined with one space: "key: a" and then "  b" give
    // "a b".
    if (Plain != kNone && In > PlainIndent) {
      Tree.AppendToValue(Plain, " ");
      Tree.AppendToValue(Plain, PlainText(Rest));
      continue;
    }
    Plain = kNone;
    if (Rest[0] == '\t') return Fail(Tree, Error, Line, "a tab in the indentation");
    Started = true;
    if (Pending != kNone) {
      const uint32_t Key = Pending;
      Pending = kNone;
      // A list under the key turns the key into an empty block, and its items are read past.
      if (In > PendingIndent && IsItem(Rest)) {
        Tree.MakeBlock(Key);  // a list: not looked into
        SkipIndent = In;
        SkipItems = true;
        continue;
      }
      if (In == PendingIndent && IsItem(Rest)) {  // PyYAML's list at the key's own indentation
        SkipIndent = In;
        SkipItems = true;
        continue;
      }
      // A deeper line opens a mapping owned by the key; a line at the same or lower indentation
      // leaves the key as an empty scalar.
      if (In > PendingIndent) {
        if (Levels.size() >= TConfigTree::kMaxDepth)
          return Fail(Tree, Error, Line, "nested too deeply");
        Levels.push_back({PendingIndent, -1, Key});
      }
    }
    while (Levels.size() > 1 && In <= Levels.back().Owner) Levels.pop_back();
    TLevel& Level = Levels.back();
    if (Level.Child < 0) Level.Child = In;
    // All entries of one mapping share one indentation: entries at 2 followed by a line at 3 fail.
    if (In != Level.Child) return Fail(Tree, Error, Line, "the indentation does not match");
    if (IsItem(Rest)) {  // a list where entries of a mapping are
      SkipIndent = In;
      SkipItems = true;
      continue;
    }
    if (Rest[0] == '?') return Fail(Tree, Error, Line, "a complex key");
    // The key: quoted on one line, or plain up to ": " or a ':' at the end.
    std::string Key;
    size_t After = 0;  // offset in Rest just after the ':'
    // A quoted key is read by ReadQuoted on the whole text and must end on its own line.
    if (Rest[0] == '"' || Rest[0] == '\'') {
      size_t At = LineStart + Ind;
      size_t KeyLine = Line;
      std::string Why;
      if (!ReadQuoted(Text, At, Key, KeyLine, Why)) return Fail(Tree, Error, Line, Why.c_str());
      if (KeyLine != Line) return Fail(Tree, Error, Line, "a key over several lines");
      size_t K = At - (LineStart + Ind);
      while (K < Rest.size() && IsBlank(Rest[K])) ++K;
      if (K >= Rest.size() || Rest[K] != ':') return Fail(Tree, Error, Line, "a key without ':'");
      After = K + 1;
    } else {
      size_t K = 0;
      // A plain key ends at the first ':' followed by a blank or the line end, so "C:\x: 1" gives
      // the key "C:\x".
      for (; K < Rest.size(); ++K)
        if (Rest[K] == ':' && (K + 1 == Rest.size() || IsBlank(Rest[K + 1]))) break;
      if (K >= Rest.size()) return Fail(Tree, Error, Line, "neither a key nor a list item");
      Key = std::string(TrimRight(Rest.substr(0, K)));
      After = K + 1;
    }
    // After a quoted key the ':' must be followed by a blank or the line end, so "a":1 fails.
    if (After < Rest.size() && !IsBlank(Rest[After]))
      return Fail(Tree, Error, Line, "a key without ': '");
    size_t V = After;
    while (V < Rest.size() && IsBlank(Rest[V])) ++V;
    const std::string_view Value = Rest.substr(V);
    uint32_t Node;
    // An empty value or a bare comment leaves the key pending for the next line.
    if (Value.empty() || Value[0] == '#') {
      Node = Tree.Add(Level.Node, std::move(Key), std::string(), false);
      Pending = Node;
      PendingIndent = In;
    } else if (Value[0] == '"' || Value[0] == '\'') {
      // A quoted value may span lines; ReadQuoted advances Line, the rest of the closing line must
      // be blank or a comment, and Pos moves past it so reading resumes after the quoted text.
      size_t At = LineStart + Ind + V;
      std::string Text2, Why;
      const size_t Starts = Line;
      // The error is reported at the line where the quote began.
      if (!ReadQuoted(Text, At, Text2, Line, Why)) return Fail(Tree, Error, Starts, Why.c_str());
      size_t Eol = Text.find('\n', At);
      if (Eol == std::string_view::npos) Eol = N;
      if (!OnlyComment(Text.substr(At, Eol - At)))
        return Fail(Tree, Error, Line, "text after a quoted value");
      Pos = Eol < N ? Eol + 1 : N;
      Node = Tree.Add(Level.Node, std::move(Key), std::move(Text2), false);
    } else if (Value == "{}" || Value == "[]") {
      Node = Tree.Add(Level.Node, std::move(Key), std::string(), true);
    } else if (Value[0] == '|' || Value[0] == '>' || Value[0] == '{' || Value[0] == '[' ||
               Value[0] == '&' || Value[0] == '*' || Value[0] == '!') {
      // Block scalars, flow collections, anchors, aliases and tags: kept as written on
      // this line, and whatever continues them is read past.
      Node = Tree.Add(Level.Node, std::move(Key), std::string(Value), false);
      SkipIndent = In;
      // For anchors and tags, list items at the key's own indentation are read past as well.
      SkipItems = Value[0] == '&' || Value[0] == '!';
    } else {
      Node = Tree.Add(Level.Node, std::move(Key), std::string(PlainText(Value)), false);
      Plain = Node;
      PlainIndent = In;
    }
    // Add can fail in any branch above; one check here covers them all.
    if (Node == kNone) return Fail(Tree, Error, Line, "too many entries");
  }
  return true;
}

// --- JSON

bool ParseJson(std::string_view Text, TConfigTree& Tree, std::string& Error) {
  // A state machine with an explicit stack instead of recursion, with depth limited by kMaxDepth.
  // Object members are keyed by name and array elements by an empty key. Strings are stored
  // unescaped, while numbers and true, false and null are stored as their text; a top-level scalar
  // becomes a child of the root.
  Tree.Clear();
  Error.clear();
  size_t I = 0, Line = 1;
  const size_t N = Text.size();
  if (N >= 3 && memcmp(Text.data(), "\xEF\xBB\xBF", 3) == 0) I = 3;
  auto skip = [&] {
    while (I < N && (Text[I] == ' ' || Text[I] == '\t' || Text[I] == '\r' || Text[I] == '\n')) {
      if (Text[I] == '\n') ++Line;
      ++I;
    }
  };
  // Reads after the opening quote up to the closing one; a raw control character below 0x20 fails.
  auto string = [&](std::string& Out) -> bool {
    Out.clear();
    ++I;  // the opening quote
    while (I < N) {
      const unsigned char C = static_cast<unsigned char>(Text[I++]);
      if (C == '"') return true;
      if (C < 0x20) return false;
      if (C != '\\') {
        Out += static_cast<char>(C);
        continue;
      }
      if (I >= N) return false;
      const char E = Text[I++];
      switch (E) {
        case '"':
        case '\\':
        case '/':
          Out += E;
          break;
        case 'b':
          Out += '\b';
          break;
        case 'f':
          Out += '\f';
          break;
        case 'n':
          Out += '\n';
          break;
        case 'r':
          Out += '\r';
          break;
        case 't':
          Out += '\t';
          break;
        case 'u': {
          uint32_t Code;
          if (!ReadHex(Text, I, 4, Code)) return false;
          I += 4;
          if (Code >= 0xD800 && Code <= 0xDBFF) {
            uint32_t Low;
            if (I + 1 < N && Text[I] == '\\' && Text[I + 1] == 'u' &&
                ReadHex(Text, I + 2, 4, Low) && Low >= 0xDC00 && Low <= 0xDFFF) {
              I += 6;
              Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
            } else {
              Code = 0xFFFD;
            }
          } else if (Code >= 0xDC00 && Code <= 0xDFFF) {
            Code = 0xFFFD;
          }
          AppendUtf8(Out, Code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  };
  // JSON's number grammar with no leading zeros: "01" reads "0" and then fails at the "1".
  auto number = [&](std::string& Out) -> bool {
    const size_t S = I;
    if (I < N && Text[I] == '-') ++I;
    if (I < N && Text[I] == '0') {
      ++I;
    } else if (I < N && Text[I] >= '1' && Text[I] <= '9') {
      while (I < N && Text[I] >= '0' && Text[I] <= '9') ++I;
    } else {
      return false;
    }
    if (I < N && Text[I] == '.') {
      ++I;
      if (I >= N || Text[I] < '0' || Text[I] > '9') return false;
      while (I < N && Text[I] >= '0' && Text[I] <= '9') ++I;
    }
    if (I < N && (Text[I] == 'e' || Text[I] == 'E')) {
      ++I;
      if (I < N && (Text[I] == '+' || Text[I] == '-')) ++I;
      if (I >= N || Text[I] < '0' || Text[I] > '9') return false;
      while (I < N && Text[I] >= '0' && Text[I] <= '9') ++I;
    }
    Out.assign(Text.substr(S, I - S));
    return true;
  };
  struct TOpen {
    uint32_t Node;
    bool Object;
  };
  std::vector<TOpen> Open;
  // KeyOrEnd and ValueOrEnd follow '{' and '[' and also accept the closing bracket; after a ','
  // the state is Key or Value, so a trailing comma fails. AfterValue expects ',' or the close, or
  // the end of the text once nothing is open.
  enum { Value, KeyOrEnd, Key, ValueOrEnd, AfterValue } State = Value;
  std::string K, S;
  while (true) {
    skip();
    if (State == AfterValue) {
      // The text must be one value followed by nothing but whitespace.
      if (Open.empty()) {
        if (I != N) return Fail(Tree, Error, Line, "text after the value");
        return true;
      }
      if (I >= N) return Fail(Tree, Error, Line, "the text ends inside a value");
      const char C = Text[I++];
      if (C == ',') {
        State = Open.back().Object ? Key : Value;
        K.clear();
      } else if (C == (Open.back().Object ? '}' : ']')) {
        Open.pop_back();
      } else {
        return Fail(Tree, Error, Line, "',' or the end of a list or object expected");
      }
      continue;
    }
    if (I >= N) return Fail(Tree, Error, Line, "the text ends inside a value");
    if (State == KeyOrEnd || State == ValueOrEnd) {
      if (Text[I] == (State == KeyOrEnd ? '}' : ']')) {
        ++I;
        Open.pop_back();
        State = AfterValue;
        continue;
      }
      State = State == KeyOrEnd ? Key : Value;
      K.clear();
    }
    if (State == Key) {
      if (Text[I] != '"' || !string(K)) return Fail(Tree, Error, Line, "a key expected");
      skip();
      if (I >= N || Text[I] != ':') return Fail(Tree, Error, Line, "':' expected");
      ++I;
      State = Value;
      continue;
    }
    // A value.
    const uint32_t Parent = Open.empty() ? Tree.Root() : Open.back().Node;
    const char C = Text[I];
    if (C == '{' || C == '[') {
      // The depth is checked before the new container is pushed.
      if (Open.size() >= TConfigTree::kMaxDepth)
        return Fail(Tree, Error, Line, "nested too deeply");
      // The outermost object or list is the root itself.
      const uint32_t Node = Open.empty() ? Tree.Root() : Tree.Add(Parent, K, std::string(), true);
      if (Node == kNone) return Fail(Tree, Error, Line, "too many entries");
      Open.push_back({Node, C == '{'});
      ++I;
      State = C == '{' ? KeyOrEnd : ValueOrEnd;
      continue;
    }
    if (C == '"') {
      if (!string(S)) return Fail(Tree, Error, Line, "a bad string");
    } else if (C == '-' || (C >= '0' && C <= '9')) {
      if (!number(S)) return Fail(Tree, Error, Line, "a bad number");
    } else {
      // Words match as prefixes, so "nullx" reads null and then fails at the 'x'.
      static const char* const kWords[] = {"true", "false", "null"};
      bool Found = false;
      for (const char* W : kWords) {
        const size_t L = strlen(W);
        if (Text.substr(I, L) == W) {
          S = W;
          I += L;
          Found = true;
          break;
        }
      }
      if (!Found) return Fail(Tree, Error, Line, "a value expected");
    }
    // A duplicate key is stored again; Child finds only the first.
    if (Tree.Add(Parent, K, S, false) == kNone) return Fail(Tree, Error, Line, "too many entries");
    State = AfterValue;
  }
}

// --- What discovery takes

std::vector<std::string> SteamLibraryPaths(const TConfigTree& Vdf) {
  // A missing "libraryfolders" gives kNone, whose Children are empty. Only entries with numeric
  // keys count; a block contributes its scalar "path", a scalar entry its own value, and empty
  // paths are dropped.
  std::vector<std::string> Out;
  const uint32_t Top = Vdf.Child(Vdf.Root(), "libraryfolders");
  for (uint32_t C : Vdf.Children(Top)) {
    const TConfigNode& Node = Vdf.At(C);
    if (!IsDigits(Node.Key)) continue;
    std::string Path;
    if (Node.Block) {
      const uint32_t P = Vdf.Child(C, "path");
      if (P != kNone && !Vdf.At(P).Block) Path = Vdf.At(P).Value;
    } else {
      Path = Node.Value;
    }
    if (!Path.empty()) Out.push_back(std::move(Path));
  }
  return Out;
}

std::string SteamAppName(const TConfigTree& Acf) {
  return Acf.Scalar({"AppState", "name"});
}

// game.prefix wins, then wine.prefix; the YAML and JSON null spellings count as absent.
std::string LutrisPrefix(const TConfigTree& Yaml) {
  std::string P = Yaml.Scalar({"game", "prefix"});
  if (IsNothing(P)) P = Yaml.Scalar({"wine", "prefix"});
  return IsNothing(P) ? std::string() : P;
}

std::string BottleName(const TConfigTree& Yaml) {
  const std::string Name = Yaml.Scalar({"Name"});
  return IsNothing(Name) ? std::string() : Name;
}

// Each child of the root that holds a non-null scalar winePrefix contributes it, in document
// order.
std::vector<std::string> HeroicPrefixes(const TConfigTree& Json) {
  std::vector<std::string> Out;
  for (uint32_t C : Json.Children(Json.Root())) {
    const uint32_t P = Json.Child(C, "winePrefix");
    if (P == kNone || Json.At(P).Block || IsNothing(Json.At(P).Value)) continue;
    Out.push_back(Json.At(P).Value);
  }
  return Out;
}

}  // namespace twl
