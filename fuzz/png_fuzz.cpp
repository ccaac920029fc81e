// libFuzzer target: the PNG reader on arbitrary bytes.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPicturePNG reader;
  return FuzzPictureReader(reader, data, size);
}
