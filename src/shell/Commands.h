#pragma once
// The program's command codes (the toolkit's standard commands are 1-13).

#include "toolkit/Objects.h"

namespace shell {

enum : toolkit::TCommand {
  cmExecute = 200,
  cmHelpSelected = 201,
  cmSystat = 202,
  cmCommandList = 203,
  cmCalculator = 204,
  cmShowScreen = 205,
  cmTypeFile = 206,
  cmCloseTypeWindow = 207,
  cmChangeDir = 208,
  cmDirectCommand = 210,
  cmRunProgram = 211,
  cmFileList = 212,
  cmCalendar = 215,
  cmCharTable = 216,
  cmSystatMode = 220,
  cmSearchText = 221,
  cmLineNumbers = 222,
  cmSystatHelp = 223,
  cmMailChat = 225,
  cmMailOff = 226,
};

}  // namespace shell
