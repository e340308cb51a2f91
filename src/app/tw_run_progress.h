// What a cleaning run tells about itself beside its path in the status: how much it has
// found so far, how far the deletion is, and at its end what it freed and what it could
// not delete. Counts group their thousands; sizes take the largest unit that leaves at
// least one.
#pragma once

#include <cstdint>
#include <string>

class TTWFileList;

// "1,234": the thousands grouped with "," where the decimal mark is ".", else with ".".
std::string CountText(int64_t Count);
// "812 bytes", "4.0 KB", "56.7 MB", "1.2 GB": one decimal above bytes.
std::string AmountText(int64_t Bytes);
// During the search: "1,234 entries, 56.7 MB".
std::string FoundSoFarText(int64_t Entries, int64_t Bytes);
// During the deletion: "12 of 340 done".
std::string DeletedSoFarText(int64_t Done, int64_t Total);

// The end of a run, from its list: the ticked entries deleted (and their bytes), and the
// ticked ones the delete thread tried and could not delete. Entries a cancel left
// unreached are neither.
struct TTWRunOutcome {
  int64_t Deleted = 0;
  int64_t Bytes = 0;
  int64_t Failed = 0;
  bool operator==(const TTWRunOutcome&) const = default;
};
TTWRunOutcome RunOutcome(const TTWFileList& List);

// "1,234 files, 56.7 MB freed" ("moved to the trash" for the trash), then, when any
// could not be deleted, "; 3 could not be deleted": a failure is never left out.
std::string OutcomeText(const TTWRunOutcome& Outcome, bool ToTrash);
