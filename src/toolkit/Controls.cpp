/*
 * Draws and runs the dialog controls: wrapped text, labels that pass focus to a linked view, push
 * buttons, a one-line editor and its history list. Controls talk through their owner: a button
 * broadcasts to it when it takes or gives up the default role and before it issues its command,
 * and the history button answers that last broadcast by storing the input line's text. Labels
 * follow focus broadcasts about their link. Mouse tracking and the history list run nested loops
 * inside an event handler, so the handler returns only once they end. Editing code changes text
 * and cursor first, then calls AdjustFirst and DrawView.
 */
#include "toolkit/Controls.h"

#include <algorithm>

#include "toolkit/Dialog.h"
#include "toolkit/History.h"
#include "toolkit/Lists.h"
#include "toolkit/Program.h"

namespace toolkit {

// ---- TStaticText ------------------------------------------------------------

std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> rows;
  // A width of zero or less gives no rows; the loop below would otherwise take nothing from a
  // paragraph and never end.
  if (width <= 0) return rows;
  std::size_t i = 0;
  while (i < text.size()) {
    // The mark counts for the whole paragraph, so it is put back on each row broken from it and
    // Draw can centre them one by one.
    bool centre = text[i] == '\x03';
    if (centre) ++i;
    // The paragraph runs to the next newline.
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(i, end - i);
    // An empty paragraph still takes a row: "a\n\nb" gives "a", "" and "b". A newline at the very
    // end adds none, because i then equals the text size.
    if (para.empty()) rows.emplace_back(centre ? "\x03" : "");
    while (!para.empty()) {
      std::size_t take = para.size();
      if (static_cast<int>(take) > width) {
        take = static_cast<std::size_t>(width);
        // The search starts at the character just past the row, so a word that fills the width
        // exactly stays whole: "hello world" at width 5 finds the blank at 5 and gives "hello" and
        // "world". Without a usable blank the word is cut, "abcdefgh" becoming "abcde" and "fgh".
        // A blank at 0 is passed over, as it would give an empty row.
        std::size_t sp = para.rfind(' ', take);
        if (sp != std::string_view::npos && sp > 0) take = sp;
      }
      std::string row(para.substr(0, take));
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(centre ? "\x03" + row : row);
      para.remove_prefix(take);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
    }
    // Steps over the newline; at the end of the text this goes past the size and ends the loop.
    i = end + 1;
  }
  return rows;
}

TStaticText::TStaticText(const TRect& bounds, std::string_view t) : TView(bounds), text(t) {
  growMode |= gfGrowHiX;
}

