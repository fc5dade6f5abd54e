#include "adapter/trade_block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <thread>

namespace kobaltrader {
namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kBlockHeader = 8;
constexpr std::size_t kChunkHeader = 40;

struct BlockHeader {
  TradeBlockPool::Chunk* owner;
  BlockHeader* nextFree;
};

}  // namespace

struct TradeBlockPool::Chunk {
  std::mutex mu;
  std::size_t blocks = 0;
  std::size_t freeCount = 0;       // guarded by mu
  BlockHeader* freeList = nullptr;  // guarded by mu
  Chunk* nextSpare = nullptr;       // guarded by the pool's poolMu_
  // Where the chunk is: in a slot, on the spare list, or out (exhausted and replaced). A chunk
  // that stayed in its slot because no replacement could be had must not also become a spare.
  enum class Place { Slot, Spare, Out } place = Place::Slot;  // guarded by mu
  std::uint8_t* memory = nullptr;
  std::size_t bytes = 0;
};

TradeBlockPool::~TradeBlockPool() { Destroy(); }

bool TradeBlockPool::Create(const TradeBlockPoolSettings& s) {
  Destroy();
  std::size_t size = s.blockSize;
  if (size == 0) size = s.pageAligned ? kPageSize - kBlockHeader : 4088;
  if (s.pageAligned) size = (size + kBlockHeader + kPageSize - 1) / kPageSize * kPageSize - kBlockHeader;
  // Every block header stays 8-byte aligned, so the records' doubles stay aligned too.
  blockSize_ = (size + 7) / 8 * 8;
  stride_ = blockSize_ + kBlockHeader;
  blocksPerChunk_ = std::max<std::size_t>(1, s.blocksPerChunk);
  headerSize_ = s.pageAligned ? kPageSize : kChunkHeader;
  int slots = s.slots;
  if (slots <= 0) slots = int(std::max(1u, std::thread::hardware_concurrency())) + 2;
  slots = std::min(slots, 32);

  std::vector<std::atomic<Chunk*>> fresh(static_cast<std::size_t>(slots));
  slots_.swap(fresh);
  for (auto& slot : slots_) {
    Chunk* c = NewChunk();
    if (!c) {
      Destroy();
      return false;
    }
    slot = c;
  }
  return true;
}

TradeBlockPool::Chunk* TradeBlockPool::NewChunk() {
  const std::size_t bytes = headerSize_ + stride_ * blocksPerChunk_;
  auto* memory = static_cast<std::uint8_t*>(std::aligned_alloc(kPageSize, (bytes + kPageSize - 1) / kPageSize * kPageSize));
  if (!memory) return nullptr;
  auto* c = new (std::nothrow) Chunk;
  if (!c) {
    std::free(memory);
    return nullptr;
  }
  c->memory = memory;
  c->bytes = bytes;
  c->blocks = blocksPerChunk_;
  c->freeCount = blocksPerChunk_;
  for (std::size_t i = blocksPerChunk_; i-- > 0;) {
    auto* b = reinterpret_cast<BlockHeader*>(memory + headerSize_ + i * stride_);
    b->owner = c;
    b->nextFree = c->freeList;
    c->freeList = b;
  }
  std::lock_guard lock(chunkListMu_);
  chunks_.push_back(c);
  return c;
}

void* TradeBlockPool::Allocate() {
  const std::size_t n = slots_.size();
  for (std::size_t round = 0; round < n; ++round) {
    const std::size_t slot = (roundRobin_.fetch_add(1) % n);
    // Blocks come only from the chunk that is in the slot now; when another thread replaced it
    // while this one waited for its lock, the slot's new chunk is taken instead. Only a slot
    // whose chunk is truly empty (no replacement could be had) counts as a failed round.
    Chunk* c = slots_[slot].load();
    std::unique_lock lock(c->mu);
    while (slots_[slot].load() != c) {
      lock.unlock();
      c = slots_[slot].load();
      lock = std::unique_lock(c->mu);
    }
    if (!c->freeList) continue;
    BlockHeader* b = c->freeList;
    c->freeList = b->nextFree;
    --c->freeCount;
    if (c->freeCount == 0) {
      Chunk* next = nullptr;
      {
        std::lock_guard poolLock(poolMu_);
        if (spareHead_) {
          next = spareHead_;
          spareHead_ = next->nextSpare;
          if (!spareHead_) spareTail_ = nullptr;
          next->nextSpare = nullptr;
        }
      }
      if (!next) next = NewChunk();
      if (next) {
        {
          std::lock_guard nextLock(next->mu);
          next->place = Chunk::Place::Slot;
        }
        c->place = Chunk::Place::Out;
        slots_[slot] = next;
      }
    }
    b->nextFree = nullptr;
    ++handedOut_;
    return reinterpret_cast<std::uint8_t*>(b) + kBlockHeader;
  }
  return nullptr;
}

TradeBlockPool::Chunk* TradeBlockPool::OwnerOf(void* block) const {
  auto* p = static_cast<std::uint8_t*>(block);
  std::lock_guard lock(chunkListMu_);
  for (Chunk* c : chunks_) {
    const std::uint8_t* first = c->memory + headerSize_ + kBlockHeader;
    if (p >= first && p < c->memory + c->bytes && std::size_t(p - first) % stride_ == 0) return c;
  }
  return nullptr;
}

bool TradeBlockPool::Free(void* block) {
  if (!block) return true;
  Chunk* c = OwnerOf(block);
  if (!c) return false;
  auto* b = reinterpret_cast<BlockHeader*>(static_cast<std::uint8_t*>(block) - kBlockHeader);
  std::lock_guard lock(c->mu);
  --handedOut_;
  b->owner = c;
  b->nextFree = c->freeList;
  c->freeList = b;
  if (c->freeCount++ == 0 && c->place == Chunk::Place::Out) {
    c->place = Chunk::Place::Spare;
    std::lock_guard poolLock(poolMu_);
    if (spareTail_)
      spareTail_->nextSpare = c;
    else
      spareHead_ = c;
    spareTail_ = c;
  }
  return true;
}

void TradeBlockPool::Destroy() {
  std::lock_guard lock(chunkListMu_);
  for (Chunk* c : chunks_) {
    std::free(c->memory);
    delete c;
  }
  chunks_.clear();
  slots_.clear();
  handedOut_ = 0;
  spareHead_ = spareTail_ = nullptr;
}

std::size_t TradeBlockPool::ChunkCount() const {
  std::lock_guard lock(chunkListMu_);
  return chunks_.size();
}

std::size_t TradeBlockPool::Capacity() const { return ChunkCount() * blocksPerChunk_; }

}  // namespace kobaltrader
