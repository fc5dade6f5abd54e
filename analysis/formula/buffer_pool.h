// Fixed-size scratch blocks handed out from large chunks, for the cache nodes of the built-in
// functions. Chunks stay until the pool is destroyed; a freed block goes back to its chunk.
// No locking: formula evaluation runs on the GUI thread alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/core/earray.h"

namespace zenterm {

// Head of one chunk; the slots follow it.
struct EBufferPoolBlock {
  std::uint32_t TotalBlocks;
  std::uint32_t FreeBlocks;
  void* FirstFree;               // slot head of the first free slot
  EBufferPoolBlock* NextChunk;   // next chunk of the pool's queue
};

namespace testhooks {
// Tests make the pools' chunk allocation fail while the function says so (null: never).
void SetPoolChunkFailure(bool (*fails)());
}

class EBufferPool {
 public:
  // The page a page-aligned pool rounds its blocks and chunk heads to.
  static constexpr std::uint32_t kPageSize = 4096;
  // Bytes before each block: its chunk and the next free slot.
  static constexpr std::uint32_t kSlotHead = 2 * sizeof(void*);

  // Block size 0: one page less the slot head when page-aligned, else 4088. Lanes 0: the
  // processors + 2; never more than 2. One chunk per lane is obtained at once.
  EBufferPool(std::uint32_t blockSize, std::uint32_t blocksPerChunk, std::uint32_t lanes, bool pageAligned);
  // Releases every chunk; blocks still handed out become invalid.
  virtual ~EBufferPool();
  EBufferPool(const EBufferPool&) = delete;
  EBufferPool& operator=(const EBufferPool&) = delete;

  // A block of BlockSize bytes (8-byte aligned, contents undefined), or null.
  void* Alloc();
  // Returns a block of this pool; null is ignored.
  void Free(void* block);

  std::uint32_t PageSize = 0;   // kPageSize when page-aligned, else 0
  std::uint32_t BlockSize = 0;
  std::uint32_t BlocksPerChunk = 0;
  std::uint32_t LaneCount = 0;
  // Chunks obtained so far (for tests and the final release).
  int ChunkCount() const { return chunks_.GetCount(); }

 private:
  EBufferPoolBlock* AllocChunk();
  void FreeChunk(EBufferPoolBlock* chunk);
  void FreeAll();
  EBufferPoolBlock* NextChunkForLane();
  bool IsLaneChunk(const EBufferPoolBlock* chunk) const;
  std::size_t HeadArea() const;
  std::size_t SlotStride() const;
  std::size_t ChunkAlignment() const;

  std::uint32_t laneCounter_ = 0;
  EBufferPoolBlock* queueHead_ = nullptr;
  EBufferPoolBlock* queueTail_ = nullptr;
  EBufferPoolBlock* lanes_[2] = {nullptr, nullptr};
  EArray<EBufferPoolBlock*> chunks_{16};
};

// The three pools of the function library. InitFunctionPools builds them (the first use of
// a pool does so too); FreeFunctionPools first empties every call-site cache, then destroys
// StatePool, StatisticsPool and WindowPool in that order.
void InitFunctionPools();
void FreeFunctionPools();
EBufferPool* WindowPool();       // RingCacheNode, PairRingCacheNode
EBufferPool* StatisticsPool();   // StatRingCacheNode
EBufferPool* StatePool();        // ValueCacheNode, SarCacheNode, ZigCacheNode, MaskCacheNode

}  // namespace zenterm
