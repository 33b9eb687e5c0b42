#pragma once
// The critical-error handler: a device error (disk not ready, write
// protected, printer out of paper ...) is shown on the bottom row with the
// standard text, and the user answers Retry (Enter) or Cancel (Esc).

#include <functional>
#include <string>

namespace toolkit {

// Critical error codes as DOS reports them, and three of the toolkit's own.
enum : int {
  ceWriteProtect = 0, ceUnknownUnit = 1, ceNotReady = 2, ceUnknownCommand = 3, ceDataError = 4,
  ceBadRequest = 5, ceSeekError = 6, ceUnknownMedia = 7, ceSectorNotFound = 8, ceOutOfPaper = 9,
  ceWriteFault = 10, ceReadFault = 11, ceGeneralFailure = 12,
  ceBadFatImage = 13, ceDeviceAccess = 14, ceInsertDisk = 15,
};

// The standard text for code on drive (0 = A:).
std::string CriticalErrorText(int code, int drive);

// Result of the handler.
enum : int { ceRetry = 0, ceCancel = 1 };

// Shows the error and waits for the answer; ceCancel when there is no
// screen or no more input.
int SystemError(int code, int drive);

// The handler the substitutes call; SystemError by default. Tests may
// replace it.
using TCriticalErrorHandler = std::function<int(int code, int drive)>;
void SetCriticalErrorHandler(TCriticalErrorHandler handler);
int CallCriticalErrorHandler(int code, int drive);

}  // namespace toolkit