void TStaticText::Draw() {
  std::uint8_t attr = GetColor(crStaticText);
  std::vector<std::string> rows = WrapText(GetText(), size.x);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', attr, size.x);
    if (y < static_cast<int>(rows.size())) {
      std::string_view r = rows[static_cast<std::size_t>(y)];
      int x = 0;
      if (!r.empty() && r.front() == '\x03') {
        r.remove_prefix(1);
        // Seven characters in a width of 20 start at column (20 - 7) / 2 = 6.
        x = std::max(0, (size.x - static_cast<int>(r.size())) / 2);
      }
      b.MoveStr(x, r.substr(0, static_cast<std::size_t>(std::max(0, size.x - x))), attr);
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

// ---- TLabel -----------------------------------------------------------------

TLabel::TLabel(const TRect& bounds, std::string_view t, TView* l) : TStaticText(bounds, t), link(l) {
  // Pre-processing lets the label see Alt plus its letter before the focused view does;
  // post-processing offers it the plain letter after that view has passed it up.
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

void TLabel::Draw() {
  std::uint8_t normal = light ? GetColor(crLabelSelected) : GetColor(crLabelNormal);
  TDrawBuffer b;
  b.MoveChar(0, ' ', normal, size.x);
  b.MoveCStr(1, text, normal, GetColor(crLabelShortcut));
  WriteLine(0, 0, size.x, 1, b);
}

void TLabel::HandleEvent(TEvent& event) {
  TStaticText::HandleEvent(event);
  auto focusLink = [&] {
    if (link != nullptr && (link->options & ofSelectable) && !link->GetState(sfDisabled) &&
        link->GetState(sfVisible)) {
      link->Select();
    }
    // The event is used up even when the link cannot take the focus.
    ClearEvent(event);
  };
  if (event.what == evMouseDown) {
    focusLink();
  } else if (event.what == evKeyDown) {
    char hot = HotKeyOf(text);
    if (hot == 0) return;
    // The plain letter counts only in the post-process phase, otherwise typing it into a focused
    // input line would jump to the label's link.
    if (AltCodeOf(hot) == event.keyDown.keyCode ||
        (owner != nullptr && owner->Phase() == phPostProcess && event.keyDown.keyCode < 0x100 &&
         UpCase437(event.keyDown.CharCode()) == hot)) {
      focusLink();
    }
  } else if (event.what == evBroadcast &&
             (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
    // The broadcast reaches labels of other views too, so infoPtr is compared first. The light is
    // then read from the link's own state, not from which of the two commands came.
    if (link != nullptr && event.message.infoPtr == link) {
      light = link->GetState(sfFocused);
      DrawView();
    }
  }
}

// ---- TButton ----------------------------------------------------------------

TButton::TButton(const TRect& bounds, std::string_view t, TCommand c, std::uint8_t f)
    : TView(bounds), title(t), command(c), flags(f), amDefault((f & bfDefault) != 0) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
  // A button made while its command is disabled starts disabled; the cmCommandSetChanged broadcast
  // keeps it in step afterwards.
  if (!CommandEnabled(command)) state |= sfDisabled;
}

// Asks for the command as well as the state bit, since the bit only catches up when
// cmCommandSetChanged arrives.
bool TButton::Inert() const { return GetState(sfDisabled) || !CommandEnabled(command); }

void TButton::Draw() {
  std::uint8_t attr;
  if (Inert()) {
    attr = GetColor(crButtonDisabled);
  } else if (GetState(sfSelected) && GetState(sfFocused)) {
    attr = GetColor(crButtonSelected);
  } else if (amDefault) {
    attr = GetColor(crButtonDefault);
  } else {
    attr = GetColor(crButtonNormal);
  }
  // The shortcut letter keeps the face's background and takes only the foreground of its own
  // colour: 0x70 with 0x2E gives 0x7E. On an inert button it does not stand out.
  std::uint8_t hot = Inert() ? attr : static_cast<std::uint8_t>((attr & 0xF0) | (GetColor(crButtonShortcut) & 0x0F));
  std::uint8_t shadow = GetColor(crButtonShadow);
  int w = size.x;
  int textW = CStrLen(title);
  TDrawBuffer top;
  TDrawBuffer bottom;
  if (!down_) {
    top.MoveChar(0, ' ', attr, w - 1);
    // The last column belongs to the shadow, so the title is centred in w - 1: width 10 and a
    // title of 4 give column (9 - 4) / 2 = 2. The pressed face below uses 3.
    int x = (flags & bfLeftJust) ? 1 : std::max(0, (w - 1 - textW) / 2);
    top.MoveCStr(x, title, attr, hot);
    top.MoveChar(w - 1, '\xDC', shadow, 1);  // lower half block
    bottom.MoveChar(0, ' ', shadow, 1);
    bottom.MoveChar(1, '\xDF', shadow, w - 1);  // upper half block
  } else {
    // Pressed: shifted right by one, without shadow.
    top.MoveChar(0, ' ', shadow, 1);
    top.MoveChar(1, ' ', attr, w - 1);
    int x = (flags & bfLeftJust) ? 2 : 1 + std::max(0, (w - 1 - textW) / 2);
    top.MoveCStr(x, title, attr, hot);
    bottom.MoveChar(0, ' ', shadow, w);
  }
  WriteLine(0, 0, w, 1, top);
  if (size.y > 1) WriteLine(0, 1, w, 1, bottom);
}

void TButton::MakeDefault(bool enable) {
  // A button made with bfDefault never grabs the role; it lends it to whichever button has the
  // focus and gets it back on cmReleaseDefault.
  if (flags & bfDefault) return;
  amDefault = enable;
  Message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  DrawView();
}

void TButton::SetState(std::uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Gaining focus makes a button the default, so Enter presses the one the user is on; losing
  // focus hands the role back.
  if (aState & sfFocused) MakeDefault(enable);
  if (aState & (sfSelected | sfActive | sfFocused)) DrawView();
}

void TButton::Press() {
  // Must come before the command, so that histories hold the current input by the time the command
  // is acted on.
  Message(owner, evBroadcast, cmRecordHistory, nullptr);
  // A bfBroadcast button tells its owner's views at once; the others hand a command event to
  // PutEvent. In both cases infoPtr names this button.
  if (flags & bfBroadcast) {
    Message(owner, evBroadcast, command, this);
  } else {
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = this;
    PutEvent(e);
  }
}

void TButton::PressFromKeyboard(bool asDefault) {
  const TToolkitTuning& t = Tuning();
  TProgram* app = TProgram::application;
  if (!t.buttonKeyDrain || app == nullptr) {
    Press();
    return;
  }
  // Enter may be pressed with the focus elsewhere, so the default button is shown pressed for a
  // moment before its command goes out.
  if (asDefault && t.defaultButtonLookTicks > 0) {
    down_ = true;
    DrawView();
    Delay(t.defaultButtonLookTicks);
  }
  Press();
  down_ = true;
  DrawView();
  // Discard the keys typed meanwhile (auto-repeat of a held key), until they
  // stop coming.
  for (;;) {
    while (app->DiscardKey()) Delay(t.buttonDrainPauseTicks);
    // One quiet moment is not enough, as a held key repeats with gaps. The loop ends only when no
    // key has come during a whole repeat pause; a key found then is dropped and draining starts
    // again.
    Delay(t.buttonRepeatPauseTicks);
    if (!app->DiscardKey()) break;
    Delay(t.buttonDrainPauseTicks);
  }
  down_ = false;
  DrawView();
}

void TButton::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseDown) {
    // A click on an inert button is swallowed, while a key is left uncleared for other views.
    if (Inert()) {
      ClearEvent(event);
      return;
    }
    TEvent e = event;
    bool inside = true;
    do {
      inside = MouseInView(e.mouse.where);
      // Redraws only when the pointer crosses the edge, so the button pops up when dragged off and
      // goes down again when dragged back.
      if (inside != down_) {
        down_ = inside;
        DrawView();
      }
      Delay(Tuning().buttonHoldTicks);
    } while (MouseEvent(e, evMouseMove));
    // MouseEvent may have updated e on the call that ended the loop, so the position is tested
    // again. Letting go outside the button cancels the press.
    inside = MouseInView(e.mouse.where);
    down_ = false;
    DrawView();
    if (inside) Press();
    ClearEvent(event);
  } else if (event.what == evKeyDown) {
    if (Inert()) return;
    char hot = HotKeyOf(title);
    TKeyCode k = event.keyDown.keyCode;
    // Alt plus the letter works in whatever phase it arrives; the bare letter waits until the
    // focused view has passed it up; space needs the focus on this button.
    bool hit = (hot != 0 && AltCodeOf(hot) == k) ||
               (hot != 0 && owner != nullptr && owner->Phase() == phPostProcess && k < 0x100 &&
                UpCase437(event.keyDown.CharCode()) == hot) ||
               (k == ' ' && GetState(sfFocused) && owner != nullptr && owner->Phase() == phFocused);
    if (hit) {
      // Cleared before the press, which sends broadcasts and may wait for keys to stop.
      ClearEvent(event);
      PressFromKeyboard(false);
    }
  } else if (event.what == evBroadcast) {
    switch (event.message.command) {
      case cmDefault:
        // Clearing the event keeps a second button from answering the same Enter.
        if (amDefault && !Inert()) {
          ClearEvent(event);
          PressFromKeyboard(true);
        }
        break;
      case cmGrabDefault:
      case cmReleaseDefault:
        // With OK as the bfDefault button, focusing Cancel sends cmGrabDefault and OK loses the
        // role; when Cancel loses focus, cmReleaseDefault returns it. Other buttons ignore both.
        if (flags & bfDefault) {
          amDefault = event.message.command == cmReleaseDefault;
          DrawView();
        }
        break;
      case cmCommandSetChanged: {
        bool disabled = !CommandEnabled(command);
        // The state follows the command alone, so a sfDisabled set by hand lasts until the next
        // such broadcast.
        if (disabled != GetState(sfDisabled)) SetState(sfDisabled, disabled);
        DrawView();
        break;
      }
      default:
        break;
    }
  }
}

// ---- TInputLine -------------------------------------------------------------

TInputLine::TInputLine(const TRect& bounds, int max) : TView(bounds), maxLen(std::max(0, max)) {
  state |= sfCursorVis;
  options |= ofSelectable | ofFirstClick;
}

bool TInputLine::AcceptChar(char&) { return true; }

void TInputLine::LineFull(char) {}

void TInputLine::SetText(std::string_view s) {
  // Text set by the program is cut to MaxLength but does not pass through AcceptChar.
  data_ = std::string(s.substr(0, static_cast<std::size_t>(MaxLength())));
  curPos_ = static_cast<int>(data_.size());
  selStart_ = selEnd_ = 0;
  firstPos_ = 0;
  AdjustFirst();
  DrawView();
}

void TInputLine::SelectAll(bool enable) {
  selStart_ = 0;
  selEnd_ = enable ? static_cast<int>(data_.size()) : 0;
  // Deselecting leaves the cursor where it was; selecting puts it at the end of the text.
  curPos_ = enable ? selEnd_ : curPos_;
  firstPos_ = 0;
  AdjustFirst();
  DrawView();
}

// Brings cursor and scroll position back into range, and so must run after any change to the text
// or the cursor. Two columns are kept for the arrows: with size.x 12 ten characters show, so a
// cursor at 15 scrolls firstPos_ from 0 to 5 and lands in column 11.
void TInputLine::AdjustFirst() {
  int shown = size.x - 2;
  curPos_ = std::clamp(curPos_, 0, static_cast<int>(data_.size()));
  if (curPos_ < firstPos_) firstPos_ = curPos_;
  if (curPos_ - firstPos_ > shown) firstPos_ = curPos_ - shown;
  firstPos_ = std::max(0, firstPos_);
  cursor = Masked() ? toolkit::TPoint{1, 0} : toolkit::TPoint{curPos_ - firstPos_ + 1, 0};
}

void TInputLine::Draw() {
  std::uint8_t normal = GetColor(crInputNormal);
  std::uint8_t sel = GetColor(crInputSelected);
  std::uint8_t arrows = GetColor(crInputArrows);
  std::string shownText = DisplayText();
  // When the shown text differs from the contents, positions in one mean nothing in the other, so
  // it is drawn from its start and without a selection.
  bool masked = Masked() || shownText != data_;
  TDrawBuffer b;
  b.MoveChar(0, ' ', normal, size.x);
  int first = masked ? 0 : firstPos_;
  std::string_view visible = std::string_view(shownText).substr(std::min<std::size_t>(first, shownText.size()));
  b.MoveStr(1, visible.substr(0, static_cast<std::size_t>(std::max(0, size.x - 2))), normal);
  if (!masked && GetState(sfFocused)) {
    for (int i = std::max(selStart_, first); i < selEnd_; ++i) {
      int x = i - first + 1;
      if (x >= 1 && x < size.x - 1) b.PutAttribute(x, sel);
    }
  }
  if (first > 0) b.MoveChar(0, '\x11', arrows, 1);
  // With size.x 12 and 15 characters, the right arrow shows at first 3 (12 left, 10 fit) and is
  // gone at 5.
  if (static_cast<int>(shownText.size()) - first > size.x - 2) b.MoveChar(size.x - 1, '\x10', arrows, 1);
  WriteLine(0, 0, size.x, 1, b);
}

void TInputLine::SetState(std::uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Arriving with everything selected means the first typed character replaces the old contents;
  // leaving drops the selection.
  if ((aState & sfFocused) || (aState == sfSelected && GetState(sfActive))) SelectAll(enable);
}

void TInputLine::DeleteSelection() {
  if (selStart_ < selEnd_) {
    data_.erase(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selEnd_ - selStart_));
    curPos_ = selStart_;
  }
  selStart_ = selEnd_ = 0;
}

