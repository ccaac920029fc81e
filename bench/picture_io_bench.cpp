// Loading a picture file costs what decoding and uploading it cost: the
// reference decodes the same file with its reader and uploads the pixels
// directly, in the same run.
#include "graphics/picture_io.h"

#include "data/file.h"
#include "graphics/picture_format.h"
#include "graphics/picture_source.h"
#include "graphics/texture_page.h"
#include "harness/recording_renderer.h"
#include "support/test_environment.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// A 1024 x 768 RGB gradient PNG in a private temporary directory that goes
// at exit with the static that holds it.
struct TPictureFile {
  TPictureFile() : file(dir.File("scene.png")) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
        p[0] = uint8_t(x);
        p[1] = uint8_t(y);
        p[2] = uint8_t(x ^ y);
        p[3] = 255;
      }
    }
    TPictureMEM picture;
    picture.AttachPixels(pixels.data(), kWidth, kHeight, true, true, false);
    TPicturePNG writer;
    writer.Write(wxFileName(file), picture, kWidth, kHeight, 4, false);
  }
  TTempDir dir;
  std::string file;
};

const std::string& PicturePath() {
  static const TPictureFile picture;
  return picture.file;
}

// TPictureIO::Load in mode 0 with an empty sprite cache.
void BM_PictureLoadCold(benchmark::State& state) {
  TRecordingRenderer renderer(8192, 1, 1024);
  const wxFileName path(PicturePath());
  for (auto _ : state) {
    TPictureIO picture;
    picture.SetTransparency(eTransparencyNone);
    if (!picture.Load(path, eLoadDraw)) {
      state.SkipWithError("load failed");
      break;
    }
    picture.Unload();
    renderer.ClearSpriteCache();
  }
}
BENCHMARK(BM_PictureLoadCold)->Unit(benchmark::kMillisecond);

// The reader decoding the same file, then UploadPicture.
void BM_ReaderAndUpload(benchmark::State& state) {
  TRecordingRenderer renderer(8192, 1, 1024);
  const wxFileName path(PicturePath());
  for (auto _ : state) {
    TFile file;
    file.Open(path);
    TFilePictureSource source(file);
    TPicturePNG reader;
    int32_t width = 0, height = 0;
    TPictureMEM picture;
    picture.SetExternalBuffer(renderer.GetPictureBuffer());
    if (!reader.ReadHeader(source, width, height)) {
      state.SkipWithError("header failed");
      break;
    }
    picture.SetSize(width, height);
    picture.AllocatePixels(true);
    reader.ReadPixels(source, picture);
    reader.Finish();
    TPictureTextures* textures = nullptr;
    renderer.UploadPicture(textures, picture.GetPixels(), width, height, 4, picture.GetStride(), false);
    renderer.FreePictureTextures(textures);
  }
}
BENCHMARK(BM_ReaderAndUpload)->Unit(benchmark::kMillisecond);

}  // namespace
