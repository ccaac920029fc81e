/*
 * Checks how pictures are cut into tiles, placed as regions in texture pages and given back.
 * Shared pages are 256 x 256, hold tiles of one byte size and are divided by a tree of nodes;
 * dedicated pages have exactly the size of their one tile and serve pictures without borders or
 * without pixels. Allocating may create a page, and releasing its last region may delete the
 * texture while the page's slot stays for reuse. The recorded call texts show when either happens.
 * The last test runs a long random sequence and checks the pages after each step.
 */
#include "graphics/texture_page.h"

#include "harness/recording_renderer.h"
#include "support/log_capture.h"
#include "support/string_lists.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

namespace {

const char kPreallocatedFull[] =
    "Preallocated textures are used but no free texture was found. You should increase the preallocated textures.";

// The textures of a picture with pixels, in regions of the pages.
std::unique_ptr<TPictureTextures> Allocate(TGraphicsInterface& renderer, int32_t width, int32_t height,
                                           int32_t bytesPerPixel = 4, bool noBorder = false) {
  // The caller owns the object but should hand it back through Release, which is how its regions
  // return to the pages.
  auto textures = std::make_unique<TPictureTextures>(width, height);
  EXPECT_TRUE(renderer.AllocateRegions(width, height, bytesPerPixel, *textures, noBorder));
  return textures;
}

// Gives up ownership to the renderer, so the caller's pointer is null afterwards and must not be
// followed.
void Release(TGraphicsInterface& renderer, std::unique_ptr<TPictureTextures>& textures) {
  renderer.ReleasePictureTextures(textures.release());
}

TPoint PagePosition(const TTextureRegion& region) { return TPoint(region.pageX0, region.pageY0); }

}  // namespace

