#pragma once
// The two-column list of a file dialog over a TFileEntryCollection: marks,
// tagged entries in the selected colour, incremental key search and tagging.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/FileList.h"
#include "toolkit/Lists.h"

namespace files {

// Where the key search left the focus and the cursor.
struct TKeySearchStep {
  bool taken = false;        // the key belongs to the search
  bool consumed = false;     // the event is consumed
  bool notSorted = false;    // "Key search not available" must be shown
  int focus = -1;            // entry to focus (-1: unchanged)
  int pos = 0;               // new search position
};

class TFileListBox : public toolkit::TListViewer {
 public:
  TFileListBox(const toolkit::TRect& bounds, toolkit::TScrollBar* hScrollBar, bool tagging);

  std::string GetText(int item, int maxLen) const override;
  bool IsSelected(int item) const override;
  void FocusItem(int item) override;
  void HandleEvent(toolkit::TEvent& event) override;

  // Replaces the entries (focus on the first, search position 0) and tells
  // the owner about the first entry.
  void NewList(std::unique_ptr<TFileEntryCollection> list);
  const TFileEntryCollection& List() const { return *list_; }
  TFileEntry* FocusedEntry() const { return list_->At(focused); }
  std::string EntryText(int item) const;

  // Tags or untags the focused file; directories are never tagged.
  void TagFocused(bool tag);

  // One key of the incremental search (shiftDown: a Shift key at that moment).
  void KeySearch(toolkit::TEvent& event, bool shiftDown);

  bool tagging = false;
  int searchPos = 0;
  bool searchShift = false;

 private:
  std::unique_ptr<TFileEntryCollection> list_ = std::make_unique<TFileEntryCollection>();
  bool searching_ = false;
};

// The key codes the search takes: characters above "0", ".", and a plain
// backspace 0008h.
bool IsSearchKey(toolkit::TKeyCode code);

// Fills the list with the entries of pattern, shows the messages of the scan
// and discards keys typed meanwhile.
void ScanDirectory(TFileListBox& list, std::string_view pattern);

}  // namespace files
