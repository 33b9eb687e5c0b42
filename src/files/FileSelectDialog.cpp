/*
 * Runs the file selection dialog, in which a name line, a file list and a detail pane stay in step
 * through the cmEntryFocused broadcast. A closing command goes through Valid to TakeName, which
 * accepts a plain file name but turns a wildcard or directory into a new scan and keeps the dialog
 * open. ResultFileName resolves the typed text into a full name; it serves this check and is
 * called again by RunFileSelectDialog once the dialog has closed. The current directory and
 * pattern are kept in the dialog, while SortMode and the tag totals are shared with the list code.
 */
#include "files/FileSelectDialog.h"

#include <cstdio>

#include "files/AppendLookup.h"
#include "files/FilePrompts.h"
#include "files/PathSearch.h"
#include "machine/dos/Dos.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"
#include "ui/PleaseWait.h"

namespace files {

using toolkit::TRect;

namespace {

std::string Upper(std::string_view s) {
  std::string u;
  for (char c : s) u += toolkit::UpCase437(c);
  return u;
}

// Falls back to the text as given when it cannot be expanded, so the callers always have something
// to show or scan.
std::string Expanded(std::string_view path) {
  std::string full;
  return ExpandName(path, full) ? full : std::string(path);
}

// Expands a name, keeping a trailing "/X" switch and everything from the
// first ";" (a password, possibly of a directory followed by more of the
// path) out of the expansion, which would drop them.
bool ExpandKeeping(std::string_view name, std::string& out) {
  std::string_view body = name;
  std::string tail;
  // The switch comes off before the password is looked for, because it stands last. From
  // a.txt;pw/D the tail is first /D and then ;PW/D, and only a.txt is expanded.
  if (body.size() >= 2 && body[body.size() - 2] == '/') {
    tail = std::string(body.substr(body.size() - 2));
    body.remove_suffix(2);
  }
  auto semi = body.find(';');
  if (semi != std::string_view::npos) {
    tail = mdos::UpperCase(body.substr(semi)) + tail;
    body = body.substr(0, semi);
  }
  if (!ExpandName(body, out)) return false;
  // "DIR\" names the directory's files: the backslash stays.
  if (body.ends_with('\\') && !out.ends_with('\\')) out += '\\';
  out += tail;
  return true;
}

void ErrorBox(std::string_view text) { ui::MessageBox(text, ui::mfError | ui::mfOKButton); }

class TFigureView : public toolkit::TView {
 public:
  // The rows are fetched once, here; Draw leaves lines beyond them blank.
  TFigureView(const TRect& r, bool tall) : TView(r), rows_(FileDialogFigure(tall)) {}
  void Draw() override {
    std::uint8_t a = GetColor(toolkit::crStaticText);
    for (int y = 0; y < size.y; ++y) {
      toolkit::TDrawBuffer b;
      b.MoveChar(0, ' ', a, size.x);
      if (y < static_cast<int>(rows_.size())) b.MoveStr(0, rows_[static_cast<std::size_t>(y)], a);
      WriteLine(0, y, size.x, 1, b);
    }
  }