void TInputLine::InsertChar(char c) {
  // Asked before the selection is deleted, so a refused character leaves the text untouched. The
  // hook may also change c.
  if (!AcceptChar(c)) return;
  bool hadSel = selStart_ < selEnd_;
  DeleteSelection();
  int max = MaxLength();
  // Replacing a selection always inserts, even in overwrite mode, so the character after the
  // selection survives. Overwriting does not lengthen the text and is therefore allowed on a full
  // line.
  bool overwrite = !InsertMode() && !hadSel && curPos_ < static_cast<int>(data_.size());
  if (!overwrite && static_cast<int>(data_.size()) >= max) {
    LineFull(c);
    return;
  }
  if (overwrite) {
    data_[static_cast<std::size_t>(curPos_)] = c;
  } else {
    data_.insert(data_.begin() + curPos_, c);
  }
  ++curPos_;
}

int TInputLine::MouseToPos(const TEvent& e) const {
  int x = MakeLocal(e.mouse.where).x;
  // Column 1 shows the character at firstPos_: with firstPos_ 5, column 3 is position 7. Clicks
  // past the text give its end.
  return std::clamp(x - 1 + firstPos_, 0, static_cast<int>(data_.size()));
}

void TInputLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // Tested after the base handler, which can select the line on this very click.
  if (!GetState(sfSelected)) return;
  if (event.what == evMouseDown) {
    if (event.mouse.doubleClick) {
      SelectAll(true);
      ClearEvent(event);
      return;
    }
    int anchor = MouseToPos(event);
    curPos_ = anchor;
    selStart_ = selEnd_ = 0;
    TEvent e = event;
    do {
      int x = MakeLocal(e.mouse.where).x;
      // Dragging past an edge scrolls one character per event; evMouseAuto keeps events coming
      // while the pointer rests there.
      if (x < 1 && firstPos_ > 0) --firstPos_;
      if (x >= size.x - 1 && firstPos_ + size.x - 2 < static_cast<int>(data_.size())) ++firstPos_;
      int p = MouseToPos(e);
      curPos_ = p;
      selStart_ = std::min(anchor, p);
      selEnd_ = std::max(anchor, p);
      AdjustFirst();
      DrawView();
      Delay(Tuning().inputSelectTicks);
    } while (MouseEvent(e, evMouseMove | evMouseAuto));
    ClearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  TKeyCode k = event.keyDown.keyCode;
  bool shift = (event.keyDown.shiftState & (kfLeftShift | kfRightShift)) != 0;
  int len = static_cast<int>(data_.size());
  // Moves the cursor, and with Shift stretches the selection from a fixed end. With no selection
  // that end is the old cursor; one made without an anchor uses the end away from the cursor.
  // After "hello" is selected whole with no anchor set, Shift+Left keeps 0 fixed and selects 0 to
  // 4.
  auto move = [&](int to) {
    to = std::clamp(to, 0, len);
    if (shift) {
      if (selStart_ == selEnd_) anchor_ = curPos_;
      else if (anchor_ < 0) anchor_ = (curPos_ == selStart_) ? selEnd_ : selStart_;
      selStart_ = std::min(anchor_, to);
      selEnd_ = std::max(anchor_, to);
    } else {
      selStart_ = selEnd_ = 0;
      anchor_ = -1;
    }
    curPos_ = to;
  };
  switch (k) {
    case kbLeft: move(curPos_ - 1); break;
    case kbRight: move(curPos_ + 1); break;
    case kbHome: move(0); break;
    case kbEnd: move(len); break;
    // Skips blanks, then the word before them: in "foo bar" the cursor goes from 7 to 4, then to
    // 0.
    case kbCtrlLeft: {
      int p = curPos_;
      while (p > 0 && data_[static_cast<std::size_t>(p - 1)] == ' ') --p;
      while (p > 0 && data_[static_cast<std::size_t>(p - 1)] != ' ') --p;
      move(p);
      break;
    }
    // Skips the rest of the word, then the blanks: in "foo bar" from 0 to 4.
    case kbCtrlRight: {
      int p = curPos_;
      while (p < len && data_[static_cast<std::size_t>(p)] != ' ') ++p;
      while (p < len && data_[static_cast<std::size_t>(p)] == ' ') ++p;
      move(p);
      break;
    }
    case kbBack:
      if (selStart_ < selEnd_) {
        DeleteSelection();
      } else if (curPos_ > 0) {
        data_.erase(static_cast<std::size_t>(curPos_ - 1), 1);
        --curPos_;
      }
      break;
    case kbDel:
      if (selStart_ < selEnd_) {
        DeleteSelection();
      } else if (curPos_ < len) {
        data_.erase(static_cast<std::size_t>(curPos_), 1);
      }
      break;
    // InsertMode is the opposite of this bit, so the cursor shape and the mode cannot disagree.
    case kbIns: SetState(sfCursorIns, !GetState(sfCursorIns)); break;
    case kbCtrlY:
      data_.clear();
      curPos_ = 0;
      selStart_ = selEnd_ = 0;
      break;
    default:
      if (k >= 0x20 && k < 0x100 && k != 0x7F) {
        InsertChar(static_cast<char>(k));
      } else {
        // Keys the editor does not use stay uncleared for other views, which is how THistory gets
        // the Down key.
        return;
      }
  }
  AdjustFirst();
  DrawView();
  ClearEvent(event);
}

