// The radix sort of particle offsets by their float depth key.
#include "graphics/radix_sorter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <wx/log.h>

namespace {

// The key's bits, read without aliasing the float.
inline uint32_t KeyBits(const float* keys, int32_t offset) {
  uint32_t bits;
  std::memcpy(&bits, keys + offset, sizeof bits);
  return bits;
}

}  // namespace

bool TRadixSorter::Prepare(int32_t capacity, int32_t count, int32_t stride) {
  if (capacity <= 0) {
    return false;
  }
  if (m_capacity >= capacity && stride == m_stride) {
    if (count == m_count) {
      return false;
    }
    ResetIndices(count);
    return true;
  }
  Resize(std::max(capacity, m_capacity), count, stride);
  return true;
}

void TRadixSorter::ResetIndices(int32_t count) {
  count = std::clamp(count, 0, m_capacity);
  for (int32_t i = 0; i < count; ++i) {
    m_order[i] = i * m_stride;
  }
  m_count = count;
}

void TRadixSorter::Resize(int32_t capacity, int32_t count, int32_t stride) {
  if (capacity == m_capacity && count == m_count && stride == m_stride && m_order) {
    return;
  }
  Free();
  if (capacity <= 0) {
    return;
  }
  m_order.reset(new (std::nothrow) int32_t[size_t(capacity)]());
  m_work.reset(new (std::nothrow) int32_t[size_t(capacity)]());
  if (!m_order || !m_work) {
    wxLogError("Out of memory for the depth order of %d particles", capacity);
    Free();
    return;
  }
  m_capacity = capacity;
  m_stride = stride;
  ResetIndices(count);
}

void TRadixSorter::Free() {
  m_order.reset();
  m_work.reset();
  m_capacity = 0;
  m_count = 0;
}

bool TRadixSorter::Sort(const float* keys, int32_t count) {
  if (count < 2) {
    return true;
  }
  if (count > m_capacity) {
    return false;
  }
  if (count != m_count) {
    ResetIndices(count);
  }
  std::memset(m_histograms, 0, sizeof m_histograms);

  // One walk builds the histograms from the records in memory order and
  // checks whether the keys taken in the current order are ascending.
  bool sorted = true;
  float previous = keys[m_order[0]];
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t bits = KeyBits(keys, i * m_stride);
    ++m_histograms[0][bits & 0xFF];
    ++m_histograms[1][(bits >> 8) & 0xFF];
    ++m_histograms[2][(bits >> 16) & 0xFF];
    ++m_histograms[3][bits >> 24];
    if (sorted) {
      const float key = keys[m_order[i]];
      if (key < previous) {
        sorted = false;
      }
      previous = key;
    }
  }
  if (sorted) {
    return false;
  }

  const uint32_t firstBits = KeyBits(keys, 0);
  int32_t start[256];
  for (int pass = 0; pass < 3; ++pass) {
    const int shift = pass * 8;
    const uint32_t* histogram = m_histograms[pass];
    if (histogram[(firstBits >> shift) & 0xFF] == uint32_t(count)) {
      continue;
    }
    int32_t sum = 0;
    for (int bucket = 0; bucket < 256; ++bucket) {
      start[bucket] = sum;
      sum += int32_t(histogram[bucket]);
    }
    for (int32_t i = 0; i < count; ++i) {
      const int32_t offset = m_order[i];
      m_work[start[(KeyBits(keys, offset) >> shift) & 0xFF]++] = offset;
    }
    std::swap(m_order, m_work);
  }

  // The top byte holds the sign: negative keys grow in magnitude with their
  // bits, so their buckets are laid out from 255 down to 128 and each is
  // filled backward.
  const uint32_t* histogram = m_histograms[3];
  const uint32_t firstTop = firstBits >> 24;
  if (histogram[firstTop] == uint32_t(count)) {
    if (firstTop >= 128) {
      std::reverse(m_order.get(), m_order.get() + count);
    }
    return true;
  }
  int32_t negatives = 0;
  for (int bucket = 128; bucket < 256; ++bucket) {
    negatives += int32_t(histogram[bucket]);
  }
  int32_t sum = negatives;
  for (int bucket = 0; bucket < 128; ++bucket) {
    start[bucket] = sum;
    sum += int32_t(histogram[bucket]);
  }
  // For a negative bucket, start holds the end of its range.
  sum = 0;
  for (int bucket = 255; bucket >= 128; --bucket) {
    sum += int32_t(histogram[bucket]);
    start[bucket] = sum;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t offset = m_order[i];
    const uint32_t top = KeyBits(keys, offset) >> 24;
    if (top < 128) {
      m_work[start[top]++] = offset;
    } else {
      m_work[--start[top]] = offset;
    }
  }
  std::swap(m_order, m_work);
  return true;
}