TEST(TexturePages, PicturesAreCutIntoTilesWithBorders) {
  struct TRegionShape {
    // The end coordinates are exclusive: a tile from 0 to 256 is followed by one that starts at
    // 256.
    int32_t pictureX0, pictureY0, pictureX1, pictureY1;
    int32_t width, height;  // in the page, borders included
    uint8_t borders;
  };
  struct TCase {
    int32_t width, height;
    bool noBorder;
    std::vector<TRegionShape> regions;
    std::vector<std::string> calls;
  };
  const uint8_t L = TTextureRegion::kBorderLeft, R = TTextureRegion::kBorderRight, T = TTextureRegion::kBorderTop,
                B = TTextureRegion::kBorderBottom;
  // A border adds one texel on its side, as far as the 256 texels of a page allow. 256 leaves no
  // room, 255 gets only a left border (256), and the remaining 44 of 300 get both (46). A width of
  // 0 still takes 2 texels.
  const TCase cases[] = {
      {256, 256, false, {{0, 0, 256, 256, 256, 256, 0}}, {"CreateTexture(256, 256, 4)"}},
      {255, 10, false, {{0, 0, 255, 10, 256, 12, uint8_t(L | T | B)}}, {"CreateTexture(256, 256, 4)"}},
      {300,
       300,
       false,
       {{0, 0, 256, 256, 256, 256, 0},
        {256, 0, 300, 256, 46, 256, uint8_t(L | R)},
        {0, 256, 256, 300, 256, 46, uint8_t(T | B)},
        {256, 256, 300, 300, 46, 46, uint8_t(L | R | T | B)}},
       {"CreateTexture(256, 256, 4)", "CreateTexture(256, 256, 4)", "CreateTexture(256, 256, 4)"}},
      // Without borders every tile has a page of exactly its size.
      {300,
       300,
       true,
       {{0, 0, 256, 256, 256, 256, 0},
        {256, 0, 300, 256, 44, 256, 0},
        {0, 256, 256, 300, 256, 44, 0},
        {256, 256, 300, 300, 44, 44, 0}},
       {"CreateTexture(256, 256, 4)", "CreateTexture(44, 256, 4)", "CreateTexture(256, 44, 4)",
        "CreateTexture(44, 44, 4)"}},
      {0, 5, false, {{0, 0, 0, 5, 2, 7, uint8_t(L | R | T | B)}}, {"CreateTexture(256, 256, 4)"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.noBorder ? " without borders" : ""));
    TRecordingRenderer renderer;
    auto textures = Allocate(renderer, c.width, c.height, 4, c.noBorder);
    // Counts the picture's own texels, not the borders. The cast comes first so that the product
    // is computed in 64 bits.
    EXPECT_EQ(textures->byteSize, int64_t(c.width) * c.height * 4);
    ASSERT_EQ(textures->regions.size(), c.regions.size());
    for (size_t i = 0; i < c.regions.size(); ++i) {
      const TTextureRegion& got = textures->regions[i];
      const TRegionShape& want = c.regions[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(got.pictureX0, want.pictureX0);
      EXPECT_EQ(got.pictureY0, want.pictureY0);
      EXPECT_EQ(got.pictureX1, want.pictureX1);
      EXPECT_EQ(got.pictureY1, want.pictureY1);
      EXPECT_EQ(got.pageX1 - got.pageX0, want.width);
      EXPECT_EQ(got.pageY1 - got.pageY0, want.height);
      // The float position is the region's corner with the border included, not the first texel of
      // the picture.
      EXPECT_EQ(got.pageX, float(got.pageX0));
      EXPECT_EQ(got.pageY, float(got.pageY0));
      EXPECT_EQ(got.borderFlags, want.borders);
    }
    // The four bordered tiles of 300 x 300 need three pages. The 256 x 256 tile fills one, the 46
    // x 256 and 256 x 46 tiles cannot share one, and the 46 x 46 tile fits beside either of them.
    EXPECT_EQ(renderer.CallTexts(), c.calls);
    Release(renderer, textures);
    // Nothing was preallocated, so each page must go with its last region.
    EXPECT_EQ(renderer.LiveTextureCount(), 0);
  }
}

TEST(TexturePages, AWholePageTileMakesNoChildNode) {
  TRecordingRenderer renderer;
  auto textures = Allocate(renderer, 256, 256);
  TTexturePage* page = renderer.GetTexturePage(0);
  ASSERT_NE(page, nullptr);
  // The tile takes the root itself, so the tree is not split and all 256 * 256 texels count as
  // used.
  EXPECT_FALSE(page->root->HasChildren());
  EXPECT_EQ(page->usedTexels, 65536);
  // The page is full: the next tile needs another.
  auto next = Allocate(renderer, 1, 1);
  EXPECT_EQ(next->regions[0].pageIndex, 1);
  Release(renderer, textures);
  Release(renderer, next);
}

TEST(TexturePages, TilesArePlacedInTheBestFittingPlaceOfThePage) {
  TRecordingRenderer renderer;
  // Regions of 128 x 128 with their borders. The second finds the right
  // column and the bottom row at ratio 0.5; the right column, tried first,
  // wins, so the exactly fitting quadrants are not tried alone.
  std::vector<std::unique_ptr<TPictureTextures>> pictures;
  // The places run clockwise from the top left corner, because the third tile goes into the lower
  // half of the right column that the second one opened.
  const TPoint expected[] = {{0, 0}, {128, 0}, {128, 128}, {0, 128}};
  for (const TPoint& position : expected) {
    pictures.push_back(Allocate(renderer, 126, 126));
    const TTextureRegion& region = pictures.back()->regions[0];
    EXPECT_EQ(region.pageIndex, 0);
    EXPECT_EQ(PagePosition(region), position);
    // Only after the second picture is the split visible in this form: the first child is the
    // whole right column, 128 wide and 256 high.
    if (pictures.size() == 2) {
      const TRegionNode& root = *renderer.GetTexturePage(0)->root;
      ASSERT_NE(root.children[0], nullptr);
      EXPECT_EQ(TRect(root.children[0]->x0, root.children[0]->y0, root.children[0]->width, root.children[0]->height),
                TRect(128, 0, 128, 256));
    }
  }
  // Four regions of 128 * 128 fill all 65536 texels, so the page has no room left for the larger
  // pictures that follow.
  EXPECT_EQ(renderer.GetTexturePage(0)->usedTexels, 65536);
  EXPECT_EQ(renderer.GetTexturePageCount(), 1);
  // Regions of 130 x 130: two do not fit into one page.
  auto first = Allocate(renderer, 128, 128);
  auto second = Allocate(renderer, 128, 128);
  // 130 + 130 = 260 exceeds 256 in both directions, so each takes a page of its own.
  EXPECT_EQ(first->regions[0].pageIndex, 1);
  EXPECT_EQ(second->regions[0].pageIndex, 2);
  for (auto& picture : pictures) {
    Release(renderer, picture);
  }
  Release(renderer, first);
  Release(renderer, second);
}

TEST(TexturePages, TilesOfThreeAndFourBytesNeverShareAPage) {
  TRecordingRenderer renderer;
  auto rgba = Allocate(renderer, 10, 10, 4);
  auto rgb = Allocate(renderer, 10, 10, 3);
  auto rgb2 = Allocate(renderer, 10, 10, 3);
  EXPECT_EQ(rgba->regions[0].pageIndex, 0);
  // Page 0 has plenty of room for this 12 x 12 region; only the different byte size forces a
  // second page.
  EXPECT_EQ(rgb->regions[0].pageIndex, 1);
  EXPECT_EQ(rgb2->regions[0].pageIndex, 1);
  EXPECT_EQ(renderer.GetTexturePage(1)->bytesPerTexel, 3);
  EXPECT_EQ(renderer.CallTexts(),
            (std::vector<std::string>{"CreateTexture(256, 256, 4)", "CreateTexture(256, 256, 3)"}));
  Release(renderer, rgba);
  Release(renderer, rgb);
  Release(renderer, rgb2);
}

TEST(TexturePages, AnEmptiedPageIsDeletedAndItsSlotReused) {
  TRecordingRenderer renderer;
  auto a = Allocate(renderer, 100, 100, 4);
  // The 3-byte picture gets page 1, while a and c share page 0: with borders they are 102 and 52
  // texels wide, 154 together.
  auto b = Allocate(renderer, 100, 100, 3);
  auto c = Allocate(renderer, 50, 50, 4);
  // Read now, because the texture is gone by the time its deletion is checked.
  const uint32_t pageName = renderer.GetTexturePage(0)->texture->name;
  renderer.ClearCalls();
  Release(renderer, a);
  EXPECT_TRUE(renderer.Calls().empty());  // c still uses the page
  Release(renderer, c);
  EXPECT_EQ(renderer.CallTexts(), (std::vector<std::string>{"DeleteTexture(" + std::to_string(pageName) + ")"}));
  // The page object stays in its slot with a null texture, so callers have to test the texture and
  // not just the page pointer.
  EXPECT_EQ(renderer.GetTexturePage(0)->texture, nullptr);
  EXPECT_EQ(renderer.GetTexturePageCount(), 2);  // the free slot counts

  auto d = Allocate(renderer, 20, 20, 3);  // fits into b's page
  EXPECT_EQ(d->regions[0].pageIndex, 1);
  auto e = Allocate(renderer, 20, 20, 4);  // a new page in the free slot
  EXPECT_EQ(e->regions[0].pageIndex, 0);
  // The reused slot starts with an empty tree; nothing of a or c remains in it.
  EXPECT_EQ(PagePosition(e->regions[0]), TPoint(0, 0));
  EXPECT_EQ(renderer.GetTexturePageCount(), 2);
  Release(renderer, b);
  Release(renderer, d);
  Release(renderer, e);
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}

TEST(TexturePages, PreallocatedPagesAreKeptAndWarnWhenFull) {
  TRecordingRenderer renderer;
  // Zero and negative counts do nothing at all: no page, no call, and the preallocated state stays
  // off.
  renderer.PreallocateTexturePages(0);
  renderer.PreallocateTexturePages(-1);
  EXPECT_EQ(renderer.GetTexturePageCount(), 0);
  EXPECT_FALSE(renderer.ArePagesPreallocated());
  EXPECT_TRUE(renderer.Calls().empty());

  renderer.PreallocateTexturePages(2);
  EXPECT_TRUE(renderer.ArePagesPreallocated());
  EXPECT_EQ(renderer.GetTexturePageCount(), 2);
  EXPECT_EQ(renderer.CallTexts(),
            (std::vector<std::string>{"CreateTexture(256, 256, 4)", "CreateTexture(256, 256, 4)"}));
  renderer.ClearCalls();

  TLogCapture log;
  // The first picture fills page 0 and the second takes 102 x 102 of page 1. The third needs 202 x
  // 202, and 102 + 202 = 304 does not fit beside the second, so a page beyond the two must be
  // made.
  auto a = Allocate(renderer, 256, 256);
  auto b = Allocate(renderer, 100, 100);
  auto c = Allocate(renderer, 200, 200);
  EXPECT_EQ(a->regions[0].pageIndex, 0);
  EXPECT_EQ(b->regions[0].pageIndex, 1);
  EXPECT_EQ(c->regions[0].pageIndex, 2);  // the preallocated pages are full
  // The warning does not stop the allocation: the third picture still got its page.
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{kPreallocatedFull}));
  EXPECT_EQ(renderer.CallTexts(), (std::vector<std::string>{"CreateTexture(256, 256, 4)"}));

  // No page is deleted, not even the one made after the preallocated ones;
  // emptied, they take tiles again.
  Release(renderer, a);
  Release(renderer, b);
  Release(renderer, c);
  EXPECT_EQ(renderer.LiveTextureCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    // Releasing has to fold the tree back to a bare root, or a 256 x 256 tile would no longer fit
    // into the page.
    EXPECT_FALSE(renderer.GetTexturePage(i)->root->HasChildren());
    EXPECT_EQ(renderer.GetTexturePage(i)->usedTexels, 0);
  }
  auto again = Allocate(renderer, 256, 256);
  EXPECT_EQ(again->regions[0].pageIndex, 0);
  // The calls were last cleared before the third picture, so this single creation is the one it
  // caused; the new tile reused page 0.
  EXPECT_EQ(renderer.CallTexts(), (std::vector<std::string>{"CreateTexture(256, 256, 4)"}));
  Release(renderer, again);
}

