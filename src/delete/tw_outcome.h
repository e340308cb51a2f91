// How a ticked entry fared in the deletion, as the front ends tell it: a short English
// text (looked up in the catalog where it is shown) and a fixed name for machine output.
#pragma once

#include "platform/tw_platform.h"

class TTWFileList;

// "in use by another program", "access denied", ...; empty for TTWFailure::None.
const char* FailureText(TTWFailure Failure);
// "in-use", "access-denied", ...; empty for TTWFailure::None.
const char* FailureId(TTWFailure Failure);

// What a deletion run did with the ticked entries of a list.
struct TTWDeleteSummary {
  int Ticked = 0;
  int Deleted = 0;
  int Failed = 0;      // tried and not deleted
  int NotReached = 0;  // left when the run was cancelled
  int64_t Freed = 0;   // bytes of the entries deleted
};
TTWDeleteSummary SummarizeDeletion(const TTWFileList& List);
