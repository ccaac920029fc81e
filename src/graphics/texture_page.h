// The book-keeping of picture tiles packed into shared texture pages.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Pictures are cut into tiles of at most 256 x 256 pixels, and the tiles of
// all pictures are packed into shared 256 x 256 texture pages, so that many
// small pictures share one texture. This is the book-keeping of that packing;
// the back end creates the textures and copies the pixels into the places
// chosen here.

// Size of a shared page and the largest tile.
constexpr int32_t kTexturePageSize = 256;

// The back end's staging buffer of a texture (defined by the back end).
struct TStagingBuffer;

// One back-end texture. Created by the renderer's CreateTexture and deleted by
// its DeleteTexture; the renderer's destructor deletes the records that remain.
// The staging-buffer pointer may be stale: the back end compares names first.
struct TTexture {
  TStagingBuffer* stagingBuffer = nullptr;
  uint32_t name = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerTexel = 0;
};

// Used-flag values of the four quadrants of a region node, and the kinds of
// places that FindRegion offers (a kind is the set of quadrants it covers).
enum TQuadrant : uint32_t {
  eQuadrantTopLeft = 1,
  eQuadrantTopRight = 2,
  eQuadrantBottomLeft = 4,
  eQuadrantBottomRight = 8,
};

class TRegionNode;

// The best place found by FindRegion: a node, the kind of place in it and its
// fill ratio (tile area / place area). No node: nothing found.
struct TRegionPlace {
  TRegionNode* node = nullptr;
  uint32_t kind = 0;
  double ratio = 0.0;
};

// A node of a page's free-space tree. It covers a rectangle of the page
// (exclusive ends) and splits it at (x0 + a, y0 + b) into four quadrants; the
// top-left one is the block placed when the node was made. A quadrant larger
// than the block put into it holds a child node. Invariant: a node whose used
// flags are all clear has no children.
class TRegionNode {
 public:
  TRegionNode(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t blockWidth, int32_t blockHeight,
              TRegionNode* parentNode);
  TRegionNode(const TRegionNode&) = delete;
  TRegionNode& operator=(const TRegionNode&) = delete;

  // Best free place for w x h in this subtree: children first (slot order),
  // then this node's own places; a place replaces the best only with a strictly
  // higher fill ratio, so on equal ratios the first found stays. True when
  // `best` holds a place afterwards.
  bool FindRegion(int32_t w, int32_t h, TRegionPlace& best);
  // Frees a region's page rectangle: descends into the first child containing
  // it, clears the quadrants it overlaps and removes nodes that become empty.
  void Release(int32_t left, int32_t top, int32_t right, int32_t bottom);

  bool IsQuadrantFree(uint32_t quadrant) const;
  bool HasChildren() const;

  int32_t x0, y0, x1, y1;
  int32_t leftWidth, rightWidth;
  int32_t topHeight, bottomHeight;
  int32_t width, height;
  int32_t splitX, splitY;
  std::array<std::unique_ptr<TRegionNode>, 4> children;
  TRegionNode* parent;
  uint32_t usedFlags = eQuadrantTopLeft;

 private:
  void FreeRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
};

// Marks the place as used and returns the top-left of the w x h block placed
// at its top-left corner; a place larger than the block gets a child node.
void TakeBestRegion(const TRegionPlace& place, int32_t w, int32_t h, int32_t& x, int32_t& y);

// One texture page: a slot of the renderer's page list. A null texture marks a
// free slot that the next new page reuses. A dedicated page holds exactly one
// region of its own size (a large tile without borders, a render target) and
// never takes tiles of other pictures.
struct TTexturePage {
  TTexture* texture = nullptr;
  float width = 0.0f;
  float height = 0.0f;
  int32_t usedTexels = 0;
  int32_t bytesPerTexel = 0;
  bool dedicated = false;
  std::unique_ptr<TRegionNode> root;
};

// The place of one tile of a picture in a page.
struct TTextureRegion {
  // The tile in picture pixels, exclusive ends.
  int32_t pictureX0 = 0, pictureY0 = 0, pictureX1 = 0, pictureY1 = 0;
  // Top-left of the region in the page, borders included.
  float pageX = 0.0f, pageY = 0.0f;
  // The region in the page, borders included, exclusive ends.
  int32_t pageX0 = 0, pageY0 = 0, pageX1 = 0, pageY1 = 0;
  // Index in the page list; -1 in a failed allocation.
  int32_t pageIndex = -1;
  // Duplicated edge pixels the back end writes around the tile.
  uint8_t borderFlags = 0;

  static constexpr uint8_t kBorderLeft = 1;
  static constexpr uint8_t kBorderRight = 2;
  static constexpr uint8_t kBorderTop = 4;
  static constexpr uint8_t kBorderBottom = 8;
};

// The textures of one picture, also the value of a sprite-cache entry. Every
// picture showing them holds one use (1 at creation), the cache one more.
// Deleting the record does not give its regions back to their pages: the
// renderer's FreePictureTextures does that first.
class TPictureTextures {
 public:
  TPictureTextures(int32_t pictureWidth, int32_t pictureHeight) : width(pictureWidth), height(pictureHeight) {}
  TPictureTextures(const TPictureTextures&) = delete;
  TPictureTextures& operator=(const TPictureTextures&) = delete;

  void AddUse() { ++m_uses; }
  // The uses that remain.
  int32_t RemoveUse() { return --m_uses; }
  int32_t GetUseCount() const { return m_uses; }

  // width x height x bytes per pixel: the sprite cache's entry size.
  int64_t byteSize = 0;
  // In tile order: rows of tiles from the top, each row from the left.
  std::vector<TTextureRegion> regions;
  // One bit per 4 x 4 cell of the picture; empty when there is none.
  std::vector<uint8_t> hitMask;
  int32_t hitMaskBytesPerRow = 0;
  int32_t width = 0;
  int32_t height = 0;

 private:
  int32_t m_uses = 1;
};
