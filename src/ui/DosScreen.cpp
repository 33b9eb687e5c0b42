/*
 * Switches between the DOS screen and the toolkit's through two installed hooks, with one shared
 * flag that makes leaving and retaking alternate, and empties the keyboard in rounds.
 */
#include "ui/DosScreen.h"

#include "machine/bios/Console.h"
#include "mdos/SysCalls.h"

namespace ui {
namespace {

struct THooks {
  std::function<void()> restore;
  std::function<void()> resume;
  bool left = false;
};

THooks& Hooks() {
  static THooks hooks;
  return hooks;
}

}  // namespace

void SetDosScreenHooks(std::function<void()> restore, std::function<void()> resume) {
  Hooks().restore = std::move(restore);
  Hooks().resume = std::move(resume);
  Hooks().left = false;
}

void RestoreDosScreen() {
  THooks& h = Hooks();
  if (h.left || !h.restore) return;
  h.restore();
  // Set only after the hook has returned, so ResumeToolkitScreen acts only on a completed restore.
  h.left = true;
}

void ResumeToolkitScreen() {
  THooks& h = Hooks();
  if (!h.left || !h.resume) return;
  h.resume();
  h.left = false;
}

unsigned FlushKeyboardWith(const std::function<bool()>& takeWaiting, const std::function<void(unsigned)>& pause) {
  unsigned rounds = 0;
  while (takeWaiting()) {
    // Gives a held key time to repeat, so that the next round takes the repeat too.
    pause(3);
    ++rounds;
  }
  return rounds;
}

void FlushKeyboard() {
  FlushKeyboardWith(machine::Bios_FlushKeyboard, [](unsigned ticks) { mdos::P_Delay(static_cast<std::uint16_t>(ticks)); });
}

}  // namespace ui
