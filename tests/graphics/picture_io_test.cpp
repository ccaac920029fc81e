/*
 * Exercises loading, cache sharing, drawing and background preloading of pictures, using small PNG
 * files that the tests write themselves and a renderer that records what reaches it. Direct tests
 * call Load and look at textures, pixels, cache uses and log text. Preload tests hand pictures to
 * the renderer's queue, whose worker decodes one and waits for its upload before it takes the
 * next; EnsureTexture or UploadDone on the test thread moves it on. The decode hook is static, so
 * a gate sees decodes on both threads. A renderer has to exist before a picture loads or is
 * queued, and a holding gate must be opened before the test thread waits for a decode.
 */
#include "graphics/picture_io.h"

#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "graphics/paint_control.h"
#include "graphics/picture_format.h"
#include "graphics/preload_queue.h"
#include "graphics/texture_page.h"
#include "harness/recording_renderer.h"
#include "picture_test_support.h"
#include "platform/game_path.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

// A fake back end that counts uploads.
class TCountingRenderer : public TRecordingRenderer {
 public:
  // Counts before it forwards, so an upload that the base refuses would count as well. A picture
  // served from the cache never gets here, which is how the tests tell sharing from a second
  // upload.
  bool UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t bytesPerPixel, int32_t stride, bool noBorder) override {
    ++uploads;
    return TRecordingRenderer::UploadPicture(textures, pixels, width, height, bytesPerPixel, stride, noBorder);
  }
  int uploads = 0;
};

// Counts decodes and can hold one on a latch until the test opens it.
class TDecodeGate {
 public:
  // The hook runs on whichever thread decodes. With holding set, that thread stops inside its
  // decode, so a test must not decode on its own thread before Open: it would wait for itself.
  explicit TDecodeGate(bool holding = false) : m_holding(holding) {
    TPictureIO::SetDecodeHook([this](const TPictureIO&) {
      std::unique_lock<std::mutex> lock(m_lock);
      // Counted before the wait, so WaitForDecodes(1) can return while that decode is still held.
      ++m_decodes;
      m_entered.notify_all();
      // The wait releases m_lock while it sleeps; Open and Decodes could not get in otherwise. A
      // gate that is not holding passes at once.
      m_open.wait(lock, [this] { return !m_holding; });
    });
  }
  // Opens first, so that a test which stops at a failed assertion does not leave the worker stuck
  // in the hook. Tests declare the gate after the renderer, so this runs before the renderer's
  // queue has to join its worker.
  ~TDecodeGate() {
    Open();
    TPictureIO::SetDecodeHook(nullptr);
  }
  // The flag changes under the lock, so a decoder that has just checked it cannot go to sleep and
  // miss the notification. Nothing sets the flag again: once open, a gate stays open.
  void Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_holding = false;
    m_open.notify_all();
  }
  // Guarded against a hang only.
  bool WaitForDecodes(int count) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The test is >= because further decodes may have started before this thread wakes. False
    // means that 20 seconds passed.
    return m_entered.wait_for(lock, std::chrono::seconds(20), [&] { return m_decodes >= count; });
  }
  int Decodes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_decodes;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_entered;
  std::condition_variable m_open;
  bool m_holding;
  // Decodes begun, not decodes finished. Worker and test thread share it under m_lock.
  int m_decodes = 0;
};

// A scale of 0 or below comes only from stored data; SetPosition ignores it.
class TScalablePicture : public TPictureIO {
 public:
  // The scale is a percentage: 50 draws a 100 x 50 picture at 50 x 25.
  void SetRawScale(int16_t scale) { m_scale = scale; }
};

// Writes a width x height PNG of one colour (0xAABBGGRR), with or without an
// alpha channel.
void WritePNG(const std::string& path, int32_t width, int32_t height, uint32_t rgba, bool alpha) {
  // The cast comes first so that the product is computed in size_t and not in int32_t.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // Lowest byte first gives red, green, blue, alpha in memory. The buffer has four bytes per
    // pixel even when the file gets no alpha channel.
    pixels[i] = rgba & 0xFF;
    pixels[i + 1] = (rgba >> 8) & 0xFF;
    pixels[i + 2] = (rgba >> 16) & 0xFF;
    pixels[i + 3] = rgba >> 24;
  }
  TPictureMEM picture;
  // The picture only borrows the pixels, so the vector is declared before it and goes after it.
  // The flags mean alpha, red first and top row first.
  picture.AttachPixels(pixels.data(), width, height, true, true, false);
  TPicturePNG writer;
  // A failed ASSERT in a helper leaves only the helper; the calling test runs on.
  ASSERT_TRUE(writer.Write(wxFileName(path), picture, width, height, 4, alpha));
}