TEST(TexturePages, DedicatedPagesGoWhenEmptyAndNeverTakeTiles) {
  TRecordingRenderer renderer;
  TPictureTextures* target = nullptr;
  // Without pixels the picture is not cut up, even at 1024 x 1024: it gets one region covering a
  // page of its own size. The row length is 1024 * 4 = 4096 bytes.
  ASSERT_TRUE(renderer.UploadPicture(target, nullptr, 1024, 1024, 4, 4096, false));
  ASSERT_EQ(target->regions.size(), 1u);
  const TTextureRegion& region = target->regions[0];
  EXPECT_EQ(region.pageIndex, 0);
  // TRect only bundles four numbers for one comparison here; the last two are end coordinates, not
  // a width and height.
  EXPECT_EQ(TRect(region.pageX0, region.pageY0, region.pageX1, region.pageY1), TRect(0, 0, 1024, 1024));
  EXPECT_EQ(TRect(region.pictureX0, region.pictureY0, region.pictureX1, region.pictureY1), TRect(0, 0, 1024, 1024));
  EXPECT_EQ(target->byteSize, 1024 * 1024 * 4);
  EXPECT_TRUE(renderer.GetTexturePage(0)->dedicated);
  const uint32_t targetName = renderer.GetTexturePage(0)->texture->name;

  // The dedicated page already has slot 0, so the preallocated one lands in slot 1.
  renderer.PreallocateTexturePages(1);
  renderer.ClearCalls();
  // Emptied with pages preallocated, the 1024 x 1024 page is still deleted:
  // kept, it would take the next tile before the preallocated page does.
  renderer.FreePictureTextures(target);
  EXPECT_EQ(renderer.CallTexts(), (std::vector<std::string>{"DeleteTexture(" + std::to_string(targetName) + ")"}));
  auto tile = Allocate(renderer, 10, 10);
  // The free slot 0 is not used while the preallocated page has room.
  EXPECT_EQ(tile->regions[0].pageIndex, 1);
  Release(renderer, tile);
}

