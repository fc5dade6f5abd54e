/*
 * Hands out equal-sized blocks carved from large chunks, each chunk keeping its own list of free
 * slots. Alloc takes a slot from the chunk a lane currently serves; when that chunk runs out, the
 * lane moves on to the oldest queued chunk or a new one. A full chunk outside the lanes is
 * reachable only through its slots until Free returns a block to it and queues it again. The
 * chunks_ array records every chunk, and memory goes back only when the whole pool is released.
 * The function pools at the end are built on first use, and the call-site caches must be emptied
 * before they go.
 */
#include "analysis/formula/buffer_pool.h"

#include <algorithm>
#include <memory>
#include <new>
#include <thread>

#include "analysis/formula/call_site_cache.h"

namespace zenterm {
namespace {

constexpr std::uint32_t kDefaultBlockSize = 4088;

// Lies directly before each block. Alloc and Free step over it by kSlotHead, so its size must
// equal that constant.
struct SlotHead {
  EBufferPoolBlock* Chunk;
  SlotHead* NextFree;
};
static_assert(sizeof(SlotHead) == EBufferPool::kSlotHead);

bool (*chunkFailure)() = nullptr;

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

namespace testhooks {
void SetPoolChunkFailure(bool (*fails)()) { chunkFailure = fails; }
}  // namespace testhooks

EBufferPool::EBufferPool(std::uint32_t blockSize, std::uint32_t blocksPerChunk, std::uint32_t lanes,
                         bool pageAligned) {
  PageSize = pageAligned ? kPageSize : 0;
  if (blockSize == 0) {
    BlockSize = pageAligned ? kPageSize - kSlotHead : kDefaultBlockSize;
  } else if (pageAligned) {
    // The slot, head included, fills whole pages: with 8-byte pointers a request of 5000 becomes
    // 5016, rounds up to 8192 and leaves a BlockSize of 8176.
    BlockSize = static_cast<std::uint32_t>(RoundUp(std::size_t{blockSize} + kSlotHead, kPageSize) - kSlotHead);
  } else {
    BlockSize = blockSize;
  }
  // At least one block per chunk also keeps the division in AllocChunk defined.
  BlocksPerChunk = std::max<std::uint32_t>(blocksPerChunk, 1);
  if (lanes == 0) lanes = std::thread::hardware_concurrency() + 2;
  // The upper limit is the size of lanes_.
  LaneCount = std::min<std::uint32_t>(lanes, 2);
  for (std::uint32_t i = 0; i < LaneCount; ++i) {
    EBufferPoolBlock* chunk = AllocChunk();
    // FreeAll finds chunks only through chunks_, so one that cannot be recorded is released at
    // once.
    if (chunk && chunks_.Add(chunk) < 0) {
      FreeChunk(chunk);
      chunk = nullptr;
    }
    if (!chunk) {
      // Only lanes that have a chunk are counted, so Alloc never meets a null lane; with a count
      // of 0 its loop does not run and it returns null.
      LaneCount = i;
      break;
    }
    lanes_[i] = chunk;
  }
}

EBufferPool::~EBufferPool() { FreeAll(); }

std::size_t EBufferPool::HeadArea() const {
  return PageSize ? RoundUp(sizeof(EBufferPoolBlock), PageSize) : RoundUp(sizeof(EBufferPoolBlock), 16);
}

// Slots keep every block aligned for the doubles and pointers the nodes hold.
std::size_t EBufferPool::SlotStride() const { return RoundUp(std::size_t{BlockSize} + kSlotHead, 8); }

std::size_t EBufferPool::ChunkAlignment() const { return PageSize ? PageSize : 16; }

EBufferPoolBlock* EBufferPool::AllocChunk() {
  if (chunkFailure && chunkFailure()) return nullptr;
  const std::size_t head = HeadArea();
  const std::size_t stride = SlotStride();
  // Refuses a chunk whose total size would overflow size_t.
  if (stride > (SIZE_MAX - head) / BlocksPerChunk) return nullptr;
  auto* base = static_cast<char*>(
      ::operator new(head + stride * BlocksPerChunk, std::align_val_t(ChunkAlignment()), std::nothrow));
  if (!base) return nullptr;
  // The chunk head sits at the end of the head area, right against the first slot; FreeChunk
  // reverses this sum to find the start of the allocation.
  auto* chunk = reinterpret_cast<EBufferPoolBlock*>(base + head - sizeof(EBufferPoolBlock));
  chunk->TotalBlocks = BlocksPerChunk;
  chunk->FreeBlocks = BlocksPerChunk;
  chunk->NextChunk = nullptr;
  SlotHead* next = nullptr;
  // Linking from the last slot down leaves the list in ascending address order, so the lowest slot
  // is handed out first.
  for (std::uint32_t i = BlocksPerChunk; i-- > 0;) {
    auto* slot = reinterpret_cast<SlotHead*>(base + head + i * stride);
    slot->Chunk = chunk;
    slot->NextFree = next;
    next = slot;
  }
  chunk->FirstFree = next;
  return chunk;
}

void EBufferPool::FreeChunk(EBufferPoolBlock* chunk) {
  // HeadArea and ChunkAlignment must give the same values as at allocation, so PageSize must not
  // change while chunks exist.
  char* base = reinterpret_cast<char*>(chunk) + sizeof(EBufferPoolBlock) - HeadArea();
  ::operator delete(base, std::align_val_t(ChunkAlignment()));
}

void EBufferPool::FreeAll() {
  for (int i = 0; i < chunks_.GetCount(); ++i) FreeChunk(chunks_.GetAt(i));
  chunks_.RemoveAll();
  lanes_[0] = lanes_[1] = nullptr;
  queueHead_ = queueTail_ = nullptr;
  LaneCount = 0;
}

bool EBufferPool::IsLaneChunk(const EBufferPoolBlock* chunk) const {
  for (std::uint32_t i = 0; i < LaneCount; ++i) {
    if (lanes_[i] == chunk) return true;
  }
  return false;
}

// The oldest queued chunk, else a new one; null when neither can be had.
EBufferPoolBlock* EBufferPool::NextChunkForLane() {
  // A queued chunk has at least one free block: it joins when a block returns to it and is not
  // served from until a lane takes it.
  if (EBufferPoolBlock* queued = queueHead_) {
    queueHead_ = queued->NextChunk;
    if (!queueHead_) queueTail_ = nullptr;
    queued->NextChunk = nullptr;
    return queued;
  }
  EBufferPoolBlock* fresh = AllocChunk();
  if (fresh && chunks_.Add(fresh) < 0) {
    FreeChunk(fresh);
    fresh = nullptr;
  }
  return fresh;
}

void* EBufferPool::Alloc() {
  for (std::uint32_t attempt = 0; attempt < LaneCount; ++attempt) {
    // Successive calls take the lanes in turn; a lane with a full chunk is passed over, and each
    // lane is tried at most once.
    const std::uint32_t lane = laneCounter_++ % LaneCount;
    EBufferPoolBlock* chunk = lanes_[lane];
    if (chunk->FreeBlocks == 0) continue;
    auto* slot = static_cast<SlotHead*>(chunk->FirstFree);
    chunk->FirstFree = slot->NextFree;
    // The lane is refilled as its last slot leaves, not on the next call.
    if (--chunk->FreeBlocks == 0) {
      // A lane that cannot get another chunk keeps its full one.
      if (EBufferPoolBlock* next = NextChunkForLane()) lanes_[lane] = next;
    }
    return reinterpret_cast<char*>(slot) + kSlotHead;
  }
  return nullptr;
}

void EBufferPool::Free(void* block) {
  if (!block) return;
  auto* slot = reinterpret_cast<SlotHead*>(static_cast<char*>(block) - kSlotHead);
  EBufferPoolBlock* chunk = slot->Chunk;
  // The block freed last is the first its chunk hands out again.
  slot->NextFree = static_cast<SlotHead*>(chunk->FirstFree);
  chunk->FirstFree = slot;
  // A full chunk that no lane serves joins the queue. A lane's own chunk is served from
  // directly; queueing it as well could link it twice.
  if (chunk->FreeBlocks++ == 0 && !IsLaneChunk(chunk)) {
    if (queueTail_) {
      queueTail_->NextChunk = chunk;
    } else {
      queueHead_ = chunk;
    }
    queueTail_ = chunk;
  }
}

namespace {

// One pool serves both node types, so its blocks take the size of the larger.
constexpr std::uint32_t kWindowBlock =
    static_cast<std::uint32_t>(std::max(sizeof(RingCacheNode), sizeof(PairRingCacheNode)));
constexpr std::uint32_t kStatisticsBlock = static_cast<std::uint32_t>(sizeof(StatRingCacheNode));
constexpr std::uint32_t kStateBlock = static_cast<std::uint32_t>(
    std::max({sizeof(ValueCacheNode), sizeof(SarCacheNode), sizeof(ZigCacheNode), sizeof(MaskCacheNode)}));

struct FunctionPools {
  std::unique_ptr<EBufferPool> window;
  std::unique_ptr<EBufferPool> statistics;
  std::unique_ptr<EBufferPool> state;
  // Runs before the members are destroyed, so the caches are emptied while the pools still exist.
  ~FunctionPools() { FreeFunctionPools(); }
};

FunctionPools& Pools() {
  static FunctionPools pools;
  return pools;
}

}  // namespace

void InitFunctionPools() {
  FunctionPools& p = Pools();
  // Each pool is tested by itself, so repeated calls keep the existing ones, and a call after
  // FreeFunctionPools builds them anew.
  if (!p.window) p.window = std::make_unique<EBufferPool>(kWindowBlock, 32, 1, false);
  if (!p.statistics) p.statistics = std::make_unique<EBufferPool>(kStatisticsBlock, 2, 1, false);
  if (!p.state) p.state = std::make_unique<EBufferPool>(kStateBlock, 128, 1, false);
}

void FreeFunctionPools() {
  // Must come first: cached nodes live in blocks of these pools, and resetting a pool frees their
  // memory.
  CallSiteCache::ClearAll();
  FunctionPools& p = Pools();
  p.state.reset();
  p.statistics.reset();
  p.window.reset();
}

EBufferPool* WindowPool() {
  InitFunctionPools();
  return Pools().window.get();
}

EBufferPool* StatisticsPool() {
  InitFunctionPools();
  return Pools().statistics.get();
}

EBufferPool* StatePool() {
  InitFunctionPools();
  return Pools().state.get();
}

}  // namespace zenterm
