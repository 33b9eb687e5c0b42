/*
 * Shows directory entries in two columns and lets the user search them by typing and tag files
 * among them. ScanDirectory reads the entries, reports problems and passes the result to NewList,
 * which takes ownership and focuses the first entry. FocusItem broadcasts the focused entry to the
 * owner, so that other views can follow the list. HandleEvent lets the base viewer act first, then
 * gives search keys to KeySearch and tag commands to TagFocused. The tag totals live outside the
 * list object and are zeroed whenever a new list is constructed.
 */
#include "files/FileListBox.h"

#include <algorithm>

#include "files/FileCommands.h"
#include "machine/bios/Console.h"
#include "mdos/OsState.h"
#include "mdos/SysCalls.h"
#include "mdos/SysView.h"
#include "toolkit/Driver.h"
#include "toolkit/Program.h"
#include "ui/MessageBox.h"

namespace files {

namespace {

std::uint16_t OwnDefaultPassword() {
  if (mdos::Os().UserNo == mdos::kNoSecurity) return 0;
  mdos::TSnapshot snap;
  return mdos::Pd(snap.Sys(), mdos::Os().OwnPD).GlobalPassword();
}

char Upper(char c) { return toolkit::UpCase437(c); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsLetter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

void DrainTypedKeys() {
  if (toolkit::TProgram::application != nullptr) toolkit::TProgram::application->DrainKeys();
}

}  // namespace

// The digit 0 and lower characters such as + and - are left out. Backspace must match as a whole
// code, so one that carries a scan code in its high byte is not taken.
bool IsSearchKey(toolkit::TKeyCode code) {
  unsigned char c = static_cast<unsigned char>(code & 0xFF);
  return c > '0' || c == '.' || code == 0x0008;
}

TFileListBox::TFileListBox(const toolkit::TRect& bounds, toolkit::TScrollBar* h, bool tag)
    : TListViewer(bounds, 2, h, nullptr), tagging(tag) {
  options |= toolkit::ofSelectable | toolkit::ofFirstClick;
  ResetTagCounters();
}

std::string TFileListBox::EntryText(int item) const {
  const TFileEntry* e = list_->At(item);
  if (e == nullptr) return {};
  return EntryTextOf(*e, mdos::Os().UserNo, mdos::Os().GroupNo, OwnDefaultPassword());
}

std::string TFileListBox::GetText(int item, int maxLen) const {
  std::string t = EntryText(item);
  if (static_cast<int>(t.size()) > maxLen) t.resize(static_cast<std::size_t>(std::max(0, maxLen)));
  return t;
}

bool TFileListBox::IsSelected(int item) const {
  const TFileEntry* e = list_->At(item);
  return e != nullptr && e->tagged;
}

void TFileListBox::FocusItem(int item) {
  TListViewer::FocusItem(item);
  // A focus move from outside the search starts a new search word; KeySearch sets searching_
  // around its own move to keep the position.
  if (!searching_) searchPos = 0;
  // The message carries a pointer to an entry owned by list_, so receivers must not keep it beyond
  // the next NewList.
  if (TFileEntry* e = list_->At(item)) toolkit::Message(owner, toolkit::evBroadcast, cmEntryFocused, e);
}

void TFileListBox::NewList(std::unique_ptr<TFileEntryCollection> list) {
  // A null list becomes an empty collection, so the other methods can use list_ without a check.
  list_ = list ? std::move(list) : std::make_unique<TFileEntryCollection>();
  searchPos = 0;
  focused = 0;
  topItem = 0;
  SetRange(list_->Count());
  if (list_->Count() > 0) FocusItem(0);
  DrawView();
}

void TFileListBox::TagFocused(bool tag) {
  TFileEntry* e = FocusedEntry();
  if (e == nullptr || e->IsDir()) return;
  // The flag is tested first so that tagging a file twice counts it once, and untagging takes off
  // the same amounts that were added.
  if (tag && !e->tagged) {
    ++TagCount;
    TagBytes += static_cast<std::uint32_t>(e->size);
    TagKBytes += KBytesOf(e->size);
    e->tagged = true;
  } else if (!tag && e->tagged) {
    --TagCount;
    TagBytes -= static_cast<std::uint32_t>(e->size);
    TagKBytes -= KBytesOf(e->size);
    e->tagged = false;
  }
  DrawView();
}

// Builds a search text from the focused name cut at the search position, asks the collection where
// it would stand, and tests whether the entry there begins with it. With README.TXT focused,
// position 2 and the key D, the text is RED; a match focuses that entry and sets the position to
// 3, a miss changes neither.
void TFileListBox::KeySearch(toolkit::TEvent& event, bool shiftDown) {
  const toolkit::TKeyCode code = event.keyDown.keyCode;
  const char ch = event.keyDown.CharCode();
  std::string c = EntryText(focused);
  // The first character is the entry's mark, not part of its name.
  if (!c.empty()) c.erase(0, 1);
  if (!c.empty() && c.back() == '\\') c.pop_back();
  const int p0 = searchPos;
  int p = searchPos;
  if (code == 0x0008) {
    if (p == 0) return;
    --p;
    if (p == 0) searchShift = shiftDown;
    c.resize(std::min(c.size(), static_cast<std::size_t>(p)));
  } else if (ch == '.') {
    // Just after the first dot (0 when there is none).
    auto dot = c.find('.');
    p = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
    c.resize(std::min(c.size(), static_cast<std::size_t>(p)));
  } else {
    if (SortMode > smUserFilter) {
      ui::MessageBox("Key search not available, not sorted by name.", ui::mfSorry | ui::mfOKButton);
    }
    ++p;
    if (p == 1) searchShift = shiftDown;
    c.resize(static_cast<std::size_t>(p), ' ');
    c[static_cast<std::size_t>(p - 1)] = ch;
  }
  TFileEntry probe;
  std::string up;
  for (char x : c) up += Upper(x);
  probe.name = up;
  if (searchShift || up.starts_with('.')) probe.attr = kAttrDirectory;
  int index = 0;
  list_->Search(probe, index);
  bool found = false;
  if (index < list_->Count()) {
    std::string t = EntryText(index);
    t.erase(0, 1);
    found = t.size() >= c.size() && EqualNoCase(std::string_view(t).substr(0, c.size()), c);
  }
  if (found) {
    searchPos = p;
    if (index != focused) {
      searching_ = true;
      FocusItemNum(index);
      searching_ = false;
    }
  } else {
    searchPos = p0;
  }
  // The cursor stands after the matched characters (one column for the mark).
  int colWidth = ColumnWidth();
  // Items run down one column and then the next: with 8 rows and top item 0, item 10 stands in
  // column 1, row 2.
  int col = (focused - topItem) / std::max(1, size.y);
  SetCursor(col * colWidth + 1 + searchPos, (focused - topItem) % std::max(1, size.y));
  // A letter without a match is still consumed, while a digit without a match stays available to
  // other views.
  if (searchPos != p0 || IsLetter(ch)) ClearEvent(event);
}

void TFileListBox::HandleEvent(toolkit::TEvent& event) {
  if (event.what == toolkit::evMouseDown && event.mouse.doubleClick) {
    int item = ItemAt(MakeLocal(event.mouse.where));
    TListViewer::HandleEvent(event);
    if (item >= 0) {
      toolkit::TEvent ok;
      ok.what = toolkit::evCommand;
      ok.message.command = toolkit::cmOK;
      PutEvent(ok);
    }
    return;
  }
  TListViewer::HandleEvent(event);
  if (event.what == toolkit::evKeyDown && IsSearchKey(event.keyDown.keyCode)) {
    constexpr std::uint8_t kShifts = toolkit::kfLeftShift | toolkit::kfRightShift;
    bool shift = (event.keyDown.shiftState & kShifts) != 0 || (machine::Bios_KeyboardFlags() & kShifts) != 0;
    KeySearch(event, shift);
  } else if (event.what == toolkit::evCommand && tagging &&
             (event.message.command == cmTagEntry || event.message.command == cmUntagEntry)) {
    TagFocused(event.message.command == cmTagEntry);
    Select();
    ClearEvent(event);
  }
}

void ScanDirectory(TFileListBox& list, std::string_view pattern) {
  TScanReport report;
  auto entries = ReadFileEntries(pattern, report);
  if (report.parentFailed) {
    mdos::P_Delay(20);
    std::string text = "Directory is not accessible";
    text += InaccessibleReason(report.parentError);
    ui::MessageBox(text, ui::mfSorry | ui::mfOKButton);
    mdos::P_Delay(10);
  }
  if (report.tooMany) ui::MessageBox("Too many files.", ui::mfWarning | ui::mfOKButton);
  list.NewList(std::move(entries));
  // Done last, so that keys typed during the scan or its messages do not act on the new list.
  DrainTypedKeys();
}

}  // namespace files
