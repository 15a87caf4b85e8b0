// The far heap over the host heap, with an optional limit on the bytes held.
#include <cstdlib>
#include <unordered_map>

#include "pc/farheap.hpp"
#include "pc/machine.hpp"

static int64_t limit = -1;
static int64_t used = 0;
static int64_t heldatend = 0;
static std::unordered_map<void*, uint32_t> blocks;

void setheaplimit(int64_t bytes) { limit = bytes; }
int64_t heapused() { return used; }
int64_t heapatend() { return heldatend; }

// A run ended inside a popup (window closed, script used up) never reaches
// the farfree of the popups open then: their blocks go back here.
void releaseheap() {
  heldatend = used;
  for (auto& [block, bytes] : blocks) std::free(block);
  blocks.clear();
  used = 0;
}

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