void TInputLine::GetData(TDataRecord& record) { record.push_back(TDataValue{data_, 0}); }

// Takes exactly the one value GetData adds, so that the views after this one read their own. A
// record that has run out changes nothing.
void TInputLine::SetData(const TDataRecord& record, std::size_t& pos) {
  if (pos >= record.size()) return;
  SetText(record[pos++].text);
  SelectAll(GetState(sfFocused));
}

// ---- THistory ---------------------------------------------------------------

namespace {
class THistoryViewer : public TListViewer {
 public:
  THistoryViewer(const TRect& r, TScrollBar* v, std::uint8_t id) : TListViewer(r, 1, nullptr, v), id_(id) {
    SetRange(HistoryCount(id));
  }
  std::string GetText(int item, int maxLen) const override {
    return HistoryStr(id_, item).substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
  }
  void HandleEvent(TEvent& event) override {
    // Caught before the base class sees it, because these end the list instead of moving in it.
    if ((event.what == evMouseDown && event.mouse.doubleClick) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
      if (event.what == evMouseDown) {
        int item = ItemAt(MakeLocal(event.mouse.where));
        // Focuses the entry under the pointer first, as Open reads the viewer's focused item once
        // the window has closed.
        if (item >= 0) FocusItemNum(item);
      }
      EndModal(cmOK);
      ClearEvent(event);
      return;
    }
    if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
      EndModal(cmCancel);
      ClearEvent(event);
      return;
    }
    TListViewer::HandleEvent(event);
  }

