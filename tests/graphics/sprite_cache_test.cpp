/*
 * Exercises the renderer's sprite cache, which keeps textures under string keys after their
 * pictures have gone. Textures start with one use for the picture, and adding them to the cache
 * makes it two. Once the picture's use is removed, the entry counts as unused and its bytes count
 * towards the limit. Purge, release and clear are then judged by the texture deletions the
 * renderer recorded, the number of entries left and the number of live textures.
 */
#include "graphics/sprite_cache.h"

#include "harness/recording_renderer.h"
#include "support/log_capture.h"
#include "support/string_lists.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

namespace {

constexpr int64_t kMB = 1048576;

// Textures of `kilobytes` KB in one dedicated page, held by their picture.
TPictureTextures* MakeTextures(TRecordingRenderer& renderer, int32_t kilobytes) {
  // A row is 256 texels of 4 bytes, which is 1 KB, so the height equals the size in kilobytes: 6 *
  // 1024 rows make 6 MB. The caller holds the only use of the result.
  TPictureTextures* textures = nullptr;
  EXPECT_TRUE(renderer.UploadPicture(textures, nullptr, 256, kilobytes, 4, 1024, false));
  return textures;
}

// An entry whose picture has gone: only the cache uses it.
TPictureTextures* AddUnused(TRecordingRenderer& renderer, const wxString& key, int32_t kilobytes) {
  // The order matters: the cache takes its use first (1 to 2), then the picture's goes (2 to 1).
  // The other way round, the textures would have no user when the cache received them. The
  // returned pointer is good only while the entry stays in the cache.
  TPictureTextures* textures = MakeTextures(renderer, kilobytes);
  renderer.AddCachedSprite(key, textures);
  textures->RemoveUse();
  return textures;
}

// The names of the textures deleted since the calls were cleared.
std::vector<uint32_t> DeletedTextures(const TRecordingRenderer& renderer) {
  // The names come in the order of deletion, which lets the tests check which entry went first.
  std::vector<uint32_t> names;
  for (const TRenderCall& call : renderer.Calls()) {
    if (call.kind == TRenderCall::eDeleteTexture) {
      names.push_back(call.name);
    }
  }
  return names;
}

}  // namespace

TEST(SpriteCache, SizeIsClampedAndSetsThePurgeLevel) {
  struct TCase {
    int32_t megabytes;
    // In these cases the purge level is nine tenths of the limit, rounded down to whole megabytes:
    // 21 MB gives 18.9, so 18.
    int64_t limitMB, purgeMB;
    std::vector<std::string> warnings;
  };
  const TCase cases[] = {
      {19, 20, 18, {"Invalid cache size. Cache size set to minimum size of 20 MB."}},
      {-3, 20, 18, {"Invalid cache size. Cache size set to minimum size of 20 MB."}},
      {501, 500, 450, {"Invalid cache size. Cache size set to maximum size of 500 MB."}},
      {20, 20, 18, {}},
      {500, 500, 450, {}},
      {21, 21, 18, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.megabytes);
    TRecordingRenderer renderer;
    EXPECT_EQ(renderer.GetSpriteCache().GetLimit(), 40 * kMB);
    // The starting level does not follow the nine-tenths ratio of the cases, which would give 36
    // MB.
    EXPECT_EQ(renderer.GetSpriteCache().GetPurgeLevel(), 30 * kMB);
    TLogCapture log;
    renderer.SetSpriteCacheSize(c.megabytes);
    EXPECT_EQ(renderer.GetSpriteCache().GetLimit(), c.limitMB * kMB);
    EXPECT_EQ(renderer.GetSpriteCache().GetPurgeLevel(), c.purgeMB * kMB);
    EXPECT_EQ(log.Warnings(), c.warnings);
    // With as many entries as warnings, nothing was logged at another level.
    EXPECT_EQ(log.GetEntries().size(), c.warnings.size());
  }
}

