// Fixed-size blocks for the records posted to the host: taken on the network thread and the
// request worker, handed back on the host's thread. Allocations spread over a few chunk slots
// picked round-robin so that concurrent threads rarely meet on one chunk's lock; a chunk that
// ran empty leaves its slot and comes back as a spare once blocks return to it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kobaltrader {

struct TradeBlockPoolSettings {
  std::size_t blockSize = 512;       // 0: page size - 8 with page alignment, else 4,088
  std::size_t blocksPerChunk = 1024;
  int slots = 2;                     // 0: processors + 2; at most 32
  bool pageAligned = false;
};

class TradeBlockPool {
 public:
  TradeBlockPool() = default;
  ~TradeBlockPool();
  TradeBlockPool(const TradeBlockPool&) = delete;
  TradeBlockPool& operator=(const TradeBlockPool&) = delete;

  // Reserves one chunk per slot; false (and nothing held) when memory cannot be had. The caller
  // tells the user: a pool never quits the host's message loop.
  bool Create(const TradeBlockPoolSettings& settings);
  bool Created() const { return !slots_.empty(); }
  // A block of BlockSize() bytes, not cleared; null when no memory is left.
  void* Allocate();
  // Null is ignored; a pointer the pool did not hand out is refused (false) and left alone.
  bool Free(void* block);
  void Destroy();

  std::size_t BlockSize() const { return blockSize_; }
  std::size_t ChunkCount() const;
  std::size_t Capacity() const;
  // Blocks handed out and not yet given back.
  std::size_t Outstanding() const { return handedOut_.load(); }

  struct Chunk;

 private:
  Chunk* NewChunk();
  Chunk* OwnerOf(void* block) const;

  std::size_t blockSize_ = 0, stride_ = 0, blocksPerChunk_ = 0, headerSize_ = 0;
  std::vector<std::atomic<Chunk*>> slots_;
  std::atomic<std::uint32_t> roundRobin_{0};
  std::atomic<std::size_t> handedOut_{0};
  std::mutex poolMu_;                 // the spare list
  Chunk* spareHead_ = nullptr;        // guarded by poolMu_
  Chunk* spareTail_ = nullptr;        // guarded by poolMu_
  mutable std::mutex chunkListMu_;    // the list of all chunks
  std::vector<Chunk*> chunks_;        // guarded by chunkListMu_
};

}  // namespace kobaltrader
