/*
 * Turns keys and clicks on a menu bar, its drop-down boxes and a status line into commands.
 * TMenuBar::HandleEvent either finds a shortcut directly or enters RunMenu, a modal loop that
 * lends a submenu to a temporary TMenuBox and lets RunBox read events for it. RunBox answers with
 * a command or a negative code telling RunMenu where to go next. A chosen command is posted to the
 * event queue, while a status-line key is rewritten in place. Drawing and hit testing compute the
 * same column widths separately, so they must change together.
 */
#include "toolkit/Menus.h"

#include <algorithm>

#include "toolkit/Program.h"

namespace toolkit {

// An entry with a submenu counts as enabled whatever its command field holds, so it can still be
// opened when commands are switched off.
bool TMenuItem::Enabled() const { return subMenu != nullptr || TView::CommandEnabled(command); }

TMenu& TMenu::Item(std::string name, std::string keyText, TKeyCode key, TCommand command, THelpCtx help) {
  TMenuItem it;
  it.name = std::move(name);
  it.keyText = std::move(keyText);
  it.keyCode = key;
  it.command = command;
  it.helpCtx = help;
  items.push_back(std::move(it));
  return *this;
}

TMenu& TMenu::Separator() {
  // A default-constructed entry, with no name, command or submenu, serves as the separator.
  items.emplace_back();
  return *this;
}

TMenu& TMenu::SubMenu(std::string name, std::unique_ptr<TMenu> menu, TKeyCode key, THelpCtx help) {
  TMenuItem it;
  it.name = std::move(name);
  it.subMenu = std::move(menu);
  it.keyCode = key;
  it.helpCtx = help;
  items.push_back(std::move(it));
  return *this;
}

// Searches depth first and returns the first enabled match. A disabled item does not stop the
// search, so a later enabled item with the same key can still be found. For an entry with a
// submenu only the contents are searched, not its own key. The pointer refers into the items
// vector, so adding items can invalidate it.
const TMenuItem* TMenu::FindKey(TKeyCode keyCode) const {
  if (keyCode == kbNoKey) return nullptr;
  for (const TMenuItem& it : items) {
    if (it.subMenu) {
      if (const TMenuItem* f = it.subMenu->FindKey(keyCode)) return f;
    } else if (!it.IsSeparator() && it.keyCode == keyCode && TView::CommandEnabled(it.command)) {
      return &it;
    }
  }
  return nullptr;
}

// ---- TMenuBar ---------------------------------------------------------------

TMenuBar::TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> menu) : TView(bounds), menu_(std::move(menu)) {
  // A null menu becomes an empty one, so the other methods can use menu_ without checking it.
  if (!menu_) menu_ = std::make_unique<TMenu>();
  options |= ofPreProcess;
  // Broadcasts are needed for cmCommandSetChanged, on which HandleEvent redraws the items in their
  // new enabled or disabled colours.
  eventMask |= evBroadcast;
  growMode = gfGrowHiX;
}

// Gives the column of the name itself; one blank on either side belongs to the item as well. Two
// names of display length 4 start at columns 1 and 7.
int TMenuBar::ItemColumn(int index) const {
  int x = 1;
  for (int i = 0; i < index && i < static_cast<int>(menu_->items.size()); ++i) {
    x += CStrLen(menu_->items[static_cast<std::size_t>(i)].name) + 2;
  }
  return x;
}

int TMenuBar::ItemAt(int x) const {
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
    int c = ItemColumn(i);
    int w = CStrLen(menu_->items[static_cast<std::size_t>(i)].name) + 2;
    // The hit area includes both blanks. With names of length 4, item 0 covers columns 0 to 5 and
    // item 1 columns 6 to 11.
    if (x >= c - 1 && x < c - 1 + w) return i;
  }
  return -1;
}

void TMenuBar::Draw() {
  TDrawBuffer b;
  std::uint8_t normal = GetColor(crMenuNormal);
  b.MoveChar(0, ' ', normal, size.x);
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
    const TMenuItem& it = menu_->items[static_cast<std::size_t>(i)];
    bool sel = active_ && i == selected_;
    bool en = it.Enabled();
    std::uint8_t a = sel ? (en ? GetColor(crMenuSelected) : GetColor(crMenuSelectedDisabled))
                         : (en ? normal : GetColor(crMenuDisabled));
    std::uint8_t h = en ? (sel ? GetColor(crMenuSelectedShortcut) : GetColor(crMenuShortcut)) : a;
    int x = ItemColumn(i) - 1;
    b.MoveChar(x, ' ', a, 1);
    int n = b.MoveCStr(x + 1, it.name, a, h);
    b.MoveChar(x + 1 + n, ' ', a, 1);
  }
  WriteLine(0, 0, size.x, 1, b);
}

