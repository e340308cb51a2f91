#include "dialogs/tw_file_rows.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "app/tw_shown_text.h"
#include "delete/tw_outcome.h"
#include "search/tw_files.h"

bool ReviewFormCanResize(int& NewWidth, int& NewHeight) {
  NewHeight = std::max(NewHeight, TW_REVIEW_MIN_HEIGHT);
  NewWidth = std::max(NewWidth, TW_REVIEW_MIN_WIDTH);
  return true;
}

std::string ReviewSizeText(int64_t Bytes) {
  return Helper->SizeToMB(Bytes) + " " + Translate("MB");
}

std::string ReviewShownName(std::string_view Name) {
  // Only text beyond ASCII can hold such a character; most names are ASCII.
  for (char C : Name)
    if (static_cast<unsigned char>(C) >= 0x80) return ShowHiddenFormatCharacters(Name);
  return std::string(Name);
}

namespace {

// The length of the well-formed UTF-8 sequence at Pos (1 for ASCII), or 0 when there is
// none; Valid is then how many bytes form the longest start of one (at least 1).
size_t Utf8Length(std::string_view S, size_t Pos, size_t& Valid) {
  const unsigned char C = static_cast<unsigned char>(S[Pos]);
  Valid = 1;
  size_t N;
  unsigned char Lo = 0x80, Hi = 0xBF;
  if (C < 0x80) return 1;
  if (C >= 0xC2 && C <= 0xDF) {
    N = 2;
  } else if (C >= 0xE0 && C <= 0xEF) {
    N = 3;
    if (C == 0xE0) Lo = 0xA0;
    if (C == 0xED) Hi = 0x9F;
  } else if (C >= 0xF0 && C <= 0xF4) {
    N = 4;
    if (C == 0xF0) Lo = 0x90;
    if (C == 0xF4) Hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t K = 1; K < N; ++K) {
    if (Pos + K >= S.size()) return 0;
    const unsigned char B = static_cast<unsigned char>(S[Pos + K]);
    if (B < (K == 1 ? Lo : 0x80) || B > (K == 1 ? Hi : 0xBF)) return 0;
    Valid = K + 1;
  }
  return N;
}

void AppendCode(std::string& Out, uint32_t Code) {
  if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
  } else {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
  }
  Out += static_cast<char>(0x80 | (Code & 0x3F));
}

}  // namespace

std::string ReviewDisplayName(std::string_view Name) {
  const std::string Shown = ReviewShownName(Name);
  std::string Out;
  Out.reserve(Shown.size());
  for (size_t I = 0; I < Shown.size();) {
    const unsigned char C = static_cast<unsigned char>(Shown[I]);
    size_t Valid = 1;
    const size_t N = Utf8Length(Shown, I, Valid);
    if (N == 0) {
      AppendCode(Out, 0xFFFD);  // one for the longest start of a sequence, as Unicode advises
      I += Valid;
    } else if (C < 0x20 || C == 0x7F) {
      AppendCode(Out, C == 0x7F ? 0x2421 : 0x2400 + C);
      ++I;
    } else {
      Out.append(Shown, I, N);
      I += N;
    }
  }
  return Out;
}

std::string ReviewCountText(int Shown, int Total) {
  const uint64_t N = static_cast<uint64_t>(std::max(Total, 0));
  if (Shown < Total)
    return FormatText(TranslatePlural("%d of %d entry shown", "%d of %d entries shown", N),
                      {std::to_string(Shown), std::to_string(Total)});
  return FormatText(TranslatePlural("%d entry", "%d entries", N), {std::to_string(Total)});
}

namespace {

unsigned char FoldAscii(unsigned char C) {
  return static_cast<unsigned char>(C + ((static_cast<unsigned>(C - 'A') < 26u) << 5));
}

// Whether a name holds a character that ReviewShownName writes as its code: each of them
// begins with one of these bytes.
bool MayHoldHidden(std::string_view Name) {
  // All of those bytes are 0xD8 or above, which ASCII names never reach.
  unsigned char Highest = 0;
  for (char C : Name) Highest = std::max(Highest, static_cast<unsigned char>(C));
  if (Highest < 0xD8) return false;
  for (char C : Name) {
    const unsigned char B = static_cast<unsigned char>(C);
    if (B == 0xD8 || B == 0xE1 || B == 0xE2 || B == 0xEF) return true;
  }
  return false;
}

}  // namespace

