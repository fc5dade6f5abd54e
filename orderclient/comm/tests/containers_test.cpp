/*
 * Checks the engine's queues and containers: order, limits, timeouts and what a miss returns.
 * Items are pointers to a few static ints and are compared by address, so a test sees whether the
 * very same object comes back. The queue tests set a timeout first, as it decides whether an empty
 * or full queue answers at once or waits. The map tests pin down the hash and chain order along
 * with the stored values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "orderclient/comm/containers.h"
#include "orderclient/comm/str2ptr.h"
#include "orderclient/comm/ts_queues.h"

namespace corvord {
namespace {

int a = 1, b = 2, c = 3;

TEST(TSCircleQueue, CapacityOneWithoutWaiting) {
  TSCircleQueue<int> q(1);
  // With timeout 0 a pop from an empty queue and a push to a full one fail at once instead of
  // blocking the test.
  q.SetTimeout(0);
  EXPECT_EQ(q.PopFront(), nullptr);
  EXPECT_TRUE(q.PushBack(&a));
  EXPECT_TRUE(q.IsFull());
  EXPECT_FALSE(q.PushBack(&b));
  EXPECT_EQ(q.Front(), &a);
  EXPECT_EQ(q.PopFront(), &a);
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.PopFront(), nullptr);
}

TEST(TSCircleQueue, KeepsOrderAcrossTheRingsEnd) {
  TSCircleQueue<int> q(3);
  q.SetTimeout(0);
  std::vector<int> values(10);
  for (int round = 0; round < 3; ++round) {
    // Nine items pass through a queue of three, so slots are reused and the order must survive the
    // wrap.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.PushBack(&values[round * 3 + i]));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(q.PopFront(), &values[round * 3 + i]);
  }
}

TEST(TSCircleQueue, ManyThreadsLoseNothing) {
  TSCircleQueue<int> q(64);
  q.SetTimeout(0);
  std::vector<int> items(4000);
  std::atomic<int> popped{0};
  std::vector<std::thread> threads;
  std::set<int*> seen;
  std::mutex seenLock;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread pushes its own quarter of the items: thread 1 takes 1, 5, 9 and so on.
      for (int i = t; i < 4000; i += 4) {
        // A thread that finds the queue full pops an item itself, so no separate consumer is
        // needed and the threads cannot all wait on a full queue.
        while (!q.PushBack(&items[static_cast<std::size_t>(i)])) {
          if (int* p = q.PopFront()) {
            std::lock_guard hold(seenLock);
            seen.insert(p);
            ++popped;
          }
        }
      }
    });
  for (auto& t : threads) t.join();
  // Only this thread is left, so nullptr now means that the queue is empty.
  while (int* p = q.PopFront()) {
    seen.insert(p);
    ++popped;
  }
  EXPECT_EQ(popped.load(), 4000);
  // The set finds what the counter cannot: one item popped twice and another lost would still
  // count 4000.
  EXPECT_EQ(seen.size(), 4000u);
}

TEST(TSQueue, PopTimesOutOrTakesWhatArrives) {
  TSQueue<int> q;
  q.SetTimeout(20);
  EXPECT_EQ(q.PopFront(), nullptr);
  EXPECT_EQ(q.PopBack(), nullptr);

  q.SetTimeout(10000);
  std::thread producer([&] { q.PushBack(&a); });
  // The producer may push before or after this pop begins; the long timeout makes both orders
  // succeed.
  EXPECT_EQ(q.PopFront(), &a);
  producer.join();
  EXPECT_FALSE(q.HasItems());

  q.PushBack(&a);
  q.PushBack(&b);
  q.PushBack(&c);
  EXPECT_EQ(q.PopBack(), &c);
  EXPECT_EQ(q.PopFront(), &a);
  // The middle item is still queued here, so Clear has something to drop.
  q.Clear();
  EXPECT_TRUE(q.IsEmpty());
  q.SetTimeout(0);
  EXPECT_EQ(q.PopFront(), nullptr);
}

TEST(YContainers, MapSetAndList) {
  YStrHashMap map;
  map.Reserve(1024);
  map.Put("IF1001", &a);
  map.Put("IF1001", &b);   // the first object stays
  void* found = nullptr;
  EXPECT_TRUE(map.Locate("IF1001", found));
  EXPECT_EQ(found, &a);
  EXPECT_FALSE(map.Locate("if1001", found));
  // A miss overwrites the earlier result with nullptr, and the lookup is case-sensitive.
  EXPECT_EQ(found, nullptr);

  YPtrIntHashSet set;
  EXPECT_EQ(set.First(), nullptr);
  set.Add(&a);
  set.Add(&a);
  set.Add(&b);
  EXPECT_EQ(set.Count(), 2);
  EXPECT_TRUE(set.Contains(&b));
  set.Remove(&b);
  EXPECT_FALSE(set.Contains(&b));
  EXPECT_EQ(set.First(), &a);

  YList<int> list;
  EXPECT_EQ(list.PopFront(), nullptr);
  list.PushBack(&a);
  list.PushBack(&b);
  EXPECT_EQ(list.PopBack(), &b);
  EXPECT_EQ(list.PopFront(), &a);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(Str2PtrMap, BucketsByTheRotatingHash) {
  // The steps are 0x61, 0x184 ^ 0x62 = 0x1E6 and 0x798 ^ 0x63 = 0x7FB. That is 2043, which modulo
  // 1024 gives bucket 1019.
  EXPECT_EQ(TCustomStr2PtrMap::HashOf("abc"), 0x7FBu);
  TStr2PtrMap map(1024);
  EXPECT_EQ(map.BucketOf("abc"), 1019);
  EXPECT_EQ(map.BucketCount(), 1024);
  // GBK bytes count as unsigned.
  EXPECT_EQ(TCustomStr2PtrMap::HashOf("\xB2\xE2"), ((0xB2u << 2) ^ 0xE2u));
}

TEST(Str2PtrMap, PutGetRemove) {
  TStr2PtrMap map(16);
  EXPECT_EQ(map.Put("IF1001", &a), nullptr);
  EXPECT_EQ(map.Put("IF1001", &b), &a);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Get("IF1001"), &b);
  EXPECT_EQ(map.Get("IF1002"), nullptr);
  map.Remove("IF1001");
  EXPECT_EQ(map.Get("IF1001"), nullptr);
  EXPECT_EQ(map.Count(), 0);
}

TEST(Str2PtrMap, NewestFirstInItsChainAndForEachStops) {
  TStr2PtrMap map(1);   // one chain holds everything
  map.Put("a", &a);
  map.Put("b", &b);
  map.Put("c", &c);
  EXPECT_EQ(map.ChainKeys(0), (std::vector<std::string>{"c", "b", "a"}));
  std::vector<void*> values;
  map.GetValues(values);
  EXPECT_EQ(values, (std::vector<void*>{&c, &b, &a}));

  int visits = 0;
  EXPECT_FALSE(map.ForEach([&](std::string_view, void*, bool& goOn) {
    ++visits;
    goOn = false;
  }));
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(map.ForEach([&](std::string_view, void*, bool&) { ++visits; }));
  // The stopped walk made one visit and the full walk starts again at the head with three more.
  EXPECT_EQ(visits, 4);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_TRUE(map.ChainKeys(0).empty());
}

TEST(MultStr2PtrMap, SeveralValuesPerKey) {
  TMultStr2PtrMap map(64);
  EXPECT_EQ(map.Add("IF1001", &a), 1);
  EXPECT_EQ(map.Add("IF1001", &a), 0);
  EXPECT_EQ(map.Add("IF1001", &b), 1);
  EXPECT_EQ(map.Add("IF1002", &c), 1);
  int count = 0;
  EXPECT_EQ(map.CountOf("IF1001", count), &a);   // the oldest
  EXPECT_EQ(count, 2);

  std::vector<void*> seen;
  map.ForEachOf("IF1001", [&](void* v, bool&) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<void*>{&b, &a}));

  map.RemoveValue("IF1001", &b);
  EXPECT_EQ(map.CountOf("IF1001", count), &a);
  EXPECT_EQ(count, 1);
  // Puts a second value back, so that Remove has two items to take under one key.
  map.Add("IF1001", &b);
  map.Remove("IF1001");
  EXPECT_EQ(map.CountOf("IF1001", count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(map.CountOf("IF1002", count), &c);
  EXPECT_EQ(map.Count(), 1);
}

}  // namespace
}  // namespace corvord
