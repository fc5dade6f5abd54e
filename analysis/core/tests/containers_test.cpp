/*
 * Checks the zeroed, guarded allocator, the growing array, the hash map and the scoped lock by
 * comparing their results with exact figures. The array and map tests lean on the allocator: a
 * hook can make it refuse requests for the length of a scope, which shows what each container
 * keeps when memory runs out. Capacities, bucket numbers and counts are pinned, so a changed
 * growth step or bucket formula shows up even while stored values stay right. The lock test needs
 * a second thread, because a thread cannot be blocked by a section it already owns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/core/emap.h"
#include "analysis/core/locks.h"
#include "analysis/core/mem_alloc.h"

namespace zenterm {
namespace {

struct Rec {
  int a;
  char text[12];
  // Equality looks at a alone, so a copied text has to be checked on its own.
  bool operator==(const Rec& o) const { return a == o.a; }
};

// Makes MemAlloc refuse while it lives.
struct RefuseMemory {
  RefuseMemory() { testhooks::SetMemAllocFailure([](std::size_t) { return true; }); }
  ~RefuseMemory() { testhooks::SetMemAllocFailure(nullptr); }
};

TEST(MemAlloc, BlocksAreZeroedGuardedAndKnowTheirSize) {
  auto* p = static_cast<unsigned char*>(MemAlloc(10));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0);
  // The guards touch the block on both sides: the rear one starts at byte 10, the requested size,
  // not at a rounded-up one.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p) - 4, 4), "$$$$");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p) + 10, 4), "$$$$");
  EXPECT_EQ(MemSize(p), 10u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  MemFree(p);
  MemFree(nullptr);
  // A size this large leaves no room for the guards, so the result must be null and not a small
  // block from a wrapped sum.
  EXPECT_EQ(MemAlloc(SIZE_MAX), nullptr);
}

TEST(EArray, CapacitiesDoubleFromTheInitialSize) {
  // Zero and negative sizes both fall back to 128.
  for (int initial : {0, -5}) {
    EArray<int> a(initial);
    EXPECT_EQ(a.GetCapacity(), 128);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(a.Add(i), i);
    EXPECT_EQ(a.GetCapacity(), 128);
    EXPECT_EQ(a.Add(128), 128);
    EXPECT_EQ(a.GetCapacity(), 256);
  }
  EArray<int> hundred(100);
  std::vector<int> seen;
  // Growth happens on the Add that finds the array full, here the 101st, 201st and 401st, so 401
  // is the fewest that reaches 800.
  for (int i = 0; i < 401; ++i) {
    hundred.Add(i);
    if (seen.empty() || seen.back() != hundred.GetCapacity()) seen.push_back(hundred.GetCapacity());
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 200, 400, 800}));
  for (int i = 0; i < 401; ++i) ASSERT_EQ(hundred.GetAt(i), i);
}

TEST(EArray, SetSizeKeepsTheGrowStep) {
  EArray<int> a(10);
  a.Add(7);
  a.SetSize(15);
  // The new capacity is the size asked for plus the step: 15 + 10 = 25. The Add on the full array
  // below gives 25 + 10 = 35, not a doubled 50.
  EXPECT_EQ(a.GetCapacity(), 25);
  EXPECT_EQ(a.GetCount(), 15);
  EXPECT_EQ(a.GetAt(0), 7);
  EXPECT_EQ(a.GetAt(14), 0);   // fresh storage is zero
  a.SetSize(25);
  a.Add(1);
  EXPECT_EQ(a.GetCapacity(), 35);
  a.RemoveAll();
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetCapacity(), 35);
  // RemoveAll resets only the count, and growing again within the capacity does not clear the
  // slots.
  a.SetSize(2);
  EXPECT_EQ(a.GetAt(0), 7);   // earlier contents show through
}

TEST(EArray, RemovalRules) {
  EArray<int> a(4);
  for (int i = 0; i < 6; ++i) a.Add(i * 10);
  a.RemoveAt(5, 5);   // from the last index: only the last goes
  EXPECT_EQ(a.GetCount(), 5);
  // A zero count, an index equal to the count and a negative index are each ignored.
  a.RemoveAt(1, 0);
  a.RemoveAt(5, 1);
  a.RemoveAt(-1, 1);
  EXPECT_EQ(a.GetCount(), 5);
  // Takes out 10 and 20, and the tail 30, 40 moves down to indexes 1 and 2.
  a.RemoveAt(1, 2);
  ASSERT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.GetAt(0), 0);
  EXPECT_EQ(a.GetAt(1), 30);
  EXPECT_EQ(a.GetLast(), 40);
  a.Remove(30);
  a.Remove(99);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetAt(1), 40);
  // Asking for more than the two elements left empties the array.
  a.RemoveLast(5);
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(EArray, AddingAnElementOfTheArrayItselfWhileItGrowsCopiesItFirst) {
  EArray<Rec> a(2);
  a.Add(Rec{1, "first"});
  a.Add(Rec{2, "second"});
  // The array must be full here, or the next Add would not replace the buffer.
  ASSERT_EQ(a.GetCount(), a.GetCapacity());
  EXPECT_EQ(a.Add(a.GetData()[0]), 2);   // the source lies in the buffer being replaced
  EXPECT_EQ(a.GetAt(2).a, 1);
  EXPECT_STREQ(a.GetAt(2).text, "first");
}

TEST(EArray, ExhaustedMemoryLeavesTheArrayAsItWas) {
  EArray<int> a(2);
  a.Add(1);
  a.Add(2);
  {
    RefuseMemory refuse;
    EXPECT_EQ(a.Add(3), -1);
    a.SetSize(10);
  }
  EXPECT_EQ(a.GetCapacity(), 2);
  EXPECT_EQ(a.GetCount(), 2);   // SetSize stopped at the old capacity
  EXPECT_EQ(a.GetAt(1), 2);

  std::unique_ptr<EArray<int>> empty;
  {
    RefuseMemory refuse;
    // The constructor's own allocation is refused, yet the object stays usable and remembers 8 for
    // later. The pointer is declared outside the block so that the array outlives the refusal.
    empty = std::make_unique<EArray<int>>(8);
  }
  EXPECT_EQ(empty->GetCapacity(), 0);
  EXPECT_EQ(empty->Add(5), 0);   // the first Add allocates
  EXPECT_EQ(empty->GetCapacity(), 8);
}

TEST(EMap, BucketsFollowTheKeyShiftedByFour) {
  EMap<std::uint32_t, std::uint32_t> m(10);
  // The bucket is (key >> 4) % 17. For 0x110 that is 17 % 17 = 0, and 0x10 and 0x11 both give 1.
  EXPECT_EQ(m.GetBucketCount(), 17);
  EXPECT_EQ(m.GetBucketOf(0x10), 1u);
  EXPECT_EQ(m.GetBucketOf(0x20), 2u);
  EXPECT_EQ(m.GetBucketOf(0x11), 1u);
  EXPECT_EQ(m.GetBucketOf(0x110), 0u);
  // Keys that share a bucket stay apart.
  m[0x10] = 1;
  m[0x11] = 2;
  m[0x110] = 3;
  std::uint32_t v = 0;
  EXPECT_TRUE(m.Lookup(0x11, v));
  EXPECT_EQ(v, 2u);
  EXPECT_FALSE(m.Lookup(0x12, v));
  EXPECT_EQ(m[0x99], 0u);   // a missing key reads as an inserted zero
  // Three assigned keys plus 0x99, which operator[] inserted; the failed Lookup of 0x12 added
  // nothing.
  EXPECT_EQ(m.GetCount(), 4);
}

TEST(EMap, RemovingTheLastEntryFreesTheTable) {
  EMap<void*, void*> m(10);
  // With false the table is only sized, and the first insertion allocates it. The size of 131 also
  // outlasts the freeing of the table.
  m.InitHashTable(131, false);
  EXPECT_FALSE(m.HasHashTable());
  int a = 0, b = 0;
  m[&a] = &b;
  EXPECT_TRUE(m.HasHashTable());
  EXPECT_TRUE(m.RemoveKey(&a));
  EXPECT_FALSE(m.RemoveKey(&a));
  EXPECT_FALSE(m.HasHashTable());
  EXPECT_EQ(m.GetCount(), 0);
  m[&b] = &a;
  EXPECT_TRUE(m.HasHashTable());
  EXPECT_EQ(m.GetBucketCount(), 131);
}

TEST(EMap, NodesAreReusedAndSurviveManyBlocksAndAResize) {
  EMap<std::uint32_t, std::uint32_t> m(3);
  for (std::uint32_t k = 0; k < 100; ++k) m[k * 7] = k;
  for (std::uint32_t k = 0; k < 100; k += 2) EXPECT_TRUE(m.RemoveKey(k * 7));
  for (std::uint32_t k = 1000; k < 1050; ++k) m[k] = k + 1;   // from the free list
  // Resizing a filled map must move its entries to their new buckets: 50 odd multiples of 7 and 50
  // new keys.
  m.InitHashTable(53);
  EXPECT_EQ(m.GetCount(), 100);
  std::uint32_t v = 0;
  for (std::uint32_t k = 1; k < 100; k += 2) {
    ASSERT_TRUE(m.Lookup(k * 7, v));
    EXPECT_EQ(v, k);
  }
  ASSERT_TRUE(m.Lookup(1049, v));
  EXPECT_EQ(v, 1050u);
  EXPECT_FALSE(m.Lookup(0, v));
  m.RemoveAll();
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_FALSE(m.Lookup(1049, v));
}

TEST(EMap, ExhaustedMemoryThrowsInsteadOfCorrupting) {
  EMap<std::uint32_t, std::uint32_t> m(4);
  RefuseMemory refuse;
  // operator[] has to return a reference, so it cannot report failure by a return value.
  EXPECT_THROW(m[1] = 1, std::bad_alloc);
  EXPECT_EQ(m.GetCount(), 0);
}

TEST(Locks, AutoLockHoldsTheSectionForItsScopeAndTheOwnerMayReenter) {
  ECriticalSection cs;
  std::atomic<bool> entered{false};
  std::thread other;
  {
    EAutoLock outer(cs);
    {
      EAutoLock inner(cs);
      // Started while both locks are held. Leaving the inner scope gives up one level only, so
      // this thread must keep waiting.
      other = std::thread([&] {
        EAutoLock lock(cs);
        entered = true;
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);   // still held by the outer lock
  }
  // Joining before the outer lock is gone would deadlock, which is why the thread object is
  // declared outside that scope.
  other.join();
  EXPECT_TRUE(entered);
}

}  // namespace
}  // namespace zenterm