 private:
  std::vector<std::string> rows_;
};

class TTagSummary : public toolkit::TView {
 public:
  explicit TTagSummary(const TRect& r) : TView(r) {}
  void Draw() override {
    char text[32];
    // Three digits for the count, seven for the size and "kB" make 12 characters, exactly the
    // width the constructor gives this view. Five files of 120 kB read "  5    120kB".
    std::snprintf(text, sizeof text, "%3d%7u", static_cast<int>(TagCount), static_cast<unsigned>(TagKBytes));
    toolkit::TDrawBuffer b;
    std::uint8_t a = GetColor(toolkit::crFrameActive);
    b.MoveChar(0, ' ', a, size.x);
    b.MoveStr(0, std::string(text) + "kB", a);
    WriteLine(0, 0, size.x, 1, b);
  }
};

}  // namespace

// ---- layout ----

std::vector<TFileButton> FileDialogButtons(std::uint16_t o) {
  std::vector<TFileButton> out;
  // Buttons are two rows high and normally leave one row between them; a decrement before a button
  // closes that gap. OK, Cancel and Help stand at rows 3, 6 and 9, while Empty in place of Cancel
  // moves up to row 5.
  int row = 3;
  bool defaultGiven = false;
  auto place = [&](std::string title, toolkit::TCommand cmd, bool canBeDefault) {
    TFileButton b{std::move(title), cmd, TRect(38, row, 49, row + 2), false};
    // The first button that qualifies becomes the default, so the order of the tests below also
    // decides what Enter does.
    if (canBeDefault && !defaultGiven) {
      b.isDefault = true;
      defaultGiven = true;
    }
    out.push_back(std::move(b));
    row += 3;
  };
  if (o & foOpenButton) place("~O~pen", cmFileOk, true);
  if (o & foOkButton) place("O~K~", cmFileOk, true);
  if (o & foListFileButton) {
    if (!out.empty()) --row;
    place("~@~.LIS", cmFileListFile, true);
  }
  if (o & foWildButton) {
    if (!out.empty()) --row;
    place("~W~ild*", cmFileWild, true);
  }
  // Tag and Untag touch each other. With one button above, Tag covers rows 6 and 7, and the
  // summary view that the constructor adds later lies over its lower row.
  if (o & foTagButtons) {
    out.push_back({"~+~  Tag", cmTagEntry, TRect(38, row, 49, row + 2), false});
    row += 2;
    place("~-~ Untag", cmUntagEntry, false);
  }
  if (o & foEmptyButton) {
    --row;
    place("~e~mpty", cmFileEmpty, false);
  } else {
    place("Cancel", toolkit::cmCancel, false);
  }
  if (o & foHelpButton) place("~H~elp", toolkit::cmHelp, false);
  return out;
}

bool FileDialogFigureShown(std::uint16_t options) {
  auto buttons = FileDialogButtons(options);
  // The figure occupies rows 12 to 14, so it fits only if the last button starts at row 9 or
  // higher up. The button list is never empty, since either Empty or Cancel is placed.
  int nextTop = buttons.back().bounds.a.y + 3;
  return nextTop + 2 < 15;
}

std::vector<std::string> FileDialogFigure(bool tall) {
  return {
      " \x01 \xDA\xC4\xC4\xC4\xC4\xBF",
      std::string(tall ? "/" : "<") + "\xB1\\\xB3 ()\xCD\xB5",
      " \x13 \xC0\xC4\xC4\xC4\xCD\xD9",
  };
}

TRect FileDialogBounds(int desktopRows) {
  // Up to 25 rows the window sits at the top; on taller screens it is roughly centred. With 50
  // rows it starts at row 15 and ends before row 36.
  int top = desktopRows <= 25 ? 0 : desktopRows / 2 - 10;
  return TRect(22, top, 74, top + 21);
}

// Formats one entry for the detail pane from its packed DOS time, with the date in the high word
// and the time in the low word. A time word of 6DC0h is hour 13, minute 46 and prints as 1:46pm;
// the seconds are not shown. Directories get a fixed tag in place of the size.
std::string EntryDetailLine(const TFileEntry& e, char mark) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto dt = static_cast<std::uint32_t>(e.time);
  const unsigned date = dt >> 16;
  const unsigned time = dt & 0xFFFF;
  const unsigned day = date & 0x1F;
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned year = 1980 + (date >> 9);
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  std::string attr = e.IsDir() ? "   " : "-- ";
  if (e.attr & kAttrArchive) attr[0] = 'A';
  if (e.attr & kAttrReadOnly) attr[1] = 'R';
  // Three attribute characters, two for the day, a blank and three for the month fill the nine
  // columns of the format below. The month is range-checked because a zero or damaged date would
  // index outside the table.
  std::string nine = attr + mdos::DayName(dt).substr(0, 2) + " " +
                     ((month >= 1 && month <= 12) ? kMonths[month - 1] : "???");
  std::string name = std::string(1, mark) + e.name.str();
  // Hour 0 becomes 12am and hour 12 becomes 12pm.
  unsigned h12 = hour % 12 == 0 ? 12 : hour % 12;
  char ampm = hour >= 12 ? 'p' : 'a';
  char buf[128];
  if (e.IsDir()) {
    std::snprintf(buf, sizeof buf, " %-13s  %-9s %9s %2u,%2u %2u:%02u%cm", name.c_str(), "<==DIR==>", nine.c_str(),
                  day, year % 100, h12, minute, ampm);
  } else {
    std::snprintf(buf, sizeof buf, " %-13s  %-9d %9s %2u,%2u %2u:%02u%cm", name.c_str(), static_cast<int>(e.size),
                  nine.c_str(), day, year % 100, h12, minute, ampm);
  }
  return buf;
}

