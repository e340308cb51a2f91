/*
 * Reads a gettext Plural-Forms value into a flat vector of nodes and evaluates it for a count.
 * Parse finds the nplurals and plural settings with FindSetting, reads the form count, and hands
 * the text up to the next ';' to TPluralParser. The parser builds the tree by recursive descent
 * into a scratch rule, and nodes refer to their operands by index. The scratch rule replaces *this
 * only when the whole expression is read. FormFor walks the tree through Eval from FRoot in
 * unsigned 64-bit arithmetic and keeps the result below FForms.
 */
#include "app/tw_plural.h"

#include <string>

namespace {

// Node kinds; Num also serves Operator as "no operator at this level".
enum TOp : uint8_t {
  Num,
  Var,
  Not,
  Mul,
  Div,
  Mod,
  Add,
  Sub,
  Lt,
  Gt,
  Le,
  Ge,
  Eq,
  Ne,
  And,
  Or,
  Cond
};

// Real rules are a few dozen characters with a handful of levels; these bounds leave
// room for any of them and keep a hostile one small.
constexpr size_t kMaxText = 1024;
// Caps the size of FNodes, and Eval reuses it as its recursion limit.
constexpr size_t kMaxNodes = 256;
// Each Expression, Binary and Unary call adds one level, so a parenthesised subexpression costs
// nine (Expression, seven Binary levels, Unary): twenty-one nested parentheses fit, twenty-two do
// not.
constexpr int kMaxDepth = 200;
constexpr int kMaxForms = 16;

bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

}  // namespace

// Recursive descent over the C grammar of the rule, building the tree in the rule's nodes.
class TPluralParser {
 public:
  // Nodes are appended to Rule, which must outlive the parser; it is not cleared here.
  TPluralParser(std::string_view Text, TTWPluralRule& Rule) : FText(Text), FRule(Rule) {}

  // Then and Else each parse a whole Expression, so ?: groups to the right: "n==1 ? 0 : n<5 ? 1 :
  // 2" reads as n==1 ? 0 : (n<5 ? 1 : 2). Every failure anywhere returns -1 up the chain.
  int Expression(int Depth) {
    if (++Depth > kMaxDepth) return Fail();
    const int Test = Binary(0, Depth);
    // A failed Test passes its -1 on; without '?' the Test is the whole expression.
    if (Test < 0 || !Take("?")) return Test;
    const int Then = Expression(Depth);
    if (Then < 0 || !Take(":")) return Fail();
    const int Else = Expression(Depth);
    if (Else < 0) return Fail();
    return Node(Cond, Test, Then, Else);
  }
  // Only whitespace may follow the expression, so Parse rejects "n != 1 )".
  bool AtEnd() {
    Skip();
    return FPos == FText.size();
  }