namespace {

// How often a letter is met in text, most often first: the search anchors on the
// needle's letter met least often, so that few places are looked at more closely.
constexpr std::string_view kLetterOrder = "etaoinsrhldcumfpgwybvkxjqz";

}  // namespace

void TTWFileRows::TNeedle::Set(std::string_view Text) {
  Folded.resize(Text.size());
  for (size_t I = 0; I < Text.size(); ++I)
    Folded[I] = static_cast<char>(FoldAscii(static_cast<unsigned char>(Text[I])));
  // The rarest byte: a letter by how often it is met, a separator, dot or space as the
  // commonest; any other byte (a digit, a mark, beyond ASCII) is rare and has one case.
  Anchor = 0;
  size_t Best = 0;
  for (size_t I = 0; I < Folded.size(); ++I) {
    const char C = Folded[I];
    size_t Rank = kLetterOrder.size() + 1;
    if (C >= 'a' && C <= 'z')
      Rank = kLetterOrder.find(C) + 1;
    else if (C == '\\' || C == '.' || C == ' ' || C == ':')
      Rank = 0;
    if (Rank > Best) {
      Best = Rank;
      Anchor = I;
    }
  }
}

bool TTWFileRows::TNeedle::In(std::string_view Text) const {
  const size_t M = Folded.size();
  if (M == 0) return true;
  if (Text.size() < M) return false;
  const auto* T = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* N = reinterpret_cast<const unsigned char*>(Folded.data());
  // The places of the anchor byte, in either case, found by memchr (which looks at many
  // bytes at a time); only there is the whole needle compared.
  const unsigned char Lower = N[Anchor];
  const unsigned char Upper = Lower >= 'a' && Lower <= 'z' ? Lower - ('a' - 'A') : Lower;
  const unsigned char* At = T + Anchor;
  const unsigned char* End = T + Anchor + (Text.size() - M) + 1;
  // The next lower-case place is kept until it is passed, and the other case is looked
  // for only before it: no byte is searched twice for either.
  const unsigned char* NextLower = nullptr;
  bool LowerKnown = false;
  while (At < End) {
    if (!LowerKnown || (NextLower && NextLower < At)) {
      NextLower =
          static_cast<const unsigned char*>(std::memchr(At, Lower, static_cast<size_t>(End - At)));
      LowerKnown = true;
    }
    const unsigned char* Hit = NextLower;
    if (Upper != Lower) {
      const unsigned char* Stop = Hit ? Hit : End;
      if (auto* Other = static_cast<const unsigned char*>(
              std::memchr(At, Upper, static_cast<size_t>(Stop - At))))
        Hit = Other;
    }
    if (!Hit) return false;
    const unsigned char* Start = Hit - Anchor;
    size_t K = 0;
    while (K < M && FoldAscii(Start[K]) == N[K]) ++K;
    if (K == M) return true;
    At = Hit + 1;
  }
  return false;
}

int TTWFileRows::ColumnKind(int Column) const {
  if (HasTicks() && Column == 0) return TW_COLUMN_CHECKED;
  if (Column == SizeColumn()) return TW_COLUMN_NUMBER;
  return TW_COLUMN_TEXT;
}

void TTWFileRows::SetRows(TTWFileList* List, const std::vector<int>& Entries) {
  if (FListener) FListener->RowsAboutToBeReset();
  FList = List;
  FAll.clear();
  FFilter.clear();
  FNeedle.Set({});
  FMayHide.clear();
  if (FList) {
    FAll.reserve(Entries.size());
    for (int E : Entries) FAll.push_back({E});
    // Whether a name may be shown with codes, for the filter: most hold nothing of the
    // kind, and those need not be written out again at each key the user types.
    FMayHide.assign(static_cast<size_t>(FList->Count()), 0);
    for (int E : Entries) FMayHide[static_cast<size_t>(E)] = MayHoldHidden(FList->Items(E).Path);
  }
  FRows = FAll;
  if (FListener) FListener->RowsReset();
}

void TTWFileRows::Clear() {
  SetRows(nullptr, {});
  FAll.shrink_to_fit();
  FRows.shrink_to_fit();
  FMayHide.shrink_to_fit();
}

bool TTWFileRows::Passes(std::string_view Path, bool MayHide) const {
  if (FNeedle.In(Path)) return true;
  // The name as the list shows it, where that differs.
  return MayHide && FNeedle.In(ShowHiddenFormatCharacters(Path));
}

bool TTWFileRows::PassesFilter(std::string_view Path) const {
  return FFilter.empty() || Passes(Path, MayHoldHidden(Path));
}