// ---- name line ----

TFileNameLine::TFileNameLine(const TRect& bounds, TFileSelectDialog& dialog) : TInputLine(bounds, 79), dialog_(dialog) {
  // Views do not receive broadcasts by default; without this bit the line would not follow the
  // list.
  eventMask |= toolkit::evBroadcast;
}

void TFileNameLine::HandleEvent(toolkit::TEvent& event) {
  TInputLine::HandleEvent(event);
  // While the line itself is selected it ignores the list, so a name being typed is not
  // overwritten.
  if (event.what == toolkit::evBroadcast && event.message.command == cmEntryFocused && !GetState(toolkit::sfSelected)) {
    const auto* e = static_cast<const TFileEntry*>(event.message.infoPtr);
    if (e == nullptr) return;
    if (e->IsDir()) {
      SetText(Expanded(dialog_.Directory() + e->name.str() + "\\" + dialog_.Pattern()));
    } else {
      SetText(e->name.view());
    }
    DrawView();
  }
}

// ---- detail pane ----

TFileDetailPane::TFileDetailPane(const TRect& bounds, TFileSelectDialog& dialog) : TView(bounds), dialog_(dialog) {
  eventMask |= toolkit::evBroadcast;
}

void TFileDetailPane::HandleEvent(toolkit::TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == toolkit::evBroadcast && event.message.command == cmEntryFocused && event.message.infoPtr) {
    // Copied, because the pane redraws later, when the list may already have replaced and freed
    // its entries.
    entry = *static_cast<const TFileEntry*>(event.message.infoPtr);
    hasEntry = true;
    DrawView();
  }
}

std::vector<std::string> TFileDetailPane::Lines() {
  const mdos::TOsState& os = mdos::Os();
  const bool security = os.UserNo != mdos::kNoSecurity;
  std::vector<std::string> lines(static_cast<std::size_t>(std::max(4, static_cast<int>(size.y))));
  static constexpr const char* kSwitches[] = {"", "/G", "/U", "/T", "/D", "/S", "/O"};
  std::string path = dialog_.PatternPath();
  // The path is shown with its password masked. The range test protects the table of seven
  // switches.
  lines[0] = " " + machine::PathStr(MaskPassword(path)).str() + (SortMode <= 6 ? kSwitches[SortMode] : "");
  if (hasEntry) {
    lines[1] = EntryDetailLine(entry, EntryMark(entry.security, os.UserNo, os.GroupNo, 0, false));
    if (security) {
      std::string who = mdos::OwnerText(entry.security);
      // The text starts with one character before "Owner="; that character stays and only the word
      // is removed to save space.
      if (who.size() >= 7 && who.compare(1, 6, "Owner=") == 0) who.erase(1, 6);
      if (who.empty() && !entry.IsParent()) who = mdos::RightsText(entry.security.rights);
      lines[2] = " " + who;
    }
  }
  char drive = (path.size() >= 2 && path[1] == ':') ? toolkit::UpCase437(path[0]) : machine::Dos_GetCurrentDrive();
  // The current directory is looked up again only when the drive letter changes, so redrawing for
  // each focused entry does not query the system. A failed lookup is remembered as the bare drive.
  if (cachedDir.empty() || cachedDir.view()[0] != drive) {
    std::string dir;
    cachedDir = CurrentDirOf(drive, dir) ? dir : std::string(1, drive) + ":";
  }
  std::string cd = " CD=" + cachedDir.str();
  mdos::TDriveMap map = mdos::DriveMap();
  // The letter is checked first because it becomes the bit index, 0 to 25. A mapped drive also
  // shows its true path, cut to 45 characters.
  if (drive >= 'A' && drive <= 'Z' && map.mapped.test(static_cast<std::size_t>(drive - 'A'))) {
    std::string extra = std::string(" \xCD\x10") + mdos::TruePath(std::string(1, drive) + ":\\");
    cd += extra.substr(0, 45);
  }
  lines[3] = cd;
  return lines;
}