 private:
  // Levels from the loosest: ||, &&, == !=, < > <= >=, + -, * / %.
  int Binary(int Level, int Depth) {
    // The loop makes operators left-associative: "10 - 3 - 2" becomes Sub(Sub(10,3),2), which is
    // 5.
    if (++Depth > kMaxDepth) return Fail();
    // Level 6 lies below * / %, where operands are read.
    if (Level == 6) return Unary(Depth);
    int Left = Binary(Level + 1, Depth);
    while (Left >= 0) {
      const TOp Op = Operator(Level);
      // Num here means no operator of this level follows, so the operand stands.
      if (Op == Num) break;
      const int Right = Binary(Level + 1, Depth);
      if (Right < 0) return Fail();
      Left = Node(Op, Left, Right);
    }
    return Left;
  }
  TOp Operator(int Level) {
    switch (Level) {
      case 0:
        return Take("||") ? Or : Num;
      case 1:
        return Take("&&") ? And : Num;
      case 2:
        return Take("==") ? Eq : Take("!=") ? Ne : Num;
      case 3:
        return Take("<=") ? Le : Take(">=") ? Ge : Take("<") ? Lt : Take(">") ? Gt : Num;
      case 4:
        return Take("+") ? Add : Take("-") ? Sub : Num;
      default:
        return Take("*") ? Mul : Take("/") ? Div : Take("%") ? Mod : Num;
    }
  }
  // Reads "!", a parenthesised expression, n, or a decimal literal; anything else, the empty text
  // included, fails.
  int Unary(int Depth) {
    if (++Depth > kMaxDepth) return Fail();
    if (Take("!")) {
      // "!=" is no negation; Take has not matched it here, as Binary asks for it first.
      const int Operand = Unary(Depth);
      return Operand < 0 ? Fail() : Node(Not, Operand);
    }
    if (Take("(")) {
      const int Inner = Expression(Depth);
      if (Inner < 0 || !Take(")")) return Fail();
      return Inner;
    }
    if (Take("n")) return Node(Var);
    Skip();
    if (FPos >= FText.size() || FText[FPos] < '0' || FText[FPos] > '9') return Fail();
    uint64_t Value = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
      // Checked before each digit, so an accepted literal is at most 1000000009: ten digits such
      // as "1000000000" pass, while at eleven digits the value already exceeds the bound.
      if (Value > 100000000) return Fail();
      Value = Value * 10 + static_cast<uint64_t>(FText[FPos++] - '0');
    }
    const int At = Node(Num);
    // Node fails once the cap is reached, and the value is written only when a node was added.
    if (At >= 0) FRule.FNodes[static_cast<size_t>(At)].Value = Value;
    return At;
  }

  void Skip() {
    while (FPos < FText.size() && IsSpace(FText[FPos])) ++FPos;
  }
  // At the end of the text substr gives an empty view, so no token matches there.
  bool Take(std::string_view Token) {
    Skip();
    if (FText.substr(FPos, Token.size()) != Token) return false;
    // "<" is not the start of "<=", nor "!" of "!=": the longer token is asked first.
    FPos += Token.size();
    return true;
  }
  // Children are always added before their parent, so every operand index is below the node's own.
  int Node(TOp Op, int A = -1, int B = -1, int C = -1) {
    if (FRule.FNodes.size() >= kMaxNodes) return Fail();
    TTWPluralRule::TNode N;
    N.Op = Op;
    N.A = A;
    N.B = B;
    N.C = C;
    FRule.FNodes.push_back(N);
    return static_cast<int>(FRule.FNodes.size()) - 1;
  }
  static int Fail() { return -1; }

  std::string_view FText;
  size_t FPos = 0;
  TTWPluralRule& FRule;
};

