// A small program on the toolkit and the terminal driver, for trying a
// terminal out: a dialog with box-drawing characters and a button, and the
// key code (hex) of every key pressed. Ctrl+Q ends it; --mono shows the
// monochrome rendering.
#include <cstdio>
#include <memory>
#include <string>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/Menus.h"
#include "toolkit/Program.h"
#include "toolkit/TerminalDriver.h"

namespace {

using namespace toolkit;

constexpr TCommand cmProbeButton = 1000;
// Ctrl+letter gives the letter's place in the alphabet as its ASCII control code, so Q, the 17th,
// is 0x11. The whole key code is compared, so a non-zero high byte would not match.
constexpr TKeyCode kCtrlQ = 0x0011;

// Zero-pads to at least `digits` and cuts nothing: Hex(0x11, 4) gives "0011". A 32-bit value needs
// at most 8 digits, so the buffer holds it for a `digits` of up to 15.
std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

// The dialog handles its own keys and commands, while the key and mouse rows are rewritten from
// outside by TProbeApp::InputArrived.
class TProbeDialog : public TDialog {
 public:
  TProbeDialog() : TDialog(TRect(0, 0, 50, 15), "Terminal probe") {
    options |= ofCentered;
    // A single-line box inside the dialog's double frame.
    Add(std::make_unique<TStaticText>(TRect(2, 1, 48, 4),
                                      "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF \xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB\n"
                                      "\xB3 box chars \xB3 \xBA\xC5\xC5\xBA \x84\x94\x81\xE1\n"
                                      "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9 \xC8\xCD\xCD\xBC \x10\x11\x1E\x1F"));
    // The dialog owns the views; the pointers returned by Add are kept to change the texts later
    // and are good only while the dialog lives.
    key = Add(std::make_unique<TStaticText>(TRect(2, 5, 48, 6), "Key: none"));
    mouse = Add(std::make_unique<TStaticText>(TRect(2, 6, 48, 7), "Mouse: none"));
    pressed = Add(std::make_unique<TStaticText>(TRect(2, 7, 48, 8), "Button: not pressed"));
    Add(std::make_unique<TStaticText>(TRect(2, 12, 48, 13), "Ctrl+Q ends the probe."));
    Add(std::make_unique<TButton>(TRect(17, 9, 31, 11), "~P~ress me", cmProbeButton, bfNormal));
  }

  void HandleEvent(TEvent& event) override {
    // Tested before the base class sees the event, so no view in the dialog can take the key
    // first. EndModal makes ExecView in main return.
    if (event.what == evKeyDown && event.keyDown.keyCode == kCtrlQ) {
      ClearEvent(event);
      EndModal(cmQuit);
      return;
    }
    if (event.what == evCommand && event.message.command == cmCancel) {
      ClearEvent(event);  // Esc is shown, not obeyed
      return;
    }
    TDialog::HandleEvent(event);
    // The base class runs first because the button's command is not its own and is still in the
    // event afterwards. An event that the base has cleared fails this test.
    if (event.what == evCommand && event.message.command == cmProbeButton) {
      ++presses;
      pressed->text = "Button: pressed " + std::to_string(presses);
      pressed->DrawView();
      ClearEvent(event);
    }
  }

  TStaticText* key = nullptr;
  TStaticText* mouse = nullptr;
  TStaticText* pressed = nullptr;
  int presses = 0;
};

class TProbeApp : public TApplication {
 public:
  // InitViews runs here, not in the base constructor, because virtual calls reach the two
  // overrides below only once construction has got to this class.
  explicit TProbeApp(TDisplayDriver& driver) : TApplication(driver) { InitViews(); }
  std::unique_ptr<TMenuBar> InitMenuBar(const TRect&) override { return nullptr; }
  std::unique_ptr<TStatusLine> InitStatusLine(const TRect&) override { return nullptr; }

  // Only displays the input; the event is const and goes on to the dialog unchanged. The null test
  // covers input outside the time when main has a dialog set.
  void InputArrived(const TEvent& e) override {
    if (dialog == nullptr) return;
    if (e.what == evKeyDown) {
      dialog->key->text = "Key: " + Hex(e.keyDown.keyCode, 4) + " shift " + Hex(e.keyDown.shiftState, 2);
      dialog->key->DrawView();
    } else if (e.what == evMouseDown || e.what == evMouseUp) {
      dialog->mouse->text = std::string("Mouse: ") + (e.what == evMouseDown ? "down" : "up") + " at " +
                            std::to_string(e.mouse.where.x) + "," + std::to_string(e.mouse.where.y);
      dialog->mouse->DrawView();
    }
  }

  // Not owned: main points it at a local dialog just before ExecView and clears it right after.
  TProbeDialog* dialog = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  TTerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mono") {
      options.colour = TTerminalOptions::TColour::Monochrome;
    } else if (arg == "--colour") {
      options.colour = TTerminalOptions::TColour::Colour;
    } else {
      std::fprintf(stderr, "usage: toolkit_probe [--mono | --colour]\n");
      return 2;
    }
  }
  std::string error;
  auto driver = TTerminalDriver::Open(options, error);
  if (driver == nullptr) {
    std::fprintf(stderr, "toolkit_probe: %s\n", error.c_str());
    return 2;
  }
  {
    // This block destroys the dialog and then the application before driver.reset(), since the
    // application works on a reference to the driver.
    TProbeApp app(*driver);
    TProbeDialog dialog;
    app.dialog = &dialog;
    app.desktop->ExecView(dialog);
    app.dialog = nullptr;
  }
  driver.reset();
  return 0;
}
