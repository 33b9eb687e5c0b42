// Feeds arbitrary bytes as a batch file (and its first line as its
// parameters) to the command processor on the in-memory machine: nothing
// may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/FakeHost.h"
#include "mdos-tmp/CommandProcessor.h"

namespace {

// After a few hundred lines the user presses Ctrl+C, so that a batch that
// loops forever still ends (the question then finds no key: it stops).
class TBoundedHost : public tmp::test::TFakeHost {
 public:
  bool TakeBreak() override { return ++lines_ > 400; }

 private:
  unsigned lines_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TBoundedHost host;
  host.AddDir("C:\\BIN");
  host.AddProgram("C:\\BIN\\RC.EXE", [](tmp::test::TFakeHost&, const tmp::TRunRequest& r, std::string&) {
    return static_cast<int>(r.args.size());
  });
  host.AddFile("C:\\OTHER.BAT", "ECHO %1 %2\r\nSHIFT\r\nGOTO END\r\n:END\r\n");
  host.AddFile("C:\\F.BAT", text);
  // A few keys for PAUSE and the questions; then the input ends.
  for (std::size_t i = 0; i < size && i < 4; ++i) host.keys.push_back(data[i]);
  tmp::TCommandProcessor p(host);
  p.Env().Set("PATH", "C:\\BIN");
  std::size_t nl = text.find('\n');
  p.RunBatch("F", text.substr(0, nl == std::string::npos ? 0 : nl));
  return 0;
}
