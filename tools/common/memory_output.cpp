/*
 * Lets an FFmpeg muxer write its file into a byte vector. MuxToMemory connects a TMemoryOutput to
 * a new container, runs the caller's callback on it and returns the bytes, or none on failure. The
 * callback writes everything from header to trailer.
 */
#include "common/memory_output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

// The muxer writes into a vector through a seekable custom I/O.
struct TMemoryOutput {
  std::vector<uint8_t> bytes;
  int64_t position = 0;

  // Overwrites in place after a seek back and grows only past the end: 4 bytes at position 4 of
  // 100 leave the size at 100.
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
    // A size query, which must not move the position.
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

}  // namespace

std::vector<uint8_t> MuxToMemory(const char* muxer, const std::function<bool(AVFormatContext*)>& write) {
  TMemoryOutput output;
  AVFormatContext* container = nullptr;
  if (avformat_alloc_output_context2(&container, nullptr, muxer, nullptr) < 0) {
    return {};
  }
  const int kBufferSize = 4096;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
  container->pb =
      avio_alloc_context(buffer, kBufferSize, 1, &output, nullptr, &TMemoryOutput::Write, &TMemoryOutput::Seek);
  container->flags |= AVFMT_FLAG_CUSTOM_IO;
  const bool ok = container->pb != nullptr && write(container);
  if (container->pb != nullptr) {
    // Up to a buffer's worth of output may still be waiting. The buffer is freed through the
    // context because FFmpeg may have replaced the one allocated above.
    avio_flush(container->pb);
    av_freep(&container->pb->buffer);
    avio_context_free(&container->pb);
  } else {
    av_free(buffer);
  }
  avformat_free_context(container);
  return ok ? output.bytes : std::vector<uint8_t>();
}