void TFileDetailPane::Draw() {
  std::uint8_t normal = GetColor(toolkit::crInfoPane);
  // Setting the low four bits makes the foreground bright white and keeps the background.
  std::uint8_t bright = static_cast<std::uint8_t>(normal | 0x0F);
  std::vector<std::string> lines = Lines();
  // Only a real owner text is highlighted; when Lines falls back to the rights text, the line
  // keeps its normal colour.
  const bool ownerLine = hasEntry && mdos::Os().UserNo != mdos::kNoSecurity &&
                         !mdos::OwnerText(entry.security).empty();
  for (int y = 0; y < size.y; ++y) {
    toolkit::TDrawBuffer b;
    b.MoveChar(0, ' ', normal, size.x);
    if (y < static_cast<int>(lines.size())) b.MoveStr(0, lines[static_cast<std::size_t>(y)], (y == 2 && ownerLine) ? bright : normal);
    WriteLine(0, y, size.x, 1, b);
  }
}

// ---- dialog ----

namespace {
int DesktopRows() {
  auto* app = toolkit::TProgram::application;
  return (app != nullptr && app->desktop != nullptr) ? app->desktop->size.y : 25;
}
}  // namespace

// Splits the expanded pattern into directory and name, builds the views and usually scans before
// the dialog is shown. The name line has to exist before its label and history, and the scroll bar
// before the list, since each takes a pointer to the earlier view.
TFileSelectDialog::TFileSelectDialog(std::string_view pattern, std::string_view aTitle, std::string_view inputLabel,
                                     std::uint16_t aOptions, std::uint8_t history, std::uint8_t kind)
    : TDialog(FileDialogBounds(DesktopRows()), aTitle), helpKind(kind), historyId(history), fileOptions(aOptions) {
  std::string full = Expanded(pattern);
  TPathParts parts = SplitPath(full);
  pattern_ = parts.name + parts.ext;
  directory_ = parts.dir;
  SortMode = smName;
  // Station 0 starts with the question marked as asked and so never sees it; other stations can be
  // asked once per dialog.
  removableAsked = mdos::Os().StationNo == 0;
  if (!pathWildcardSearch) pathWildcardSearch = PathWildcardSearch;
  if (!appendLookup) appendLookup = AppendLookup;

  nameLine = Add(std::make_unique<TFileNameLine>(TRect(3, 3, 37, 4), *this));
  nameLine->SetText(full);
  Add(std::make_unique<toolkit::TLabel>(TRect(2, 2, 3 + toolkit::CStrLen(inputLabel), 3), inputLabel, nameLine));
  Add(std::make_unique<toolkit::THistory>(TRect(34, 3, 37, 4), nameLine, history));
  auto* bar = Add(std::make_unique<toolkit::TScrollBar>(TRect(3, 14, 34, 15)));
  list = Add(std::make_unique<TFileListBox>(TRect(3, 6, 34, 14), bar, (aOptions & foTagButtons) != 0));
  Add(std::make_unique<toolkit::TLabel>(TRect(2, 5, 22, 6), "~L~ist of files", list));
  for (const TFileButton& b : FileDialogButtons(aOptions)) {
    Add(std::make_unique<toolkit::TButton>(b.bounds, b.title, b.command,
                                           b.isDefault ? toolkit::bfDefault : toolkit::bfNormal));
  }
  if (aOptions & foTagButtons) tagSummary_ = Add(std::make_unique<TTagSummary>(TRect(36, 7, 48, 8)));
  if (FileDialogFigureShown(aOptions)) Add(std::make_unique<TFigureView>(TRect(40, 12, 50, 15), DesktopRows() > 25));
  pane = Add(std::make_unique<TFileDetailPane>(TRect(1, 16, 51, 20), *this));
  // Selected before the scan, so that the line ignores the broadcast for the first entry and still
  // shows the pattern when the dialog opens. The detail pane does take that broadcast.
  nameLine->Select();

  if (!(aOptions & foNoScan)) {
    // The dialog is not shown yet: the window stands on the desktop.
    ui::TPleaseWaitWindow* wait = ui::ShowPleaseWait(kScanningText);
    ScanDirectory(*list, directory_.empty() ? pattern_ : directory_ + pattern_);
    ui::ClosePleaseWait(wait);
    mdos::P_Delay(10);
    // From here on the directory is put in front of typed names, so an empty one is replaced by
    // the current directory. The scan above has used the pattern alone.
    if (directory_.empty()) directory_ = CurrentDirSlash();
  }
}

