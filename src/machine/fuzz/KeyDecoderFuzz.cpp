// Feeds arbitrary terminal input to the key decoder, whole and in pieces.
// Bytes fed in pieces (without a time-out in between) must decode exactly as
// the same bytes fed at once, and every event must be well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "machine/bios/KeyDecoder.h"

namespace {

std::vector<machine::TKeyInput> Run(std::string_view bytes, std::size_t piece, bool utf8) {
  machine::TKeyDecoder d(machine::TKeyDecoder::TOptions{.utf8 = utf8});
  d.AddSequence("\x1b" "A", machine::kKeyUp);
  std::vector<machine::TKeyInput> out;
  machine::TKeyInput ev;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    d.Feed(bytes.substr(at, piece));
    while (d.Next(ev) == machine::TKeyDecoder::TResult::Event) out.push_back(ev);
  }
  for (int guard = 0; d.HasPending(); ++guard) {
    if (guard > 100000) std::abort();  // Expire must always make progress
    if (d.Expire(ev)) out.push_back(ev);
    while (d.Next(ev) == machine::TKeyDecoder::TResult::Event) out.push_back(ev);
  }
  for (const machine::TKeyInput& e : out) {
    if (e.kind == machine::TKeyInput::None || e.x < 0 || e.y < 0) std::abort();
    if (e.kind == machine::TKeyInput::Key && e.keyCode == 0) std::abort();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 7;
  const bool utf8 = (data[0] & 0x80) == 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (Run(bytes, bytes.size() + 1, utf8) != Run(bytes, piece, utf8)) std::abort();
  return 0;
}
