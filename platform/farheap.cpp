// The far heap over the host heap, with an optional limit on the bytes held.
#include <cstdlib>
#include <unordered_map>

#include "platform/farheap.hpp"
#include "platform/host.hpp"

static int64_t limit = -1;
static int64_t used = 0;
// The blocks held. A run may end inside a popup with its buffer still held;
// when the process ends they go back with it, as DOS takes back a program's
// memory when it ends (and a leak check at exit sees only real leaks).
static struct heldblocks : std::unordered_map<void*, uint32_t> {
  ~heldblocks() { releaseheap(); }
} blocks;

void releaseheap() {
  for (auto& b : blocks) std::free(b.first);
  blocks.clear();
  used = 0;
}

void setheaplimit(int64_t bytes) { limit = bytes; }
int64_t heapused() { return used; }

void* farmalloc(uint32_t bytes) {
  if (limit >= 0 && used + bytes > limit) return nullptr;
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) return nullptr;
  blocks[p] = bytes;
  used += bytes;
  return p;
}

void farfree(void* block) {
  auto it = blocks.find(block);
  if (it == blocks.end()) return;
  used -= it->second;
  blocks.erase(it);
  std::free(block);
}