std::string TFileSelectDialog::PatternPath() const {
  // A pattern with its own drive or root path must not get the directory in front of it.
  bool own = (pattern_.size() >= 2 && pattern_[1] == ':') || pattern_.starts_with('\\');
  return Expanded(own ? pattern_ : directory_ + pattern_);
}

void TFileSelectDialog::Rescan(bool withPause) {
  ui::TPleaseWaitWindow* wait = ui::InsertPleaseWait(*this, kScanningText);
  ScanDirectory(*list, directory_.empty() ? pattern_ : directory_ + pattern_);
  ui::RemovePleaseWait(*this, wait);
  if (withPause) mdos::P_Delay(10);
  DrawView();
}

void TFileSelectDialog::ShowDirectory(std::string_view dir, std::string_view pattern) {
  // The directory must end in a backslash or be empty, because Rescan joins it directly to the
  // pattern.
  directory_ = dir;
  pattern_ = pattern;
  Rescan(true);
}

void TFileSelectDialog::FocusAfterScan() {
  if (list->List().Count() > 0) {
    // Selecting the list first takes the selection away from the name line. The line may have
    // ignored the broadcast during the scan, so it is sent again.
    list->Select();
    // The name line now follows the list again.
    if (TFileEntry* e = list->FocusedEntry()) toolkit::Message(this, toolkit::evBroadcast, cmEntryFocused, e);
  } else {
    nameLine->Select();
  }
}

bool TFileSelectDialog::CheckDirChoice(std::string_view dir) {
  if (!removableAsked && dir.size() > 1 && dir[1] == ':') {
    // Set before the question is put, so a refusal also counts and the user is not asked a second
    // time.
    removableAsked = true;
    char letter = toolkit::UpCase437(dir[0]);
    if (mdos::DriveKind(letter) == 0 && ConfirmRemovable(letter) != toolkit::cmYes) return false;
  }
  if (DirPathValid(dir)) return true;
  ErrorBox("Invalid drive or directory.");
  nameLine->Select();
  return false;
}

