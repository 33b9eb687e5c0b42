// Fuzzes the evaluation of a line: the input is split into an environment
// (macro and register texts) and the line itself. Nothing may crash, hang or
// end the program other than through the host's Exit with code 5.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ResultFile.h"

namespace {

class TFuzzHost final : public calc::TCalcHost {
 public:
  std::map<std::string, std::string, std::less<>> env;
  std::vector<std::uint8_t> file;
  bool fileExists = false;

  std::string Env(std::string_view name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  bool ReadFileAt(std::string_view, std::size_t offset, std::span<std::uint8_t> out,
                  std::size_t& got) override {
    got = 0;
    if (!fileExists) return false;
    for (std::size_t i = offset; i < file.size() && got < out.size(); ++i) out[got++] = file[i];
    return true;
  }
  bool WriteFileStart(std::string_view, std::span<const std::uint8_t> bytes) override {
    if (file.size() < bytes.size()) file.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.begin());
    fileExists = true;
    return true;
  }
  void Bell() override {}
  // The two ways a line may end the program: an expansion beyond 255
  // characters (no message) and a recursive macro.
  void Exit(int code, std::string_view message) override {
    if (code != 5) std::abort();
    if (!message.empty() && !message.starts_with("\a\r\nRekursion: ")) std::abort();
  }
};

// Variables the fuzzer fills, in this order, from "\n"-separated parts;
// identifiers and quoted names in the line reach them by these names.
constexpr const char* kNames[] = {"MACRO", "MACRO1", "MAKRO", "AB", "BA", "R1", "R25", "X1"};

// Words of the formula language, as the vocabulary of flag 4.
constexpr const char* kWords[] = {
    "0",   "1",   "2",     "7",    "12",     "3.5",  "1,5",  "1E5",  "2E-3", "1E4000", ".",    ",",
    "$",   " ",   ";",     "+",    "-",      "*",    "/",    "%",    "^",    "(",      ")",    "|",
    "\\",  "#",   "\xE9",  "\xE8", "\xFD",   "\xFB", "\xE3", "\xAB", "\xAC", "\xF8",   "'",    "\"",
    "&",   "~1",  "~2",    "[",    "]",      "ABS",  "ASIN", "ACOS", "ATAN", "ARC",    "COSH", "COS",
    "EXP", "LN",  "ROUND", "RNDG", "SINH",   "SIN",  "DEG",  "SQRT", "SQR",  "FRAC",   "REG",  "TANH",
    "TAN", "LOG", "GOL",   "SIGN", "PLUS",   "INT",  "PI",   "AND",  "OR",   "DIAG",   "RMOD", "MOD",
    "PAR", "QAR", "REAL",  "IMAG", "PHI",    "R2",   "R3",   "MAC",  "MAC1", "MAK",    "POL",  "REC",
    "AB",  "BA",  "X1",    "X",    "\"AB\"", "1/0",  "?",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  TFuzzHost host;
  for (const char* name : kNames) {
    const auto nl = input.find('\n');
    if (nl == std::string_view::npos) break;
    host.env[name] = std::string(input.substr(0, nl));
    input.remove_prefix(nl + 1);
  }
  // One more part gives the result file's bytes ("$" then reads them).
  if (const auto nl = input.find('\n'); nl != std::string_view::npos && nl <= 80) {
    host.file.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(nl));
    host.fileExists = true;
    input.remove_prefix(nl + 1);
  }
  calc::TCalcSettings settings;
  const unsigned flags = input.empty() ? 0u : static_cast<unsigned char>(input[0]);
  if (flags & 1) settings.AngleFactor = 1;
  if (flags & 2) settings.ResultDir = "OFF";
  // Lines of the dialog hold at most 127 characters; take up to 255 to
  // reach the engine's own bounds. With flag 4 every byte after the flags
  // picks a word of the language instead, so that short runs reach deep.
  std::string line;
  if (flags & 4) {
    for (char c : input.substr(1)) line += kWords[static_cast<unsigned char>(c) % std::size(kWords)];
  } else {
    line = std::string(input);
  }
  if (line.size() > 255) line.resize(255);
  const machine::LineStr shown = calc::EvaluateLine(line, settings, host);
  if (shown.size() > calc::kResultLineMax) std::abort();
  return 0;
}