// A PNG whose header reads and whose pixel data stops short.
void WriteTruncatedPNG(const TTempDir& dir, const std::string& name) {
  // Leaves full.png in the directory next to the truncated file, so a test should not use that
  // name for its own picture.
  WritePNG(dir.File("full.png"), 64, 64, RGBA(10, 20, 30), false);
  std::FILE* in = std::fopen(dir.File("full.png").c_str(), "rb");
  std::vector<uint8_t> bytes(4096);
  // The 4096 is just an upper limit; the buffer shrinks to what fread returned, so that the cut
  // below counts from the real end of the file.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  std::FILE* out = std::fopen(dir.File(name).c_str(), "wb");
  // The closing IEND chunk of a PNG takes 12 bytes. Cutting 20 therefore also takes 8 bytes off
  // the chunk before it, while the header at the start stays whole. A cut of 12 or less would
  // leave that chunk complete.
  std::fwrite(bytes.data(), 1, bytes.size() - 20, out);
  std::fclose(out);
}

// Waits (as a guard only) until the picture reaches the state.
bool WaitForState(const TPictureIO& picture, int32_t state) {
  // 4000 rounds of 5 ms give about 20 seconds. Polling can miss a state that passes quickly, so
  // wait only for one that lasts until the test acts, such as eLoadDecoded, which stays until the
  // upload is reported.
  for (int i = 0; i < 4000 && picture.GetLoadState() != state; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return picture.GetLoadState() == state;
}

// The second picture must find the first one's textures under the same cache key; the mirrored one
// has the same path but another key, so it needs its own decode and upload.
TEST(PictureIO, EqualPicturesShareOneDecodeAndUpload) {
  TTempDir dir;
  WritePNG(dir.File("hall.png"), 40, 30, RGBA(255, 0, 0), false);
  TCountingRenderer renderer;
  TDecodeGate gate;
  TPictureIO first, second, mirrored;
  for (TPictureIO* picture : {&first, &second, &mirrored}) {
    // Reading the header turns an undefined mode into none for a file without alpha, and the mode
    // is part of the cache key. Setting it beforehand keeps the key the same before and after the
    // load.
    picture->SetTransparency(eTransparencyNone);
  }
  ASSERT_TRUE(first.Load(wxFileName(dir.File("hall.png")), eLoadDraw));
  ASSERT_TRUE(second.Load(wxFileName(dir.File("hall.png")), eLoadDraw));
  EXPECT_EQ(gate.Decodes(), 1);
  EXPECT_EQ(renderer.uploads, 1);
  ASSERT_EQ(first.GetTextures(), second.GetTextures());
  // Two pictures and the cache.
  EXPECT_EQ(first.GetTextures()->GetUseCount(), 3);
  EXPECT_EQ(second.GetWidth(), 40);
  // It took finished textures from the cache, so no pixels were ever decoded into it.
  EXPECT_FALSE(second.HasPixels());

  mirrored.SetMirrored(true);
  ASSERT_TRUE(mirrored.Load(wxFileName(dir.File("hall.png")), eLoadDraw));
  EXPECT_NE(mirrored.GetCacheKey(), first.GetCacheKey());
  EXPECT_NE(mirrored.GetTextures(), first.GetTextures());
  EXPECT_EQ(renderer.uploads, 2);
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 2u);
}

// The key is the path followed by mirror flag, mode, colour key and border flag, joined by
// underscores. Any two pictures that differ in one of these must not share textures.
TEST(PictureIO, CacheKeyNamesPathMirrorModeKeyAndBorder) {
  struct TCase {
    bool mirrored;
    TTransparency mode;
    // Signed and printed that way: 0xFF00FF becomes 16711935, while 0xFF000000 is 4278190080 -
    // 4294967296 = -16777216.
    int32_t key;
    bool noBorder;
    const char* suffix;
  } cases[] = {
      {false, eTransparencyNone, 0, false, "_0_0_0_0"},
      {true, eTransparencyAlpha, 0, false, "_1_2_0_0"},
      {false, eTransparencyColorKey, 0xFF00FF, false, "_0_1_16711935_0"},
      {false, eTransparencyColorKey, int32_t(0xFF000000), false, "_0_1_-16777216_0"},
      {false, eTransparencyUndefined, 0, true, "_0_-1_0_1"},
  };
  TRecordingRenderer renderer;
  // The path does not exist, so the load below would write wx log messages.
  wxLogNull quiet;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.suffix);
    TPictureIO picture;
    picture.SetMirrored(c.mirrored);
    picture.SetTransparency(c.mode, c.key);
    if (c.noBorder) {
      // The load fails, but it still sets the path and the border flag, and the key needs no more
      // than these. No header is read, so the mode stays undefined and shows as -1.
      picture.LoadWithoutBorder(wxFileName("/nonexistent/a.png"));
    } else {
      picture.SetPath(wxFileName("/nonexistent/a.png"));
    }
    EXPECT_EQ(picture.GetCacheKey().ToStdString(), std::string("/nonexistent/a.png") + c.suffix);
  }
}

