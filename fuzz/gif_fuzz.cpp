// libFuzzer target: the GIF reader on arbitrary bytes.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPictureGIF reader;
  return FuzzPictureReader(reader, data, size);
}
