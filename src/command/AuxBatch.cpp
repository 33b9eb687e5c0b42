/*
 * Builds the text of DOS batch files that run a command file, a direct command or a program, and
 * plans the pauses for typing out a command line. The batch builders share one header and close
 * with Ctrl-Z; a program launch is turned into a direct command first. Nothing is written or run
 * here: the callers get strings and a plan, and pass in the time stamp as text.
 */
#include "command/AuxBatch.h"

#include <algorithm>

namespace command {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr char kCtrlZ = '\x1A';

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

// Writes the units digit of n at pos + 1 and, only for n >= 10, its tens
// digit at pos (0-based positions); otherwise the template character stays.
void PutNumber(machine::BString<21>& s, std::size_t pos, int n) {
  s[pos + 1] = static_cast<char>('0' + n % 10);
  if (n >= 10) s[pos] = static_cast<char>('0' + (n / 10) % 10);
}

void PauseLines(std::string& out) {
  Line(out, "ECHO.");
  Line(out, "PAUSE");
}

}  // namespace

machine::BString<21> DateTimeStamp(const TDateTime& now) {
  static constexpr std::string_view kDays[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int hour = now.hour;
  std::string_view suffix = "am";
  if (hour > 11) {
    suffix = "pm";
    if (hour > 12) hour -= 12;
  }
  // Hour 0 becomes 12am, 12 stays 12pm and 13 becomes 1pm.
  if (hour == 0) hour = 12;

  machine::BString<21> s = kDays[static_cast<std::size_t>(std::clamp(now.dayOfWeek, 0, 6))];
  s += " ";
  s += kMonths[static_cast<std::size_t>(std::clamp(now.month, 1, 12) - 1)];
  // The tens places are blank for day and hour but 0 for year and minute, so day 3, year 2005,
  // 9:07 gives "Th Mar  3. 05  9:07am". The positions below count on the 6 characters before this
  // template; 6 + 13 + 2 fills the 21.
  s += "  0. 00  0:00";
  PutNumber(s, 7, now.day);
  // The second modulo keeps a negative year from giving a negative digit: -1 becomes 99.
  PutNumber(s, 11, ((now.year % 100) + 100) % 100);
  PutNumber(s, 14, hour);
  PutNumber(s, 17, now.minute);
  s += suffix;
  return s;
}

std::string AuxBatchHeader(std::string_view startDir, std::string_view stamp) {
  std::string out;
  Line(out, "REM Auxiliary .BAT file created by ZELK2");
  Line(out, std::string("SET OLDDSK=") + std::string(startDir.substr(0, 2)));
  Line(out, std::string("SET OLDCD=") + std::string(startDir));
  Line(out, std::string("SET DATIM=") + std::string(stamp));
  return out;
}

std::string CommandFileBatch(const TCommandFileRun& run, std::string_view stamp) {
  std::string out = AuxBatchHeader(run.startDir, stamp);
  std::size_t names = 0;
  for (const auto& name : run.fileNames) {
    if (names == kMaxFileNameValues) break;
    // Empty names are skipped before numbering, so A, empty, B gives FN1=A and FN2=B without a
    // gap.
    if (name.empty()) continue;
    ++names;
    Line(out, "SET FN" + std::to_string(names) + "=" + name.str());
  }
  // Without CALL, DOS would not come back to this batch, and the lines after it would not run.
  std::string call = "CALL " + run.commandFilePath.str();
  if (run.hasInstructions) {
    std::size_t n = 0;
    for (const auto& value : run.parameterValues) {
      // Empty values use up the limit here, unlike the empty file names above.
      if (n++ == kMaxParameterValues) break;
      if (value.empty()) continue;
      call += ' ';
      call += value.view();
    }
  }
  Line(out, call);
  // SET with nothing after the = removes the variable, so the names do not stay in the
  // environment.
  for (std::size_t i = 1; i <= names; ++i) Line(out, "SET FN" + std::to_string(i) + "=");
  if (run.fallback || !run.hasInstructions) PauseLines(out);
  out += kCtrlZ;
  return out;
}

std::string DirectCommandBatch(std::string_view startDir, std::string_view commandLine,
                               std::string_view stamp) {
  std::string out = AuxBatchHeader(startDir, stamp);
  Line(out, commandLine);
  PauseLines(out);
  out += kCtrlZ;
  return out;
}

std::string ProgramBatch(std::string_view startDir, std::string_view programPath,
                         std::string_view parameters, std::string_view stamp) {
  std::string line(programPath);
  if (!parameters.empty()) {
    line += ' ';
    line += parameters;
  }
  return DirectCommandBatch(startDir, line, stamp);
}

TTypingPlan PlanTyping(std::string_view echoLine, TTypingRule rule) {
  TTypingPlan plan;
  for (char c : echoLine) {
    TTypingStep step{c, 0, 0};
    // The cast keeps characters from 0x80 up from comparing as negative and counting as low.
    // Blanks and signs such as . and / are low.
    bool low = static_cast<unsigned char>(c) < '0';
    switch (rule) {
      case TTypingRule::CommandFile:
        step.pauseAfter = c == ' ' ? 2 : 1;
        break;
      case TTypingRule::DirectCommand:
        step.pauseBefore = low ? 2 : 1;
        break;
      case TTypingRule::ProgramLaunch:
        step.pauseBefore = low ? 3 : 1;
        break;
    }
    plan.steps.push_back(step);
  }
  if (rule != TTypingRule::CommandFile) plan.pauseAfterLine = 2 * static_cast<unsigned>(echoLine.size());
  return plan;
}

}  // namespace command
