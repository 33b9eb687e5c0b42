// Command files of any content, answered from the same bytes: the
// instruction interpreter and the help reader must end and stay within
// their limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command/CommandHelp.h"
#include "command/DialogInstructions.h"

namespace {

// Every varying answer comes from one cursor over the data, so the order in which the interpreter
// asks decides what it gets, and the same input replays the same run.
class TFuzzHost : public command::TInstructionHost {
 public:
  TFuzzHost(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // An even-length name yields "%X%", a value that is itself a reference, so the interpreter also
  // meets expansions that bring in new references; an odd-length name yields itself.
  std::string GetEnv(std::string_view name) override { return name.size() % 2 ? std::string(name) : "%X%"; }
  machine::PathStr CurrentDir() override { return dir_; }
  std::uint16_t ChangeDir(std::string_view dir) override {
    // A length divisible by 3 fails with that length as the error code, so "C:\" returns 3. An
    // empty name returns 0 and leaves dir_ as it was.
    if (dir.size() % 3 == 0) return static_cast<std::uint16_t>(dir.size());
    dir_ = dir;
    return 0;
  }
  bool SecurityActive() override { return Byte() % 2 == 0; }
  bool AskParameter(std::string_view, command::TParameterKind, machine::Str255& value,
                    const command::TParameterContext&) override {
    return Answer(value);
  }
  bool AskFileName(std::string_view, std::string_view, std::string_view, std::uint16_t, machine::Str255& value,
                   const command::TParameterContext&) override {
    return Answer(value);
  }
  void WorkDirDialog() override { dir_ = "D:\\"; }
  bool AskOtherWorkDir(std::string_view) override { return Byte() % 2 == 0; }

 private:
  // Past the end this yields 0, so the yes/no questions then answer true, while Answer cancels.
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // An answer is a length byte and that many bytes; the data running out cancels.
  bool Answer(machine::Str255& value) {
    if (pos_ >= size_) return false;
    // The length is 0 to 39: a length byte of 45 asks for 5 characters, fewer if the data ends
    // first.
    std::size_t n = Byte() % 40;
    std::string v;
    while (n-- > 0 && pos_ < size_) v.push_back(static_cast<char>(Byte()));
    value = v;
    return true;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  machine::PathStr dir_ = "C:\\MENU";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file is the text up to the first NUL byte; the answers follow it.
  std::size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  // Starting with one empty line keeps back() and the later front() valid even for empty input.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < split; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(data[i]));
    }
  }
  // The NUL itself is skipped: "AB", NUL, "C" leaves one answer byte. Without a NUL the host has
  // none and its questions cancel.
  std::size_t rest = split < size ? split + 1 : size;
  TFuzzHost host(data + rest, size - rest);
  command::TCommandFileStart start;
  start.run.commandFilePath = "C:\\ZELK\\FUZZ.BAT";
  start.echoLine = "C>FUZZ ";
  command::RunDialogInstructions(lines, 0, start, host);
  if (start.run.parameterValues.size() > command::kMaxAskedValues) std::abort();
  if (start.run.fileNames.size() > command::kMaxFileNameValues) std::abort();
  if (start.echoLine.size() > 127) std::abort();

  command::TEnvLookup env = [](std::string_view n) { return std::string(n); };
  std::vector<std::string> help = command::ReadHelpLines(lines, env);
  if (help.size() > command::kMaxHelpLines) std::abort();
  for (const std::string& h : help) {
    if (h.size() > 60) std::abort();
  }
  // The first file line stands in as owner text, so the layout must also hold its width limit for
  // arbitrary owners.
  command::THelpLayout layout = command::LayoutCommandHelp("FUZZ", help, lines.front(), 23);
  if (layout.width > 60 || layout.bounds.Height() != layout.rows + 1) std::abort();
  return 0;
}
