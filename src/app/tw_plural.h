// The plural rule of a gettext catalog: the header line "Plural-Forms: nplurals=N;
// plural=EXPR;", where EXPR is a C expression in n (?:, ||, &&, comparisons, + - * / %,
// !, parentheses, decimal numbers). A catalog is a file anyone who may write to the
// program's folder can replace, so the rule is read with bounds: a long or deeply nested
// expression, a division by zero or a form number out of range never crashes or hangs,
// and a rule that cannot be read is the English one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class TTWPluralRule {
 public:
  // The English rule: two forms, the first for n == 1.
  TTWPluralRule() = default;

  // Reads the value of a Plural-Forms header ("nplurals=2; plural=(n != 1);"). False,
  // and the English rule kept, when it cannot be read.
  bool Parse(std::string_view Value);
  // The header of a catalog (one "Name: value" a line): the rule of its Plural-Forms
  // line, the English rule when there is none or it cannot be read.
  static TTWPluralRule FromHeader(std::string_view Header);

  int FormCount() const { return FForms; }
  // The form for N, always below FormCount().
  int FormFor(uint64_t N) const;

 private:
  struct TNode {
    uint8_t Op = 0;
    int A = -1, B = -1, C = -1;  // operands, by index into FNodes
    uint64_t Value = 0;          // of a number
  };
  uint64_t Eval(int Node, uint64_t N, int Depth) const;

  int FForms = 2;
  int FRoot = -1;  // -1: the English rule
  std::vector<TNode> FNodes;
  friend class TPluralParser;
};