// The extension picks the reader and the contents then have to suit it. That is why PNG data is
// also written under other extensions: png.jpg gets a reader that rejects it, rgb.jpeg gets none,
// and rgb.png2 still reads as PNG.
TEST(PictureIO, ReadHeaderSetsModeAndAlphaFromTheFile) {
  TTempDir dir;
  WritePNG(dir.File("rgba.png"), 8, 4, RGBA(1, 2, 3, 100), true);
  WritePNG(dir.File("rgb.png"), 8, 4, RGBA(1, 2, 3), false);
  WritePNG(dir.File("rgb.png2"), 8, 4, RGBA(1, 2, 3), false);
  WritePNG(dir.File("rgb.jpeg"), 8, 4, RGBA(1, 2, 3), false);
  WritePNG(dir.File("png.jpg"), 8, 4, RGBA(1, 2, 3), false);
  struct TCase {
    const char* file;
    TTransparency mode;
    int32_t key;
    bool reads;
    // An undefined mode becomes alpha or none, depending on the file's channel. A request for
    // alpha drops to none if the file has no channel. None and colour key stay as asked, and after
    // a failed read nothing changes.
    TTransparency resultMode;
    int32_t resultKey;
    bool alpha;
  } cases[] = {
      {"rgba.png", eTransparencyUndefined, 0, true, eTransparencyAlpha, 0, true},
      {"rgb.png", eTransparencyUndefined, 0, true, eTransparencyNone, 0, false},
      {"rgb.png", eTransparencyAlpha, 0, true, eTransparencyNone, 0, false},
      {"rgb.png", eTransparencyColorKey, 0x00FF00, true, eTransparencyColorKey, 0x00FF00, false},
      {"rgba.png", eTransparencyNone, 0, true, eTransparencyNone, 0, true},
      {"rgb.png2", eTransparencyUndefined, 0, true, eTransparencyNone, 0, false},
      {"rgb.jpeg", eTransparencyUndefined, 0, false, eTransparencyUndefined, 0, false},
      {"png.jpg", eTransparencyUndefined, 0, false, eTransparencyUndefined, 0, false},
  };
  TRecordingRenderer renderer;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(int(c.mode)));
    TPictureIO picture;
    picture.SetTransparency(c.mode, c.key);
    picture.SetPath(wxFileName(dir.File(c.file)));
    TFile file;
    std::unique_ptr<TPictureFormat> reader;
    TLogCapture log;
    ASSERT_EQ(picture.ReadHeader(file, reader), c.reads);
    // A header that does not read is named in the log; a good one, or a
    // file no reader claims, logs nothing.
    EXPECT_EQ(log.Contains(std::string("Error reading header of image ") + c.file), std::string(c.file) == "png.jpg");
    EXPECT_EQ(picture.GetTransparency(), c.resultMode);
    EXPECT_EQ(picture.GetColorKey(), c.resultKey);
    // Reports the file's channel, not the mode: rgba.png loaded with mode none still has alpha.
    EXPECT_EQ(picture.HasAlpha(), c.alpha);
    if (c.reads) {
      EXPECT_EQ(picture.GetWidth(), 8);
      EXPECT_EQ(picture.GetHeight(), 4);
    }
  }
}

// A failure is remembered in the picture, so a missing file costs one search and not one per
// frame. The file is created only after the first failure, so a second attempt to read it would
// succeed and show up here.
TEST(PictureIO, FailedPictureIsNotReadAgainEvenOnceTheFileExists) {
  TTempDir dir;
  TRecordingRenderer renderer;
  TDecodeGate gate;
  TPictureIO picture;
  EXPECT_FALSE(picture.Load(wxFileName(dir.File("character.characters.png")), eLoadDraw));
  EXPECT_TRUE(picture.HasFailed());
  WritePNG(dir.File("character.characters.png"), 4, 4, RGBA(0, 0, 255), false);
  EXPECT_FALSE(picture.EnsureTexture(false));
  picture.Draw(1.0f, kColourWhite);
  // Zero and not one: the first load already fails at the missing file, before the decode hook is
  // reached.
  EXPECT_EQ(gate.Decodes(), 0);
  EXPECT_TRUE(renderer.Calls().empty());
}

