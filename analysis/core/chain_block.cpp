/*
 * Allocates element storage as a singly linked chain of blocks, newest at the head, and frees the
 * whole chain.
 */
#include <cstdint>

#include "analysis/core/emap.h"

namespace zenterm {

EChainBlock* EChainBlockAlloc(EChainBlock*& head, int n, std::size_t size) {
  // Dividing first keeps the size from wrapping and leaves room for the header.
  if (n <= 0 || size == 0 || static_cast<std::size_t>(n) > (SIZE_MAX / 2) / size) return nullptr;
  auto* block = static_cast<EChainBlock*>(MemAlloc(sizeof(EChainBlock) + size * static_cast<std::size_t>(n)));
  if (!block) return nullptr;
  block->next = head;
  head = block;
  return block;
}

void EChainBlockFree(EChainBlock*& head) {
  while (EChainBlock* b = head) {
    head = b->next;
    MemFree(b);
  }
}

}  // namespace zenterm