void TFileSelectDialog::StartNewFileSearch() {
  if (list->List().Count() == 0) return;
  // The message only informs and cannot be refused. Callers run this before the rescan, which
  // discards the tagged entries and would leave the totals without their files.
  if (list->tagging && TagCount > 0) {
    ui::MessageBox("Starting new filesearch. File tag markings are lost now!", ui::mfWarning | ui::mfOKButton);
  }
  ResetTagCounters();
}

// Turns the text of the name line into a full name in s and returns false if that fails or the
// user declines a removable disk. It can also change directory_, when only a drive was typed. With
// askPassword it may open a prompt, which is why the checks made while the dialog is open pass
// false.
bool TFileSelectDialog::ResultFileName(machine::PathStr& s, bool askPassword) {
  s = nameLine->Text();
  // The marker for "no file" is passed through untouched; expansion would make a path of it.
  if (s.size() == 1 && s.view()[0] == kNoFileMarker) return true;
  if (!removableAsked && s.size() > 1 && s.view()[1] == ':') {
    char letter = toolkit::UpCase437(s.view()[0]);
    if (mdos::DriveKind(letter) == 0) {
      removableAsked = true;
      mdos::TDriveMap map = mdos::DriveMap();
      char physical = 0;
      if (letter >= 'A' && letter <= 'Z' && map.mapped.test(static_cast<std::size_t>(letter - 'A'))) {
        physical = map.target[static_cast<std::size_t>(letter - 'A')];
      }
      if (ConfirmRemovable(letter, physical) != toolkit::cmYes) return false;
    }
  }
  // A bare drive such as D: stands for its current directory, which also becomes the base for
  // relative names.
  if (s.size() == 2 && s.view()[1] == ':') {
    std::string dir;
    if (!CurrentDirOf(s.view()[0], dir)) return false;
    s = dir;
    directory_ = dir.ends_with('\\') ? dir : dir + "\\";
  }
  std::string full;
  if (IsRelativeName(s)) {
    if (!ExpandKeeping(directory_ + s.str(), full)) return false;
  } else if (!ExpandKeeping(s.view(), full)) {
    return false;
  }
  s = full;
  TPathParts p = SplitPath(s.view());
  if ((p.name.empty() || p.ext.empty()) && !IsDirectory(s.view())) {
    TPathParts t = SplitPath(pattern_);
    if (p.name.empty() && p.ext.empty()) {
      s = p.dir + t.name + t.ext;
    } else if (p.name.empty()) {
      s = p.dir + t.name + p.ext;
    } else if (IsWildName(p.name)) {
      s = p.dir + p.name + t.ext;
    } else if (Upper(t.ext) == ".T__") {
      s = p.dir + p.name;
    } else {
      s = p.dir + p.name + StripWildChars(t.ext);
    }
  }
  // The file is looked up only if a password can matter: on a security system, for one definite
  // name that does not already carry a password.
  if (askPassword && mdos::Os().UserNo != mdos::kNoSecurity && s.view().find(';') == std::string_view::npos &&
      !IsWildName(s.view())) {
    mdos::P_Delay(1);
    machine::TSearchRec rec;
    mdos::TSecurityRecord sec;
    bool found = mdos::FindFirstSec(s.view(), kFileSearchMask, rec, sec) == 0;
    mdos::P_Priority(mdos::kPriorityNormal);
    machine::Str255 password;
    if (found && !(rec.Attr() & kAttrDirectory) && sec.password != 0 && AskFilePassword(s.view(), password, sec)) {
      std::string named = s.str();
      // A final dot is dropped, so the password follows the name directly. If the prompt is
      // cancelled the name is returned without a password and the result is still true.
      if (named.ends_with('.')) named.pop_back();
      s = named + ";" + password.str();
    }
    mdos::P_Priority(mdos::kPriorityNormal);
  }
  return true;
}