void TTWFileRows::ApplyFilter() {
  FRows.clear();
  if (FFilter.empty() || !FList) {
    FRows = FAll;
    return;
  }
  // The paths are looked at in the list's order, which is the order of their texts in
  // memory; the rows, in their sorted order, then only look up the answer.
  const int Count = FList->Count();
  std::vector<uint8_t> Match(static_cast<size_t>(Count));
  for (int E = 0; E < Count; ++E)
    Match[static_cast<size_t>(E)] = Passes(FList->Items(E).Path, FMayHide[static_cast<size_t>(E)]);
  for (const TTWFileRow& R : FAll)
    if (Match[static_cast<size_t>(R.Entry)]) FRows.push_back(R);
}

void TTWFileRows::SetFilter(std::string_view Text) {
  if (Text == FFilter) return;
  if (FListener) FListener->RowsAboutToBeReset();
  FFilter.assign(Text.data(), Text.size());
  FNeedle.Set(FFilter);
  ApplyFilter();
  if (FListener) FListener->RowsReset();
}

TTWRecordFile& TTWFileRows::Entry(int Row) const {
  return FList->Items(EntryIndex(Row));
}

TTWPlatform& TTWFileRows::EntryPlatform(int Row) const {
  return FList->PlatformOf(EntryIndex(Row));
}

bool TTWFileRows::Ticked(int Row) const {
  return HasTicks() && Entry(Row).Checked;
}

std::string TTWFileRows::ColumnText(int Row, int Column) const {
  return EntryText(EntryIndex(Row), Column);
}

std::string TTWFileRows::SystemMark(int Index) const {
  const int S = FList->SystemOf(Index);
  return S < 0 ? std::string() : "[" + FList->Systems()[static_cast<size_t>(S)].Name + "] ";
}

std::string TTWFileRows::EntryText(int Index, int Column) const {
  if (Column < 0 || Column >= ColumnCount()) return std::string();
  const TTWRecordFile& E = FList->Items(Index);
  const int C = HasTicks() ? Column : Column + 1;  // as in the Found files layout
  switch (C) {
    case 1:
      return Helper->GetKindName(E.Kind);
    case 2:
      // From several systems the same path names different files: each says whose it is.
      return SystemMark(Index) + E.Path.str();
    case 3:
      return Helper->GetGroupName(E.Group);
    case 4:
      return Helper->SizeToKB(E.Size);
    case 5:
      return E.Failure == TTWFailure::None ? std::string() : Translate(FailureText(E.Failure));
    default:
      return std::string();
  }
}

std::string TTWFileRows::ShownText(int Row, int Column) const {
  if (Column == PathColumn()) return SystemMark(EntryIndex(Row)) + InterfaceText(Entry(Row).Path);
  return ColumnText(Row, Column);
}

TTWListRow TTWFileRows::ListRow(int Row) const {
  TTWListRow R;
  R.Caption = ColumnText(Row, 0);
  for (int C = 1; C < ColumnCount(); ++C) R.SubItems.push_back(ColumnText(Row, C));
  R.Checked = Ticked(Row);
  return R;
}

void TTWFileRows::Sort(int Column, const TCompare& Compare) {
  const size_t N = FAll.size();
  if (N == 0) return;
  // Keys hold only the sorted column, so a sort by Name copies each path once and no
  // other text is formatted.
  std::vector<TTWListRow> Keys(N);
  const bool Caption = Column == 0;
  const size_t Sub = Caption ? 0 : static_cast<size_t>(Column);
  for (size_t R = 0; R < N; ++R) {
    TTWListRow& K = Keys[R];
    const TTWRecordFile& E = FList->Items(FAll[R].Entry);
    if (Caption) {
      K.Caption = EntryText(FAll[R].Entry, 0);
    } else if (Column > 0 && Column < ColumnCount()) {
      K.SubItems.resize(Sub);
      K.SubItems[Sub - 1] = EntryText(FAll[R].Entry, Column);
    }
    K.Checked = HasTicks() && E.Checked;
  }
  std::vector<int> Order(N);
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
    return Compare(Keys[static_cast<size_t>(A)], Keys[static_cast<size_t>(B)]) < 0;
  });

  if (FListener) FListener->RowsAboutToBeSorted();
  // Where each row shown was, by its entry, so that a view can follow its rows.
  std::vector<int> OldRowOf(static_cast<size_t>(FList->Count()), -1);
  for (size_t R = 0; R < FRows.size(); ++R)
    OldRowOf[static_cast<size_t>(FRows[R].Entry)] = static_cast<int>(R);
  std::vector<TTWFileRow> All(N);
  for (size_t New = 0; New < N; ++New) All[New] = FAll[static_cast<size_t>(Order[New])];
  FAll.swap(All);
  std::vector<int> NewRowOf(FRows.size());
  size_t Shown = 0;
  for (const TTWFileRow& R : FAll) {
    const int Old = OldRowOf[static_cast<size_t>(R.Entry)];
    if (Old < 0) continue;
    NewRowOf[static_cast<size_t>(Old)] = static_cast<int>(Shown);
    FRows[Shown++] = R;
  }
  if (FListener) FListener->RowsSorted(NewRowOf);
}