// Only character.png exists. The picture's own path changes to the file that was found, so later
// code sees the real name and not the requested one.
TEST(PictureIO, CharacterCharactersFallsBackToCharacter) {
  TTempDir dir;
  WritePNG(dir.File("character.png"), 6, 5, RGBA(0, 0, 255), false);
  TRecordingRenderer renderer;
  TPictureIO picture;
  ASSERT_TRUE(picture.Load(wxFileName(dir.File("character.characters.png")), eLoadDraw));
  EXPECT_EQ(picture.GetPathRef().GetFullName(), "character.png");
  EXPECT_EQ(picture.GetWidth(), 6);
}

TEST(PictureIO, GameFileNamesIgnoreLetterCase) {
  TTempDir dir;
  ASSERT_TRUE(wxFileName::Mkdir(dir.File("pictures")));
  WritePNG(dir.File("pictures/hall.png"), 7, 3, RGBA(9, 9, 9), false);
  WritePNG(dir.File("pictures/character.png"), 5, 2, RGBA(9, 9, 9), false);
  // The game directory is process-wide. It is set back at the end so that later tests do not look
  // in this one; the loads in between use EXPECT, so a failing load does not skip that reset.
  SetGameDirectory(dir.Path());
  TRecordingRenderer renderer;
  TPictureIO hall, character;
  EXPECT_TRUE(hall.Load(wxFileName(dir.File("Pictures/Hall.PNG")), eLoadDraw));
  EXPECT_EQ(hall.GetWidth(), 7);
  // The retry's existence test ignores case too.
  EXPECT_TRUE(character.Load(wxFileName(dir.File("Pictures/character.characters.PNG")), eLoadDraw));
  EXPECT_EQ(character.GetWidth(), 5);
  SetGameDirectory(wxString());
}

// A packed game's pictures open through their path codes, on the main
// thread and on the preload worker; a PNG entry keeps its size scrambled.
TEST(PictureIO, PicturesOpenThroughContainerPathCodes) {
  TTempDir dir;
  WritePNG(dir.File("hall.png"), 12, 9, RGBA(10, 200, 30), false);
  WriteTruncatedPNG(dir, "torn.png");
  TComposedFile container;
  container.Init(-1, kContainerMain, true);
  wxFileName hallCode, tornCode;
  // AddFile returns the path code in its second argument. This code, not the file's old path, is
  // what the pictures load below.
  ASSERT_TRUE(container.AddFile(wxFileName(dir.File("hall.png")), hallCode, kEntryFlagScrambledPNGSize, false));
  ASSERT_TRUE(container.AddFile(wxFileName(dir.File("torn.png")), tornCode, 0, false));
  ASSERT_TRUE(container.Write(wxFileName(dir.File("game.nar")), "secret"));
  // Only the container holds the pictures now.
  ASSERT_TRUE(wxRemoveFile(dir.File("hall.png")));
  ASSERT_TRUE(wxRemoveFile(dir.File("torn.png")));
  ASSERT_TRUE(TComposedFileManager::InitMainContainer(wxFileName(dir.File("game.nar")), "secret"));

  TRecordingRenderer renderer;
  TLogCapture log;
  TPictureIO kept;
  ASSERT_TRUE(kept.Load(hallCode, eLoadKeepPixels));
  // Compares all 108 pixels, so a size that was not unscrambled to 12 x 9 could not pass.
  EXPECT_EQ(ReadRGBA(kept), std::vector<uint32_t>(12 * 9, RGBA(10, 200, 30)));

  // Mirrored, so that the worker decodes it instead of taking the cached one.
  TPictureIO preloaded;
  preloaded.SetPath(hallCode);
  preloaded.SetMirrored(true);
  renderer.GetPreloadQueue()->AddRequests({&preloaded});
  // Waits for the worker's decode and does the upload on this thread, which leaves the request
  // finished.
  ASSERT_TRUE(preloaded.EnsureTexture(false));
  EXPECT_EQ(preloaded.GetLoadState(), eLoadFinished);
  EXPECT_EQ(preloaded.GetWidth(), 12);
  EXPECT_NE(preloaded.GetTextures(), kept.GetTextures());

  TPictureIO torn;
  EXPECT_FALSE(torn.Load(tornCode, eLoadDraw));
  // The warning names the entry by its path code.
  EXPECT_TRUE(log.Contains("Error reading data from image " + tornCode.GetFullName().ToStdString()))
      << tornCode.GetFullName();
  // An entry past the container's end fails like a missing file.
  wxFileName beyond = hallCode;
  wxString extension = beyond.GetExt();
  // Replace returns how many places it changed, so the assertion fails if the code no longer holds
  // the index in this form. Index 7 lies past the two entries, 0 and 1.
  ASSERT_TRUE(extension.Replace("#00000#", "#00007#"));
  beyond.SetExt(extension);
  TPictureIO missing;
  EXPECT_FALSE(missing.Load(beyond, eLoadDraw));
  EXPECT_TRUE(missing.HasFailed());
  // The plain and the mirrored picture; neither failed load leaves an entry behind.
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 2u);
  SetGameDirectory(wxString());
}