TEST(TexturePages, ARefusedTextureGivesBackThePicturesRegions) {
  TRecordingRenderer renderer;
  // Lets one creation through and refuses those after it, which also covers the second upload in
  // this test.
  renderer.RefuseCreateTextureAfter(1);
  TPictureTextures* textures = nullptr;
  // The first tile gets a page; the second needs another, which is refused.
  EXPECT_FALSE(renderer.UploadPicture(textures, reinterpret_cast<const uint8_t*>("x"), 300, 300, 4, 1200, false));
  // The object is made even when the upload fails, so the caller still has to free it.
  ASSERT_NE(textures, nullptr);
  // All or nothing: the region of the first tile, which had been placed, is taken back as well.
  EXPECT_TRUE(textures->regions.empty());
  EXPECT_EQ(textures->byteSize, 0);
  // The refused creation is recorded too, so two creations stand against one deletion. Texture 1
  // goes because giving back its only region empties the page.
  EXPECT_EQ(renderer.CallTexts(),
            (std::vector<std::string>{"CreateTexture(256, 256, 4)", "CreateTexture(256, 256, 4)", "DeleteTexture(1)"}));
  // The refused page leaves a slot behind, and both slots have no texture.
  EXPECT_EQ(renderer.GetTexturePageCount(), 2);
  EXPECT_EQ(renderer.GetTexturePage(0)->texture, nullptr);
  EXPECT_EQ(renderer.GetTexturePage(1)->texture, nullptr);
  renderer.FreePictureTextures(textures);

  // Textures without pixels fail the same way, without a region.
  ASSERT_FALSE(renderer.UploadPicture(textures, nullptr, 64, 64, 4, 256, false));
  EXPECT_TRUE(textures->regions.empty());
  renderer.FreePictureTextures(textures);
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}

