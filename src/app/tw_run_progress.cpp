/*
 * Builds the status texts of a cleaning run: grouped counts, sizes in binary units with one
 * decimal, progress lines and the end summary. Each text is a translated template whose %s slots
 * FormatText fills from CountText and AmountText. The decimal mark comes from the global Helper
 * when one is set, and the thousands group uses the other mark. RunOutcome tallies the list that
 * OutcomeText then words.
 */
#include "app/tw_run_progress.h"

#include <cstdio>
#include <iterator>

#include "app/globals.h"
#include "app/tw_i18n.h"
#include "search/tw_files.h"
#include "search/tw_helper.h"

namespace {

// Falls back to "." when Helper is null or reports an empty separator.
std::string DecimalMark() {
  return Helper && !Helper->GetDecimalSeparator().empty() ? Helper->GetDecimalSeparator()
                                                          : std::string(".");
}

// One text or the other by the count: the catalogs' languages need no more forms here.
std::string ByCount(int64_t Count, const char* One, const char* Many) {
  // Only exactly 1 takes One; 0 and negative counts take Many.
  return Translate(Count == 1 ? One : Many);
}

}  // namespace

std::string CountText(int64_t Count) {
  // "," only when the mark is "."; any other mark groups with ".".
  const std::string group = DecimalMark() == "." ? "," : ".";
  const bool negative = Count < 0;
  // Negating in unsigned arithmetic keeps the lowest int64_t representable.
  uint64_t n = negative ? 0 - static_cast<uint64_t>(Count) : static_cast<uint64_t>(Count);
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that leaves a multiple of three after it: "1234567" gives
    // "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += group;
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string AmountText(int64_t Bytes) {
  // Negative sizes also take this branch.
  if (Bytes < 1024)
    return FormatText(ByCount(Bytes, N_("%s byte"), N_("%s bytes")), {CountText(Bytes)});
  static const char* const kUnits[] = {N_("%s KB"), N_("%s MB"), N_("%s GB"), N_("%s TB")};
  double value = static_cast<double>(Bytes) / 1024;
  size_t unit = 0;
  // 1023.95 KB would round to "1024.0 KB": the next unit then.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string number = text;
  const size_t point = number.find('.');
  // The whole part is regrouped by CountText, and the decimal part is joined with the local mark.
  const std::string whole = CountText(std::stoll(number.substr(0, point)));
  return FormatText(Translate(kUnits[unit]), {whole + DecimalMark() + number.substr(point + 1)});
}

std::string FoundSoFarText(int64_t Entries, int64_t Bytes) {
  return FormatText(ByCount(Entries, N_("%s entry, %s"), N_("%s entries, %s")),
                    {CountText(Entries), AmountText(Bytes)});
}

std::string DeletedSoFarText(int64_t Done, int64_t Total) {
  return FormatText(Translate("%s of %s done"), {CountText(Done), CountText(Total)});
}

// Only checked entries count, and Deleted is tested first, so a deleted entry never also counts as
// failed.
TTWRunOutcome RunOutcome(const TTWFileList& List) {
  TTWRunOutcome out;
  for (int i = 0; i < List.Count(); ++i) {
    const TTWRecordFile& e = List.Items(i);
    if (!e.Checked) continue;
    if (e.Deleted) {
      ++out.Deleted;
      out.Bytes += e.Size;
    } else if (e.Failure != TTWFailure::None) {
      ++out.Failed;
    }
  }
  return out;
}

std::string OutcomeText(const TTWRunOutcome& Outcome, bool ToTrash) {
  const char* one = ToTrash ? N_("%s file, %s moved to the trash") : N_("%s file, %s freed");
  const char* many = ToTrash ? N_("%s files, %s moved to the trash") : N_("%s files, %s freed");
  std::string text = FormatText(ByCount(Outcome.Deleted, one, many),
                                {CountText(Outcome.Deleted), AmountText(Outcome.Bytes)});
  if (Outcome.Failed > 0)
    text += FormatText(Translate("; %s could not be deleted"), {CountText(Outcome.Failed)});
  return text;
}
