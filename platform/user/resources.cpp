// Declared resources. Each declaration adds one entry to a table when the
// program starts (static construction, so the table is built on first use);
// entries never go away, and a resource handle stands for one entry.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "platform/handle_table.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "win32/kernel.h"

namespace platform {
namespace {

// A number or a text, kept by value so that a declaration's name may come
// from a temporary.
struct Name {
  bool isNumber = true;
  WORD number = 0;
  std::string text;

  static Name Of(LPCSTR name) {
    Name out;
    if (IS_INTRESOURCE(name)) {
      out.number = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    } else {
      out.isNumber = false;
      out.text = name;
    }
    return out;
  }

  bool Matches(LPCSTR name) const {
    if (name == nullptr) return false;
    if (IS_INTRESOURCE(name)) return isNumber && number == static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    // "#20" names resource 20, as the platform reads it.
    if (name[0] == '#') return isNumber && std::to_string(number) == name + 1;
    return !isNumber && strcasecmp(text.c_str(), name) == 0;
  }
};

struct Entry {
  std::string module;  // empty: the program
  Name type;
  Name name;
  const void* data = nullptr;
  DWORD size = 0;
  // Dialogs: the template is kept by value (a declaration may give it as a
  // temporary); its controls stay in the declaring module's array.
  DIALOG_TEMPLATE dialog{};
  const DIALOG_CONTROL* controls = nullptr;
  int controlCount = 0;
  // Icons.
  IconImage icon;
  // Strings and raw data, kept with a zero byte after them.
  std::string bytes;
};

// A deque: an entry never moves once added, so the addresses handed out
// for its data stay good.
std::deque<Entry>& Entries() {
  static auto* entries = new std::deque<Entry>;
  return *entries;
}


Entry& Add(Entry entry) {
  Entries().push_back(std::move(entry));
  return Entries().back();
}

Entry Make(LPCSTR module, LPCSTR type, LPCSTR name) {
  Entry entry;
  entry.module = module != nullptr ? module : "";
  entry.type = Name::Of(type);
  entry.name = Name::Of(name);
  return entry;
}

const Entry* Find(HMODULE module, LPCSTR name, LPCSTR type, size_t* index = nullptr) {
  const std::deque<Entry>& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (!entry.type.Matches(type) || !entry.name.Matches(name)) continue;
    if (!ModuleMatches(module, entry.module.empty() ? nullptr : entry.module.c_str())) continue;
    if (index != nullptr) *index = i;
    return &entry;
  }
  return nullptr;
}

const Entry* ByHandle(HRSRC handle) {
  // Resources are never removed, so a handle is the entry's place, with the
  // resource kind in its bits as every handle of the layer.
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value <= MakeHandle(HandleKind::kResource, 0) || value > MakeHandle(HandleKind::kResource, kHandleSerialMask)) {
    return nullptr;
  }
  size_t index = (value & kHandleSerialMask) - 1;
  return index < Entries().size() ? &Entries()[index] : nullptr;
}

}  // namespace

bool ModuleMatches(HMODULE module, LPCSTR declaredModule) {
  if (declaredModule == nullptr) return module == nullptr || module == GetModuleHandleA(nullptr);
  return module != nullptr && LoadedLayerModule(declaredModule) == module;
}

const DIALOG_TEMPLATE* FindDialogTemplate(HMODULE module, LPCSTR name, const DIALOG_CONTROL** controls,
                                          int* count) {
  const Entry* entry = Find(module, name, RT_DIALOG);
  if (entry == nullptr) return nullptr;
  *controls = entry->controls;
  *count = entry->controlCount;
  return &entry->dialog;
}

const IconImage* FindDeclaredIcon(HMODULE module, LPCSTR name) {
  const Entry* entry = Find(module, name, RT_GROUP_ICON);
  return entry != nullptr ? &entry->icon : nullptr;
}

}  // namespace platform

using platform::Entries;
using platform::Entry;

DialogResource::DialogResource(ResourceName name, const DIALOG_TEMPLATE& dialog, const DIALOG_CONTROL* controls,
                               int count, LPCSTR module) {
  Entry entry = platform::Make(module, RT_DIALOG, name.value());
  entry.dialog = dialog;
  entry.controls = controls;
  entry.controlCount = count;
  entry.size = sizeof(DIALOG_TEMPLATE);
  Entry& added = platform::Add(std::move(entry));
  added.data = &added.dialog;
}

StringResource::StringResource(UINT id, LPCSTR text, LPCSTR module) {
  Entry entry = platform::Make(module, RT_STRING, MAKEINTRESOURCEA(id));
  entry.bytes = text != nullptr ? text : "";
  entry.size = static_cast<DWORD>(entry.bytes.size());
  platform::Add(std::move(entry));
}

RawResource::RawResource(ResourceName name, ResourceName type, const void* data, DWORD size, LPCSTR module) {
  Entry entry = platform::Make(module, type.value(), name.value());
  // A copy with a zero byte after it: a text resource used as a string ends
  // where its data ends, whatever follows the declared array.
  entry.bytes.assign(static_cast<const char*>(data), size);
  entry.size = size;
  platform::Add(std::move(entry));
}

IconResource::IconResource(ResourceName name, int width, int height, const uint32_t* pixels, LPCSTR module) {
  Entry entry = platform::Make(module, RT_GROUP_ICON, name.value());
  entry.icon = platform::IconImage{width, height, pixels};
  entry.data = pixels;
  entry.size = static_cast<DWORD>(width * height * 4);
  platform::Add(std::move(entry));
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  size_t index = 0;
  // Strings are read with LoadStringA; they are not found one by one.
  if (type != nullptr && IS_INTRESOURCE(type) && type == RT_STRING) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (platform::Find(module, name, type, &index) == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(platform::MakeHandle(platform::HandleKind::kResource, index + 1));
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  const Entry* entry = platform::ByHandle(resource);
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const void* data = entry->data != nullptr ? entry->data : entry->bytes.c_str();
  return const_cast<void*>(data);
}

LPVOID WINAPI LockResource(HGLOBAL data) {
  if (data == nullptr) return nullptr;
  // Only what LoadResource handed out.
  for (const Entry& entry : Entries()) {
    const void* own = entry.data != nullptr ? entry.data : entry.bytes.c_str();
    if (own == data) return data;
  }
  return nullptr;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  const Entry* entry = platform::ByHandle(resource);
  return entry != nullptr ? entry->size : 0;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  buffer[0] = '\0';
  const Entry* entry = platform::Find(instance, MAKEINTRESOURCEA(id), RT_STRING);
  if (entry == nullptr) return 0;
  size_t length = std::min<size_t>(entry->bytes.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, entry->bytes.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
