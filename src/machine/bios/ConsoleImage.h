#pragma once
// What the DOS standard output has put on a console's screen, kept for
// terminals without an alternate screen: there the terminal forgets the DOS
// screen while a full-screen program runs, so the program shows this image
// instead when it leaves (a DOS screen, the hand-over, its end).
//
// The command processor saves its image before it starts a program; the
// program loads it, adds what it writes and saves it when it ends; the
// command processor then takes it back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

class TConsoleImage {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  TConsoleImage() { Clear(); }
  // Adds console output: code page 437 with CR, LF, BS, TAB, BEL and the
  // console escapes (ESC "E" clear, ESC "b"/"c" colours).
  void Feed(std::string_view bytes);
  void Clear();
  // The row as text (code page 437), trailing blanks left out.
  std::string RowText(int y) const;
  int CursorX() const { return cx_; }
  int CursorY() const { return cy_; }
  // Console output that draws the image again from a cleared screen (its
  // escapes for the console translator) and puts the cursor back.
  std::string Redraw() const;
  std::string Serialize() const;
  bool Deserialize(std::string_view bytes);

 private:
  struct TCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
  };
  void Put(std::uint8_t ch);
  void LineFeed();
  std::vector<TCell> cells_;
  int cx_ = 0, cy_ = 0;
  std::uint8_t attr_ = 0x07;
  int state_ = 0;  // 0 text, 1 after ESC, 2 after ESC b, 3 after ESC c
};

// The image of this process's console: fed by the DOS standard output on a
// terminal without an alternate screen.
bool Console_KeepsImage();
// Adds text the terminal echoed itself (a typed command line) to the image.
void Console_Echo(std::string_view bytes);
// Writes the image to the machine directory for the next program, and reads
// back what the program left there.
void Console_SaveImage();
void Console_LoadImage();
// Draws the image on the terminal (after a full-screen program left it).
void Console_ShowImage();

}  // namespace machine