// The header reads, so the failure comes after the size is known and decoding has begun. The
// picture must then drop its half-read pixels and never create a texture.
TEST(PictureIO, TruncatedPNGLogsItsNameAndFails) {
  TTempDir dir;
  WriteTruncatedPNG(dir, "hall.png");

  TRecordingRenderer renderer;
  TLogCapture log;
  TPictureIO picture;
  EXPECT_FALSE(picture.Load(wxFileName(dir.File("hall.png")), eLoadDraw));
  EXPECT_TRUE(picture.HasFailed());
  EXPECT_FALSE(picture.HasPixels());
  EXPECT_TRUE(log.Contains("Error reading data from image hall.png"));
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}

// With scroll (100, 40) and a 320 x 200 view, the destination is position - scroll * (100 +
// parallax) / 100, then clipped to the view. For parallax -50 that is 150 - 50 = 100 and 60 - 20 =
// 40; at -100 the picture no longer moves with the scroll.
TEST(PictureIO, ComputeScreenRectFollowsParallaxScaleAndClipping) {
  struct TCase {
    const char* name;
    TPoint position;
    int32_t parallax;
    int16_t scale;
    // Clipping cuts the source by the same share. At scale 150 and x 50 the picture starts 50
    // screen pixels left of the view, which is 50 / 1.5 = 33 source pixels; 67 remain and fill the
    // 100 visible pixels.
    TRect source;
    TRect destination;
    // The unclipped destination plus the scroll position, at the scaled size. It stays filled for
    // a picture that is fully off the view, where source and destination are empty.
    TRect screen;
  } cases[] = {
      {"parallax 0", {150, 60}, 0, 100, {0, 0, 100, 50}, {50, 20, 100, 50}, {150, 60, 100, 50}},
      {"parallax -100", {150, 60}, -100, 100, {0, 0, 100, 50}, {150, 60, 100, 50}, {250, 100, 100, 50}},
      {"parallax -50", {150, 60}, -50, 100, {0, 0, 100, 50}, {100, 40, 100, 50}, {200, 80, 100, 50}},
      {"parallax +50", {150, 60}, 50, 100, {0, 0, 100, 50}, {0, 0, 100, 50}, {100, 40, 100, 50}},
      {"scale 50", {150, 60}, 0, 50, {0, 0, 100, 50}, {50, 20, 50, 25}, {150, 60, 50, 25}},
      {"scale 150", {150, 60}, 0, 150, {0, 0, 100, 50}, {50, 20, 150, 75}, {150, 60, 150, 75}},
      {"scale 0", {150, 60}, 0, 0, {}, {}, {150, 60, 0, 0}},
      {"partly left", {50, 60}, 0, 100, {50, 0, 50, 50}, {0, 20, 50, 50}, {50, 60, 100, 50}},
      {"partly left, scale 150", {50, 60}, 0, 150, {33, 0, 67, 50}, {0, 20, 100, 75}, {50, 60, 150, 75}},
      {"partly right", {350, 60}, 0, 100, {0, 0, 70, 50}, {250, 20, 70, 50}, {350, 60, 100, 50}},
      {"fully off", {500, 60}, 0, 100, {}, {}, {500, 60, 100, 50}},
  };
  TRecordingRenderer renderer;
  TPaintControl control;
  control.Reset(1000, 1000);
  control.SetVisibleSize(320, 200);
  control.SetScrollPosition(TPoint(100, 40));
  // ComputeScreenRect takes no control as an argument; it uses the current one, so this has to
  // come first.
  control.MakeCurrent();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScalablePicture picture;
    // The size is set by hand, so no file has to be loaded for the geometry.
    picture.SetSize(100, 50);
    picture.SetPosition(c.position);
    picture.SetRawScale(c.scale);
    picture.SetParallax(c.parallax, c.parallax);
    TRect source, destination;
    picture.ComputeScreenRect(source, destination);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(destination, c.destination);
    EXPECT_EQ(picture.GetScreenRect(), c.screen);
  }
}

