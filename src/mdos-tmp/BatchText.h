#pragma once
// Pure text rules of the batch language: %-expansion, argument splitting,
// redirection and pipe parsing, the command word, labels, the prompt.

#include <string>
#include <string_view>
#include <vector>

#include "mdos-tmp/Environment.h"

namespace tmp {

// a-z to A-Z and the code-page-437 letters with an upper-case form.
char UpperChar(char c);
std::string UpperText(std::string_view s);
// Removes blanks and tabs at both ends.
std::string_view TrimView(std::string_view s);

// Replaces %0..%9 by args[shift + n] (missing ones by ""), %NAME% by the
// variable's value (undefined gives ""), and %% by one %. A % that starts
// no reference (no closing %) is dropped, as DOS drops it. The result is
// cut to kMaxExpandedLine characters.
constexpr std::size_t kMaxExpandedLine = 4096;
std::string ExpandBatchLine(std::string_view line, const std::vector<std::string>& args, std::size_t shift,
                            const TEnvironment& env);

// The words of a batch parameter line: separated by blanks, tabs, ",", ";"
// and "="; a quoted part keeps its blanks and its quotes.
std::vector<std::string> SplitBatchArgs(std::string_view tail);
// The words handed to a host program: separated by blanks and tabs; quotes
// group words and are removed.
std::vector<std::string> SplitProgramArgs(std::string_view tail);

// One command of a pipeline with its redirections.
struct TRedirect {
  std::string in;          // "<" file, "" = none
  std::string out;         // ">" or ">>" file, "" = none
  bool append = false;     // ">>"
};
struct TSimpleCommand {
  std::string text;        // the command without its redirections
  TRedirect redirect;
};

// Splits a line at "|" and takes each part's "<", ">" and ">>" targets out
// (outside quotes). Returns false for a syntax error (a missing target or an
// empty pipe part).
bool ParseCommandLine(std::string_view line, std::vector<TSimpleCommand>& out);

// The command word of a line: `word` is the command name (upper case) and
// `tail` what follows it. An internal command's name ends at the first
// character that cannot be part of a name ("ECHO." gives ECHO and "."),
// an external program's name at a blank, "/", ",", ";", "=" or "+".
struct TCommandWord {
  std::string word;        // upper case, with a ";password" kept; "" for an empty line
  std::string tail;        // the rest, starting right after the word
  bool internal = false;
  bool driveChange = false;  // the line is just "X:"
};
TCommandWord SplitCommandWord(std::string_view line);
// True for the names of the built-in commands.
bool IsInternalCommand(std::string_view upperName);

// The label a line defines (":LOOP rest" gives "LOOP"), upper case; "" when
// the line is no label. Only the first 8 characters count, as on DOS.
std::string LabelOf(std::string_view line);
// The label a GOTO names, in the same form.
std::string GotoTarget(std::string_view tail);

// The prompt from a PROMPT text ($P path, $G >, $L <, $B |, $Q =, $N drive,
// $_ line end, $$ $, $T time, $D date; default "$N$G").
std::string FormatPrompt(std::string_view prompt, char drive, std::string_view cwd, std::string_view date,
                         std::string_view time);

// Whether a program argument names a DOS file and is therefore passed to a
// host program as a host path: it starts with a drive letter and colon, or
// holds a backslash, or names an existing file or directory.
bool ArgLooksLikePath(std::string_view arg);

// A path as it may be shown: the ";password" of every component removed
// ("C:\PRIVATE;SESAME\PLAN.TXT" gives "C:\PRIVATE\PLAN.TXT").
std::string WithoutPasswords(std::string_view path);

// True for the NUL device: "NUL", "NUL:", "NUL.EXT", also after a path.
bool IsNulDevice(std::string_view name);

// DOS rename template: applies a target pattern ("*.BAK", "A?C.*") to a
// source name ("FILE.TXT" with "*.BAK" gives "FILE.BAK").
std::string ApplyNameTemplate(std::string_view source, std::string_view pattern);

}  // namespace tmp