// Meant to be called with rising indexes until it returns the end marker. An empty string means
// the entry is untagged or its name could not be resolved, so the caller skips it. Each tagged
// entry is focused and put into the name line, because ResultFileName reads from there and may ask
// for a password.
std::string TFileSelectDialog::TaggedEntryName(int index) {
  const TFileEntry* e = list->List().At(index);
  if (e == nullptr) return std::string(1, kEndOfTagsMarker);
  if (!e->tagged) return {};
  list->FocusItemNum(index);
  nameLine->SetText(e->name.view());
  machine::PathStr s;
  if (!ResultFileName(s, true)) return {};
  return s.str();
}

void TFileSelectDialog::HandleEvent(toolkit::TEvent& event) {
  TDialog::HandleEvent(event);
  // Redrawn after every event, because the totals are plain shared values and nothing announces a
  // change.
  if (tagSummary_ != nullptr) tagSummary_->DrawView();
  if (event.what != toolkit::evCommand) return;
  toolkit::TCommand c = event.message.command;
  switch (c) {
    case toolkit::cmHelp:
      ShowFileHelp(helpKind);
      if (helpKind == hkViewFile || helpKind == hkListFileName) {
        nameLine->Select();
      } else {
        list->Select();
      }
      ClearEvent(event);
      break;
    case cmFileEmpty:
      // The marker goes into the name line and the dialog ends as with OK, so the caller
      // recognises the choice by the name and not by the command.
      nameLine->SetText(std::string(1, kNoFileMarker));
      EndModal(cmFileOk);
      ClearEvent(event);
      break;
    case cmFileOk:
    case cmFileOpen:
    case cmFileWild:
    case cmFileListFile:
      // This only proposes the end: the modal loop asks Valid, and a refusal keeps the dialog
      // running.
      EndModal(c);
      ClearEvent(event);
      break;
    case cmTagEntry:
    case cmUntagEntry:
      // The list clears the event once it has tagged, so a command it already received through the
      // base handler does not get here again.
      list->HandleEvent(event);
      break;
    default:
      break;
  }
}

bool TFileSelectDialog::Valid(toolkit::TCommand command) {
  const bool ok = TakeName(command);
  // A refused name, with or without a message, stays selected in the name
  // line: what is typed next replaces it.
  if (!ok && nameLine->GetState(toolkit::sfFocused)) {
    nameLine->SelectAll(true);
    nameLine->DrawView();
  }
  return ok;
}

