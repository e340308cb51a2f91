// The settings of the program: defaults, and the XML configuration file.
#pragma once

#include <cstdint>
#include <string>

#include "config/tw_types.h"

// Where the last Load stopped before the end of the file. Reading stops at the first
// thing its rules do not allow; the settings after that point keep their defaults, which
// a front end may want to tell the user about.
struct TTWReadStop {
  enum TKind : uint8_t {
    None,       // read to the end, or no file
    Element,    // an element that is not allowed where it stands
    Attribute,  // an attribute that no rule names
    Text,       // text outside a mask or drive
    EndTag,     // an end tag of a mask or drive that is not open
    CutOff,     // the file ends before the element's end tag
  };
  TKind Kind = None;
  int Line = 0;               // from 1; 0 for CutOff
  std::string Name;           // the element, attribute or end tag; for CutOff the open element
  std::string Parent;         // the element it stands in; empty at the top level
  bool MethodUnread = false;  // the delete method came after the stop: it kept its default
};

// Why the settings file was not read at all: the settings are then the defaults, and Save
// leaves the file as it is, so that a file the program could not read is never lost.
enum class TTWLoadProblem : uint8_t {
  None,
  Unreadable,  // it exists but could not be read (no permission, not a file, an I/O error)
  Untrusted,   // it or its folder is another user's, or others may write to it
};

class TTWConfig {
 public:
  // Every setting at its default, browsers detected, drives listed; the file is not read.
  // MakeFolder: Save first creates the file's folder and its parents when missing.
  explicit TTWConfig(std::string FileName, bool MakeFolder = false);

  void Reset();
  // Which browsers the system in use holds (Installed), as the finder and Options see them.
  void DetectBrowsers();
  void FillDefaults(TTWRecordConfig& Rec);
  // Never fails; notes in LastReadStop where reading stopped, and in LoadProblem why the
  // file was not read.
  void Load();
  // Never fails, reports nothing; replaces the file atomically. Writes nothing when the
  // file was not read for a LoadProblem.
  void Save();
  // The document that Save writes for Current.
  std::string AsText() const;

  std::string FileName;  // host path
  bool MakeFolder = false;
  TTWRecordConfig Current;
  TTWRecordConfig Defaults;
  TTWInstalledBrowsers Installed;
  TTWReadStop LastReadStop;
  TTWLoadProblem LoadProblem = TTWLoadProblem::None;
  std::string LoadProblemWhy;  // the system's words for it
};

// The one settings object of the process (created by start-up).
extern TTWConfig* Config;
