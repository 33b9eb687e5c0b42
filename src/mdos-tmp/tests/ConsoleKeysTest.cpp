// The console's own keys in typed text.
#include <gtest/gtest.h>

#include "mdos-tmp/ConsoleKeys.h"

namespace tmp {
namespace {

TEST(ConsoleKeys, TakenOutOfTypedTextInOrder) {
  using K = TConsoleKey;
  struct {
    std::string typed;
    std::string rest;
    std::vector<K> keys;
  } cases[] = {
      {"DIR", "DIR", {}},
      {"\x10" "TYPE A.TXT", "TYPE A.TXT", {K::Echo}},
      {"TY\x0FPE\x13", "TYPE", {K::Discard, K::Stop}},
      {"\x10\x10", "", {K::Echo, K::Echo}},
      {"\x11\x12\x14\x0E", "\x11\x12\x14\x0E", {}},  // Ctrl+Q, R, T, N are no console keys
      {"", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<K> keys;
    EXPECT_EQ(TakeConsoleKeys(c.typed, keys), c.rest);
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
}  // namespace tmp
