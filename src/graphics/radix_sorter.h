// The depth sort of an emitter's particles (TRadixSorter).
#pragma once

#include <cstdint>
#include <memory>

// Keeps the draw order of an emitter's particles sorted by depth without
// moving the particle records: the order buffer holds record offsets in
// floats (record index × stride), sorted by a 32-bit float key inside each
// record. Owned by its emitter. Sorting never allocates and starts from the
// previous order, so an order that is still sorted costs one pass.
class TRadixSorter {
 public:
  TRadixSorter() = default;
  ~TRadixSorter() { Free(); }
  TRadixSorter(const TRadixSorter&) = delete;
  TRadixSorter& operator=(const TRadixSorter&) = delete;

  // Makes the buffers hold `capacity` entries of records `stride` floats long.
  // True when the order was reset to record order; false for a capacity of 0
  // or below, and when nothing changed (the previous order is kept as the
  // starting order of the next sort).
  bool Prepare(int32_t capacity, int32_t count, int32_t stride);
  // Sorts the order by ascending key; `keys` points at the first record's key,
  // the key of the record at offset o lies o floats further. False when the
  // order was already sorted (and is left as it is), true otherwise, and true
  // at once for fewer than 2 entries. A count beyond the buffers sorts nothing
  // and gives false.
  bool Sort(const float* keys, int32_t count);
  // Order = 0, stride, 2 × stride, ... for `count` entries (at most the
  // capacity); the count is stored.
  void ResetIndices(int32_t count);
  // Reallocates both buffers unless capacity, count and stride are all
  // unchanged. A capacity that cannot be had leaves the sorter without buffers.
  void Resize(int32_t capacity, int32_t count, int32_t stride);
  void Free();

  // The record offsets in the current order; null without buffers.
  const int32_t* GetOrder() const { return m_order.get(); }
  int32_t GetCount() const { return m_count; }
  int32_t GetCapacity() const { return m_capacity; }
  int32_t GetStride() const { return m_stride; }

 private:
  int32_t m_capacity = 0;
  int32_t m_count = 0;
  int32_t m_stride = 0;
  std::unique_ptr<int32_t[]> m_order;
  std::unique_ptr<int32_t[]> m_work;
  uint32_t m_histograms[4][256] = {};
};
