/*
 * Adds up what runs found and deleted, and chooses and opens the systems of a run over several
 * Windows systems. SumEntries turns a range of a file list into totals, and Add merges such
 * totals. UsableSystems picks the systems in order, and OpenForRun opens each on a platform and
 * reports its state.
 */
#include "app/tw_all_systems.h"

#include <algorithm>

#include "search/tw_files.h"

void TTWRunTotals::Add(const TTWRunTotals& Other) {
  Entries += Other.Entries;
  Size += Other.Size;
  Deletion.Ticked += Other.Deletion.Ticked;
  Deletion.Deleted += Other.Deletion.Deleted;
  Deletion.Failed += Other.Deletion.Failed;
  Deletion.NotReached += Other.Deletion.NotReached;
  Deletion.Freed += Other.Deletion.Freed;
}

TTWRunTotals SumEntries(const TTWFileList& List, int First, int End) {
  TTWRunTotals t;
  // A First below 0 starts at 0 and an End past the list stops at its end. A First at or past that
  // end yields all zeros.
  const int end = End < 0 ? List.Count() : std::min(End, List.Count());
  for (int i = std::max(0, First); i < end; ++i) {
    const TTWRecordFile& e = List.Items(i);
    ++t.Entries;
    t.Size += e.Size;
    if (!e.Checked) continue;
    TTWDeleteSummary& d = t.Deletion;
    ++d.Ticked;
    // Each ticked entry counts once, as Deleted, Failed or NotReached, so those three always sum
    // to Ticked.
    if (e.Deleted) {
      ++d.Deleted;
      d.Freed += e.Size;
    } else if (e.Failure != TTWFailure::None) {
      ++d.Failed;
    } else {
      ++d.NotReached;
    }
  }
  return t;
}

std::vector<const TTWWindowsSystem*> UsableSystems(const TTWSystemList& Found) {
  std::vector<const TTWWindowsSystem*> usable;
  for (const TTWWindowsSystem& s : Found.Systems)
    if (s.Usable()) usable.push_back(&s);
  return usable;
}

std::unique_ptr<TTWPlatform> OpenForRun(TTWPlatform& Host, const TTWWindowsSystem& System,
                                        const std::vector<TTWWindowsSystem>& Found,
                                        TTWWindowsSystem& Now) {
  Now = System;
  if (!System.Usable()) return nullptr;
  std::unique_ptr<TTWPlatform> p = Host.OpenSystem(System, Found);
  std::string why;
  if (p && p->SystemFound(why)) {
    Now = p->CurrentSystem();
    return p;
  }
  // Changed since it was found: told as it is now, and never as usable.
  if (p) Now = p->CurrentSystem();
  if (Now.Usable()) {
    Now.Problem = TTWSystemProblem::Unreadable;
    // Detail is empty when OpenSystem gave no platform, since only SystemFound fills why.
    Now.Detail = why;
  }
  return nullptr;
}