namespace {

// The number after "Name=" in Text, and where it ends.
bool FindSetting(std::string_view Text, std::string_view Name, size_t& ValueAt) {
  // The first whole-word occurrence followed by optional spaces and '=' wins; an occurrence
  // without '=' is passed over.
  for (size_t At = Text.find(Name); At != std::string_view::npos; At = Text.find(Name, At + 1)) {
    // A whole word: "plural=" is not the end of "nplurals=".
    if (At > 0 && (Text[At - 1] == '_' || (Text[At - 1] >= 'a' && Text[At - 1] <= 'z'))) continue;
    size_t P = At + Name.size();
    while (P < Text.size() && IsSpace(Text[P])) ++P;
    if (P < Text.size() && Text[P] == '=') {
      ValueAt = P + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

// The reset comes first, so every false return leaves the English rule; an over-long value is
// refused before any scan.
bool TTWPluralRule::Parse(std::string_view Value) {
  *this = TTWPluralRule();
  if (Value.size() > kMaxText) return false;
  size_t At = 0;
  if (!FindSetting(Value, "nplurals", At)) return false;
  while (At < Value.size() && IsSpace(Value[At])) ++At;
  int Forms = 0;
  // Stops reading once Forms exceeds kMaxForms, so a long digit run cannot overflow:
  // "nplurals=100" reads 1, 10, 100, stops, and fails below.
  while (At < Value.size() && Value[At] >= '0' && Value[At] <= '9' && Forms <= kMaxForms)
    Forms = Forms * 10 + (Value[At++] - '0');
  if (Forms < 1 || Forms > kMaxForms) return false;
  // FindSetting searches from the start of Value again, so the order of the two settings does not
  // matter.
  if (!FindSetting(Value, "plural", At)) return false;
  size_t End = Value.find(';', At);
  if (End == std::string_view::npos) End = Value.size();

  TTWPluralRule Rule;
  Rule.FForms = Forms;
  TPluralParser Parser(Value.substr(At, End - At), Rule);
  const int Root = Parser.Expression(0);
  // Text left before the ';' makes the whole rule unreadable.
  if (Root < 0 || !Parser.AtEnd()) return false;
  Rule.FRoot = Root;
  *this = std::move(Rule);
  return true;
}

// Only the first line starting with "plural-forms:" (any case) is used. A trailing '\r' stays in
// that line, where Skip treats it as space.
TTWPluralRule TTWPluralRule::FromHeader(std::string_view Header) {
  TTWPluralRule Rule;
  static constexpr std::string_view kName = "plural-forms:";
  size_t Pos = 0;
  while (Pos < Header.size()) {
    size_t End = Header.find('\n', Pos);
    if (End == std::string_view::npos) End = Header.size();
    const std::string_view Line = Header.substr(Pos, End - Pos);
    bool Match = Line.size() >= kName.size();
    for (size_t I = 0; Match && I < kName.size(); ++I) {
      char C = Line[I];
      // kName is lowercase, so ASCII capitals are lowered before the compare.
      if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
      Match = C == kName[I];
    }
    if (Match) {
      Rule.Parse(Line.substr(kName.size()));
      break;
    }
    Pos = End + 1;
  }
  return Rule;
}

// An index out of range, or recursion deeper than kMaxNodes, gives 0 instead of recursing further.
uint64_t TTWPluralRule::Eval(int Index, uint64_t N, int Depth) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FNodes.size() ||
      Depth > static_cast<int>(kMaxNodes))
    return 0;
  const TNode& X = FNodes[static_cast<size_t>(Index)];
  // The lambdas evaluate only when called, so And and Or short-circuit and Cond evaluates one
  // branch.
  auto A = [&] { return Eval(X.A, N, Depth + 1); };
  auto B = [&] { return Eval(X.B, N, Depth + 1); };
  switch (X.Op) {
    case Num:
      return X.Value;
    case Var:
      return N;
    case Not:
      return A() == 0;
    case Mul:
      return A() * B();
    case Div: {
      const uint64_t L = A(), R = B();
      // Division by zero gives 0 rather than trapping.
      return R == 0 ? 0 : L / R;
    }
    case Mod: {
      const uint64_t L = A(), R = B();
      return R == 0 ? 0 : L % R;
    }
    case Add:
      return A() + B();
    case Sub:
      return A() - B();
    case Lt:
      return A() < B();
    case Gt:
      return A() > B();
    case Le:
      return A() <= B();
    case Ge:
      return A() >= B();
    case Eq:
      return A() == B();
    case Ne:
      return A() != B();
    case And:
      return A() != 0 && B() != 0;
    case Or:
      return A() != 0 || B() != 0;
    case Cond:
      return A() != 0 ? B() : Eval(X.C, N, Depth + 1);
    default:
      return 0;
  }
}

// Example: with three forms, "n%10==1 && n%100!=11 ? 0 : 1" and N=21 gives 21%10=1 and 21%100=21,
// so form 0; a result of 5 would fall back to 0.
int TTWPluralRule::FormFor(uint64_t N) const {
  if (FRoot < 0) return N == 1 ? 0 : 1;
  const uint64_t Form = Eval(FRoot, N, 0);
  // As gettext does: a form the catalog does not have is its first.
  return Form < static_cast<uint64_t>(FForms) ? static_cast<int>(Form) : 0;
}