 private:
  std::uint8_t id_;
};

class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& r, std::uint8_t id) : TWindow(r, "", wnNoNumber) {
    flags = wfClose;
    palette = wpCyanWindow;
    TRect inner = GetExtent();
    inner.Grow(-1, -1);
    // The bar lies on the right frame column: a window 20 wide has an inner area from 1 to 19 and
    // the bar in column 19. It is made first because the viewer needs its pointer.
    auto* bar = Add(std::make_unique<TScrollBar>(TRect(inner.b.x, inner.a.y, inner.b.x + 1, inner.b.y)));
    viewer = Add(std::make_unique<THistoryViewer>(inner, bar, id));
    viewer->Select();
  }
  void HandleEvent(TEvent& event) override {
    TWindow::HandleEvent(event);
    // A click outside the window closes the list without a choice.
    if (event.what == evMouseDown && !ContainsMouse(event)) {
      EndModal(cmCancel);
      ClearEvent(event);
    } else if (event.what == evCommand && event.message.command == cmCancel) {
      EndModal(cmCancel);
      ClearEvent(event);
    }
  }
  THistoryViewer* viewer = nullptr;
};
}  // namespace

THistory::THistory(const TRect& bounds, TInputLine* l, std::uint8_t id) : TView(bounds), link(l), historyId(id) {
  // Post-processing gives the focused input line the first look at each key.
  options |= ofPostProcess;
  eventMask |= evBroadcast;
}

