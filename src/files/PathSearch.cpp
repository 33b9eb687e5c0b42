/*
 * Finds the directories that hold files matching a path wildcard. PathWildcardSearch prepares the
 * wildcard, and TGlobalSearch::Run splits it into a start directory and a name pattern, probes the
 * start and then walks its subdirectories. ProbeDir puts the hits into the history, counts them
 * and keeps the first one, which becomes the directory and pattern the dialog shows. hitCount is
 * shared by all levels of the recursion and doubles as their stop signal.
 */
#include "files/PathSearch.h"

#include <algorithm>

#include "files/FileList.h"
#include "files/FileSelectDialog.h"
#include "machine/dos/Dos.h"
#include "mdos/SysCalls.h"
#include "toolkit/History.h"
#include "toolkit/Program.h"
#include "ui/DosScreen.h"
#include "ui/MessageBox.h"
#include "ui/PleaseWait.h"

namespace files {

namespace {

std::string Upper(std::string_view s) {
  std::string u;
  for (char c : s) u += toolkit::UpCase437(c);
  return u;
}

// An empty dir stays empty, since a lone "\" would mean the root.
std::string WithSlash(std::string_view dir) {
  std::string d(dir);
  if (!d.empty() && d.back() != '\\') d += '\\';
  return d;
}

void ErrorBox(std::string_view text) { ui::MessageBox(text, ui::mfError | ui::mfOKButton); }

}  // namespace

// The test runs on an upper-case copy but the result is cut from the original, so the name keeps
// its case: "Ab.t__" gives "Ab.*".
std::string PlainWildcards(std::string_view text) {
  const std::string up = Upper(text);
  if (up.find(".T__") == std::string::npos && up.find(".C__") == std::string::npos) return std::string(text);
  return std::string(text.substr(0, text.find('.'))) + ".*";
}

std::string GlobalNamePattern(std::string_view wild) {
  auto slash = wild.rfind('\\');
  std::string_view last = slash == std::string_view::npos ? wild : wild.substr(slash + 1);
  return PlainWildcards(last.substr(0, std::min<std::size_t>(last.size(), 12)));
}

// "C:\*\FIL*.DOC" gives "C:\", "C:*\FIL*.DOC" gives "C:" and "*\FIL*.DOC" gives "".
std::string GlobalSearchStartPart(std::string_view wild) {
  auto pos = wild.find("*\\");
  if (pos == std::string_view::npos) return {};
  std::string_view before = wild.substr(0, pos);
  if (before.size() >= 2 && before.back() == ':') return std::string(before.substr(before.size() - 2));
  return std::string(before);
}

// A hit is the directory plus the pattern, not the file found, so a directory counts once however
// many files match.
std::uint16_t TGlobalSearch::ProbeDir(std::string_view dir) {
  const std::string d = WithSlash(dir);
  const std::string probe = d + namePattern.str();
  machine::TSearchRec rec;
  const std::uint16_t rc = machine::Dos_FindFirst(probe, kFileSearchMask, rec);
  // A name longer than a path may be would be cut into another one: such a
  // directory is searched through but not offered.
  if (rc == 0 && probe.size() <= machine::PathStr::kMax) {
    toolkit::HistoryAdd(historyId, probe);
    if (firstHit.empty()) firstHit = probe;
    ++hitCount;
  }
  return rc;
}

std::uint16_t TGlobalSearch::SearchSubdirs(std::string_view dir, int depth) {
  if (depth > kGlobalSearchMaxDepth || dir.size() > kGlobalSearchMaxDirLength) {
    ErrorBox("Search path too deep or recursion");
    // The full count ends the loops of the calling levels as well, so the whole walk stops here.
    hitCount = kGlobalSearchMaxHits;
    return 18;
  }
  const std::string d = WithSlash(dir);
  // Each level has its own search record, so FindNext can go on after the recursion returns.
  machine::TSearchRec rec;
  std::uint16_t rc = machine::Dos_FindFirst(d + "*.*", kAttrDirectory, rec);
  while (rc == 0 && hitCount < kGlobalSearchMaxHits) {
    const std::string name = rec.Name();
    // A DOS search with the directory attribute returns plain files too, and following "." or ".."
    // would walk in circles.
    if ((rec.Attr() & kAttrDirectory) && name != "." && name != "..") {
      ProbeDir(d + name);
      mdos::P_Delay(10);
      SearchSubdirs(d + name, depth + 1);
    }
    if (hitCount >= kGlobalSearchMaxHits) break;
    rc = machine::Dos_FindNext(rec);
  }
  return rc;
}

std::string TGlobalSearch::Run(std::string_view wild) {
  hitCount = 0;
  firstHit = "";
  namePattern = GlobalNamePattern(wild);
  // Replacing a pseudo-extension can lead here too: "*\*.T__" becomes "*.*".
  if (namePattern.empty() || namePattern == "*.*") {
    ErrorBox("Illegal wildcard *.* for global search");
    return {};
  }
  const std::string part = GlobalSearchStartPart(wild);
  std::string full;
  bool known = false;
  if (part.empty()) {
    known = CurrentDirOf(machine::Dos_GetCurrentDrive(), full);
  } else if (part.size() == 2 && part[1] == ':') {
    known = CurrentDirOf(part[0], full);
  } else {
    known = ExpandName(part, full);
  }
  // A start cut to its maximum would be another directory.
  if (full.size() > decltype(start)::kMax) known = false;
  start = full;
  // An unusable start counts as DOS error 15 (invalid drive) and shares the message below. A mere
  // lack of matches, such as error 18, still lets the subdirectories be walked.
  const std::uint16_t rc = known ? ProbeDir(start.view()) : 15;
  if (rc == 3 || rc == 15) {
    ErrorBox("Illegal search wildcard or bad disk");
    hitCount = 0;
    firstHit = "";
    return {};
  }
  SearchSubdirs(start.view(), 0);
  ui::FlushKeyboard();
  return firstHit.str();
}

std::string GlobalSearch(std::string_view wild, std::uint8_t historyId) {
  TGlobalSearch search(historyId);
  return search.Run(wild);
}

void PathWildcardSearch(TFileSelectDialog& dialog, std::string_view wild) {
  if (SortMode != smName) {
    ErrorBox("Sort / filter not possible with path-wildcard. Switching to Name-sort.");
    SortMode = smName;
  }
  dialog.StartNewFileSearch();
  const std::string s = PlainWildcards(wild);

  ui::TPleaseWaitWindow* wait = ui::InsertPleaseWait(dialog, " Global search for " + s);
  const std::string result = GlobalSearch(s, dialog.historyId);
  mdos::P_Delay(10);
  ui::RemovePleaseWait(dialog, wait);
  dialog.DrawView();
  mdos::P_Delay(10);

  if (result.empty()) {
    ui::MessageBox("Global search not successful.", ui::mfSorry | ui::mfOKButton);
    dialog.nameLine->Select();
    return;
  }
  // The list shows the first hit's directory with its name part, wild or
  // not; the name line offers the first file listed.
  const TPathParts hit = SplitPath(result);
  if (!dialog.CheckDirChoice(hit.dir)) return;
  dialog.ShowDirectory(hit.dir, hit.name + hit.ext);
  dialog.FocusAfterScan();
  // FocusAfterScan has to run first, as it makes the name line show the focused entry.
  if (dialog.list->List().Count() > 0) dialog.nameLine->Select();
}

}  // namespace files