TEST(TexturePages, StatisticsAndPageViewText) {
  TRecordingRenderer renderer;
  wxArrayString none;
  renderer.GetTextureStatistics(none);
  // Without pages nothing is filled (no division by zero).
  EXPECT_EQ(ToStdStrings(none),
            (std::vector<std::string>{"Total Number Of Used Textures: 0 (Unused: 0)", "Total Needed Texture Size: 0 KB",
                                      "Total Used Texture Size: 0 KB", "Average Fill Ratio: 0 %", ""}));

  auto quarter = Allocate(renderer, 126, 126, 4);  // 128 x 128 of page 0
  auto full = Allocate(renderer, 256, 256, 3);     // all of page 1
  auto gone = Allocate(renderer, 10, 10, 3);       // page 2, then a free slot
  // The 3-byte page 1 is full, so this picture had made page 2. Releasing it leaves a slot that
  // the statistics count as unused but that adds nothing to the sizes.
  Release(renderer, gone);
  wxArrayString lines;
  renderer.GetTextureStatistics(lines);
  // Needed 256 + 192 KB; used 64 + 192 KB; 256 / 448 = 57 %.
  EXPECT_EQ(
      ToStdStrings(lines),
      (std::vector<std::string>{"Total Number Of Used Textures: 2 (Unused: 1)", "Total Needed Texture Size: 448 KB",
                                "Total Used Texture Size: 256 KB", "Average Fill Ratio: 57 %", ""}));

  renderer.ClearCalls();
  TPoint position(10, 20);
  wxString text;
  EXPECT_TRUE(renderer.DrawTexturePage(0, position, 0x00FF0000, 0.5f, text));
  // Drawing moves the position down by the page height (20 + 256 = 276), so successive calls stack
  // the pages below each other.
  EXPECT_EQ(position, TPoint(10, 276));
  // 128 * 128 = 16384 of 65536 texels are used, which is 25 %, or 64 of 256 KB at 4 bytes each.
  EXPECT_EQ(text.ToStdString(), "Ratio: 25%, Memory Size: 64/256 KB, Byte/Texel: 4");
  // The rectangle starts one pixel left of and above the page and is 2 larger each way, which
  // leaves a rim one pixel wide around it.
  EXPECT_EQ(renderer.CallTexts(),
            (std::vector<std::string>{"FillRect(9, 19, 258, 258, 0x00FF0000, 0.5)",
                                      "DrawPicture(pages 0: 0, 0, 256, 256 -> 10, 20, 256, 256, 1, 0xFFFFFFFF)"}));
  EXPECT_TRUE(renderer.DrawTexturePage(1, position, 0, 1.0f, text));
  EXPECT_EQ(text.ToStdString(), "Ratio: 100%, Memory Size: 192/192 KB, Byte/Texel: 3");

  renderer.ClearCalls();
  // A free slot, an index one past the last slot and a negative one are all refused, with the text
  // and the position left alone.
  for (int32_t index : {2, 3, -1}) {
    SCOPED_TRACE(index);
    text = "unchanged";
    EXPECT_FALSE(renderer.DrawTexturePage(index, position, 0, 1.0f, text));
    EXPECT_EQ(text.ToStdString(), "unchanged");
  }
  // Page 1 moved the position from 276 to 532, and the refused calls added nothing.
  EXPECT_EQ(position, TPoint(10, 532));
  EXPECT_TRUE(renderer.Calls().empty());
  Release(renderer, quarter);
  Release(renderer, full);
}

