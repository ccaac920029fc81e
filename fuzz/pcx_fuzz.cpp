// libFuzzer target: the PCX reader on arbitrary bytes.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPicturePCX reader;
  return FuzzPictureReader(reader, data, size);
}
