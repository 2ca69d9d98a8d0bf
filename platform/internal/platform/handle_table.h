// The layer's one handle scheme. Every object the layer hands out a handle
// for (files, searches, registry keys, modules, windows, device contexts, GDI
// objects, GL contexts, MCI devices) lives in a HandleTable of its kind, and
// every handle value carries that kind:
//
//   bit 30 set | kind in bits 24-29 | serial in bits 0-23
//
// so a handle of one kind given to a call of another is not found, and no
// handle equals a small sentinel (HWND_TOP, a class brush's colour index + 1)
// or a display's own window id (X11 keeps the top three bits of its ids
// clear). Serials count up and wrap only after 16,777,215 handles of a kind,
// skipping live ones, so a stale handle does not reach a newer object soon.
// Either way the caller gives the platform's failure result.
//
// Each table reports the handles it files and drops to its kind's live count
// (CountLiveHandle below), so the live handles of a kind are known in one
// place however many tables of the kind there are.
//
// Locking: each table has a lock of its own, held only inside the table's
// calls, never while a caller's code runs. Find gives a shared hold on the
// object: it stays alive for as long as the caller keeps the hold (the length
// of a call), even when another call removes its handle meanwhile. What the
// fields of an object may be touched by is the owning service's rule (a
// window's belong to the message loop's thread).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

enum class HandleKind : uintptr_t {
  kFile = 1,
  kSearch = 2,
  kRegistryKey = 3,
  kModule = 4,
  kWindow = 5,
  kDeviceContext = 6,
  kGdiObject = 7,
  kGlContext = 8,
  kMciDevice = 9,
  kResource = 10,  // a declared resource (fixed for the life of the program)
  kIcon = 11,      // a stock or declared icon
  kCursor = 12,    // a stock cursor
  kMonitor = 13,   // a monitor of the display, for one monitor configuration
};

constexpr uintptr_t kHandleMark = uintptr_t{1} << 30;
constexpr int kHandleKindShift = 24;
constexpr uintptr_t kHandleSerialMask = (uintptr_t{1} << kHandleKindShift) - 1;

constexpr uintptr_t MakeHandle(HandleKind kind, uintptr_t serial) {
  return kHandleMark | (static_cast<uintptr_t>(kind) << kHandleKindShift) | (serial & kHandleSerialMask);
}

// The live handles of each kind: a table adds one as it files a handle and
// takes one from its own kind as it drops one (platform/core/handle_counts.cpp).
void CountLiveHandle(HandleKind kind, int change);
int LiveHandleCount(HandleKind kind);

template <typename Object>
class HandleTable {
 public:
  using Held = std::shared_ptr<Object>;

  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  // A new handle for `object`; 0 when every serial of the kind is in use.
  uintptr_t Add(Object object) { return AddHeld(std::make_shared<Object>(std::move(object))); }

  uintptr_t AddHeld(Held object) {
    std::lock_guard<std::mutex> hold(lock_);
    for (uintptr_t tries = 0; tries < kHandleSerialMask; ++tries) {
      serial_ = serial_ >= kHandleSerialMask ? 1 : serial_ + 1;
      uintptr_t handle = MakeHandle(kind_, serial_);
      if (objects_.count(handle) == 0) {
        objects_.emplace(handle, Entry{std::move(object), ++added_});
        CountLiveHandle(kind_, +1);
        return handle;
      }
    }
    return 0;
  }

  // Files `object` under a value the caller chose (a display's own window
  // id, a fixed stock handle); false when that value is taken or is 0.
  bool AddAt(uintptr_t handle, Held object) {
    std::lock_guard<std::mutex> hold(lock_);
    if (handle == 0 || objects_.count(handle) != 0) return false;
    objects_.emplace(handle, Entry{std::move(object), ++added_});
    CountLiveHandle(kind_, +1);
    return true;
  }

  // The object of a live handle, held; empty for any other value.
  Held Find(uintptr_t handle) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second.object;
  }

  // Runs `use` on the object of a live handle (held, without the table's
  // lock); false for any other value.
  template <typename Use>
  bool With(uintptr_t handle, Use use) const {
    Held object = Find(handle);
    if (object == nullptr) return false;
    use(*object);
    return true;
  }

  // Takes the handle out of the table; the object lives on while held.
  Held Remove(uintptr_t handle) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = objects_.find(handle);
    if (found == objects_.end()) return nullptr;
    Held object = std::move(found->second.object);
    objects_.erase(found);
    CountLiveHandle(kind_, -1);
    return object;
  }

  // Every live handle, in the order they were added.
  std::vector<uintptr_t> Handles() const {
    std::vector<std::pair<uint64_t, uintptr_t>> order;
    {
      std::lock_guard<std::mutex> hold(lock_);
      order.reserve(objects_.size());
      for (const auto& [handle, entry] : objects_) order.emplace_back(entry.added, handle);
    }
    std::sort(order.begin(), order.end());
    std::vector<uintptr_t> handles;
    handles.reserve(order.size());
    for (const auto& item : order) handles.push_back(item.second);
    return handles;
  }

  size_t Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return objects_.size();
  }

 private:
  struct Entry {
    Held object;
    uint64_t added;
  };

  HandleKind kind_;
  mutable std::mutex lock_;
  std::unordered_map<uintptr_t, Entry> objects_;
  uintptr_t serial_ = 0;
  uint64_t added_ = 0;
};

// A handle value as the table keys it, from the platform's pointer and
// integer handle types.
template <typename Handle>
uintptr_t HandleValue(Handle handle) {
  if constexpr (std::is_pointer_v<Handle>) {
    return reinterpret_cast<uintptr_t>(handle);
  } else {
    return static_cast<uintptr_t>(static_cast<uint32_t>(handle));
  }
}

}  // namespace platform
