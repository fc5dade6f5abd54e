#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "analysis/formula/buffer_pool.h"
#include "analysis/formula/call_site_cache.h"

namespace zenterm {
namespace {

TEST(BufferPool, BlockSizeZeroGivesDefaultBlocks) {
  EBufferPool plain(0, 4, 1, false);
  EXPECT_EQ(plain.BlockSize, 4088u);
  EXPECT_EQ(plain.PageSize, 0u);
  EBufferPool paged(0, 4, 1, true);
  EXPECT_EQ(paged.PageSize, EBufferPool::kPageSize);
  EXPECT_EQ(paged.BlockSize, EBufferPool::kPageSize - EBufferPool::kSlotHead);
  // A page-aligned block and its slot head fill whole pages.
  EBufferPool rounded(5000, 2, 1, true);
  EXPECT_EQ(rounded.BlockSize, 2 * EBufferPool::kPageSize - EBufferPool::kSlotHead);
  EBufferPool exact(48, 2, 1, false);
  EXPECT_EQ(exact.BlockSize, 48u);
}

TEST(BufferPool, LanesAreOneOrTwo) {
  EXPECT_EQ(EBufferPool(16, 2, 1, false).LaneCount, 1u);
  EXPECT_EQ(EBufferPool(16, 2, 0, false).LaneCount, 2u);   // processors + 2, limited
  EXPECT_EQ(EBufferPool(16, 2, 5, false).LaneCount, 2u);
  EXPECT_EQ(EBufferPool(16, 2, 2, false).ChunkCount(), 2);
}

TEST(BufferPool, BlocksAreDistinctUsableAndAligned) {
  EBufferPool pool(0, 8, 1, false);
  std::set<void*> seen;
  std::vector<void*> blocks;
  for (int i = 0; i < 20; ++i) {
    void* b = pool.Alloc();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
    std::memset(b, i, pool.BlockSize);   // the whole block is ours
    EXPECT_TRUE(seen.insert(b).second);
    blocks.push_back(b);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[pool.BlockSize - 1], i);
  EXPECT_EQ(pool.ChunkCount(), 3);
  for (void* b : blocks) pool.Free(b);
  pool.Free(nullptr);
}

TEST(BufferPool, AFullChunkIsReplacedAndReusedOnceABlockComesBack) {
  EBufferPool pool(8224, 32, 1, false);
  std::vector<void*> blocks;
  for (int i = 0; i < 32; ++i) blocks.push_back(pool.Alloc());
  // The chunk filled by the 32nd block was replaced at once.
  EXPECT_EQ(pool.ChunkCount(), 2);
  blocks.push_back(pool.Alloc());
  void* freed = blocks[5];
  pool.Free(freed);   // the first chunk joins the queue
  for (int i = 0; i < 31; ++i) blocks.push_back(pool.Alloc());   // fills the second chunk
  EXPECT_EQ(pool.ChunkCount(), 2);
  // The lane went back to the queued chunk, whose freed block comes out next.
  EXPECT_EQ(pool.Alloc(), freed);
  EXPECT_EQ(pool.ChunkCount(), 3);   // the first chunk is full again: a third one
  for (void* b : blocks) {
    if (b != freed) pool.Free(b);
  }
  pool.Free(freed);
  EXPECT_EQ(pool.ChunkCount(), 3);   // chunks stay while the pool lives
}

bool failChunks = false;
bool ChunksFail() { return failChunks; }

class PoolFailure : public ::testing::Test {
 protected:
  void SetUp() override { testhooks::SetPoolChunkFailure(&ChunksFail); }
  void TearDown() override {
    failChunks = false;
    testhooks::SetPoolChunkFailure(nullptr);
  }
};

TEST_F(PoolFailure, NoChunkNoBlocks) {
  failChunks = true;
  EBufferPool pool(16, 4, 2, false);
  EXPECT_EQ(pool.LaneCount, 0u);
  EXPECT_EQ(pool.Alloc(), nullptr);
}

TEST_F(PoolFailure, ALaneKeepsItsFullChunkAndServesAgainWhenABlockReturns) {
  EBufferPool pool(16, 2, 1, false);
  failChunks = true;
  void* a = pool.Alloc();
  void* b = pool.Alloc();   // fills the chunk; no replacement to be had
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool.Alloc(), nullptr);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.Alloc(), nullptr);
  failChunks = false;
  pool.Free(b);
  EXPECT_EQ(pool.Alloc(), b);   // full again: now a new chunk is had
  EXPECT_EQ(pool.ChunkCount(), 2);
  void* c = pool.Alloc();
  EXPECT_NE(c, nullptr);
  // Blocks of a lane's own chunk never queue it twice: freeing and taking them in turns keeps
  // the pool consistent.
  for (int i = 0; i < 50; ++i) {
    pool.Free(a);
    pool.Free(c);
    a = pool.Alloc();
    c = pool.Alloc();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(a, c);
  }
  EXPECT_LE(pool.ChunkCount(), 3);
}

TEST(FunctionPools, HoldEveryNodeKind) {
  InitFunctionPools();
  EXPECT_GE(WindowPool()->BlockSize, sizeof(RingCacheNode));
  EXPECT_GE(WindowPool()->BlockSize, sizeof(PairRingCacheNode));
  EXPECT_GE(StatisticsPool()->BlockSize, sizeof(StatRingCacheNode));
  for (std::size_t size : {sizeof(ValueCacheNode), sizeof(SarCacheNode), sizeof(ZigCacheNode), sizeof(MaskCacheNode)}) {
    EXPECT_GE(StatePool()->BlockSize, size);
  }
  EXPECT_EQ(WindowPool()->BlocksPerChunk, 32u);
  EXPECT_EQ(StatisticsPool()->BlocksPerChunk, 2u);
  EXPECT_EQ(StatePool()->BlocksPerChunk, 128u);
  EXPECT_EQ(WindowPool()->LaneCount, 1u);
  FreeFunctionPools();
  // Used again, they are built again.
  EXPECT_NE(StatePool()->Alloc(), nullptr);
  FreeFunctionPools();
}

}  // namespace
}  // namespace zenterm
