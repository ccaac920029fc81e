// The block storage from which a table carves its records.
#pragma once

#include <cstddef>
#include <vector>

// Storage a table carves its records from: blocks of growing size, so that a
// new record costs no allocation of its own and clearing a table frees a few
// blocks instead of every record. A freed record's bytes are kept for the next
// record of the same size. Owned by its table; every record must be freed or
// its object destroyed before Release. Under AddressSanitizer the bytes not
// handed out are poisoned and freed records are not reused until Release, so
// that a stale pointer into a removed record is still reported.
class TRecordStore {
 public:
  // Every record starts at an address aligned to this.
  static constexpr size_t kAlignment = 16;

  TRecordStore() = default;
  TRecordStore(const TRecordStore&) = delete;
  TRecordStore& operator=(const TRecordStore&) = delete;
  ~TRecordStore() { Release(); }

  // Uninitialised storage of size bytes.
  void* Allocate(size_t size);
  // Takes back a record of this store.
  void Free(void* record);
  // Frees every block; the records in them are gone.
  void Release();

 private:
  struct TBlock {
    std::byte* bytes;
    size_t size;
  };
  struct TFreeList {
    size_t size;
    void* first;
  };

  std::vector<TBlock> m_blocks;
  std::byte* m_next = nullptr;
  std::byte* m_end = nullptr;
  size_t m_nextBlockSize = 0;
  std::vector<TFreeList> m_freeLists;
};
