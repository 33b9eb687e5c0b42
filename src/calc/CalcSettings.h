#pragma once
// The calculator's settings and constants, read from the environment once
// at start-up.

#include "calc/CalcHost.h"
#include "calc/CalcTypes.h"
#include "machine/BString.h"

namespace calc {

using TResultDirStr = machine::BString<67>;

struct TCalcSettings {
  // Multiplier from the current angle unit to radians: 1 for radians,
  // DegToRad for degrees.
  TExtended AngleFactor = kPi / 180;
  // Directory prefix of the result file; "" = current directory, "OFF"
  // disables the file.
  TResultDirStr ResultDir;
  TExtended HalfPi = kPi / 2;
  TExtended DegToRad = kPi / 180;
  TExtended Root2 = 1.414213562373095048801688724209698079L;  // recomputed by CalcInit

  bool Radians() const { return AngleFactor == 1; }
  bool ResultFileOff() const { return ResultDir == "OFF"; }
};

// Reads CALC and RECHNE (the angle unit) and RECHNE$, CALC$ or TEMP (the
// result directory) from the host's environment.
void CalcInit(TCalcSettings& settings, TCalcHost& host);

// The process-wide settings and the host the program's calculator uses
// (the machine's unless SetCalcHost chose another).
TCalcSettings& CalcSettings();
TCalcHost& CalcHost();
void SetCalcHost(TCalcHost& host);
// CalcInit on the process-wide settings and host.
void CalcInit();

}  // namespace calc
