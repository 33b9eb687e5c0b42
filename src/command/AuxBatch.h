#pragma once
// The auxiliary batch file: the small DOS batch that the menu batch runs after
// ZELK2 ends with exit code 0. Its exact bytes are built here; writing it and
// the hand-over are in HandOver.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/BString.h"

namespace command {

struct TDateTime {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int dayOfWeek = 0;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
};

// "Fr May  3. 96  2:05pm": the text of the DATIM line (21 characters).
machine::BString<21> DateTimeStamp(const TDateTime& now);

// What a command file run writes after the header.
struct TCommandFileRun {
  machine::PathStr startDir;         // current directory before any "-CD"
  machine::PathStr commandFilePath;  // directory + "\" + name + ".BAT"
  std::vector<machine::LineStr> parameterValues;  // up to 12, in order
  std::vector<machine::PathStr> fileNames;        // up to 4; only while security is active
  bool hasInstructions = false;
  bool fallback = false;
};

inline constexpr std::size_t kMaxParameterValues = 12;
inline constexpr std::size_t kMaxFileNameValues = 4;

// The four header lines, each ended with CR LF.
std::string AuxBatchHeader(std::string_view startDir, std::string_view stamp);

// Whole files, from the header to the final Ctrl-Z.
std::string CommandFileBatch(const TCommandFileRun& run, std::string_view stamp);
std::string DirectCommandBatch(std::string_view startDir, std::string_view commandLine,
                               std::string_view stamp);
std::string ProgramBatch(std::string_view startDir, std::string_view programPath,
                         std::string_view parameters, std::string_view stamp);

// How the hand-over types its echo line: one step per character, with the
// pauses (in ticks) before and after it, then a pause after the whole line.
enum class TTypingRule { CommandFile, DirectCommand, ProgramLaunch };

struct TTypingStep {
  char ch = ' ';
  unsigned pauseBefore = 0;
  unsigned pauseAfter = 0;
};

struct TTypingPlan {
  std::vector<TTypingStep> steps;
  unsigned pauseAfterLine = 0;
};

TTypingPlan PlanTyping(std::string_view echoLine, TTypingRule rule);

}  // namespace command
