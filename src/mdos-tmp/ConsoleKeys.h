#pragma once
// The console's own keys for DOS output, as the system's console handles
// them: Ctrl+S stops the output until the next key, Ctrl+O discards it
// (pressed again: shows it again), Ctrl+P echoes it to the console's
// printer (pressed again: ends the echo, and the printer prints). The
// machine keeps the console state word with their bits.

#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

namespace tmp {

enum class TConsoleKey { Stop, Discard, Echo };

// The console key a typed byte is, if any.
bool ConsoleKeyOf(unsigned char c, TConsoleKey& key);
// Splits the console keys off a typed text: the text without them, and
// the keys in the order typed.
std::string TakeConsoleKeys(std::string_view typed, std::vector<TConsoleKey>& keys);

// The keys on a terminal. While output runs the terminal hands over single
// keys (no echo, Ctrl+S not taken by the terminal); other keys typed then
// wait as type-ahead for the next line or key.
class TConsoleKeys {
 public:
  // The terminal's own modes, restored whenever output ends.
  void Attach(const struct termios& saved);
  bool Attached() const { return attached_; }
  // Before a piece of output: the output modes, and the keys typed so far.
  void BeforeOutput();
  // Back to the terminal's own modes. Before a line is read the keys typed
  // meanwhile are taken as type-ahead (takePending); a program that starts
  // finds them where they are.
  void EndOutput(bool takePending);
  // Applies one console key (Ctrl+S waits here for the next key).
  void Apply(TConsoleKey key);
  // Keys typed during output that were not console keys.
  std::string TakeTypeAhead();
  void PutBack(std::string text) { typeAhead_ = std::move(text) + typeAhead_; }
  // The modes for reading a line: the terminal's own, but Ctrl+S and
  // Ctrl+O come through as characters.
  struct termios LineModes() const;

 private:
  void ReadPending();
  struct termios saved_ {};
  bool attached_ = false;
  bool outputMode_ = false;
  std::string typeAhead_;
};

}  // namespace tmp
