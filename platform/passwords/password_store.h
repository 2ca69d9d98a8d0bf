// The Windows 95/98 family's screen-saver password, kept in the settings
// file as an argon2id hash (libsodium's crypto_pwhash_str form) under
// HKEY_CURRENT_USER "Control Panel\Desktop", value "ScreenSave_Data",
// beside "ScreenSaveUsePassword". The password itself is never stored.
//
// A value that is there but is not such a hash (another type, too long, cut
// short, another program's hash) is a damaged password, never "no
// password": a copied, edited or half-written settings file must not open
// the saver to the first key. Nothing unlocks a damaged password; the
// change-password mode replaces it without asking for the old one.
#pragma once

namespace platform {

enum class StoredPassword {
  kNone,     // no value: no password
  kHash,     // a hash this layer wrote: typed passwords are checked against it
  kDamaged,  // a value that is not such a hash: nothing matches it
};

StoredPassword StoredPasswordState();
// Whether a password is set, a damaged one included.
bool ScreenSaverPasswordIsSet();
// Whether `typed` is the password; false when none is set or the stored
// hash is damaged or cannot be read.
bool ScreenSaverPasswordMatches(const char* typed);
// Sets the password (an empty one removes it). False when it cannot be
// hashed or written.
bool SetScreenSaverPassword(const char* password);

// How long the verifier waits after the given number of wrong answers in a
// row, in milliseconds: nothing for the first three, then 250 ms doubling
// up to 8 s.
unsigned long WrongAnswerDelay(int wrongInARow);

}  // namespace platform