namespace {

struct TLivePicture {
  std::unique_ptr<TPictureTextures> textures;
  // Kept because it decides which kind of page the picture's regions must lie in.
  bool noBorder;
};

// Walks a page's tree: parents are right, and a node without used flags has
// no children.
void CheckTree(const TRegionNode& node, const TRegionNode* parent) {
  EXPECT_EQ(node.parent, parent);
  if (node.usedFlags == 0) {
    EXPECT_FALSE(node.HasChildren()) << "node at " << node.x0 << "," << node.y0;
  }
  for (const auto& child : node.children) {
    if (child != nullptr) {
      EXPECT_GE(child->x0, node.x0);
      EXPECT_LE(child->x1, node.x1);
      EXPECT_GE(child->y0, node.y0);
      EXPECT_LE(child->y1, node.y1);
      CheckTree(*child, &node);
    }
  }
}

// Every live region lies in a live page of its byte size, no two overlap, and
// each page's used texels are the sum of its regions.
void CheckPages(TGraphicsInterface& renderer, const std::vector<TLivePicture>& live,
                const std::vector<int32_t>& bytesOf) {
  // Holds pointers into the regions of the live pictures, so it is good only while none of them is
  // released, that is, within this call.
  std::map<int32_t, std::vector<const TTextureRegion*>> byPage;
  for (size_t p = 0; p < live.size(); ++p) {
    for (const TTextureRegion& region : live[p].textures->regions) {
      byPage[region.pageIndex].push_back(&region);
      const TTexturePage* page = renderer.GetTexturePage(region.pageIndex);
      // A failed ASSERT leaves only this helper, not the test, so the caller has to look for
      // failures itself.
      ASSERT_NE(page, nullptr);
      ASSERT_NE(page->texture, nullptr);
      // bytesOf runs parallel to live: entry p of both describes the same picture.
      EXPECT_EQ(page->bytesPerTexel, bytesOf[p]);
      // Holds in both directions: pictures without borders never lie in shared pages, and bordered
      // ones never in dedicated pages.
      EXPECT_EQ(page->dedicated, live[p].noBorder);
      EXPECT_GE(region.pageX0, 0);
      EXPECT_GE(region.pageY0, 0);
      EXPECT_LE(region.pageX1, int32_t(page->width));
      EXPECT_LE(region.pageY1, int32_t(page->height));
    }
  }
  for (int32_t i = 0; i < renderer.GetTexturePageCount(); ++i) {
    const TTexturePage& page = *renderer.GetTexturePage(i);
    if (page.texture == nullptr) {
      // Counting does not add an entry to the map, and a slot without a texture must hold no live
      // region.
      EXPECT_EQ(byPage.count(i), 0u);
      continue;
    }
    CheckTree(*page.root, nullptr);
    // A page without live regions gets an empty list here, so its expected sum is 0. That is the
    // state of preallocated pages before and between uses.
    const auto& regions = byPage[i];
    int32_t texels = 0;
    for (size_t a = 0; a < regions.size(); ++a) {
      const TTextureRegion& r = *regions[a];
      // Borders are included, as in the page's own count: a 10 x 10 picture adds 12 * 12 = 144.
      texels += (r.pageX1 - r.pageX0) * (r.pageY1 - r.pageY0);
      for (size_t b = a + 1; b < regions.size(); ++b) {
        const TTextureRegion& s = *regions[b];
        // The ends are exclusive, so regions may touch: one ending at x 128 and one starting at x
        // 128 are apart.
        const bool apart = r.pageX1 <= s.pageX0 || s.pageX1 <= r.pageX0 || r.pageY1 <= s.pageY0 || s.pageY1 <= r.pageY0;
        ASSERT_TRUE(apart) << "page " << i << ": regions at " << r.pageX0 << "," << r.pageY0 << " and " << s.pageX0
                           << "," << s.pageY0 << " overlap";
      }
    }
    EXPECT_EQ(page.usedTexels, texels) << "page " << i;
  }
}

}  // namespace

