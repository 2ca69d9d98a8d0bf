// The Windows 95/98 family's screen-saver password, kept in the settings
// file as an argon2id hash (libsodium's crypto_pwhash_str form) under
// HKEY_CURRENT_USER "Control Panel\Desktop", value "ScreenSave_Data",
// beside "ScreenSaveUsePassword". The password itself is never stored.
#pragma once

namespace platform {

// Whether a password is set.
bool ScreenSaverPasswordIsSet();
// Whether `typed` is the password; false when none is set or the stored
// hash cannot be read.
bool ScreenSaverPasswordMatches(const char* typed);
// Sets the password (an empty one removes it). False when it cannot be
// hashed or written.
bool SetScreenSaverPassword(const char* password);

// How long the verifier waits after the given number of wrong answers in a
// row, in milliseconds: nothing for the first three, then 250 ms doubling
// up to 8 s.
unsigned long WrongAnswerDelay(int wrongInARow);

}  // namespace platform
