#pragma once
// Menu bar and menu boxes (items with hot keys, key texts and separators;
// item keys work without opening the menu) and the status line (items with
// text and keys without text, one set per range of help contexts).

#include <memory>
#include <string>
#include <vector>

#include "toolkit/View.h"

namespace toolkit {

struct TMenu;

struct TMenuItem {
  std::string name;     // "~M~ore"; empty for a separator
  TCommand command = 0;
  TKeyCode keyCode = kbNoKey;  // works without opening the menu
  std::string keyText;  // shown at the right, e.g. "[F1]"
  THelpCtx helpCtx = hcNoContext;
  std::unique_ptr<TMenu> subMenu;
  bool IsSeparator() const { return name.empty() && !subMenu; }
  bool Enabled() const;
};

struct TMenu {
  std::vector<TMenuItem> items;
  TMenu& Item(std::string name, std::string keyText, TKeyCode key, TCommand command, THelpCtx help = hcNoContext);
  TMenu& Separator();
  TMenu& SubMenu(std::string name, std::unique_ptr<TMenu> menu, TKeyCode key = kbNoKey, THelpCtx help = hcNoContext);
  // The enabled item whose key is keyCode, searched through the submenus.
  const TMenuItem* FindKey(TKeyCode keyCode) const;
};

class TMenuBar : public TView {
 public:
  TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> menu);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TMenu& Menu() { return *menu_; }
  // Runs the menu from top item index (open: with its box dropped down);
  // returns the chosen command or 0.
  TCommand RunMenu(int index, bool open);
  // Column of a top item on the bar.
  int ItemColumn(int index) const;
  int ItemAt(int x) const;  // local column -> item index or -1
  int Selected() const { return active_ ? selected_ : -1; }

 private:
  std::unique_ptr<TMenu> menu_;
  int selected_ = 0;
  bool active_ = false;
};

// A dropped-down box listing one menu's items.
class TMenuBox : public TView {
 public:
  TMenuBox(const TRect& bounds, TMenu& menu);
  static TRect BoundsFor(const TMenu& menu, TPoint at, TPoint screen);
  void Draw() override;
  int current = 0;
  TMenu& menu;
  int ItemAtRow(int y) const { return (y >= 1 && y <= static_cast<int>(menu.items.size())) ? y - 1 : -1; }
};

struct TStatusItem {
  std::string text;  // empty: a key without text
  TKeyCode keyCode = kbNoKey;
  TCommand command = 0;
};

struct TStatusDef {
  THelpCtx min = 0;
  THelpCtx max = 0xFFFF;
  std::vector<TStatusItem> items;
};

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // The items shown for the current help context.
  const std::vector<TStatusItem>* CurrentItems() const;
  // The item shown under local column x, or nullptr.
  const TStatusItem* ItemAt(int x) const;
  void Update();

 private:
  std::vector<TStatusDef> defs_;
  const TStatusItem* pressed_ = nullptr;
  THelpCtx lastCtx_ = 0xFFFF;
};

}  // namespace toolkit
