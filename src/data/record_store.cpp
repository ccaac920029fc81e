// The record store's blocks, its head per record, the reuse of freed records, and the poisoning of unused bytes under
// AddressSanitizer.
#include "data/record_store.h"

#include <algorithm>
#include <new>

#include <sanitizer/asan_interface.h>

namespace {

// Blocks grow from small (a table of a few records stays small) to a size
// that the heap still serves from its own pages.
constexpr size_t kFirstBlockSize = 4 * 1024;
constexpr size_t kLargestBlockSize = 64 * 1024;

// Each record is preceded by a head holding its size, which keeps the record
// aligned.
struct alignas(TRecordStore::kAlignment) TRecordHead {
  size_t size;
};

constexpr size_t RoundUp(size_t size) {
  return (size + TRecordStore::kAlignment - 1) / TRecordStore::kAlignment * TRecordStore::kAlignment;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseFreedRecords = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuseFreedRecords = false;
#else
constexpr bool kReuseFreedRecords = true;
#endif
#else
constexpr bool kReuseFreedRecords = true;
#endif

}  // namespace

void* TRecordStore::Allocate(size_t size) {
  const size_t recordSize = RoundUp(std::max<size_t>(size, 1));
  const size_t total = sizeof(TRecordHead) + recordSize;
  if (kReuseFreedRecords) {
    for (TFreeList& list : m_freeLists) {
      if (list.size == recordSize && list.first != nullptr) {
        void* record = list.first;
        list.first = *static_cast<void**>(record);
        return record;
      }
    }
  }
  if (size_t(m_end - m_next) < total) {
    m_nextBlockSize = std::clamp(m_nextBlockSize * 2, kFirstBlockSize, kLargestBlockSize);
    const size_t blockSize = std::max(m_nextBlockSize, total);
    auto* bytes = static_cast<std::byte*>(::operator new(blockSize, std::align_val_t(kAlignment)));
    ASAN_POISON_MEMORY_REGION(bytes, blockSize);
    m_blocks.push_back({bytes, blockSize});
    m_next = bytes;
    m_end = bytes + blockSize;
  }
  std::byte* head = m_next;
  m_next += total;
  ASAN_UNPOISON_MEMORY_REGION(head, total);
  new (head) TRecordHead{recordSize};
  ASAN_POISON_MEMORY_REGION(head, sizeof(TRecordHead));
  return head + sizeof(TRecordHead);
}

void TRecordStore::Free(void* record) {
  if (record == nullptr) {
    return;
  }
  auto* head = static_cast<std::byte*>(record) - sizeof(TRecordHead);
  ASAN_UNPOISON_MEMORY_REGION(head, sizeof(TRecordHead));
  const size_t recordSize = reinterpret_cast<TRecordHead*>(head)->size;
  ASAN_POISON_MEMORY_REGION(head, sizeof(TRecordHead));
  if (!kReuseFreedRecords) {
    ASAN_POISON_MEMORY_REGION(record, recordSize);
    return;
  }
  auto list = std::find_if(m_freeLists.begin(), m_freeLists.end(),
                           [recordSize](const TFreeList& l) { return l.size == recordSize; });
  if (list == m_freeLists.end()) {
    m_freeLists.push_back({recordSize, nullptr});
    list = m_freeLists.end() - 1;
  }
  *static_cast<void**>(record) = list->first;
  list->first = record;
}

void TRecordStore::Release() {
  for (const TBlock& block : m_blocks) {
    ASAN_UNPOISON_MEMORY_REGION(block.bytes, block.size);
    ::operator delete(block.bytes, std::align_val_t(kAlignment));
  }
  m_blocks.clear();
  m_freeLists.clear();
  m_next = nullptr;
  m_end = nullptr;
  m_nextBlockSize = 0;
}
