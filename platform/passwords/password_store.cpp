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

// Whether `text` has the form crypto_pwhash_str gives with argon2id:
// "$argon2id$v=19$m=M,t=T,p=P$SALT$HASH", a 16-byte salt and a 32-byte hash
// in unpadded base64. libsodium's own parser alone would take a hash cut
// short by a few characters, which no password could ever match.
bool WrittenHere(const char* text) {
  const char* lastDollar = std::strrchr(text, '$');
  if (lastDollar == nullptr || std::strlen(lastDollar + 1) != 43) return false;
  const char* saltDollar = lastDollar;
  while (saltDollar > text && saltDollar[-1] != '$') --saltDollar;
  if (lastDollar - saltDollar != 22) return false;
  return crypto_pwhash_argon2id_str_needs_rehash(text, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                 crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

// The stored value, read into `hash` (zero-terminated) when it is a hash.
StoredPassword ReadHash(char (&hash)[crypto_pwhash_STRBYTES]) {
  std::memset(hash, 0, sizeof hash);
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key);
  if (status == ERROR_FILE_NOT_FOUND) return StoredPassword::kNone;
  if (status != ERROR_SUCCESS) return StoredPassword::kDamaged;
  DWORD type = 0, size = sizeof hash;
  status = RegQueryValueExA(key, kHashValue, nullptr, &type, reinterpret_cast<BYTE*>(hash), &size);
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return StoredPassword::kNone;
  // Too long for a hash (ERROR_MORE_DATA), unreadable, or not text.
  bool text = status == ERROR_SUCCESS && type == REG_SZ && size > 0 && std::strlen(hash) + 1 == size;
  if (text && SodiumReady() && WrittenHere(hash)) return StoredPassword::kHash;
  sodium_memzero(hash, sizeof hash);
  return StoredPassword::kDamaged;
}

}  // namespace

StoredPassword StoredPasswordState() {
  char hash[crypto_pwhash_STRBYTES];
  return ReadHash(hash);
}

bool ScreenSaverPasswordIsSet() { return StoredPasswordState() != StoredPassword::kNone; }

bool ScreenSaverPasswordMatches(const char* typed) {
  char hash[crypto_pwhash_STRBYTES];
  if (typed == nullptr || ReadHash(hash) != StoredPassword::kHash) return false;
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
