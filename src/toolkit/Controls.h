#pragma once
// Dialog controls: static text, labels linked to views, buttons (default
// button, shadow), input lines (editing, scrolling, selection, max length)
// and the history list button beside an input line.

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/View.h"

namespace toolkit {

class TStaticText : public TView {
 public:
  // Lines are broken at blanks to fit; "\n" starts a new line and a line
  // starting with "\x03" is centred.
  TStaticText(const TRect& bounds, std::string_view text);
  void Draw() override;
  virtual std::string GetText() const { return text; }
  std::string text;
};

// Breaks text into the rows a static text of this width shows (centring
// marks kept at the start of their rows).
std::vector<std::string> WrapText(std::string_view text, int width);

class TLabel : public TStaticText {
 public:
  TLabel(const TRect& bounds, std::string_view text, TView* link);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TView* link;
  bool light = false;
};

enum : std::uint8_t { bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04, bfGrabFocus = 0x08 };

class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string_view title, TCommand command, std::uint8_t flags);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;
  // Issues the button's command (records history first).
  virtual void Press();
  // A press from the keyboard: hot key, space, or Enter as the default button.
  virtual void PressFromKeyboard(bool asDefault);
  bool IsDefault() const { return amDefault; }
  bool IsDown() const { return down_; }
  // Disabled, or its command is.
  bool Inert() const;
  void MakeDefault(bool enable);

  std::string title;
  TCommand command;
  std::uint8_t flags;
  bool amDefault;

 private:
  bool down_ = false;
};

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLen);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(std::uint16_t aState, bool enable) override;
  void GetData(TDataRecord& record) override;
  void SetData(const TDataRecord& record, std::size_t& pos) override;

  const std::string& Text() const { return data_; }
  void SetText(std::string_view s);
  void SelectAll(bool enable);
  int CursorPos() const { return curPos_; }
  int FirstPos() const { return firstPos_; }
  int SelStart() const { return selStart_; }
  int SelEnd() const { return selEnd_; }
  bool InsertMode() const { return !GetState(sfCursorIns); }

  // Hooks for the program's input modes.
  // The text shown instead of the contents (default: the contents).
  virtual std::string DisplayText() const { return data_; }
  // Changes or refuses a typed character before it is inserted.
  virtual bool AcceptChar(char& c);
  // The most characters the line takes.
  virtual int MaxLength() const { return maxLen; }
  // Called when a typed character is refused because the line is full.
  virtual void LineFull(char c);
  // The contents are hidden: the cursor then stays at the start so that it
  // does not tell the length either.
  virtual bool Masked() const { return false; }

  int maxLen;

 private:
  void InsertChar(char c);
  void DeleteSelection();
  void AdjustFirst();
  int MouseToPos(const TEvent& e) const;
  std::string data_;
  int curPos_ = 0;
  int firstPos_ = 0;
  int selStart_ = 0;
  int selEnd_ = 0;
  int anchor_ = -1;
};

// The "down arrow" button beside an input line that opens its history list
// and records the line's value in the list named by historyId.
class THistory : public TView {
 public:
  THistory(const TRect& bounds, TInputLine* link, std::uint8_t historyId);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // Opens the list; true when an entry was chosen into the input line.
  bool Open();
  void Record();
  TInputLine* link;
  std::uint8_t historyId;
};

}  // namespace toolkit