TEST(SpriteCache, PurgeFreesTheOldestUnusedEntriesDownToThePurgeLevel) {
  TRecordingRenderer renderer;
  renderer.SetSpriteCacheSize(20);  // limit 20 MB, purge level 18 MB
  // Oldest first. Unused: 2 + 4 + 4 + 4 + 7 = 21 MB.
  TPictureTextures* used = MakeTextures(renderer, 6 * 1024);
  // The picture keeps its use, so these 6 MB are not part of the unused bytes.
  renderer.AddCachedSprite("used", used);
  TPictureTextures* a = AddUnused(renderer, "a", 2 * 1024);
  TPictureTextures* c = AddUnused(renderer, "c", 4 * 1024);
  AddUnused(renderer, "d", 4 * 1024);
  AddUnused(renderer, "e", 4 * 1024);
  AddUnused(renderer, "f", 7 * 1024);
  // Read before the purge, because the purge frees both textures and the pointers must not be
  // followed after it.
  const uint32_t nameA = uint32_t(renderer.GetTextureName(a));
  const uint32_t nameC = uint32_t(renderer.GetTextureName(c));
  // 21 MB is above the 20 MB limit, which is what lets the purge start.
  EXPECT_EQ(renderer.GetSpriteCache().GetUnusedBytes(), 21 * kMB);
  renderer.ClearCalls();

  // The used entry is skipped however old; a (21 -> 19 MB) and c (-> 15 MB)
  // go, and the walk stops below the purge level.
  EXPECT_TRUE(renderer.PurgeSpriteCache());
  // After a goes, 19 MB is under the limit but still above the purge level of 18 MB, so c has to
  // go too.
  EXPECT_EQ(DeletedTextures(renderer), (std::vector<uint32_t>{nameA, nameC}));
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 4u);
  EXPECT_EQ(renderer.FindCachedSprite("used"), used);
  EXPECT_EQ(renderer.FindCachedSprite("a"), nullptr);
  EXPECT_EQ(renderer.FindCachedSprite("c"), nullptr);
  EXPECT_NE(renderer.FindCachedSprite("d"), nullptr);
  EXPECT_EQ(renderer.GetSpriteCache().GetUnusedBytes(), 15 * kMB);

  // Now below the limit: nothing to do.
  renderer.ClearCalls();
  EXPECT_FALSE(renderer.PurgeSpriteCache());
  EXPECT_TRUE(renderer.Calls().empty());
  used->RemoveUse();  // its picture goes; the cache keeps the textures
}

TEST(SpriteCache, PurgeAtExactlyTheLimitDoesNothing) {
  TRecordingRenderer renderer;
  renderer.SetSpriteCacheSize(20);
  AddUnused(renderer, "a", 10 * 1024);
  AddUnused(renderer, "b", 10 * 1024);
  renderer.ClearCalls();
  // The purge starts only above the limit. At 20 MB it leaves everything alone, although that is
  // over the purge level.
  EXPECT_FALSE(renderer.PurgeSpriteCache());
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 2u);
  EXPECT_TRUE(renderer.Calls().empty());
  // One byte more and the oldest goes.
  TPictureTextures* tiny = nullptr;
  ASSERT_TRUE(renderer.UploadPicture(tiny, nullptr, 1, 1, 1, 1, false));
  renderer.AddCachedSprite("tiny", tiny);
  tiny->RemoveUse();
  // Removing a leaves 10 MB and one byte, already below 18 MB, so b and tiny both stay.
  EXPECT_TRUE(renderer.PurgeSpriteCache());
  EXPECT_EQ(renderer.FindCachedSprite("a"), nullptr);
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 2u);
}

TEST(SpriteCache, PurgeRemovesEmptyEntriesWithAWarning) {
  TRecordingRenderer renderer;
  renderer.SetSpriteCacheSize(20);
  renderer.AddCachedSprite("empty", nullptr);
  // The 21 MB entry is needed to get over the limit; the entry without textures adds no bytes that
  // could start a purge.
  AddUnused(renderer, "big", 21 * 1024);
  TLogCapture log;
  EXPECT_TRUE(renderer.PurgeSpriteCache());
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Cache contains empty entry!"}));
  // The empty entry is dropped, and big goes as well because its 21 MB alone exceed the purge
  // level.
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 0u);
}

