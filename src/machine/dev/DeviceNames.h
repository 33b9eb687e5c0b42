#pragma once
// DOS device names: CON, NUL, PRN, AUX, LPT1-LPT3 and COM1-COM4 stand for
// devices in any directory, in any case, with or without an extension.

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

enum class TDeviceKind : std::uint8_t { None, Console, Null, Printer, Port };

struct TDeviceName {
  TDeviceKind kind = TDeviceKind::None;
  std::uint8_t unit = 0;   // LPT1 / PRN = 0, LPT3 = 2; COM1 / AUX = 0, COM4 = 3
  std::string name;        // the device's own name, upper case ("PRN", "COM3")
  explicit operator bool() const { return kind != TDeviceKind::None; }
};

// The device a name component stands for ("nul.txt", "Con", "LPT2.DOC");
// kind None for every other name. Only the part before the first dot counts.
TDeviceName DeviceOfName(std::string_view component);
// The device the last component of a DOS path stands for.
TDeviceName DeviceOfPath(std::string_view dosPath);
bool IsDeviceName(std::string_view component);

}  // namespace machine