namespace {
// Commands are positive, so negative codes can share the int result. Bar items count down from
// -100: item 3 travels as -103, and RunMenu gets 3 back by subtracting.
enum : int { kBoxEscape = -1, kBoxLeft = -2, kBoxRight = -3, kBoxClose = -4, kBoxBarItem = -100 };

int NextItem(const TMenu& m, int from, int dir) {
  auto n = static_cast<int>(m.items.size());
  if (n == 0) return -1;
  for (int s = 1; s <= n; ++s) {
    // Adding n before the second remainder keeps the index from going negative. With 5 items, from
    // 0 and dir -1, it gives (-1 + 5) % 5 = 4, which is how End reaches the last item; Home starts
    // from -1 with dir 1 and gets 0. At s == n the walk is back at its start.
    int j = ((from + dir * s) % n + n) % n;
    if (!m.items[static_cast<std::size_t>(j)].IsSeparator()) return j;
  }
  return from;
}

int ItemByHotKey(const TMenu& m, char c) {
  char u = UpCase437(c);
  // Keys that carry no character, and the space bar, must not select an item.
  if (u == 0 || u == ' ') return -1;
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
    if (HotKeyOf(m.items[static_cast<std::size_t>(i)].name) == u) return i;
  }
  return -1;
}

// Runs a dropped box until an item is chosen or the user leaves it.
// Returns a command (> 0) or one of the kBox codes; kBoxBarItem - i asks for
// bar item i.
int RunBox(TMenuBar& bar, TMenuBox& box) {
  TMenu& m = box.menu;
  if (m.items.empty()) return kBoxEscape;
  if (m.items[static_cast<std::size_t>(box.current)].IsSeparator()) box.current = NextItem(m, box.current, 1);
  box.DrawView();
  for (;;) {
    TEvent e;
    box.GetEvent(e);
    if (e.what == evNothing) {
      // When input has ended and nothing is queued, no event can arrive to close the box, so
      // waiting on would loop forever.
      if (TProgram::application != nullptr && TProgram::application->InputEnded() &&
          !TProgram::application->EventWaiting()) {
        return kBoxClose;
      }
      continue;
    }
    if (e.what == evKeyDown) {
      TKeyCode k = e.keyDown.keyCode;
      if (k == kbUp) {
        box.current = NextItem(m, box.current, -1);
      } else if (k == kbDown) {
        box.current = NextItem(m, box.current, 1);
      } else if (k == kbHome) {
        box.current = NextItem(m, -1, 1);
      } else if (k == kbEnd) {
        box.current = NextItem(m, 0, -1);
      } else if (k == kbLeft) {
        return kBoxLeft;
      } else if (k == kbRight || k == kbTab) {
        return kBoxRight;
      } else if (k == kbEsc) {
        return kBoxEscape;
      } else if (k == kbEnter) {
        const TMenuItem& it = m.items[static_cast<std::size_t>(box.current)];
        // Enter on a disabled item returns nothing and leaves the box open.
        if (it.Enabled() && !it.subMenu) return it.command;
      } else if (char a = AltCharOf(k); a != 0) {
        // Alt letters refer to the bar, not to this box, so that another menu can be opened
        // directly from here.
        int i = ItemByHotKey(bar.Menu(), a);
        if (i >= 0) return kBoxBarItem - i;
      } else if (const TMenuItem* f = bar.Menu().FindKey(k)) {
        return f->command;
      } else {
        int i = ItemByHotKey(m, e.keyDown.CharCode());
        if (i >= 0) {
          // The highlight moves before the enabled test, so a disabled item's letter still shows
          // where it is.
          box.current = i;
          box.DrawView();
          const TMenuItem& it = m.items[static_cast<std::size_t>(i)];
          if (it.Enabled() && !it.subMenu) return it.command;
        }
      }
      box.DrawView();
    } else if (e.what & (evMouseDown | evMouseMove | evMouseUp)) {
      if (box.MouseInView(e.mouse.where)) {
        int i = box.ItemAtRow(box.MakeLocal(e.mouse.where).y);
        if (i >= 0 && !m.items[static_cast<std::size_t>(i)].IsSeparator()) {
          box.current = i;
          box.DrawView();
          // The choice is made on release; a press or drag only moves the highlight. This lets the
          // user press on the bar, drag down and let go on an item.
          if (e.what == evMouseUp) {
            const TMenuItem& it = m.items[static_cast<std::size_t>(i)];
            if (it.Enabled() && !it.subMenu) return it.command;
          }
        }
      } else if (bar.MouseInView(e.mouse.where)) {
        int i = bar.ItemAt(bar.MakeLocal(e.mouse.where).x);
        // A plain move over the bar changes nothing; a press or a drag with a button held does.
        // The item already open is left out, since returning for it would only close and drop the
        // same box again.
        if (i >= 0 && (e.what == evMouseDown || e.mouse.buttons != 0) && i != bar.Selected()) return kBoxBarItem - i;
      } else if (e.what == evMouseDown) {
        return kBoxClose;
      }
    } else if (e.what == evCommand) {
      // A command from elsewhere (a status-line key): close and let it run.
      box.PutEvent(e);
      return kBoxClose;
    }
  }
}
}  // namespace

