// A run over every Windows system that can be worked on, one after the other, as both
// front ends make it: each system on a platform of its own that keeps the others out,
// each with its own totals, and a total over them all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "delete/tw_outcome.h"
#include "platform/tw_platform.h"

class TTWFileList;

// What a run found and what its deletion did, for one system or added up over several.
struct TTWRunTotals {
  int Entries = 0;
  int64_t Size = 0;  // of everything found
  TTWDeleteSummary Deletion;
  void Add(const TTWRunTotals& Other);
};
// The totals of the entries First .. End - 1 of List (End -1: to its end).
TTWRunTotals SumEntries(const TTWFileList& List, int First = 0, int End = -1);

// The systems of such a run: those found that can be worked on, in the order found.
std::vector<const TTWWindowsSystem*> UsableSystems(const TTWSystemList& Found);
// A platform for System on Host that keeps the other systems Found out of its walks; null
// when System cannot be worked on now (it changed since it was found), Now then saying
// why. Now is the system as it was opened.
std::unique_ptr<TTWPlatform> OpenForRun(TTWPlatform& Host, const TTWWindowsSystem& System,
                                        const std::vector<TTWWindowsSystem>& Found,
                                        TTWWindowsSystem& Now);

// Works on the platform P (a system's) for the guard's life, then on the one before. Only
// on the main thread while no worker runs: the workers read the platform in use.
class TTWUseSystemPlatform {
 public:
  explicit TTWUseSystemPlatform(TTWPlatform& P) : FBefore(&Platform()) { SetPlatform(&P); }
  ~TTWUseSystemPlatform() { SetPlatform(FBefore); }
  TTWUseSystemPlatform(const TTWUseSystemPlatform&) = delete;
  TTWUseSystemPlatform& operator=(const TTWUseSystemPlatform&) = delete;

 private:
  TTWPlatform* FBefore;
};
