// The live handles of each kind, kept by the handle tables as they file and
// drop handles (platform/handle_table.h). A handle may be filed or dropped on
// any thread, so each count is an atomic of its own.
#include <atomic>

#include "platform/handle_table.h"

namespace platform {
namespace {

// One count for each value the kind bits can take.
constexpr size_t kKindValues = kHandleMark >> kHandleKindShift;
std::atomic<int> liveHandles[kKindValues];

}  // namespace

void CountLiveHandle(HandleKind kind, int change) {
  liveHandles[static_cast<size_t>(kind) % kKindValues].fetch_add(change, std::memory_order_relaxed);
}

int LiveHandleCount(HandleKind kind) {
  return liveHandles[static_cast<size_t>(kind) % kKindValues].load(std::memory_order_relaxed);
}

}  // namespace platform