// Runs the menu modally from bar item index and returns the chosen command, or 0 if none was
// chosen. With open false only the bar is highlighted until a key or click drops a box; with open
// true the item's box drops at once. The index is clamped to the bar's items, and the caller posts
// the result.
TCommand TMenuBar::RunMenu(int index, bool open) {
  auto n = static_cast<int>(menu_->items.size());
  if (n == 0 || TProgram::application == nullptr) return 0;
  TProgram& app = *TProgram::application;
  selected_ = std::clamp(index, 0, n - 1);
  active_ = true;
  DrawView();
  TCommand result = 0;
  for (;;) {
    TMenuItem& it = menu_->items[static_cast<std::size_t>(selected_)];
    if (open && it.subMenu) {
      // One column left of the name and one row below the bar's top, so the box hangs from the
      // item's leading blank.
      TPoint at = MakeGlobal({ItemColumn(selected_) - 1, 1});
      TMenuBox box(TMenuBox::BoundsFor(*it.subMenu, at, app.size), *it.subMenu);
      app.InsertView(box);
      int r = RunBox(*this, box);
      // The box lives on this stack frame, so it must leave the application's view list before the
      // scope ends.
      app.Remove(&box);
      if (r > 0) {
        result = static_cast<TCommand>(r);
        break;
      }
      if (r == kBoxEscape) {
        // Escape goes back one level: the box closes but the bar stays active. Left and right
        // leave open set, so the neighbouring box drops on the next pass.
        open = false;
      } else if (r == kBoxLeft) {
        // Adding n - 1 steps back without going negative: with 4 items, 0 becomes 3.
        selected_ = (selected_ + n - 1) % n;
      } else if (r == kBoxRight) {
        selected_ = (selected_ + 1) % n;
      } else if (r == kBoxClose) {
        break;
      } else if (r <= kBoxBarItem) {
        selected_ = kBoxBarItem - r;
      }
      DrawView();
      continue;
    }
    // A bar item without a submenu is itself the choice. If it is disabled, the menu ends with
    // result 0.
    if (open && !it.subMenu) {
      if (it.Enabled()) result = it.command;
      break;
    }
    TEvent e;
    GetEvent(e);
    if (e.what == evNothing) {
      if (app.InputEnded() && !app.EventWaiting()) break;
      continue;
    }
    if (e.what == evKeyDown) {
      TKeyCode k = e.keyDown.keyCode;
      if (k == kbLeft) {
        selected_ = (selected_ + n - 1) % n;
      } else if (k == kbRight || k == kbTab) {
        selected_ = (selected_ + 1) % n;
      } else if (k == kbEnter || k == kbDown) {
        open = true;
      } else if (k == kbEsc) {
        break;
      } else if (char a = AltCharOf(k); a != 0 && ItemByHotKey(*menu_, a) >= 0) {
        selected_ = ItemByHotKey(*menu_, a);
        open = true;
      } else if (const TMenuItem* f = menu_->FindKey(k)) {
        result = f->command;
        break;
      } else if (int i = ItemByHotKey(*menu_, e.keyDown.CharCode()); i >= 0) {
        selected_ = i;
        open = true;
      }
      DrawView();
    } else if (e.what == evMouseDown) {
      if (MouseInView(e.mouse.where)) {
        int i = ItemAt(MakeLocal(e.mouse.where).x);
        if (i >= 0) {
          selected_ = i;
          open = true;
        }
      } else {
        break;
      }
    } else if (e.what == evCommand) {
      // The command is put back for the normal event loop to deliver, and the menu closes without
      // a choice of its own.
      PutEvent(e);
      break;
    }
  }
  active_ = false;
  DrawView();
  return result;
}

void TMenuBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  TCommand chosen = 0;
  bool ran = false;
  if (event.what == evKeyDown) {
    if (char a = AltCharOf(event.keyDown.keyCode); a != 0) {
      int i = ItemByHotKey(*menu_, a);
      if (i >= 0) {
        // The event is cleared before the modal loop starts, and the shortcut test below relies on
        // that to skip a key already used. An Alt letter that names no bar item is still tried as
        // a shortcut.
        ClearEvent(event);
        chosen = RunMenu(i, true);
        ran = true;
      }
    }
    if (!ran && event.what == evKeyDown) {
      if (const TMenuItem* f = menu_->FindKey(event.keyDown.keyCode)) {
        // The command comes back out of the event queue, so the
        // application's own handler sees it first.
        ClearEvent(event);
        chosen = f->command;
        ran = true;
      }
    }
  } else if (event.what == evMouseDown && MouseInView(event.mouse.where)) {
    int i = ItemAt(MakeLocal(event.mouse.where).x);
    // A click on the bar is consumed even where no item lies.
    ClearEvent(event);
    if (i >= 0) {
      chosen = RunMenu(i, true);
      ran = true;
    }
  } else if (event.what == evCommand && event.message.command == cmMenu) {
    ClearEvent(event);
    // cmMenu only highlights the first item; the user then picks a box to open.
    chosen = RunMenu(0, false);
    ran = true;
  } else if (event.what == evBroadcast && event.message.command == cmCommandSetChanged) {
    DrawView();
  }
  if (ran && chosen != 0) {
    TEvent c;
    c.what = evCommand;
    c.message.command = chosen;
    PutEvent(c);
  }
}

// ---- TMenuBox ---------------------------------------------------------------

TMenuBox::TMenuBox(const TRect& bounds, TMenu& m) : TView(bounds), menu(m) { state |= sfShadow; }

// Sizes a box to its widest name and key text and keeps it on screen. Names up to 6 and key texts
// up to 5 give a width of 2 + 1 + 6 + 7 + 1 = 17, and the height adds two border rows. At column
// 70 of an 80-column screen, x becomes 63. A box larger than the screen starts at 0 and runs past
// the far edge.
TRect TMenuBox::BoundsFor(const TMenu& m, TPoint at, TPoint screen) {
  int nameW = 0;
  int keyW = 0;
  for (const TMenuItem& it : m.items) {
    nameW = std::max(nameW, CStrLen(it.name));
    keyW = std::max(keyW, static_cast<int>(it.keyText.size()));
  }
  int w = 2 + 1 + nameW + (keyW > 0 ? 2 + keyW : 0) + 1;
  int h = static_cast<int>(m.items.size()) + 2;
  int x = std::max(0, std::min(at.x, screen.x - w));
  int y = std::max(0, std::min(at.y, screen.y - h));
  return TRect(x, y, x + w, y + h);
}

void TMenuBox::Draw() {
  std::uint8_t normal = GetColor(crMenuNormal);
  TDrawBuffer b;
  b.MoveChar(0, '\xC4', normal, size.x);  // single horizontal
  b.PutChar(0, '\xDA');
  b.PutChar(size.x - 1, '\xBF');
  WriteLine(0, 0, size.x, 1, b);
  for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
    const TMenuItem& it = menu.items[static_cast<std::size_t>(i)];
    TDrawBuffer r;
    if (it.IsSeparator()) {
      r.MoveChar(0, '\xC4', normal, size.x);
      r.PutChar(0, '\xC3');
      r.PutChar(size.x - 1, '\xB4');
    } else {
      bool sel = i == current;
      bool en = it.Enabled();
      std::uint8_t a = sel ? (en ? GetColor(crMenuSelected) : GetColor(crMenuSelectedDisabled))
                           : (en ? normal : GetColor(crMenuDisabled));
      std::uint8_t h = en ? (sel ? GetColor(crMenuSelectedShortcut) : GetColor(crMenuShortcut)) : a;
      r.MoveChar(0, '\xB3', normal, 1);
      r.MoveChar(1, ' ', a, size.x - 2);
      r.MoveCStr(2, it.name, a, h);
      // Key texts are right-aligned with one blank before the border. In a box 17 wide, a text of
      // 5 starts at column 10 and ends at 14.
      if (!it.keyText.empty()) r.MoveStr(size.x - 2 - static_cast<int>(it.keyText.size()), it.keyText, a);
      if (it.subMenu) r.PutChar(size.x - 3, '\x10');
      r.MoveChar(size.x - 1, '\xB3', normal, 1);
    }
    WriteLine(0, i + 1, size.x, 1, r);
  }
  // Buffer b still holds the top border, so only its corners need replacing for the bottom row.
  b.PutChar(0, '\xC0');
  b.PutChar(size.x - 1, '\xD9');
  WriteLine(0, size.y - 1, size.x, 1, b);
}

