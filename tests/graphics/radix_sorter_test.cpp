/*
 * Compares the sorter's results with the standard library's sorts, on records whose float keys sit
 * among other floats. Each test lays out records, calls Prepare with a capacity, a count and a
 * stride, then calls Sort with a pointer to the first key. The order read back holds float offsets
 * of records, not record numbers: with stride 5 the third record is 10. The sorter keeps its order
 * between calls, so some tests sort twice with one sorter to see what carries over and what resets
 * it.
 */
#include "graphics/radix_sorter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records of `stride` floats with the key at offset 2, as the emitters lay
// out their particles.
struct TRecords {
  // Must be at least 3, because the constructor writes each key at offset 2 of its record.
  int32_t stride;
  std::vector<float> data;

  // The other floats are all 7, so a sort that read the wrong column would see equal keys and
  // leave the records in their first order.
  TRecords(int32_t s, const std::vector<float>& keys) : stride(s), data(keys.size() * size_t(s), 7.0f) {
    for (size_t i = 0; i < keys.size(); ++i) {
      data[i * size_t(stride) + 2] = keys[i];
    }
  }
  // Starts at the first key, so a record offset indexes straight to that record's key: with stride
  // 5, Keys()[10] is data[12].
  const float* Keys() const { return data.data() + 2; }
  int32_t Count() const { return int32_t(data.size() / size_t(stride)); }
};

std::vector<int32_t> Order(const TRadixSorter& sorter) {
  return std::vector<int32_t>(sorter.GetOrder(), sorter.GetOrder() + sorter.GetCount());
}

// What a stable sort by key of the record offsets gives.
std::vector<int32_t> StableOrder(const TRecords& records) {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < records.Count(); ++i) {
    order.push_back(i * records.stride);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return records.Keys()[a] < records.Keys()[b]; });
  return order;
}

}  // namespace