TEST(PictureIO, FaultsOfHitTestsScaleAndCacheTakeAreHarmless) {
  TTempDir dir;
  WritePNG(dir.File("door.png"), 10, 10, RGBA(0, 255, 0, 0), true);
  TCountingRenderer renderer;
  TPaintControl control;
  control.Reset(100, 100);
  control.MakeCurrent();

  TPictureIO door(TSprite(wxFileName(dir.File("door.png"))), true);
  ASSERT_TRUE(door.EnsureTexture(false));
  // Fully transparent: inside answers true, at and past the edges false.
  EXPECT_TRUE(door.IsTransparentAt(TPoint(9, 9)));
  // The picture is 10 x 10, so 9 is the last valid coordinate and 10 the first one outside.
  // Outside points must not count as transparent and must not be looked up in the mask.
  for (TPoint outside : {TPoint(10, 0), TPoint(0, 10), TPoint(-1, 0), TPoint(4000, 4000)}) {
    EXPECT_FALSE(door.IsTransparentAt(outside)) << outside.x << ", " << outside.y;
  }

  // A second take from the cache would add a use that nothing drops.
  TPictureTextures* textures = door.GetTextures();
  // The picture already holds its textures, so the take is refused and the count stays at two: the
  // picture and the cache.
  EXPECT_FALSE(door.TakeFromCache());
  EXPECT_EQ(textures->GetUseCount(), 2);
  door.Unload();
  // The cache keeps the last use, so the textures outlive Unload and this raw pointer may still be
  // read.
  EXPECT_EQ(textures->GetUseCount(), 1);

  TScalablePicture flat;
  flat.SetRawScale(0);
  ASSERT_TRUE(flat.Load(wxFileName(dir.File("door.png")), eLoadDraw));
  renderer.ClearCalls();
  flat.Draw(1.0f, kColourWhite);
  // A scale of 0 does not suppress the draw: one call still goes out, with empty rectangles
  // instead of a division by the scale.
  ASSERT_EQ(renderer.Calls().size(), 1u);
  EXPECT_EQ(renderer.Calls()[0].source, TRect());
  EXPECT_EQ(renderer.Calls()[0].destination, TRect());
}

// The first picture is read only after the second has decoded. If both used one decode buffer, red
// would read as blue here.
TEST(PictureIO, KeptPixelsSurviveTheNextDecode) {
  TTempDir dir;
  WritePNG(dir.File("red.png"), 8, 8, RGBA(255, 0, 0), false);
  WritePNG(dir.File("blue.png"), 8, 8, RGBA(0, 0, 255), false);
  TRecordingRenderer renderer;
  TPictureIO kept, next;
  ASSERT_TRUE(kept.Load(wxFileName(dir.File("red.png")), eLoadKeepPixels));
  ASSERT_TRUE(kept.HasPixels());
  ASSERT_TRUE(next.Load(wxFileName(dir.File("blue.png")), eLoadKeepPixels));
  EXPECT_EQ(ReadRGBA(kept), std::vector<uint32_t>(64, RGBA(255, 0, 0)));
  EXPECT_EQ(ReadRGBA(next), std::vector<uint32_t>(64, RGBA(0, 0, 255)));
}

TEST(PictureIO, EmptyTextureGivesANameOrMinusOneWhenRefused) {
  TRecordingRenderer renderer;
  TPictureIO target;
  EXPECT_GE(target.CreateEmptyTexture(1024, 1024, true), 0);
  EXPECT_EQ(target.GetWidth(), 1024);
  // Zero further creations are allowed, so the next one is refused and -1 must come back in place
  // of a texture name.
  renderer.RefuseCreateTextureAfter(0);
  TPictureIO refused;
  EXPECT_EQ(refused.CreateEmptyTexture(512, 512, false), -1);
}

TEST(PictureIO, SavePNGWritesKeptPixels) {
  TTempDir dir;
  WritePNG(dir.File("red.png"), 5, 3, RGBA(255, 0, 0), false);
  TRecordingRenderer renderer;
  TPictureIO picture, copy;
  // Saving needs the pixels in memory; a picture loaded with eLoadDraw does not keep them.
  ASSERT_TRUE(picture.Load(wxFileName(dir.File("red.png")), eLoadKeepPixels));
  ASSERT_TRUE(picture.SavePNG(wxFileName(dir.File("copy.png"))));
  ASSERT_TRUE(copy.Load(wxFileName(dir.File("copy.png")), eLoadKeepPixels));
  EXPECT_EQ(ReadRGBA(copy), std::vector<uint32_t>(15, RGBA(255, 0, 0)));
}

