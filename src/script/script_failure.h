// What went wrong in loading or expanding a script, for tools that explain it
// to a packager. Setup itself passes none and looks at the result code only.
#pragma once

#include "script/xml.h"

enum ScriptProblem : int32_t {
  ScriptProblemNone = 0,
  ScriptProblemCannotOpen,        // the file cannot be opened
  ScriptProblemCannotRead,        // the file ended early
  ScriptProblemNoMemory,
  ScriptProblemBadXml,            // the script as written; `xml` says where
  ScriptProblemNoDeclaration,     // the script does not begin with an XML declaration
  ScriptProblemNoConfig,          // no top-level "Config" element
  ScriptProblemNothingLoaded,     // Expand before a successful read
  ScriptProblemUnclosedReference, // "$(" without a following ")"; `subject` is what follows
  ScriptProblemUndefinedMacro,    // `subject` is the name
  ScriptProblemNameTooLong,       // a name of 128 characters or more; `subject` is its start
  ScriptProblemTextTooLong,       // the expanded text outgrew twice the script's length
  ScriptProblemSelfReference,     // the passes did not end; `subject` names a value still expanding
  ScriptProblemExpandedBadXml,    // the expanded text; `xml` says where
  ScriptProblemExpandedNoDeclaration,
};

struct ScriptFailure {
  ScriptProblem problem = ScriptProblemNone;
  char subject[136] = {};  // in the script's encoding
  XmlParseError xml;
};