std::string TTWFileRows::WidestSizeText() const {
  // The longest text has the most digits before the separator and two after it.
  int64_t Most = 0;
  bool Negative = false;
  for (const TTWFileRow& R : FAll) {
    const int64_t Size = FList->Items(R.Entry).Size;
    Negative = Negative || Size < 0;
    Most = std::max(Most, Size < 0 ? -(Size + 1) : Size);
  }
  std::string Widest = Negative ? "-" : "";
  Widest += Helper->SizeToKB(Most);
  for (char& C : Widest)
    if (C >= '1' && C <= '9') C = '0';
  const std::string& Separator = Helper->GetDecimalSeparator();
  const size_t At = Separator.empty() ? std::string::npos : Widest.find(Separator);
  if (At == std::string::npos) return Widest + Separator + "00";
  const size_t Decimals = Widest.size() - At - Separator.size();
  return Decimals < 2 ? Widest + std::string(2 - Decimals, '0') : Widest;
}

int64_t TTWFileRows::SetTicks(const std::vector<int>& Rows, TTick Tick, int& LastChanged) {
  LastChanged = -1;
  if (!HasTicks()) return 0;
  int64_t Delta = 0;
  int First = -1;
  int Last = -1;
  for (int Row : Rows) {
    if (Row < 0 || Row >= RowCount()) continue;
    TTWRecordFile& E = Entry(Row);
    const bool Want = Tick == TTick::Flip ? !E.Checked : Tick == TTick::On;
    if (E.Checked == Want) continue;
    E.Checked = Want;
    Delta += Want ? E.Size : -E.Size;
    LastChanged = Row;
    First = First < 0 ? Row : std::min(First, Row);
    Last = std::max(Last, Row);
  }
  if (First >= 0 && FListener) FListener->RowsTicked(First, Last);
  return Delta;
}

int64_t TTWFileRows::SetTicksWhere(const std::function<bool(const TTWRecordFile&)>& Pick,
                                   bool Ticked, int& LastChanged) {
  LastChanged = -1;
  if (!HasTicks() || FRows.empty()) return 0;
  // The entries are visited in the list's order, the order they lie in memory: a pass
  // over 100,000 of them in the rows' sorted order would wait on memory at every row.
  const size_t Count = static_cast<size_t>(FList->Count());
  std::vector<uint8_t> Mark(Count, 0);  // 1: shown; 2: shown and changed
  for (const TTWFileRow& R : FRows) Mark[static_cast<size_t>(R.Entry)] = 1;
  int64_t Delta = 0;
  bool Any = false;
  for (size_t E = 0; E < Count; ++E) {
    if (!Mark[E]) continue;
    TTWRecordFile& Entry = FList->Items(static_cast<int>(E));
    if (Entry.Checked == Ticked || (Pick && !Pick(Entry))) continue;
    Entry.Checked = Ticked;
    Delta += Ticked ? Entry.Size : -Entry.Size;
    Mark[E] = 2;
    Any = true;
  }
  if (!Any) return 0;
  int First = 0;
  while (Mark[static_cast<size_t>(FRows[static_cast<size_t>(First)].Entry)] != 2) ++First;
  LastChanged = RowCount() - 1;
  while (Mark[static_cast<size_t>(FRows[static_cast<size_t>(LastChanged)].Entry)] != 2)
    --LastChanged;
  if (FListener) FListener->RowsTicked(First, LastChanged);
  return Delta;
}

int64_t TTWFileRows::SetAllTicks(bool Ticked, int& LastChanged) {
  return SetTicksWhere(nullptr, Ticked, LastChanged);
}

int64_t TTWFileRows::SetGroupTicks(uint8_t Group, bool Ticked, int& LastChanged) {
  return SetTicksWhere([Group](const TTWRecordFile& E) { return E.Group == Group; }, Ticked,
                       LastChanged);
}
