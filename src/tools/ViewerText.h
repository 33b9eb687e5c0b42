#pragma once
// The text viewer's rules that need no screen: tab expansion, the file mask
// of the next file question, the masked display name, the row texts, the
// go-to-line form of a search text and the search through the lines.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// Longest line the viewer keeps (after tab expansion).
inline constexpr std::size_t kMaxViewerLine = 255;
// Longest search text.
inline constexpr std::size_t kMaxSearchText = 79;

// Replaces each tab by at least one blank and then more blanks up to the
// next multiple of 8 (or 254 characters); a line without tabs is returned
// as it is. The result holds at most 255 characters.
std::string ExpandTabs(std::string_view line);

// The mask for the next file question: the F7WILD value (empty or only
// blanks: the default mask) without control characters and blanks at
// either end. When
// a file was viewed before and the mask names no directory or drive,
// lastTextFile is cut back to its directory (up to and including the last
// "\") and the mask is placed in that directory.
std::string ViewerWildcard(std::string_view f7wild, std::string_view defaultMask, std::string& lastTextFile);

// The name with its password hidden: after the first ";" the characters up
// to the next "\" (or the end) become "********".
std::string MaskedDisplayName(std::string_view name);

// "Password problem on NAME.", "Access right problem on NAME." or
// "Cannot open file NAME." for a DOS error code.
std::string OpenErrorText(std::uint16_t code, std::string_view displayName);
// The message and the last line of a file that did not fit.
std::string TooBigMessage(long count);
std::string TooBigMarkerLine(long count);
// The message of a search without result ("Search string "S" not found ...").
std::string NotFoundText(std::string_view upperText);

// Line number n (from 1) right-aligned in 4 columns, only its last 4 digits.
std::string LineNumberText(long n);
// The text part of a row: a blank (0x1D when scrolled right) and the line
// from column hOffset on; an empty line gives "".
std::string ViewerRowText(std::string_view line, int hOffset);

// A "###nnn{;COMMENT}" search text as a line number (0 when nnn is 0);
// nullopt when the text is not of that form (it is then searched as text).
// Numbers too large for a long saturate.
std::optional<long> GotoLineNumber(std::string_view upperText);

// Where a go-to-line puts the top of the view: the index of line n (0
// counts as 1; beyond the end the last line, with the bell).
struct TGotoTarget {
  int topIndex = 0;
  bool bell = false;
};
TGotoTarget GotoTarget(long n, int lineCount);

// A line found by the search and the column (from 0) of the text in it.
struct TTextMatch {
  int line = 0;
  int column = 0;
};
// Searches the lines after `top` for the upper-cased text; `lineAt` gives
// a line (nullptr for an empty one), `pause` is called after every 64th
// non-empty line examined.
std::optional<TTextMatch> SearchLines(int lineCount, const std::function<const std::string*(int)>& lineAt,
                                      std::string_view upperText, int top, const std::function<void()>& pause);

// The search shows its wait window when more than this many lines stand
// from the top line to the end (the top line included).
inline constexpr int kSearchWaitLines = 1000;
inline bool SearchShowsWait(int lineCount, int top) { return lineCount - top > kSearchWaitLines; }

}  // namespace tools
