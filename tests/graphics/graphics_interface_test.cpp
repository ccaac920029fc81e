#include "graphics/graphics_interface.h"

#include "graphics/sprite_cache.h"
#include "harness/recording_renderer.h"
#include "support/log_capture.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(GraphicsInterface, ConstructorArgumentsOfZeroOrBelowGiveTheDefaults) {
  struct TCase {
    int32_t pictureBufferKB, threads, preloadKB;
    uint64_t pictureBytes;
    int32_t expectedThreads;
    uint64_t preloadBytes;
  };
  const TCase cases[] = {
      {0, 0, 0, 40960000, 3, 16777216},
      {-5, -1, -7, 40960000, 3, 16777216},
      {2, 1, 8, 2048, 1, 8192},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pictureBufferKB);
    TRecordingRenderer renderer(c.pictureBufferKB, c.threads, c.preloadKB);
    EXPECT_EQ(renderer.GetPictureBuffer()->size, c.pictureBytes);
    EXPECT_NE(renderer.GetPictureBuffer()->data, nullptr);
    EXPECT_EQ(renderer.GetPreloaderThreadCount(), c.expectedThreads);
    EXPECT_EQ(renderer.GetPreloadBufferSize(), c.preloadBytes);
    EXPECT_EQ(renderer.GetTexturePageCount(), 0);
    EXPECT_EQ(renderer.GetSpriteCacheCount(), 0u);
  }
}

TEST(GraphicsInterface, RendererIsGlobalWhileItLives) {
  EXPECT_EQ(GetGraphicsInterface(), nullptr);
  {
    TRecordingRenderer renderer;
    EXPECT_EQ(GetGraphicsInterface(), &renderer);
    // A new renderer's size and filters follow what the back end and the game set.
    TRect viewport;
    EXPECT_TRUE(renderer.Initialize(TSize(800, 600), TSize(640, 480), viewport));
    EXPECT_EQ(renderer.GetRenderWidth(), 640);
    EXPECT_EQ(renderer.GetRenderHeight(), 480);
    renderer.SetTextureFilter(1, 2);
    EXPECT_EQ(renderer.GetMinificationFilter(), 1);
    EXPECT_EQ(renderer.GetMagnificationFilter(), 2);
  }
  EXPECT_EQ(GetGraphicsInterface(), nullptr);
}

TEST(GraphicsInterface, LerpColourBlendsEachChannelAndTruncates) {
  struct TCase {
    uint32_t a, b;
    float t;
    uint32_t expected;
  };
  const TCase cases[] = {
      {0x00FF8040, 0x00000000, 0.5f, 0x007F4020},
      {0x00FF8040, 0x00102030, 1.0f, 0x00FF8040},
      {0x00FF8040, 0x00102030, 0.0f, 0x00102030},
      // Inputs with a top byte still give 0 there.
      {0xFFFFFFFF, 0xFF000000, 1.0f, 0x00FFFFFF},
      {0xAA0000FF, 0x55FF0000, 0.25f, 0x00BF003F},
      // Factors from damaged curves: channels clamp to 0..255, NaN gives 0.
      {0x00FF8040, 0x00102030, 2.0f, 0x00FFE050},
      {0x00FF8040, 0x00102030, 1e30f, 0x00FFFFFF},
      {0x00FF8040, 0x00102030, -1e30f, 0x00000000},
      {0x00FF8040, 0x00102030, std::numeric_limits<float>::quiet_NaN(), 0x00000000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(LerpColour(c.a, c.b, c.t), c.expected);
  }
}

TEST(GraphicsInterface, DestroyingARendererWithCachedSpritesReachesNoBackEndOperation) {
  // A back end that leaves entries in the cache: the base must drop them
  // without calling the (by then destroyed) back end.
  TLogCapture log;
  auto renderer = std::make_unique<TRecordingRenderer>();
  renderer->SetClearCacheOnDestruction(false);
  TPictureTextures* textures = nullptr;
  ASSERT_TRUE(renderer->UploadPicture(textures, nullptr, 64, 64, 4, 256, false));
  renderer->AddCachedSprite("a.png", textures);
  textures->RemoveUse();
  ASSERT_TRUE(renderer->UploadPicture(textures, nullptr, 64, 64, 4, 256, false));
  renderer->AddCachedSprite("b.png", textures);
  renderer->PreallocateTexturePages(1);
  // No pure virtual call; the records of both entries go with the renderer
  // (the sanitizer would report them otherwise).
  renderer.reset();
}

TEST(GraphicsInterface, ARendererResetForTheNextGameIsAsANewOne) {
  // What a game leaves in its renderer: sizes, filters, cached sprites,
  // preallocated pages, the cache size, refusals and recorded calls.
  const auto upload = [](TRecordingRenderer& renderer) {
    TPictureTextures* textures = nullptr;
    EXPECT_TRUE(renderer.UploadPicture(textures, nullptr, 64, 64, 4, 256, false));
    return textures;
  };
  auto used = std::make_unique<TRecordingRenderer>();
  TRect viewport;
  used->Initialize(TSize(800, 600), TSize(640, 480), viewport);
  used->SetTextureFilter(1, 2);
  used->SetSpriteCacheSize(100);
  used->PreallocateTexturePages(2);
  used->AddCachedSprite("a.png", upload(*used));
  used->BeginFrame();
  used->RefuseCreateTextureAfter(0);
  used->SetCapturesLeft(-1);
  used->ResetForNextGame();

  EXPECT_EQ(used->GetRenderWidth(), 0);
  EXPECT_EQ(used->GetRenderHeight(), 0);
  EXPECT_EQ(used->GetMinificationFilter(), 0);
  EXPECT_EQ(used->GetMagnificationFilter(), 0);
  EXPECT_EQ(used->GetTexturePageCount(), 0);
  EXPECT_FALSE(used->ArePagesPreallocated());
  EXPECT_EQ(used->GetSpriteCacheCount(), 0u);
  EXPECT_EQ(used->LiveTextureCount(), 0);
  EXPECT_TRUE(used->Calls().empty());
  TPictureTextures* captured = nullptr;
  EXPECT_FALSE(used->CaptureScreenTextures(captured));
  used->ClearCalls();
  // The next game's uploads take the same textures and pages as on a new
  // renderer, under the same cache limits.
  TPictureTextures* again = upload(*used);
  const std::vector<std::string> reusedCalls = used->CallTexts();
  const int64_t reusedLimit = used->GetSpriteCache().GetLimit();
  const int64_t reusedPurgeLevel = used->GetSpriteCache().GetPurgeLevel();
  used->FreePictureTextures(again);
  used.reset();
  TRecordingRenderer fresh;
  TPictureTextures* first = upload(fresh);
  EXPECT_EQ(reusedCalls, fresh.CallTexts());
  EXPECT_EQ(reusedLimit, fresh.GetSpriteCache().GetLimit());
  EXPECT_EQ(reusedPurgeLevel, fresh.GetSpriteCache().GetPurgeLevel());
  fresh.FreePictureTextures(first);
}