TEST(TexturePages, RandomAllocationsNeverOverlapAndAllPagesEndFree) {
  for (int32_t preallocated : {0, 3}) {
    SCOPED_TRACE(preallocated);
    // Declared before the renderer, so it is destroyed after it and also catches what is logged
    // while the renderer goes.
    TLogCapture log;  // the preallocation warnings
    TRecordingRenderer renderer;
    renderer.PreallocateTexturePages(preallocated);
    // The seed is fixed and the draws do not depend on the pages, so both runs make the same
    // sequence of allocations and releases, with and without preallocated pages.
    std::mt19937 random(20261216);
    std::vector<TLivePicture> live;
    std::vector<int32_t> bytesOf;
    for (int step = 0; step < 400; ++step) {
      // Allocating more often than releasing makes the number of live pictures grow over the run.
      // The test for an empty list comes first so that the modulo below never divides by zero.
      if (live.empty() || random() % 100 < 60) {
        const bool noBorder = random() % 100 < 10;
        // Mostly small pictures, some spanning several tiles.
        const int32_t limit = random() % 5 == 0 ? 600 : 140;
        // Up to 140 a picture stays within one tile; up to 600 it can span three tiles in a
        // direction, as 600 = 256 + 256 + 88.
        const int32_t width = 1 + int32_t(random() % limit);
        const int32_t height = 1 + int32_t(random() % limit);
        const int32_t bytes = random() % 2 == 0 ? 3 : 4;
        live.push_back({Allocate(renderer, width, height, bytes, noBorder), noBorder});
        bytesOf.push_back(bytes);
      } else {
        const size_t index = random() % live.size();
        Release(renderer, live[index].textures);
        // The released entry now holds a null pointer, which CheckPages would follow, so it is
        // erased before the check. The same index goes from both lists to keep them parallel.
        live.erase(live.begin() + index);
        bytesOf.erase(bytesOf.begin() + index);
      }
      CheckPages(renderer, live, bytesOf);
      // Stops at the first step that fails, failed EXPECTs included, because later steps would
      // only repeat the damage. The message tells which step it was.
      if (HasFatalFailure() || HasFailure()) {
        FAIL() << "at step " << step;
      }
    }
    // bytesOf is left as it is, since no page check follows that would read it.
    while (!live.empty()) {
      Release(renderer, live.back().textures);
      live.pop_back();
    }
    int32_t pagesWithTexture = 0;
    for (int32_t i = 0; i < renderer.GetTexturePageCount(); ++i) {
      const TTexturePage& page = *renderer.GetTexturePage(i);
      if (page.texture == nullptr) {
        continue;
      }
      ++pagesWithTexture;
      // Only shared pages survive, and only when pages are preallocated.
      EXPECT_NE(preallocated, 0) << "page " << i;
      EXPECT_FALSE(page.dedicated) << "page " << i;
      // A page that survives has to be as good as new: no used texels and a tree without children.
      EXPECT_EQ(page.usedTexels, 0) << "page " << i;
      EXPECT_FALSE(page.root->HasChildren()) << "page " << i;
    }
    // Each live texture must belong to a page counted above, so a texture that lost its page would
    // show up here.
    EXPECT_EQ(renderer.LiveTextureCount(), pagesWithTexture);
  }
}
