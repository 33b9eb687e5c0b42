#pragma once
// The command list window: the searched directories, the list of command
// files and the Execute and Help buttons.

#include <cstdint>
#include <string>

#include "shell/Catalogue.h"
#include "toolkit/Dialog.h"
#include "toolkit/Lists.h"

namespace shell {

inline constexpr toolkit::THelpCtx hcCommandList = 8;

class TCommandListBox : public toolkit::TListViewer {
 public:
  TCommandListBox(const toolkit::TRect& bounds, toolkit::TScrollBar* bar, std::uint8_t userNo,
                  std::uint8_t groupNo);
  std::string GetText(int item, int maxLen) const override;
  // Shows `list` (not owned) and sets the range to its item count.
  void NewList(const TCommandCollection* list);
  const TCommandCollection* List() const { return list_; }
  void GetData(toolkit::TDataRecord& record) override;
  void SetData(const toolkit::TDataRecord& record, std::size_t& pos) override;

 private:
  const TCommandCollection* list_ = nullptr;
  std::uint8_t userNo_;
  std::uint8_t groupNo_;
};

// One line naming the searched directories.
class TCommandPathView : public toolkit::TView {
 public:
  TCommandPathView(const toolkit::TRect& bounds, std::string text);
  void Draw() override;
  std::string text;  // at most 255 characters
};

struct TCommandListParts {
  toolkit::TDialog* window = nullptr;
  TCommandListBox* listBox = nullptr;
  TCommandPathView* pathView = nullptr;
};

// The window's bounds in desktop coordinates on a screen of `screenSize`:
// the application's extent shrunk by one column on each side and two rows
// at top and bottom, moved up a row; one row lower at the top when the
// APPEND line is shown. On 80 x 25: columns 1-78, desktop rows 1-21.
toolkit::TRect CommandListBounds(toolkit::TPoint screenSize, bool appendLine);

// Builds the list window over `catalogue`; the caller inserts it.
std::unique_ptr<toolkit::TDialog> MakeCommandListWindow(const toolkit::TRect& bounds, const TCommandCollection& catalogue,
                                                        const TCommandDirs& dirs, bool dupMode, std::uint8_t userNo,
                                                        std::uint8_t groupNo, TCommandListParts& parts);

}  // namespace shell
