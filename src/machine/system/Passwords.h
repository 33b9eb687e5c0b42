#pragma once
// File passwords beyond their 16-bit word. The word stays what a file's
// security shows and what the program reads; the password itself is checked
// against a salted slow hash (crypt(3)) in the machine's password store
// (state/passwords, readable by the machine's users only), found through a
// random key in the file's user.mdos.passkey attribute. So a password that
// merely has the same word opens nothing. After three wrong tries for one
// file every further try waits, longer each time, until a right one.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "machine/system/Security.h"

namespace machine {

// Gives a host file a new password (empty = none): its word into `sec` and
// the file's security, a fresh key and the hash into the store. A DOS code
// (5 when the file system refuses the attributes).
std::uint16_t SetFilePassword(const std::string& hostPath, TFileSecurity& sec, std::string_view password);

// Checks a password given for a file of `sec` (case-insensitive, as DOS
// passwords are): 0 when the file has none or it is right; 86 otherwise,
// whatever the try had in common with the right one. Without a given
// password the console's global password word opens, as before. A file
// whose key has no hash in the store (a word set by hand) is checked by its
// word alone.
std::uint16_t VerifyFilePassword(const std::string& hostPath, const TFileSecurity& sec, std::string_view given,
                                 std::uint16_t globalWord);

// The wait before a try after `failures` wrong ones for the same file, in
// milliseconds: none for up to three, then 1 s, 2 s, 4 s ... at most 30 s.
unsigned PasswordDelayMs(unsigned failures);
// For tests: the waits go to `hook` instead of sleeping (empty = sleep).
void SetPasswordDelayHook(std::function<void(unsigned ms)> hook);

// The key that names a file's password (in work directory grants and the
// store): its user.mdos.passkey attribute, else "w" and the word. Empty for
// a file without a password.
std::string PasswordKey(const std::string& hostPath, const TFileSecurity& sec);

// A file replaced by another (the new content renamed over it) keeps its
// password: copies the key attribute from `from` to `to`.
void CopyPasswordKey(const std::string& from, const std::string& to);

}  // namespace machine
