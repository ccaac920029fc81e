// The JPEG reader over libjpeg, fed from the picture source, with its errors turned into false.
#include "graphics/picture_format.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr size_t kInputBufferSize = 4096;

// libjpeg's errors jump back into the reader, which gives false; the process goes on.
struct TJpegErrorManager {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<TJpegErrorManager*>(info->err)->jump, 1); }

// Warnings about damaged data are not worth a message: the picture is shown anyway.
void OutputMessage(j_common_ptr) {}

// Feeds libjpeg from the picture source; the end of the data is an error, so a
// cut-off file gives false rather than a picture with a grey lower part.
struct TJpegSourceManager {
  jpeg_source_mgr manager;
  TPictureSource* source;
  JOCTET buffer[kInputBufferSize];
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* src = reinterpret_cast<TJpegSourceManager*>(info->src);
  const size_t count = src->source->Read(src->buffer, kInputBufferSize);
  if (count == 0) {
    ERREXIT(info, JERR_INPUT_EOF);
  }
  src->manager.next_input_byte = src->buffer;
  src->manager.bytes_in_buffer = count;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  auto* src = reinterpret_cast<TJpegSourceManager*>(info->src);
  while (count > 0) {
    if (src->manager.bytes_in_buffer == 0) {
      FillInputBuffer(info);
    }
    const size_t step = std::min<size_t>(size_t(count), src->manager.bytes_in_buffer);
    src->manager.next_input_byte += step;
    src->manager.bytes_in_buffer -= step;
    count -= long(step);
  }
}

void TermSource(j_decompress_ptr) {}

// Everything libjpeg touches lives here, outside the frame that setjmp returns to.
struct TJpegDecoder {
  jpeg_decompress_struct info;
  TJpegErrorManager error;
  TJpegSourceManager source;
  bool created = false;

  ~TJpegDecoder() {
    if (created) {
      jpeg_destroy_decompress(&info);
    }
  }
};

// Sets up the decoder on the source from its start. Call inside the setjmp guard.
void StartDecoder(TJpegDecoder& decoder, TPictureSource& source) {
  decoder.info.err = jpeg_std_error(&decoder.error.manager);
  decoder.error.manager.error_exit = ErrorExit;
  decoder.error.manager.output_message = OutputMessage;
  jpeg_create_decompress(&decoder.info);
  decoder.created = true;
  decoder.source.source = &source;
  decoder.source.manager.init_source = InitSource;
  decoder.source.manager.fill_input_buffer = FillInputBuffer;
  decoder.source.manager.skip_input_data = SkipInputData;
  decoder.source.manager.resync_to_restart = jpeg_resync_to_restart;
  decoder.source.manager.term_source = TermSource;
  decoder.source.manager.bytes_in_buffer = 0;
  decoder.source.manager.next_input_byte = nullptr;
  decoder.info.src = &decoder.source.manager;
  jpeg_read_header(&decoder.info, TRUE);
}

}  // namespace

bool TPictureJPG::ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) {
  if (!source.Seek(0)) {
    return false;
  }
  auto decoder = std::make_unique<TJpegDecoder>();
  if (setjmp(decoder->error.jump) != 0) {
    return false;
  }
  StartDecoder(*decoder, source);
  if (decoder->info.image_width == 0 || decoder->info.image_height == 0) {
    return false;
  }
  m_width = int32_t(decoder->info.image_width);
  m_height = int32_t(decoder->info.image_height);
  width = m_width;
  height = m_height;
  return true;
}

bool TPictureJPG::ReadPixels(TPictureSource& source, TPictureMEM& picture) {
  if (!IsTargetValid(picture) || !source.Seek(0)) {
    return false;
  }
  auto decoder = std::make_unique<TJpegDecoder>();
  if (setjmp(decoder->error.jump) != 0) {
    return false;
  }
  StartDecoder(*decoder, source);
  jpeg_decompress_struct& info = decoder->info;
  // Grey pictures come out as grey RGB; other colour spaces are read as byte triples.
  if (info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_YCbCr ||
      info.jpeg_color_space == JCS_RGB) {
    info.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&info);
  const JDIMENSION rowBytes = info.output_width * JDIMENSION(info.output_components);
  // Freed with the decompression object, also when an error jumps out.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
  const int32_t pixels = std::min<int32_t>(int32_t(rowBytes / 3), m_width);
  while (info.output_scanline < info.output_height) {
    const int32_t y = int32_t(info.output_scanline);
    if (jpeg_read_scanlines(&info, rows, 1) != 1) {
      return false;
    }
    uint8_t* out = picture.GetRow(y);
    if (out == nullptr) {
      continue;
    }
    const JSAMPLE* in = rows[0];
    for (int32_t x = 0; x < pixels; ++x, in += 3) {
      out = picture.WritePixel(out, in[0], in[1], in[2], KeyAlpha(picture, in[0], in[1], in[2]));
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}
