/*
 * Turns failures from loading or expanding a setup script into one-line English messages in UTF-8.
 * ScriptTextAsUtf8 converts fragments that are in the script's code page. DescribeXmlPosition
 * formats the parser's position and text. DescribeScriptFailure picks a sentence for the problem
 * kind and adds the converted subject or, for XML problems, the position.
 */
#include "script_messages.h"

#include "base/dual_string.h"
#include "script/macro_expansion.h"

std::string ScriptTextAsUtf8(const char* text, uint32_t codePage) {
  // Null or empty input gives an empty string without any conversion.
  if (!text || !*text) return "";
  const CDualString converted(text, codePage);
  // A non-empty input that converts to nothing counts as a failed conversion, so the caller gets
  // the original bytes back.
  return converted.IsEmpty() ? text : converted.Narrow();
}

std::string DescribeXmlPosition(const XmlParseError& error) {
  std::string where;
  // Row 0 means the parser gave no position, so only its text is used. Row 3, column 7 with
  // "mismatched tag" gives " at row 3, column 7: mismatched tag". With no text it gives just the
  // position, and with neither it gives "".
  if (error.row > 0) {
    where = " at row " + std::to_string(error.row) + ", column " + std::to_string(error.column);
  }
  return error.description[0] ? where + ": " + error.description : where;
}

std::string DescribeScriptFailure(const ScriptFailure& failure, uint32_t codePage) {
  // Converted once, up front, even for problem kinds whose message does not use it.
  const std::string subject = ScriptTextAsUtf8(failure.subject, codePage);
  switch (failure.problem) {
    case ScriptProblemCannotOpen: return "cannot open the script";
    case ScriptProblemCannotRead: return "the script ended before its full length was read";
    case ScriptProblemNoMemory: return "out of memory";
    case ScriptProblemBadXml: return "not well-formed XML" + DescribeXmlPosition(failure.xml);
    case ScriptProblemNoDeclaration: return "the script does not begin with an XML declaration";
    case ScriptProblemNoConfig: return "the script has no top-level \"Config\" element";
    case ScriptProblemNothingLoaded: return "nothing loaded";
    case ScriptProblemUnclosedReference:
      return "\"$(\" without a closing \")\": \"$(" + subject + "\"";
    case ScriptProblemUndefinedMacro: return "undefined macro \"" + subject + "\"";
    case ScriptProblemNameTooLong:
      return "macro name longer than " + std::to_string(kMaxMacroNameLength) +
             " characters: \"" + subject + "...\"";
    case ScriptProblemTextTooLong: return "the expanded script outgrows twice the script's length";
    case ScriptProblemSelfReference:
      return "\"$(" + subject + ")\" still expands after " + std::to_string(kMaxExpansionPasses) +
             " passes: a value refers to itself";
    case ScriptProblemExpandedBadXml:
      return "the expanded script is not well-formed XML" + DescribeXmlPosition(failure.xml);
    case ScriptProblemExpandedNoDeclaration:
      return "the expanded script no longer begins with an XML declaration";
    case ScriptProblemNone: break;
  }
  // Reached for ScriptProblemNone and for any value the switch does not list.
  return "failed";
}
