#pragma once
// The APPEND/PATH look-up of the file selection dialog: a valid name that is
// not where it is named is looked for along APPEND (and, for programs and
// batch files, PATH); when it is found there the user may switch the
// dialog to that directory, since an application given the plain name
// would otherwise open the other copy or create a new file.

#include <string>
#include <string_view>

#include "machine/BString.h"

namespace files {

class TFileSelectDialog;

// Which directories a name with this extension is looked for in.
struct TAppendPlan {
  std::string list;   // directories separated by ";"
  std::string label;  // completes "Found the file in a"
  bool showHelp = false;
};
TAppendPlan AppendSearchPlan(std::string_view ext, std::string_view appendPath, std::string_view path);
// "Found the file in a" + label + " directory, switch?"
std::string AppendSwitchQuestion(std::string_view label);

// True when name is not where it is named but is found in the current
// directory or a directory of list; name then becomes the found path and,
// with showHelp, the APPEND help window is shown.
bool FindInSearchList(machine::PathStr& name, std::string_view list, bool showHelp);

// What the dialog does with an accepted name: true takes it, false means
// the dialog switched to the directory where the file was found.
bool AppendLookup(TFileSelectDialog& dialog, machine::PathStr& name);

}  // namespace files
