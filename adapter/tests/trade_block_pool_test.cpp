// The pool of posted blocks: chunk replacement, spare reuse, and many threads at once.
#include "adapter/trade_block_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace kobaltrader {
namespace {

TEST(TradeBlockPool, ExhaustedSlotsGetNewChunks) {
  TradeBlockPool pool;
  ASSERT_TRUE(pool.Create({512, 1024, 2, false}));
  EXPECT_EQ(pool.ChunkCount(), 2u);
  std::set<void*> blocks;
  for (int i = 0; i < 2048; ++i) {
    void* b = pool.Allocate();
    ASSERT_NE(b, nullptr) << i;
    std::memset(b, 0xA5, 512);
    blocks.insert(b);
  }
  EXPECT_EQ(blocks.size(), 2048u);
  EXPECT_EQ(pool.ChunkCount(), 4u);
  for (void* b : blocks) EXPECT_TRUE(pool.Free(b));
}

TEST(TradeBlockPool, FreedChunkBecomesSpareBeforeANewOneIsReserved) {
  TradeBlockPool pool;
  ASSERT_TRUE(pool.Create({512, 4, 1, false}));
  std::vector<void*> first;
  for (int i = 0; i < 4; ++i) first.push_back(pool.Allocate());  // the first chunk leaves its slot
  EXPECT_EQ(pool.ChunkCount(), 2u);
  EXPECT_TRUE(pool.Free(first[0]));                              // ... and comes back as a spare
  for (int i = 0; i < 4; ++i) ASSERT_NE(pool.Allocate(), nullptr);
  EXPECT_EQ(pool.ChunkCount(), 2u);
  EXPECT_EQ(pool.Allocate(), first[0]);  // the spare now serves the slot
  EXPECT_EQ(pool.ChunkCount(), 3u);      // and got a successor once it ran empty
}

TEST(TradeBlockPool, NullAndForeignPointersAreLeftAlone) {
  TradeBlockPool pool;
  ASSERT_TRUE(pool.Create({}));
  EXPECT_TRUE(pool.Free(nullptr));
  int local = 0;
  EXPECT_FALSE(pool.Free(&local));
  void* b = pool.Allocate();
  EXPECT_FALSE(pool.Free(static_cast<char*>(b) + 1));
  EXPECT_TRUE(pool.Free(b));
  pool.Destroy();
  EXPECT_FALSE(pool.Free(b));  // after the session ended
  EXPECT_EQ(pool.Allocate(), nullptr);
}

TEST(TradeBlockPool, SettingsDefaults) {
  TradeBlockPool pool;
  ASSERT_TRUE(pool.Create({0, 8, 0, false}));
  EXPECT_EQ(pool.BlockSize(), 4088u);
  EXPECT_GE(pool.ChunkCount(), 3u);
  ASSERT_TRUE(pool.Create({100, 8, 1, true}));
  EXPECT_EQ(pool.BlockSize(), 4088u);  // raised so that block and header fill a page
}

// Producers allocate and stamp blocks, a consumer thread hands them back, as the network thread,
// the worker and the host do. Every block is distinct while held and comes back intact.
TEST(TradeBlockPool, ManyThreadsAllocateWhileAnotherFrees) {
  TradeBlockPool pool;
  ASSERT_TRUE(pool.Create({512, 64, 2, false}));
  constexpr int kProducers = 4, kEach = 20000;
  std::mutex mu;
  std::vector<void*> handed;
  std::atomic<int> producing{kProducers};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        auto* b = static_cast<int*>(pool.Allocate());
        if (!b) {
          ++failures;
          continue;
        }
        b[0] = p;
        b[1] = i;
        std::lock_guard lock(mu);
        handed.push_back(b);
      }
      --producing;
    });
  std::set<void*> held;
  int freed = 0;
  for (;;) {
    std::vector<void*> batch;
    {
      std::lock_guard lock(mu);
      batch.swap(handed);
    }
    for (void* b : batch) {
      auto* v = static_cast<int*>(b);
      ASSERT_TRUE(v[0] >= 0 && v[0] < kProducers && v[1] >= 0 && v[1] < kEach);
      ASSERT_TRUE(pool.Free(b));
      ++freed;
    }
    if (batch.empty() && producing == 0) {
      std::lock_guard lock(mu);
      if (handed.empty()) break;
    }
    if (batch.empty()) std::this_thread::yield();
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(freed, kProducers * kEach);
  // Everything came back: a full round of allocations fits in what the pool holds.
  const std::size_t capacity = pool.Capacity();
  std::set<void*> again;
  for (std::size_t i = 0; i < capacity; ++i) again.insert(pool.Allocate());
  again.erase(nullptr);
  EXPECT_EQ(again.size(), capacity);
}

}  // namespace
}  // namespace kobaltrader