// Decides whether the dialog may close with command. Wildcards and directories start a new listing
// and return false, as do invalid names; a plain file name goes to the append lookup for the final
// answer.
bool TFileSelectDialog::TakeName(toolkit::TCommand command) {
  // Sorting returns to names on each check, so a sort switch holds only for the listing it was
  // typed with.
  SortMode = smName;
  if (command == toolkit::cmValid) return true;
  if (!TGroup::Valid(command)) return false;
  machine::PathStr s;
  if (!ResultFileName(s, false)) return false;
  if (command == toolkit::cmCancel || command == cmFileWild) return true;

  if (IsWildName(s.view())) {
    std::string name = s.str();
    if (name.size() >= 2 && name[1] == ':') {
      char d = toolkit::UpCase437(name[0]);
      if (d < 'A' || d > 'Z') {
        ErrorBox("Invalid drive or directory.");
        nameLine->Select();
        return false;
      }
    }
    const std::string up = Upper(name);
    auto switchAtEnd = [&](std::string_view sw) {
      auto pos = up.find(sw);
      return pos != std::string::npos && pos + 2 == up.size();
    };
    if (switchAtEnd("/D")) {
      SortMode = smDate;
      name.resize(name.size() - 2);
    } else if (switchAtEnd("/T")) {
      SortMode = smType;
      name.resize(name.size() - 2);
    } else if (switchAtEnd("/S")) {
      SortMode = smSize;
      name.resize(name.size() - 2);
    } else if (switchAtEnd("/O") || switchAtEnd("/U") || switchAtEnd("/G")) {
      if (mdos::Os().UserNo != mdos::kNoSecurity) {
        SortMode = up.find("/O") != std::string::npos ? smOwner
                   : up.find("/U") != std::string::npos ? smUserFilter
                                                       : smGroupFilter;
      } else {
        // The listing still goes ahead, sorted by name, and the switch is removed below in either
        // case.
        ui::MessageBox("Owner / Group sort / filter not possible on non-SECURITY system!", ui::mfSorry | ui::mfOKButton);
      }
      name.resize(name.size() - 2);
    }
    // A wildcard in the path itself is handed to the search hook, which receives the dialog and
    // can show its own result. The dialog stays open whatever the hook does.
    if (name.find("*\\") != std::string::npos) {
      if (pathWildcardSearch) {
        pathWildcardSearch(*this, name);
      } else {
        ui::MessageBox("Path-wildcard search is not available.", ui::mfSorry | ui::mfOKButton);
      }
      return false;
    }
    TPathParts p = SplitPath(name);
    // Tags and the old directory are given up only after the new directory has passed its checks,
    // so a refused choice leaves the present listing intact.
    if (CheckDirChoice(p.dir)) {
      StartNewFileSearch();
      directory_ = p.dir;
      pattern_ = p.name + p.ext;
      Rescan(true);
      FocusAfterScan();
    }
    return false;
  }
  if (IsDirectory(s.view())) {
    if (CheckDirChoice(s.view())) {
      StartNewFileSearch();
      // The pattern is kept: choosing C:\WORK while *.TXT is active lists C:\WORK\*.TXT.
      directory_ = s.str() + "\\";
      Rescan(false);
      FocusAfterScan();
    }
    return false;
  }
  if (FileNameValid(s.view())) {
    if (appendLookup) return appendLookup(*this, s);
    return true;
  }
  ErrorBox("Invalid file name.");
  nameLine->Select();
  return false;
}

void TFileSelectDialog::GetData(toolkit::TDataRecord& record) {
  machine::PathStr s;
  // A name that cannot be resolved is stored as an empty string, so the record still gets its one
  // value.
  if (!ResultFileName(s, false)) s = "";
  record.push_back(toolkit::TDataValue{s.str(), 0});
}

void TFileSelectDialog::SetData(const toolkit::TDataRecord& record, std::size_t& pos) {
  if (pos >= record.size()) return;
  const std::string& text = record[pos++].text;
  nameLine->SetText(text);
  if (!text.empty() && IsWildName(text)) {
    // Called for its side effect: the command is none of those that are accepted early, so a
    // wildcard text reaches the scan. The result is ignored, and the name line is selected again
    // because the scan may have moved the focus to the list.
    Valid(cmFileRescan);
    nameLine->Select();
  }
}

toolkit::TCommand RunFileSelectDialog(std::string_view pattern, std::string_view aTitle, std::string_view inputLabel,
                                      std::uint16_t aOptions, std::uint8_t history, std::uint8_t kind,
                                      machine::PathStr& name, bool askPassword) {
  // Cleared first, so that the name is empty whenever cmCancel is returned.
  name = "";
  auto* app = toolkit::TProgram::application;
  if (app == nullptr || app->desktop == nullptr) return toolkit::cmCancel;
  TFileSelectDialog d(pattern, aTitle, inputLabel, aOptions, history, kind);
  toolkit::TCommand c = app->desktop->ExecView(d);
  if (c == toolkit::cmCancel || c == toolkit::cmInputEnded) return toolkit::cmCancel;
  // The dialog object outlives its modal run, so the name can be resolved again here. This is the
  // call that may ask for a password, after the dialog has closed; if it fails the whole selection
  // counts as cancelled.
  if (!d.ResultFileName(name, askPassword)) {
    name = "";
    return toolkit::cmCancel;
  }
  return c;
}

}  // namespace files
