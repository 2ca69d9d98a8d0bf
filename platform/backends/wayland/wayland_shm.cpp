// Shared-memory buffers for the wayland backend: one memfd each, mapped by
// us and by the compositor, in XRGB8888 (0x00RRGGBB, the store's layout).
#include <sys/mman.h>
#include <unistd.h>

#include "wayland_parts.h"

namespace platform::wayland {

bool MakeShmBuffer(wl_shm* shm, int width, int height, ShmBuffer* out, void (*onRelease)(void*, wl_buffer*),
                   void* owner) {
  static const wl_buffer_listener kListener = {onRelease};
  size_t stride = static_cast<size_t>(width) * 4;
  size_t bytes = stride * static_cast<size_t>(height);
  int fd = memfd_create("glimmer-shm", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* mapped = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (mapped == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory; the pool and the descriptor are done with.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer, &kListener, owner);
  *out = ShmBuffer{buffer, static_cast<uint32_t*>(mapped), width, height, bytes, false, RECT{0, 0, width, height}};
  return true;
}

void DestroyShmBuffer(ShmBuffer* buffer) {
  if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
  if (buffer->pixels != nullptr) munmap(buffer->pixels, buffer->bytes);
  *buffer = ShmBuffer{};
}

}  // namespace platform::wayland
