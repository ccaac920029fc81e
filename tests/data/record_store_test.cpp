#include "data/record_store.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct TRecord {
  void* bytes;
  size_t size;
  unsigned char fill;
};

}  // namespace

// Records of every size, from a byte to more than a block, are aligned and
// never share a byte, also when freed records come back.
TEST(RecordStore, RecordsAreAlignedAndApart) {
  TRecordStore store;
  std::vector<TRecord> records;
  unsigned char fill = 1;
  const size_t sizes[] = {1, 16, 100, 904, 5000, 70000};
  for (int round = 0; round < 3; ++round) {
    for (size_t size : sizes) {
      for (int i = 0; i < 20; ++i) {
        void* bytes = store.Allocate(size);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(bytes) % TRecordStore::kAlignment, 0u) << size;
        std::memset(bytes, fill, size);
        records.push_back({bytes, size, fill++});
      }
    }
    // Every other record goes back, to be handed out again next round.
    for (size_t i = 0; i < records.size(); i += 2) {
      if (records[i].bytes != nullptr) {
        store.Free(records[i].bytes);
        records[i].bytes = nullptr;
      }
    }
  }
  for (const TRecord& record : records) {
    if (record.bytes == nullptr) {
      continue;
    }
    const auto* bytes = static_cast<const unsigned char*>(record.bytes);
    for (size_t i = 0; i < record.size; ++i) {
      ASSERT_EQ(bytes[i], record.fill) << record.size;
    }
  }
  store.Release();
}

// Under AddressSanitizer a freed record stays poisoned and is not handed out
// again, so a stale pointer into it is reported; otherwise its bytes serve the
// next record of its size.
TEST(RecordStore, FreedRecordsArePoisonedOrReused) {
  TRecordStore store;
  void* first = store.Allocate(200);
  void* kept = store.Allocate(200);
  store.Free(first);
  void* next = store.Allocate(200);
  void* other = store.Allocate(64);
  if (kAddressSanitizer) {
    EXPECT_NE(next, first);
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(first) + 199));
    EXPECT_FALSE(__asan_address_is_poisoned(kept));
    // Past the last record handed out, too.
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(other) + 64));
  } else {
    EXPECT_EQ(next, first);
    EXPECT_NE(other, first);
  }
}
