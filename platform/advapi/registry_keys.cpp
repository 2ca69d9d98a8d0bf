// The registry calls. An open key is a handle from the layer's table standing
// for the key's full path; every call goes to the file, so values written by
// another process are seen at once.
#include <cstring>
#include <string>

#include "platform/handle_table.h"
#include "registry_file.h"
#include "win32/advapi.h"

namespace {

const char kHive[] = "HKEY_CURRENT_USER";
// CheckValueName refuses any value name longer than this many bytes.
const size_t kMaxValueName = 16383;

// The path of HKEY_CURRENT_USER itself. Its length, without the terminator, is taken off in
// SubKeyPath so that only the part below the hive counts against GLIMMER_MAX_KEY_PATH.
platform::HandleTable<std::string>& OpenKeys() {
  static platform::HandleTable<std::string> table(platform::HandleKind::kRegistryKey);
  return table;
}

uintptr_t AsNumber(HKEY key) { return platform::HandleValue(key); }

// The full path of an open key (or of the hive); false for anything else.
bool PathOf(HKEY key, std::string* path) {
  if (key == HKEY_CURRENT_USER) {
    *path = kHive;
    return true;
  }
  // A closed or never-issued handle is not in the table, so the lambda does not run and the
  // lookup's false comes back.
  return OpenKeys().With(AsNumber(key), [&](const std::string& found) { *path = found; });
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The full path of `subKey` below `parent`. One trailing backslash is
// allowed; a leading one, an empty component, a line break or a path below
// the hive longer than GLIMMER_MAX_KEY_PATH is refused.
LONG SubKeyPath(HKEY parent, LPCSTR subKey, std::string* path) {
  if (!PathOf(parent, path)) return ERROR_INVALID_HANDLE;
  // A null or empty subKey names the parent itself, so the path stays the parent's.
  if (subKey == nullptr || *subKey == '\0') return ERROR_SUCCESS;
  std::string relative(subKey);
  // "Software\\" becomes "Software", while "\\" alone becomes empty and is refused below.
  if (relative.back() == '\\') relative.pop_back();
  if (relative.empty() || relative[0] == '\\' || relative.find("\\\\") != std::string::npos) {
    return ERROR_BAD_PATHNAME;
  }
  // Each line of the file is read on its own, so a line break in a key path would split its
  // section header.
  if (HasLineBreak(subKey)) return ERROR_INVALID_PARAMETER;
  *path += "\\" + relative;
  // For "HKEY_CURRENT_USER\\Software" (26 bytes), 26 - 17 - 1 leaves 8, the length of "Software".
  if (path->size() - (sizeof kHive - 1) - 1 > GLIMMER_MAX_KEY_PATH) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

LONG HandOut(const std::string& path, PHKEY result) {
  uintptr_t number = OpenKeys().Add(path);
  // The table's Add gives 0 when it takes no new entry.
  if (number == 0) return ERROR_TOO_MANY_OPEN_FILES;
  *result = reinterpret_cast<HKEY>(number);
  return ERROR_SUCCESS;
}

LONG CheckValueName(LPCSTR name) {
  // A null name means the key's default value, which is stored under the empty name.
  if (name == nullptr) return ERROR_SUCCESS;
  // The name is written inside a quoted line of the file, so it must not contain a line break.
  if (std::strlen(name) > kMaxValueName || HasLineBreak(name)) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

}  // namespace

// The options and access arguments are ignored. The file is read afresh on each call. KeyExists
// counts a key that has only keys below it.
LSTATUS WINAPI RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  LONG status = SubKeyPath(parent, subKey, &path);
  if (status != ERROR_SUCCESS) return status;
  platform::RegistryText registry;
  status = platform::LoadRegistry(&registry);
  if (status != ERROR_SUCCESS) return status;
  // The hive always opens, even when the file is empty or missing.
  if (path != kHive && !registry.KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  return HandOut(path, result);
}

LSTATUS WINAPI RegOpenKeyA(HKEY parent, LPCSTR subKey, PHKEY result) {
  return RegOpenKeyExA(parent, subKey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                               REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                               LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  LONG status = SubKeyPath(parent, subKey, &path);
  if (status != ERROR_SUCCESS) return status;
  bool existed = true;
  // The check and the add run under one lock, so the disposition matches the file at that moment.
  // When the key existed, changed stays false and the file is not rewritten.
  status = platform::ChangeRegistry([&](platform::RegistryText* registry, bool* changed) {
    existed = path == kHive || registry->KeyExists(path);
    if (!existed) *changed = registry->AddKey(path);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition != nullptr) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return HandOut(path, result);
}

LSTATUS WINAPI RegCreateKeyA(HKEY parent, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result,
                         nullptr);
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  LONG status = CheckValueName(name);
  if (status != ERROR_SUCCESS) return status;
  platform::RegistryText registry;
  status = platform::LoadRegistry(&registry);
  if (status != ERROR_SUCCESS) return status;
  // A missing key gives FindKey's null, which FindValue passes on, so it reads as a missing value.
  platform::RegistryValue* value = platform::FindValue(registry.FindKey(path), name ? name : "");
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;

  std::string bytes = value->data;
  // The caller gets the terminator back: "abc" reports 4 bytes.
  if (value->type == REG_SZ || value->type == REG_EXPAND_SZ) bytes += '\0';
  if (type != nullptr) *type = value->type;
  if (size == nullptr) return ERROR_SUCCESS;
  // *size is set to the size needed even when the buffer is too small. Given room 3 for "abc", the
  // caller gets *size 4 and ERROR_MORE_DATA.
  DWORD room = *size;
  *size = static_cast<DWORD>(bytes.size());
  if (data == nullptr) return ERROR_SUCCESS;
  if (room < bytes.size()) return ERROR_MORE_DATA;
  std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  // Null data is allowed only with size 0, which stores empty data.
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  LONG status = CheckValueName(name);
  if (status != ERROR_SUCCESS) return status;
  platform::RegistryValue value;
  value.name = name ? name : "";
  value.type = type;
  value.data.assign(reinterpret_cast<const char*>(data), size);
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // The string ends at its terminator, wherever the size says.
    size_t end = value.data.find('\0');
    // For example, "ab\0cd" with size 5 is stored as "ab".
    if (end != std::string::npos) value.data.resize(end);
  }
  return platform::ChangeRegistry([&](platform::RegistryText* registry, bool* changed) {
    // A key removed from the file since it was opened comes back: the value
    // the user asked to keep is not dropped.
    registry->AddKey(path);
    // AddKey has just made the section, so FindKey finds it here.
    platform::RegistryKey* home = registry->FindKey(path);
    if (platform::RegistryValue* old = platform::FindValue(home, value.name)) {
      old->type = value.type;
      old->data = value.data;
    } else {
      home->values.push_back(value);
    }
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR name) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  LONG status = CheckValueName(name);
  if (status != ERROR_SUCCESS) return status;
  std::string wanted = name ? name : "";
  // Only the first value whose name matches, ignoring case, is removed.
  return platform::ChangeRegistry([&](platform::RegistryText* registry, bool* changed) {
    platform::RegistryKey* home = registry->FindKey(path);
    // When the key has no section, nothing is written.
    if (home == nullptr) return ERROR_FILE_NOT_FOUND;
    for (auto it = home->values.begin(); it != home->values.end(); ++it) {
      if (platform::SameName(it->name, wanted)) {
        home->values.erase(it);
        *changed = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY parent, LPCSTR subKey) {
  std::string path;
  LONG status = SubKeyPath(parent, subKey, &path);
  if (status != ERROR_SUCCESS) return status;
  // The hive itself can never be deleted.
  if (path == kHive) return ERROR_ACCESS_DENIED;
  return platform::ChangeRegistry([&](platform::RegistryText* registry, bool* changed) {
    if (!registry->KeyExists(path)) return ERROR_FILE_NOT_FOUND;
    std::string below = path + "\\";
    // A key with keys below it is refused. "...\\A" is blocked by "...\\A\\B" but not by
    // "...\\AB", because the prefix checked ends in a backslash.
    for (const platform::RegistryKey& key : registry->keys)
      if (key.path.size() > below.size() && platform::SameName(key.path.substr(0, below.size()), below))
        return ERROR_ACCESS_DENIED;
    // Keys below were refused above, so KeyExists held through the key's own section. Erasing that
    // section drops its values with it.
    for (auto it = registry->keys.begin(); it != registry->keys.end(); ++it) {
      if (platform::SameName(it->path, path)) {
        registry->keys.erase(it);
        *changed = true;
        break;
      }
    }
    return ERROR_SUCCESS;
  });
}

// The hive handle is never in the table, so closing it does nothing. Handles to keys deleted since
// they were opened stay in the table until they are closed.
LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return OpenKeys().Remove(AsNumber(key)) != nullptr ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
