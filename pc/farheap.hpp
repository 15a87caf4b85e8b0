// The far heap: blocks of the host heap, with an optional byte limit.
#pragma once
#include <cstdint>

void* farmalloc(uint32_t bytes);  // null when the limit would be passed
void farfree(void* block);