void THistory::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, '\xDE', GetColor(crHistorySides), 1);  // right half block
  b.MoveChar(1, '\x19', GetColor(crHistoryArrow), 1);  // down arrow
  b.MoveChar(2, '\xDD', GetColor(crHistorySides), 1);  // left half block
  WriteLine(0, 0, std::min(3, size.x), 1, b);
}

void THistory::Record() {
  if (link != nullptr) HistoryAdd(historyId, link->Text());
}

bool THistory::Open() {
  if (link == nullptr || TProgram::application == nullptr || TProgram::application->desktop == nullptr) return false;
  if (!link->GetState(sfFocused)) {
    link->Select();
    // Gives up if the input line did not get the focus, for instance because another view would
    // not release it.
    if (!link->GetState(sfFocused)) return false;
  }
  // Stores the current text before the list is built, since the viewer takes its range from the
  // history when it is made.
  Record();
  TDesktop* desk = TProgram::application->desktop;
  // Below the input line, as wide as it, within the desktop.
  TPoint at = desk->MakeLocal(link->MakeGlobal({-1, 0}));
  int w = link->size.x + 3;
  // Two rows go to the frame, so at most seven entries show: 4 entries give a height of 6, 20 give
  // 9, and an empty history still gets 3.
  int h = std::min(HistoryCount(historyId) + 2, 9);
  h = std::max(h, 3);
  TRect r(at.x, at.y, at.x + w, at.y + h);
  // Shifts the list back over the bottom and right edges: rows 15 to 24 on a desktop 20 high
  // become 11 to 20. The last move lets the top left corner win when the list does not fit.
  if (r.b.y > desk->size.y) r.Move(0, desk->size.y - r.b.y);
  if (r.b.x > desk->size.x) r.Move(desk->size.x - r.b.x, 0);
  r.Move(std::max(0, -r.a.x), std::max(0, -r.a.y));
  THistoryWindow win(r, historyId);
  TCommand c = desk->ExecView(win);
  bool chosen = false;
  // Enter also ends an empty list with cmOK, so the count is checked before an entry is read.
  if (c == cmOK && HistoryCount(historyId) > 0) {
    link->SetText(HistoryStr(historyId, win.viewer->focused));
    link->SelectAll(true);
    chosen = true;
  }
  link->DrawView();
  return chosen;
}

void THistory::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseDown) {
    // Cleared first, because Open runs the list's own event loop before it returns.
    ClearEvent(event);
    Open();
  } else if (event.what == evKeyDown && event.keyDown.keyCode == kbDown && link != nullptr &&
             link->GetState(sfFocused)) {
    ClearEvent(event);
    Open();
  } else if (event.what == evBroadcast) {
    // The event is not cleared, so one cmRecordHistory lets the other histories of the dialog
    // store their lines too.
    if ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
        event.message.command == cmRecordHistory) {
      Record();
    }
  }
}

}  // namespace toolkit