// --- Preloading ---

TEST(Preload, CachedPictureIsNeverQueued) {
  TTempDir dir;
  WritePNG(dir.File("a.png"), 4, 4, RGBA(1, 2, 3), false);
  TRecordingRenderer renderer;
  TPictureIO first, second;
  first.SetTransparency(eTransparencyNone);
  second.SetTransparency(eTransparencyNone);
  ASSERT_TRUE(first.Load(wxFileName(dir.File("a.png")), eLoadDraw));
  second.SetPath(wxFileName(dir.File("a.png")));
  renderer.GetPreloadQueue()->AddRequests({&second, &first});
  EXPECT_EQ(second.GetLoadState(), eLoadIdle);
  EXPECT_EQ(first.GetLoadState(), eLoadIdle);
  EXPECT_EQ(second.GetTextures(), first.GetTextures());
  EXPECT_EQ(first.GetTextures()->GetUseCount(), 3);
}

// The gate holds the worker in the decode of a, so the order of the waiting pictures can be
// changed with nothing moving. After Hurry(&d) the worker must go on with d and then b and c.
TEST(Preload, HurryDecodesTheThirdRequestNext) {
  TTempDir dir;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
    WritePNG(dir.File(name), 4, 4, RGBA(1, 2, 3), false);
  }
  TRecordingRenderer renderer;
  TDecodeGate gate(true);
  TPictureIO a, b, c, d;
  for (auto [picture, name] : {std::pair{&a, "a.png"}, {&b, "b.png"}, {&c, "c.png"}, {&d, "d.png"}}) {
    picture->SetPath(wxFileName(dir.File(name)));
  }
  TPreloadQueue& queue = *renderer.GetPreloadQueue();
  queue.AddRequests({&a, &b, &c, &d});
  // The worker holds a; b, c, d wait.
  ASSERT_TRUE(gate.WaitForDecodes(1));
  EXPECT_EQ(a.GetLoadState(), eLoadDecoding);
  queue.Hurry(&d);
  queue.Hurry(&a);  // being decoded: no change
  gate.Open();
  // The worker takes nothing new until a is uploaded, so waiting for d has to upload a on the way.
  // This is why a has textures afterwards although nobody asked for it.
  ASSERT_TRUE(d.EnsureTexture(false));
  EXPECT_NE(a.GetTextures(), nullptr);
  // d went before b and c.
  EXPECT_EQ(b.GetTextures(), nullptr);
  EXPECT_EQ(c.GetTextures(), nullptr);
  // c is asked for before b, although b was requested first.
  EXPECT_TRUE(c.EnsureTexture(false));
  EXPECT_TRUE(b.EnsureTexture(false));
  EXPECT_EQ(b.GetLoadState(), eLoadFinished);
}

