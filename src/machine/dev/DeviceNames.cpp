/*
 * Matches one name component, upper-cased and cut at its first dot, against a fixed set of names;
 * the path and yes/no forms both come down to DeviceOfName.
 */
#include "machine/dev/DeviceNames.h"

#include "machine/dos/DosNames.h"

namespace machine {

TDeviceName DeviceOfName(std::string_view component) {
  std::string base = DosUpperText(component.substr(0, component.find('.')));
  // Trailing blanks are padding, as in a name read from an FCB.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  TDeviceName d;
  if (base == "CON") d.kind = TDeviceKind::Console;
  else if (base == "NUL") d.kind = TDeviceKind::Null;
  else if (base == "PRN") d.kind = TDeviceKind::Printer;
  else if (base == "AUX") d.kind = TDeviceKind::Port;
  else if (base.size() == 4 && base.starts_with("LPT") && base[3] >= '1' && base[3] <= '3') {
    d.kind = TDeviceKind::Printer;
    // The '2' of LPT2 gives unit 1. PRN and AUX keep unit 0, so they act as LPT1 and COM1.
    d.unit = static_cast<std::uint8_t>(base[3] - '1');
  } else if (base.size() == 4 && base.starts_with("COM") && base[3] >= '1' && base[3] <= '4') {
    d.kind = TDeviceKind::Port;
    d.unit = static_cast<std::uint8_t>(base[3] - '1');
  }
  if (d.kind != TDeviceKind::None) d.name = base;
  return d;
}

TDeviceName DeviceOfPath(std::string_view dosPath) {
  std::string_view name = dosPath;
  auto sep = name.find_last_of("\\/:");
  // A path ending in a separator leaves an empty component, which is no device.
  if (sep != std::string_view::npos) name.remove_prefix(sep + 1);
  return DeviceOfName(name.substr(0, name.find(';')));
}

bool IsDeviceName(std::string_view component) { return DeviceOfName(component).kind != TDeviceKind::None; }

}  // namespace machine
