// The stored hash of the screen-saver password. Hashing uses libsodium's
// interactive limits (tenths of a second, 64 MB), enough to make guessing
// from a copied settings file slow while a person waits no more than a blink.
#include "password_store.h"

#include <sodium.h>

#include <cstring>

#include "win32.h"

namespace platform {
namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";
const char kHashValue[] = "ScreenSave_Data";

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The stored hash, zero-terminated in `hash`; false when there is none.
bool ReadHash(char (&hash)[crypto_pwhash_STRBYTES]) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof hash - 1;
  std::memset(hash, 0, sizeof hash);
  LSTATUS status = RegQueryValueExA(key, kHashValue, nullptr, &type, reinterpret_cast<BYTE*>(hash), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ && hash[0] != '\0';
}

}  // namespace

bool ScreenSaverPasswordIsSet() {
  char hash[crypto_pwhash_STRBYTES];
  return ReadHash(hash);
}

bool ScreenSaverPasswordMatches(const char* typed) {
  char hash[crypto_pwhash_STRBYTES];
  if (typed == nullptr || !SodiumReady() || !ReadHash(hash)) return false;
  return crypto_pwhash_str_verify(hash, typed, std::strlen(typed)) == 0;
}

bool SetScreenSaverPassword(const char* password) {
  if (password == nullptr || !SodiumReady()) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  bool done = false;
  if (password[0] == '\0') {
    LSTATUS status = RegDeleteValueA(key, kHashValue);
    done = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  } else {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password, std::strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0) {
      done = RegSetValueExA(key, kHashValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(hash),
                            static_cast<DWORD>(std::strlen(hash) + 1)) == ERROR_SUCCESS;
    }
  }
  RegCloseKey(key);
  return done;
}

}  // namespace platform
