#include "ui/DosScreen.h"

#include "machine/bios/Console.h"
#include "machine/bios/Ticks.h"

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
  h.left = true;
}

void ResumeToolkitScreen() {
  THooks& h = Hooks();
  if (!h.left || !h.resume) return;
  h.resume();
  h.left = false;
}

void FlushKeyboard() {
  machine::Bios_FlushKeyboard();
  machine::SleepTicks(3);
  machine::Bios_FlushKeyboard();
}

}  // namespace ui
