#pragma once

// For the encoder helpers only (includes FFmpeg's headers): a muxer writes
// into a vector through a seekable custom I/O.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

struct TMemoryOutput {
  std::vector<uint8_t> bytes;
  int64_t position = 0;

  static int Write(void* opaque, uint8_t* data, int size) {
    auto* self = static_cast<TMemoryOutput*>(opaque);
    size_t end = size_t(self->position) + size_t(size);
    if (end > self->bytes.size()) {
      self->bytes.resize(end);
    }
    memcpy(self->bytes.data() + self->position, data, size_t(size));
    self->position = int64_t(end);
    return size;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<TMemoryOutput*>(opaque);
    if (whence & AVSEEK_SIZE) {
      return int64_t(self->bytes.size());
    }
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        self->position = offset;
        break;
      case SEEK_CUR:
        self->position += offset;
        break;
      case SEEK_END:
        self->position = int64_t(self->bytes.size()) + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    return self->position;
  }
};
