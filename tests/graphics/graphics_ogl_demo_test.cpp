#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl_test_window.h"
#include "graphics/picture_format.h"
#include "picture_test_support.h"

// Every picture of the demo game, drawn at scale 1 with the nearest filter,
// reads back as decoded: opaque pixels exactly, blended ones over the black
// frame within one step.
TEST_F(GLTest, DemoPicturesDrawAsDecoded) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->SetTextureFilter(1, 1);
  const std::filesystem::path directory = std::filesystem::path(NAR_DEMO_DIR) / "pictures";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::unique_ptr<TPictureFormat> reader;
    const std::string extension = file.extension().string();
    if (extension == ".png") {
      reader = std::make_unique<TPicturePNG>();
    } else if (extension == ".jpg") {
      reader = std::make_unique<TPictureJPG>();
    } else {
      continue;
    }
    std::ifstream stream(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    TDecodeResult decoded = Decode(*reader, bytes);
    ASSERT_TRUE(decoded.pixels);
    const TPictureMEM& picture = *decoded.picture;
    const std::vector<uint32_t> expected = ReadRGBA(picture);
    TPictureTextures* textures = nullptr;
    ASSERT_TRUE(m_renderer->UploadPicture(textures, picture.GetPixels(), decoded.width, decoded.height,
                                          picture.GetBytesPerPixel(), picture.GetStride(), false));
    int32_t wrong = 0;
    for (int32_t top = 0; top < decoded.height; top += TGLTestWindow::kHeight) {
      for (int32_t left = 0; left < decoded.width; left += TGLTestWindow::kWidth) {
        const int32_t width = std::min(TGLTestWindow::kWidth, decoded.width - left);
        const int32_t height = std::min(TGLTestWindow::kHeight, decoded.height - top);
        m_renderer->BeginFrame();
        m_renderer->DrawPicture(textures, TRect(left, top, width, height), TRect(0, 0, width, height), 1.0f,
                                kColourWhite);
        m_renderer->EndFrame();
        const std::vector<TRGB> window = ReadWindow(0, 0, width, height);
        for (int32_t y = 0; y < height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = expected[size_t(top + y) * decoded.width + left + x];
            const uint32_t alpha = c >> 24;
            const TRGB got = window[size_t(y) * width + x];
            const int32_t want[3] = {int32_t((c & 0xFF) * alpha / 255), int32_t(((c >> 8) & 0xFF) * alpha / 255),
                                     int32_t(((c >> 16) & 0xFF) * alpha / 255)};
            const int32_t have[3] = {got.r, got.g, got.b};
            const int32_t tolerance = alpha == 255 ? 0 : 1;
            for (int i = 0; i < 3; ++i) {
              if (std::abs(have[i] - want[i]) > tolerance && wrong++ < 3) {
                ADD_FAILURE() << "pixel " << left + x << "," << top + y << " is " << got << ", expected alpha "
                              << alpha;
              }
            }
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    m_renderer->FreePictureTextures(textures);
  }
}