// ---- TStatusLine ------------------------------------------------------------

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs) : TView(bounds), defs_(std::move(defs)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

// The first definition whose range holds the help context wins, both ends included, so narrow
// ranges must come before wide ones. Null means that no range fits and the line stays blank.
const std::vector<TStatusItem>* TStatusLine::CurrentItems() const {
  THelpCtx h = TProgram::application != nullptr ? TProgram::application->GetHelpCtx() : THelpCtx{hcNoContext};
  for (const TStatusDef& d : defs_) {
    if (h >= d.min && h <= d.max) return &d.items;
  }
  return nullptr;
}

const TStatusItem* TStatusLine::ItemAt(int x) const {
  const auto* items = CurrentItems();
  if (items == nullptr) return nullptr;
  int col = 0;
  for (const TStatusItem& it : *items) {
    // An item without text takes no columns and cannot be clicked, yet HandleEvent still honours
    // its key.
    if (it.text.empty()) continue;
    int w = CStrLen(it.text) + 2;
    if (x >= col && x < col + w) return &it;
    col += w;
  }
  return nullptr;
}

void TStatusLine::Draw() {
  std::uint8_t normal = GetColor(crMenuNormal);
  TDrawBuffer b;
  b.MoveChar(0, ' ', normal, size.x);
  int col = 0;
  if (const auto* items = CurrentItems()) {
    for (const TStatusItem& it : *items) {
      if (it.text.empty()) continue;
      bool en = CommandEnabled(it.command);
      // Items are compared by address, so pressed_ must point into defs_, as the result of ItemAt
      // does.
      bool sel = &it == pressed_;
      std::uint8_t a = sel ? (en ? GetColor(crMenuSelected) : GetColor(crMenuSelectedDisabled))
                           : (en ? normal : GetColor(crMenuDisabled));
      std::uint8_t h = en ? (sel ? GetColor(crMenuSelectedShortcut) : GetColor(crMenuShortcut)) : a;
      b.MoveChar(col, ' ', a, 1);
      int n = b.MoveCStr(col + 1, it.text, a, h);
      b.MoveChar(col + 1 + n, ' ', a, 1);
      col += n + 2;
    }
  }
  WriteLine(0, 0, size.x, 1, b);
}

void TStatusLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseDown) {
    const TStatusItem* hit = nullptr;
    // Follows the mouse until MouseEvent reports no further move, testing the first press before
    // waiting. Sliding off an item sets hit to null, so letting go there chooses nothing.
    do {
      if (MouseInView(event.mouse.where)) {
        hit = ItemAt(MakeLocal(event.mouse.where).x);
      } else {
        hit = nullptr;
      }
      if (hit != pressed_) {
        pressed_ = hit;
        DrawView();
      }
      Delay(Tuning().buttonHoldTicks);
    } while (MouseEvent(event, evMouseMove));
    pressed_ = nullptr;
    DrawView();
    ClearEvent(event);
    if (hit != nullptr && CommandEnabled(hit->command)) {
      TEvent c;
      c.what = evCommand;
      c.message.command = hit->command;
      PutEvent(c);
    }
  } else if (event.what == evKeyDown) {
    if (const auto* items = CurrentItems()) {
      for (const TStatusItem& it : *items) {
        if (it.keyCode != kbNoKey && it.keyCode == event.keyDown.keyCode && CommandEnabled(it.command)) {
          // The key event itself becomes the command and is not cleared, so it carries on to later
          // handlers as a command without passing through the queue.
          event.what = evCommand;
          event.message.command = it.command;
          event.message.infoPtr = nullptr;
          return;
        }
      }
    }
  } else if (event.what == evBroadcast && event.message.command == cmCommandSetChanged) {
    DrawView();
  }
}

// Redraws only when the help context differs from the last one seen, so it is cheap to call
// repeatedly.
void TStatusLine::Update() {
  THelpCtx h = TProgram::application != nullptr ? TProgram::application->GetHelpCtx() : THelpCtx{hcNoContext};
  if (h != lastCtx_) {
    lastCtx_ = h;
    DrawView();
  }
}

}  // namespace toolkit