TEST(SpriteCache, KeysAddOneUseAndIgnoreLetterCaseForRelease) {
  TRecordingRenderer renderer;
  TPictureTextures* textures = MakeTextures(renderer, 16);
  const uint32_t name = uint32_t(renderer.GetTextureName(textures));
  renderer.AddCachedSprite("Pictures/Hall.png_0_0_0_0", textures);
  // One use belongs to the picture and one to the cache.
  EXPECT_EQ(textures->GetUseCount(), 2);
  // The same key, and a key differing only in letter case, name the existing
  // entry: no further use, no second entry.
  renderer.AddCachedSprite("Pictures/Hall.png_0_0_0_0", textures);
  renderer.AddCachedSprite("pictures/hall.PNG_0_0_0_0", textures);
  EXPECT_EQ(textures->GetUseCount(), 2);
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 1u);

  EXPECT_EQ(renderer.FindCachedSprite("Pictures/Hall.png_0_0_0_0"), textures);
  // Finding compares letter case exactly, unlike adding and releasing. A key in other case is
  // therefore not found, yet adding it makes no new entry.
  EXPECT_EQ(renderer.FindCachedSprite("pictures/hall.PNG_0_0_0_0"), nullptr);
  EXPECT_EQ(renderer.FindCachedSprite("Pictures/Other.png_0_0_0_0"), nullptr);
  EXPECT_EQ(textures->GetUseCount(), 2);  // finding adds no use

  EXPECT_FALSE(renderer.ReleaseCachedSprite("Pictures/Other.png_0_0_0_0"));
  renderer.ClearCalls();
  EXPECT_TRUE(renderer.ReleaseCachedSprite("PICTURES/HALL.PNG_0_0_0_0"));
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 0u);
  // Release gives back the cache's use only (2 to 1), so no texture is deleted.
  EXPECT_EQ(textures->GetUseCount(), 1);  // the picture still shows it
  EXPECT_TRUE(renderer.Calls().empty());

  // Released while only the cache used it: the textures are freed.
  renderer.AddCachedSprite("Pictures/Hall.png_0_0_0_0", textures);
  textures->RemoveUse();
  EXPECT_TRUE(renderer.ReleaseCachedSprite("Pictures/Hall.png_0_0_0_0"));
  // This time the picture's use went first, so the release takes the count from 1 to 0 and deletes
  // the texture.
  EXPECT_EQ(DeletedTextures(renderer), (std::vector<uint32_t>{name}));
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}

TEST(SpriteCache, InfoListsUnusedAndUsedEntriesNewestFirst) {
  TRecordingRenderer renderer;
  wxArrayString empty;
  // The free size of 40960 KB is the whole starting limit of 40 MB.
  renderer.GetSpriteCacheInfo(empty);
  EXPECT_EQ(ToStdStrings(empty),
            (std::vector<std::string>{"Total number of sprites in cache: 0", "",
                                      "Sprites which are not used anymore but still in cache:",
                                      "Used: 0 KB, Free: 40960 KB", "", "Sprites which are currently used:"}));

  AddUnused(renderer, "old.png_0_0_0_0", 100);
  TPictureTextures* shown = MakeTextures(renderer, 2048);
  renderer.AddCachedSprite("shown.png_1_2_255_0", shown);
  AddUnused(renderer, "new.png_0_0_0_1", 3);
  wxArrayString lines;
  // The report is appended, so a line already in the array must survive.
  lines.Add("kept");
  renderer.GetSpriteCacheInfo(lines);
  // Used and free cover unused entries only: 100 + 3 = 103 KB, and 40960 - 103 = 40857 KB. The
  // 2048 KB still shown are not subtracted.
  EXPECT_EQ(ToStdStrings(lines),
            (std::vector<std::string>{
                "kept", "Total number of sprites in cache: 3", "",
                "Sprites which are not used anymore but still in cache:", "Used: 103 KB, Free: 40857 KB",
                "new.png_0_0_0_1 (3 KB)", "old.png_0_0_0_0 (100 KB)", "",
                "Sprites which are currently used:", "shown.png_1_2_255_0 (2048 KB)"}));
  shown->RemoveUse();
}

TEST(SpriteCache, ClearFreesEveryEntryWhateverItsUses) {
  TRecordingRenderer renderer;
  AddUnused(renderer, "a", 1);
  TPictureTextures* shown = MakeTextures(renderer, 1);
  renderer.AddCachedSprite("b", shown);
  renderer.AddCachedSprite("empty", nullptr);
  // Three entries but two textures, as the empty one has none.
  EXPECT_EQ(renderer.LiveTextureCount(), 2);
  // Frees b although its picture still holds a use, so shown must not be touched after this call.
  renderer.ClearSpriteCache();
  EXPECT_EQ(renderer.GetSpriteCacheCount(), 0u);
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}
