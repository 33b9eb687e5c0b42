#pragma once
// The path-wildcard ("global") search of the file selection dialog: a name
// such as "C:\*\FIL*.DOC" walks drive C from its root through every
// subdirectory, "*\FIL*.DOC" walks from the work directory. Every directory
// with a match goes into the name line's history; the first one is the
// result.

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/BString.h"

namespace files {

class TFileSelectDialog;

inline constexpr int kGlobalSearchMaxHits = 40;
inline constexpr int kGlobalSearchMaxDepth = 16;
inline constexpr std::size_t kGlobalSearchMaxDirLength = 75;

// Replaces a pseudo-extension: a text holding ".T__" or ".C__" is cut
// before its first "." and gets ".*" (the walk knows plain wildcards only).
std::string PlainWildcards(std::string_view text);
// The name pattern of a path wildcard: its last component, cut to 12
// characters, pseudo-extensions replaced.
std::string GlobalNamePattern(std::string_view wild);
// The part of a path wildcard before its first "*\": "" (start in the
// current directory of the current drive), a bare drive "X:" (its current
// directory) or a directory.
std::string GlobalSearchStartPart(std::string_view wild);

// One search; it lives for one validation of the dialog.
class TGlobalSearch {
 public:
  explicit TGlobalSearch(std::uint8_t history) : historyId(history) {}

  // The first directory-plus-pattern found, or "" (nothing found, or the
  // search refused with a message).
  std::string Run(std::string_view wild);
  // DOS error of the search for the name pattern in dir (0 = found); a hit
  // is recorded in the history and counted.
  std::uint16_t ProbeDir(std::string_view dir);
  // Walks the subdirectories of dir depth-first; the DOS error that ended
  // the walk (18 when it went too deep).
  std::uint16_t SearchSubdirs(std::string_view dir, int depth);

  machine::BString<12> namePattern;
  machine::BString<67> start;
  std::int16_t hitCount = 0;
  machine::PathStr firstHit;
  std::uint8_t historyId = 0;
};

// The first hit of a global search for wild, with the hits in history list
// historyId; "" when none.
std::string GlobalSearch(std::string_view wild, std::uint8_t historyId);

// What the dialog does with a path wildcard: searches behind a notice and
// shows the first directory with matches (the dialog stays open).
void PathWildcardSearch(TFileSelectDialog& dialog, std::string_view wild);

}  // namespace files