TEST(RadixSorter, SortsDistinctKeysLikeAStableSortByKey) {
  struct TCase {
    const char* name;
    std::vector<float> keys;
  };
  const TCase cases[] = {
      {"mixed signs", {-1.0f, 2.0f, -3.0f}},
      // Same top byte, so the sign pass only reverses.
      {"all negative, one top byte", {-1.5f, -1.25f, -1.75f, -1.125f}},
      {"all negative, several top bytes", {-1.0f, -1000.0f, -0.001f, -3.0f, -1e30f}},
      {"all positive, one top byte", {1.5f, 1.25f, 1.75f}},
      {"descending", {5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f, -1.0f}},
      {"infinities", {std::numeric_limits<float>::infinity(), 0.5f, -std::numeric_limits<float>::infinity()}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecords records(5, c.keys);
    TRadixSorter sorter;
    EXPECT_TRUE(sorter.Prepare(records.Count(), records.Count(), 5));
    // No case starts out sorted, so Sort has to report a change for each of them.
    EXPECT_TRUE(sorter.Sort(records.Keys(), records.Count()));
    EXPECT_EQ(Order(sorter), StableOrder(records));
  }
  // The first case written out: -3, -1, 2.
  const TRecords records(5, {-1.0f, 2.0f, -3.0f});
  TRadixSorter sorter;
  sorter.Prepare(3, 3, 5);
  sorter.Sort(records.Keys(), 3);
  EXPECT_EQ(Order(sorter), (std::vector<int32_t>{10, 0, 5}));
}

TEST(RadixSorter, AnAlreadySortedOrderIsKeptAndAnswersFalse) {
  // Ascending in record order, with -0.0 and +0.0 taken as equal.
  const TRecords records(7, {-2.0f, 0.0f, -0.0f, 0.0f, 3.0f, 3.0f});
  TRadixSorter sorter;
  sorter.Prepare(6, 6, 7);
  // Sorting by raw bits would move the -0.0 at offset 14 ahead of the +0.0 at offset 7 and answer
  // true.
  EXPECT_FALSE(sorter.Sort(records.Keys(), 6));
  EXPECT_EQ(Order(sorter), (std::vector<int32_t>{0, 7, 14, 21, 28, 35}));

  // A sorted result stays as the start of the next sort: sorting again changes
  // nothing and answers false.
  const TRecords shuffled(7, {4.0f, -1.0f, 2.0f});
  TRadixSorter second;
  second.Prepare(3, 3, 7);
  EXPECT_TRUE(second.Sort(shuffled.Keys(), 3));
  // The same arguments again must not reset the order; if they did, the next Sort would have work
  // to do and answer true.
  EXPECT_FALSE(second.Prepare(3, 3, 7));
  EXPECT_FALSE(second.Sort(shuffled.Keys(), 3));
  EXPECT_EQ(Order(second), (std::vector<int32_t>{7, 14, 0}));
}

TEST(RadixSorter, FewerThanTwoEntriesAnswerTrueAndDoNothing) {
  const TRecords records(5, {9.0f, 1.0f});
  TRadixSorter sorter;
  sorter.Prepare(2, 2, 5);
  sorter.Sort(records.Keys(), 2);
  ASSERT_EQ(Order(sorter), (std::vector<int32_t>{5, 0}));
  for (int32_t count : {0, 1}) {
    SCOPED_TRACE(count);
    EXPECT_TRUE(sorter.Sort(records.Keys(), count));
    // Order copies GetCount() entries, so this also shows that the sorter's count stays 2 when
    // Sort is given 0 or 1.
    EXPECT_EQ(Order(sorter), (std::vector<int32_t>{5, 0}));
  }
  TRadixSorter empty;
  EXPECT_TRUE(empty.Sort(nullptr, 0));
  EXPECT_EQ(empty.GetOrder(), nullptr);
}

TEST(RadixSorter, ACountChangeResetsToRecordOrder) {
  const TRecords records(8, {3.0f, 2.0f, 1.0f, 0.0f});
  TRadixSorter sorter;
  sorter.Prepare(4, 3, 8);
  sorter.Sort(records.Keys(), 3);
  ASSERT_EQ(Order(sorter), (std::vector<int32_t>{16, 8, 0}));

  // Through Prepare...
  EXPECT_TRUE(sorter.Prepare(4, 2, 8));
  // Keeping the front of the old order would give 16 and 8, and offset 16 lies beyond two records.
  EXPECT_EQ(Order(sorter), (std::vector<int32_t>{0, 8}));
  // ...and through Sort: the order for the new count starts from record
  // order, so equal keys keep their record order.
  const TRecords equal(8, {1.0f, 1.0f, 1.0f, 1.0f});
  sorter.Prepare(4, 3, 8);
  sorter.Sort(records.Keys(), 3);
  // The count grows from 3 to 4 within the capacity. Had 16, 8, 0 been kept as the start, the
  // equal keys would have preserved it.
  EXPECT_FALSE(sorter.Sort(equal.Keys(), 4));
  EXPECT_EQ(Order(sorter), (std::vector<int32_t>{0, 8, 16, 24}));

  // A larger capacity or another stride makes new buffers in record order.
  EXPECT_TRUE(sorter.Prepare(10, 4, 8));
  EXPECT_EQ(sorter.GetCapacity(), 10);
  EXPECT_TRUE(sorter.Prepare(4, 4, 5));
  // The request for 4 is below the existing 10, so the new stride renews the order without
  // shrinking the capacity.
  EXPECT_EQ(sorter.GetCapacity(), 10);
  EXPECT_EQ(Order(sorter), (std::vector<int32_t>{0, 5, 10, 15}));
  EXPECT_FALSE(sorter.Prepare(0, 4, 5));
}

TEST(RadixSorter, RandomKeysComeOutInTheKeyOrderOfStdSort) {
  std::mt19937 random(28);
  const float specials[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 1e38f, -1e38f, 1e-30f, -1e-30f};
  for (int32_t stride : {5, 7, 8, 10}) {
    for (int32_t round = 0; round < 20; ++round) {
      SCOPED_TRACE(testing::Message() << "stride " << stride << ", round " << round);
      // Gives 2 to 301 entries, since Sort does nothing with fewer than two.
      const int32_t count = 2 + int32_t(random() % 300);
      std::vector<float> keys;
      for (int32_t i = 0; i < count; ++i) {
        switch (random() % 4) {
          case 0:
            keys.push_back(specials[random() % std::size(specials)]);
            break;
          case 1: {
            // Any exponent, either sign.
            const uint32_t bits = (uint32_t(random()) & 0xFF7FFFFFu);
            // The mask clears the lowest exponent bit, so the exponent is never all ones and the
            // key is never infinite or NaN. A NaN would break the ordering std::sort needs.
            float key;
            std::memcpy(&key, &bits, sizeof key);
            keys.push_back(key);
            break;
          }
          default:
            keys.push_back(std::uniform_real_distribution<float>(-5.0f, 5.0f)(random));
            break;
        }
      }
      const TRecords records(stride, keys);
      TRadixSorter sorter;
      sorter.Prepare(count + 3, count, stride);
      sorter.Sort(records.Keys(), count);
      std::vector<float> sortedKeys;
      for (int32_t offset : Order(sorter)) {
        sortedKeys.push_back(records.Keys()[offset]);
      }
      std::vector<float> expected = keys;
      std::sort(expected.begin(), expected.end());
      // Keys are compared, not offsets, so the order among equal keys is not checked here; -0.0
      // and 0.0 also match.
      ASSERT_EQ(sortedKeys, expected);
      // Every record appears once.
      std::vector<int32_t> offsets = Order(sorter);
      std::sort(offsets.begin(), offsets.end());
      for (int32_t i = 0; i < count; ++i) {
        // A record listed twice in place of another with an equal key would pass the key
        // comparison but fail here.
        ASSERT_EQ(offsets[i], i * stride);
      }
    }
  }
}
