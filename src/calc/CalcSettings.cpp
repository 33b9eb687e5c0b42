/*
 * Fills the settings from the host's environment and holds the process-wide settings and host.
 * CalcInit derives the constants before it chooses the angle unit; SetCalcHost must come before
 * the argument-less CalcInit to affect what that reads.
 */
#include "calc/CalcSettings.h"

#include <cmath>
#include <string>

namespace calc {

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

TCalcHost* gHost = nullptr;

}  // namespace

void CalcInit(TCalcSettings& s, TCalcHost& host) {
  s.HalfPi = kPi / 2;
  s.Root2 = std::sqrt(TExtended{2});
  s.DegToRad = kPi / 180;
  s.AngleFactor = UpperAscii(host.Env("CALC")) == "PI" ? 1 : s.DegToRad;
  // PI in either variable selects radians.
  if (UpperAscii(host.Env("RECHNE")) == "PI") s.AngleFactor = 1;

  std::string dir = UpperAscii(host.Env("RECHNE$"));
  if (dir.empty()) dir = UpperAscii(host.Env("CALC$"));
  if (dir.empty()) dir = UpperAscii(host.Env("TEMP"));
  s.ResultDir = dir;  // cut to 67
  // "OFF" must stay as it is, since ResultFileOff compares the whole string. "C:\TMP" gains a
  // backslash; "C:" does not.
  if (!s.ResultDir.empty() && !s.ResultFileOff()) {
    char last = s.ResultDir[s.ResultDir.size() - 1];
    if (last != ':' && last != '\\') s.ResultDir += '\\';
  }
}

TCalcSettings& CalcSettings() {
  static TCalcSettings settings;
  return settings;
}

TCalcHost& CalcHost() { return gHost ? *gHost : MachineCalcHost(); }

// Keeps a pointer, so the host must outlive its use.
void SetCalcHost(TCalcHost& host) { gHost = &host; }

void CalcInit() { CalcInit(CalcSettings(), CalcHost()); }

}  // namespace calc
