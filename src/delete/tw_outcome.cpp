/*
 * Turns a deletion outcome into the short English text the front ends show or the fixed name
 * machine output uses, and counts how a run fared over a list's ticked entries. In both lookups
 * Other breaks out of the switch, so it shares the fallback return with any value no case lists.
 */
#include "delete/tw_outcome.h"

#include "app/tw_i18n.h"
#include "search/tw_files.h"

const char* FailureText(TTWFailure Failure) {
  switch (Failure) {
    case TTWFailure::None:
      return "";
    case TTWFailure::InUse:
      return N_("in use by another program");
    case TTWFailure::AccessDenied:
      return N_("access denied");
    case TTWFailure::Gone:
      return N_("no longer there");
    case TTWFailure::Changed:
      return N_("replaced by another object since it was found");
    case TTWFailure::LinkOrMount:
      return N_("a link or mount point");
    case TTWFailure::NotEmpty:
      return N_("folder not empty");
    case TTWFailure::NoTrash:
      return N_("no trash could take it");
    case TTWFailure::OutsideSystem:
      return N_("refused as outside the Windows system");
    case TTWFailure::Other:
      break;
  }
  return N_("could not be deleted");
}

const char* FailureId(TTWFailure Failure) {
  switch (Failure) {
    case TTWFailure::None:
      return "";
    case TTWFailure::InUse:
      return "in-use";
    case TTWFailure::AccessDenied:
      return "access-denied";
    case TTWFailure::Gone:
      return "gone";
    case TTWFailure::Changed:
      return "changed";
    case TTWFailure::LinkOrMount:
      return "link-or-mount-point";
    case TTWFailure::NotEmpty:
      return "not-empty";
    case TTWFailure::NoTrash:
      return "no-trash";
    case TTWFailure::OutsideSystem:
      return "outside-system";
    case TTWFailure::Other:
      break;
  }
  return "other";
}

// Each ticked entry lands in exactly one of Deleted, Failed or NotReached, so those three always
// add up to Ticked; unticked entries count nowhere.
TTWDeleteSummary SummarizeDeletion(const TTWFileList& List) {
  TTWDeleteSummary s;
  for (int i = 0; i < List.Count(); ++i) {
    const TTWRecordFile& e = List.Items(i);
    if (!e.Checked) continue;
    ++s.Ticked;
    if (e.Deleted) {
      ++s.Deleted;
      // Freed adds the entry's recorded Size: two deleted entries of 100 and 2500 bytes give 2600.
      s.Freed += e.Size;
    } else if (e.Failure != TTWFailure::None) {
      // A ticked entry that is not deleted and still has Failure None was never tried, which tells
      // a cancelled run's leftovers apart from failures.
      ++s.Failed;
    } else {
      ++s.NotReached;
    }
  }
  return s;
}