// A picture cannot be withdrawn while the worker writes into it, so CancelRequest waits until the
// decode ends. It runs on a second thread because this one must open the gate meanwhile.
TEST(Preload, CancelDuringDecodeWaitsForThePushAndTheWorkerGoesOn) {
  TTempDir dir;
  WritePNG(dir.File("a.png"), 4, 4, RGBA(1, 2, 3), false);
  WritePNG(dir.File("b.png"), 4, 4, RGBA(3, 2, 1), false);
  TRecordingRenderer renderer;
  TDecodeGate gate(true);
  TPictureIO a, b;
  a.SetPath(wxFileName(dir.File("a.png")));
  b.SetPath(wxFileName(dir.File("b.png")));
  TPreloadQueue& queue = *renderer.GetPreloadQueue();
  queue.AddRequests({&a, &b});
  ASSERT_TRUE(gate.WaitForDecodes(1));
  std::promise<void> cancelling;
  std::future<void> cancelled = std::async(std::launch::async, [&] {
    cancelling.set_value();
    queue.CancelRequest(&a);
  });
  // Shows only that the thread has started, not that it is inside CancelRequest. Either order must
  // end alike: if the gate opens first, the cancel releases a worker that waits for the upload.
  cancelling.get_future().wait();
  gate.Open();
  ASSERT_EQ(cancelled.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(a.GetLoadState(), eLoadFinished);
  // Finished without textures is what a cancelled request looks like: the decoded pixels were
  // dropped, not uploaded.
  EXPECT_EQ(a.GetTextures(), nullptr);
  // The worker was let go and decodes b.
  ASSERT_TRUE(b.EnsureTexture(false));
  EXPECT_EQ(gate.Decodes(), 2);

  // A cancelled picture loads again when it is drawn.
  a.Unload();
  EXPECT_EQ(a.GetLoadState(), eLoadIdle);
  EXPECT_TRUE(a.EnsureTexture(false));
}

// Idle means that the next frame has every requested picture: not while one
// waits, is being decoded or lies decoded but not uploaded.
TEST(Preload, IdleOnlyOnceEveryRequestIsUploaded) {
  TTempDir dir;
  WritePNG(dir.File("a.png"), 4, 4, RGBA(1, 2, 3), false);
  WritePNG(dir.File("b.png"), 4, 4, RGBA(3, 2, 1), false);
  TRecordingRenderer renderer;
  TPreloadQueue& queue = *renderer.GetPreloadQueue();
  EXPECT_TRUE(queue.IsIdle());
  TDecodeGate gate(true);
  TPictureIO a, b;
  a.SetPath(wxFileName(dir.File("a.png")));
  b.SetPath(wxFileName(dir.File("b.png")));
  queue.AddRequests({&a, &b});
  EXPECT_FALSE(queue.IsIdle());
  ASSERT_TRUE(gate.WaitForDecodes(1));
  EXPECT_FALSE(queue.IsIdle());
  gate.Open();
  // The worker cannot leave this state without an upload, so polling cannot miss it.
  ASSERT_TRUE(WaitForState(a, eLoadDecoded));
  EXPECT_FALSE(queue.IsIdle());
  // The upload lets the worker go on to b, which is somewhere on its way.
  queue.UploadDone();
  EXPECT_FALSE(queue.IsIdle());
  ASSERT_TRUE(WaitForState(b, eLoadDecoded));
  queue.UploadDone();
  EXPECT_TRUE(queue.IsIdle());
  EXPECT_EQ(a.GetLoadState(), eLoadFinished);
  EXPECT_EQ(b.GetLoadState(), eLoadFinished);
}

TEST(Preload, CancelRequestsOnIdleOrFinishedPicturesChangesNothing) {
  TTempDir dir;
  WritePNG(dir.File("a.png"), 4, 4, RGBA(1, 2, 3), false);
  TRecordingRenderer renderer;
  TPictureIO idle, finished;
  idle.SetPath(wxFileName(dir.File("a.png")));
  ASSERT_TRUE(finished.Load(wxFileName(dir.File("a.png")), eLoadDraw));
  // Load on the test thread leaves the state idle, so the finished state of a preloaded picture is
  // set by hand.
  finished.SetLoadState(eLoadFinished);
  renderer.GetPreloadQueue()->CancelRequests({&idle, &finished});
  EXPECT_EQ(idle.GetLoadState(), eLoadIdle);
  EXPECT_EQ(finished.GetLoadState(), eLoadFinished);
  EXPECT_NE(finished.GetTextures(), nullptr);
}

TEST(Preload, UnreadableFileEndsFinishedWithItsWarning) {
  TTempDir dir;
  WriteTruncatedPNG(dir, "bad.png");
  TRecordingRenderer renderer;
  // Created before the request, so that a warning from the worker's decode is caught as well.
  TLogCapture log;
  TPictureIO bad;
  bad.SetPath(wxFileName(dir.File("bad.png")));
  renderer.GetPreloadQueue()->AddRequests({&bad});
  EXPECT_FALSE(bad.EnsureTexture(false));
  // A failed decode must end the request too; otherwise EnsureTexture would go on waiting for it.
  EXPECT_EQ(bad.GetLoadState(), eLoadFinished);
  EXPECT_TRUE(log.Contains("Error reading data from image bad.png")) << log.Warnings().size();
}

TEST(Preload, DestroyingTheQueueJoinsAWaitingWorker) {
  TTempDir dir;
  WritePNG(dir.File("a.png"), 4, 4, RGBA(1, 2, 3), false);
  // Declared outside the inner scope, so the picture outlives the queue that still refers to it.
  TPictureIO a;
  a.SetPath(wxFileName(dir.File("a.png")));
  {
    TRecordingRenderer renderer;
    renderer.GetPreloadQueue()->AddRequests({&a});
    // The worker has decoded a and waits for its upload.
    ASSERT_TRUE(WaitForState(a, eLoadDecoded));
  }
  // The picture goes without a renderer; its pixels were in the worker's buffer.
  a.SetExternalBuffer(nullptr);
  a.FreePixels();
  // The queue went while the state was still decoded, so it is put back by hand to that of a
  // picture nobody requested.
  a.SetLoadState(eLoadIdle);
}

}  // namespace
