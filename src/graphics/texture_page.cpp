// Packing picture tiles into shared texture pages: the region tree, allocating and releasing regions and pages, and the
// statistics.
#include "graphics/texture_page.h"

#include "graphics/graphics_interface.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/string.h>

namespace {

// Places made of two quadrants.
constexpr uint32_t kLeftColumn = eQuadrantTopLeft | eQuadrantBottomLeft;
// These sets serve twice: as the kind of a two-quadrant place and as masks that tell which sides
// of the node a kind touches.
constexpr uint32_t kTopRow = eQuadrantTopLeft | eQuadrantTopRight;
constexpr uint32_t kRightColumn = eQuadrantTopRight | eQuadrantBottomRight;
constexpr uint32_t kBottomRow = eQuadrantBottomLeft | eQuadrantBottomRight;

// Keeps the better of the best place so far and this one, by tile area over place area. The best
// ratio starts at 0, so the first candidate wins. The area must not be zero; FindRegion ensures
// this by offering places at least as large as the tile.
void Consider(TRegionPlace& best, TRegionNode* node, uint32_t kind, int32_t w, int32_t h, int64_t area) {
  const double ratio = double(int64_t(w) * h) / double(area);
  if (ratio > best.ratio) {
    best = TRegionPlace{node, kind, ratio};
  }
}

// The rectangle of a place of the node, exclusive ends.
void PlaceRectangle(const TRegionNode& node, uint32_t kind, int32_t& left, int32_t& top, int32_t& right,
                    int32_t& bottom) {
  // A side lies on the node's outer edge when the kind covers a quadrant there, otherwise on the
  // split line. Kind 2 (top right) gives splitX..x1 by y0..splitY; kind 10 (right column) reaches
  // down to y1.
  left = (kind & kLeftColumn) != 0 ? node.x0 : node.splitX;
  right = (kind & kRightColumn) != 0 ? node.x1 : node.splitX;
  top = (kind & kTopRow) != 0 ? node.y0 : node.splitY;
  bottom = (kind & kBottomRow) != 0 ? node.y1 : node.splitY;
}

}  // namespace

// The block sits in the top-left corner, and the remaining width and height go to the other
// quadrants. A 102 x 52 block in a 256 x 256 page splits it at (102, 52), leaving 154 columns on
// the right and 204 rows below. The top-left quadrant starts as used.
TRegionNode::TRegionNode(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t blockWidth,
                         int32_t blockHeight, TRegionNode* parentNode)
    : x0(left),
      y0(top),
      x1(right),
      y1(bottom),
      leftWidth(blockWidth),
      rightWidth(right - left - blockWidth),
      topHeight(blockHeight),
      bottomHeight(bottom - top - blockHeight),
      width(right - left),
      height(bottom - top),
      splitX(left + blockWidth),
      splitY(top + blockHeight),
      parent(parentNode) {}

bool TRegionNode::IsQuadrantFree(uint32_t quadrant) const {
  if ((usedFlags & quadrant) != 0) {
    return false;
  }
  // A block as wide or as high as the node leaves quadrants without any area. They have no flag
  // set, yet must not be offered as free. With a 0 x 0 block at the origin, only the bottom-right
  // quadrant exists.
  const bool hasLeft = x0 < splitX;
  const bool hasRight = splitX < x1;
  const bool hasTop = y0 < splitY;
  const bool hasBottom = splitY < y1;
  switch (quadrant) {
    case eQuadrantTopLeft:
      return hasLeft && hasTop;
    case eQuadrantTopRight:
      return hasRight && hasTop;
    case eQuadrantBottomLeft:
      return hasLeft && hasBottom;
    case eQuadrantBottomRight:
      return hasRight && hasBottom;
  }
  return false;
}

bool TRegionNode::HasChildren() const {
  return std::any_of(children.begin(), children.end(), [](const auto& child) { return child != nullptr; });
}

bool TRegionNode::FindRegion(int32_t w, int32_t h, TRegionPlace& best) {
  // A child too small in either direction cannot hold the tile anywhere below it, so its whole
  // subtree is skipped.
  for (std::unique_ptr<TRegionNode>& child : children) {
    if (child != nullptr && child->width >= w && child->height >= h) {
      child->FindRegion(w, h, best);
    }
  }

  const bool topLeft = IsQuadrantFree(eQuadrantTopLeft);
  const bool topRight = IsQuadrantFree(eQuadrantTopRight);
  const bool bottomLeft = IsQuadrantFree(eQuadrantBottomLeft);
  const bool bottomRight = IsQuadrantFree(eQuadrantBottomRight);
  // A combined place that fits keeps its quadrants from being tried alone,
  // even when it loses to another place.
  bool tryTopLeft = topLeft, tryTopRight = topRight, tryBottomLeft = bottomLeft, tryBottomRight = bottomRight;
  // Column tests check only the width and row tests only the height. The other dimension is the
  // node's own, which AllocateRegion checked for the root and the loop above checked for the
  // children.
  if (topLeft && bottomLeft && leftWidth >= w) {
    Consider(best, this, kLeftColumn, w, h, int64_t(leftWidth) * height);
    tryTopLeft = tryBottomLeft = false;
  }
  if (topLeft && topRight && topHeight >= h) {
    Consider(best, this, kTopRow, w, h, int64_t(width) * topHeight);
    tryTopLeft = tryTopRight = false;
  }
  // With a 102 x 52 block in a 256 page, a 50 x 60 tile gets 3000 / 39424 = 0.076 here and 3000 /
  // 52224 = 0.057 in the bottom row, so the right column wins. The bottom-left quadrant alone
  // would reach 0.144, but it is part of the fitting row and is not tried.
  if (topRight && bottomRight && rightWidth >= w) {
    Consider(best, this, kRightColumn, w, h, int64_t(rightWidth) * height);
    tryTopRight = tryBottomRight = false;
  }
  if (bottomLeft && bottomRight && bottomHeight >= h) {
    Consider(best, this, kBottomRow, w, h, int64_t(width) * bottomHeight);
    tryBottomLeft = tryBottomRight = false;
  }
  if (tryTopLeft && leftWidth >= w && topHeight >= h) {
    Consider(best, this, eQuadrantTopLeft, w, h, int64_t(leftWidth) * topHeight);
  }
  if (tryTopRight && rightWidth >= w && topHeight >= h) {
    Consider(best, this, eQuadrantTopRight, w, h, int64_t(rightWidth) * topHeight);
  }
  if (tryBottomRight && rightWidth >= w && bottomHeight >= h) {
    Consider(best, this, eQuadrantBottomRight, w, h, int64_t(rightWidth) * bottomHeight);
  }
  if (tryBottomLeft && leftWidth >= w && bottomHeight >= h) {
    Consider(best, this, eQuadrantBottomLeft, w, h, int64_t(leftWidth) * bottomHeight);
  }
  // The result also covers a place that was already in `best` on entry, so a caller that wants to
  // know about this tree alone must pass an empty one.
  return best.node != nullptr;
}

// The rectangle must be one that was handed out, borders included. Each step goes to a child that
// contains it, until no child does; that node holds the quadrants to clear.
void TRegionNode::Release(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TRegionNode* node = this;
  for (bool descended = true; descended;) {
    descended = false;
    for (std::unique_ptr<TRegionNode>& child : node->children) {
      if (child != nullptr && child->x0 <= left && child->y0 <= top && right <= child->x1 && bottom <= child->y1) {
        node = child.get();
        descended = true;
        break;
      }
    }
  }
  // This call may delete the node it is made on, so the node must not be used afterwards.
  node->FreeRectangle(left, top, right, bottom);
}

void TRegionNode::FreeRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The comparisons are strict, so a rectangle that merely touches a split line leaves the other
  // side alone. Freeing 102..256 x 0..256 in a node split at (102, 52) clears both right quadrants
  // and neither left one.
  if (left < splitX && top < splitY) {
    usedFlags &= ~uint32_t(eQuadrantTopLeft);
  }
  if (splitX < right && top < splitY) {
    usedFlags &= ~uint32_t(eQuadrantTopRight);
  }
  if (splitX < right && splitY < bottom) {
    usedFlags &= ~uint32_t(eQuadrantBottomRight);
  }
  if (left < splitX && splitY < bottom) {
    usedFlags &= ~uint32_t(eQuadrantBottomLeft);
  }
  // A node with a used quadrant has to stay. The root has no parent to remove it, so ReleaseRegion
  // looks at its flags and decides about the page.
  if (usedFlags != 0 || parent == nullptr) {
    return;
  }
  // Empty: the parent takes the node's place back, which may empty it too.
  TRegionNode* owner = parent;
  for (std::unique_ptr<TRegionNode>& slot : owner->children) {
    if (slot.get() == this) {
      // Moving the pointer out empties the slot for a later child and keeps this node alive during
      // the call below. That call can delete the owner together with its child array, so the loop
      // must not continue after it.
      std::unique_ptr<TRegionNode> self = std::move(slot);
      owner->FreeRectangle(x0, y0, x1, y1);
      return;  // `self` deletes this node
    }
  }
}

// Needs a place with a node, as left by a successful FindRegion. Nothing may change the tree
// between the two calls, since the place points into it.
void TakeBestRegion(const TRegionPlace& place, int32_t w, int32_t h, int32_t& x, int32_t& y) {
  TRegionNode& node = *place.node;
  node.usedFlags |= place.kind;
  int32_t left, top, right, bottom;
  PlaceRectangle(node, place.kind, left, top, right, bottom);
  // An exact fit needs no child; its release clears the flags of this node directly. Otherwise the
  // child covers the whole place and has the block as its used top-left quadrant, so the space
  // left over can be found by later searches.
  if (right - left > w || bottom - top > h) {
    // A child occupies at least one quadrant that no other child has, so there are never more than
    // four and a slot is free here.
    for (std::unique_ptr<TRegionNode>& slot : node.children) {
      if (slot == nullptr) {
        slot = std::make_unique<TRegionNode>(left, top, right, bottom, w, h, &node);
        break;
      }
    }
  }
  x = left;
  y = top;
}

// Regions refer to pages by index, so emptied slots are reused in place instead of being erased.
// The slot is not reserved: until its texture is set, another call returns the same one.
int32_t TGraphicsInterface::TakeFreePageSlot() {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i]->texture == nullptr) {
      return int32_t(i);
    }
  }
  m_pages.push_back(std::make_unique<TTexturePage>());
  return int32_t(m_pages.size() - 1);
}

int32_t TGraphicsInterface::CreatePage(int32_t pageWidth, int32_t pageHeight, int32_t w, int32_t h,
                                       int32_t bytesPerTexel, bool dedicated) {
  const int32_t index = TakeFreePageSlot();
  TTexturePage& page = *m_pages[index];
  // The tree is born with the first block already placed at (0, 0), so a new page needs no
  // FindRegion or TakeBestRegion.
  page.root = std::make_unique<TRegionNode>(0, 0, pageWidth, pageHeight, w, h, nullptr);
  page.usedTexels = w * h;
  page.dedicated = dedicated;
  // On failure the null texture keeps the slot free. The tree left in it does no harm, because the
  // next CreatePage on this slot replaces it.
  if (!CreateTexture(pageWidth, pageHeight, bytesPerTexel, page.texture)) {
    page.texture = nullptr;
    page.usedTexels = 0;
    return -1;
  }
  page.width = float(pageWidth);
  page.height = float(pageHeight);
  page.bytesPerTexel = bytesPerTexel;
  return index;
}

// Takes the first page in list order that has room, not the best one of all pages; only the place
// within that page is chosen by fill ratio. The caller must test pageIndex, because the
// coordinates are filled in even when no page could be made.
TTextureRegion TGraphicsInterface::AllocateRegion(int32_t w, int32_t h, int32_t bytesPerTexel, bool ownPage) {
  TTextureRegion region;
  int32_t x = 0;
  int32_t y = 0;
  if (!ownPage) {
    for (size_t i = 0; i < m_pages.size() && region.pageIndex < 0; ++i) {
      TTexturePage& page = *m_pages[i];
      // The texture test has to come first: a released page has no root, and the size tests read
      // through it.
      if (page.texture == nullptr || page.dedicated || page.bytesPerTexel != bytesPerTexel || page.root->width < w ||
          page.root->height < h) {
        continue;
      }
      TRegionPlace best;
      if (page.root->FindRegion(w, h, best)) {
        TakeBestRegion(best, w, h, x, y);
        page.usedTexels += w * h;
        region.pageIndex = int32_t(i);
      }
    }
  }
  if (region.pageIndex < 0) {
    // This only warns. A further page is still created below.
    if (m_pagesPreallocated) {
      wxLogWarning(
          "Preallocated textures are used but no free texture was found. You should increase the preallocated "
          "textures.");
    }
    const int32_t pageWidth = ownPage ? w : kTexturePageSize;
    const int32_t pageHeight = ownPage ? h : kTexturePageSize;
    region.pageIndex = CreatePage(pageWidth, pageHeight, w, h, bytesPerTexel, ownPage);
    x = 0;
    y = 0;
  }
  region.pageX = float(x);
  region.pageY = float(y);
  region.pageX0 = x;
  region.pageY0 = y;
  region.pageX1 = x + w;
  region.pageY1 = y + h;
  return region;
}

// Cuts the picture into tiles and takes one region for each. A 300 x 100 picture with borders
// gives tiles of 256 and 44 columns: the first takes a 256 x 102 region with top and bottom
// borders, the second a 46 x 102 region with borders on four sides.
bool TGraphicsInterface::AllocateRegions(int32_t width, int32_t height, int32_t bytesPerPixel,
                                         TPictureTextures& textures, bool noBorder) {
  if (width < 0 || height < 0) {
    wxLogError("Cannot make textures for a picture of %dx%d pixels.", width, height);
    textures.byteSize = 0;
    return false;
  }
  // The first row and column run even for a size of 0, so an empty picture still gets one region,
  // 2 x 2 texels when borders are on.
  for (int32_t top = 0, row = 0; row == 0 || top < height; top += kTexturePageSize, ++row) {
    const int32_t bottom = std::min(height, top + kTexturePageSize);
    for (int32_t left = 0, column = 0; column == 0 || left < width; left += kTexturePageSize, ++column) {
      const int32_t right = std::min(width, left + kTexturePageSize);
      const int32_t tileWidth = right - left;
      const int32_t tileHeight = bottom - top;
      int32_t regionWidth = tileWidth;
      int32_t regionHeight = tileHeight;
      uint8_t borders = 0;
      // A tile of the full 256 pixels matches no case below and gets no border in that direction.
      if (!noBorder) {
        // Border pixels repeat the tile's edge so filtering never samples a
        // neighbour's texels; a 255 tile has room for one side only.
        if (tileWidth == kTexturePageSize - 1) {
          regionWidth = kTexturePageSize;
          borders |= TTextureRegion::kBorderLeft;
        } else if (tileWidth < kTexturePageSize - 1) {
          regionWidth = tileWidth + 2;
          borders |= TTextureRegion::kBorderLeft | TTextureRegion::kBorderRight;
        }
        if (tileHeight == kTexturePageSize - 1) {
          regionHeight = kTexturePageSize;
          borders |= TTextureRegion::kBorderTop;
        } else if (tileHeight < kTexturePageSize - 1) {
          regionHeight = tileHeight + 2;
          borders |= TTextureRegion::kBorderTop | TTextureRegion::kBorderBottom;
        }
      }
      // Without borders a tile must not have neighbours, so the same flag asks for a page of its
      // own.
      TTextureRegion region = AllocateRegion(regionWidth, regionHeight, bytesPerPixel, noBorder);
      if (region.pageIndex < 0) {
        // Gives back the tiles placed so far. Clearing the list afterwards keeps a later release
        // of the record from freeing them twice.
        for (const TTextureRegion& taken : textures.regions) {
          ReleaseRegion(taken);
        }
        textures.regions.clear();
        textures.byteSize = 0;
        return false;
      }
      // The picture rectangle leaves the borders out, while the page rectangle from AllocateRegion
      // includes them.
      region.pictureX0 = left;
      region.pictureY0 = top;
      region.pictureX1 = right;
      region.pictureY1 = bottom;
      region.borderFlags = borders;
      textures.regions.push_back(region);
      if (right >= width) {
        break;
      }
    }
    if (bottom >= height) {
      break;
    }
  }
  // Counts picture pixels only, without borders or unused page space.
  textures.byteSize = int64_t(width) * height * bytesPerPixel;
  return true;
}

// Makes one dedicated page of exactly this size, not cut into tiles and without borders. The
// region's page origin keeps its default of (0, 0), where CreatePage places the block.
bool TGraphicsInterface::AllocatePictureTextures(int32_t width, int32_t height, int32_t bytesPerTexel,
                                                 TPictureTextures* textures) {
  if (textures == nullptr) {
    return false;
  }
  const int32_t index = CreatePage(width, height, width, height, bytesPerTexel, true);
  if (index < 0) {
    return false;
  }
  TTextureRegion region;
  region.pictureX1 = width;
  region.pictureY1 = height;
  region.pageX1 = width;
  region.pageY1 = height;
  region.pageIndex = index;
  textures->regions.push_back(region);
  textures->byteSize = int64_t(width) * height * bytesPerTexel;
  return true;
}

void TGraphicsInterface::ReleaseRegion(const TTextureRegion& region) {
  TTexturePage* page = GetTexturePage(region.pageIndex);
  if (page == nullptr || page->texture == nullptr) {
    return;
  }
  // Uses the rectangle with borders, the same one that was allocated, so the tree finds its node
  // and usedTexels drops by the amount added before.
  page->root->Release(region.pageX0, region.pageY0, region.pageX1, region.pageY1);
  page->usedTexels -= (region.pageX1 - region.pageX0) * (region.pageY1 - region.pageY0);
  // A dedicated page goes when empty even with preallocated pages: kept, it
  // would take tiles into a texture of another size than a shared page.
  if (page->root->usedFlags == 0 && (!m_pagesPreallocated || page->dedicated)) {
    // Clearing the pointer turns the slot into a free one; the page record itself stays in the
    // list so that other indexes remain valid.
    DeleteTexture(page->texture);
    page->texture = nullptr;
    page->root.reset();
    page->usedTexels = 0;
    page->dedicated = false;
  }
}

// Takes over the record and deletes it, whatever its use count, so the pointer is invalid
// afterwards. The regions go back first, because the record alone knows them.
void TGraphicsInterface::ReleasePictureTextures(TPictureTextures* textures) {
  if (textures == nullptr) {
    return;
  }
  for (const TTextureRegion& region : textures->regions) {
    ReleaseRegion(region);
  }
  delete textures;
}

int64_t TGraphicsInterface::GetTextureMemorySize(const TPictureTextures* textures) const {
  return textures != nullptr ? textures->byteSize : 0;
}

// Also switches the renderer to keeping shared pages when they become empty, see ReleaseRegion.
// The 0 x 0 block puts the split at (0, 0), so the bottom-right quadrant is the whole page and the
// first tile becomes its child.
void TGraphicsInterface::PreallocateTexturePages(int32_t count) {
  if (count <= 0) {
    return;
  }
  m_pagesPreallocated = true;
  for (int32_t i = 0; i < count; ++i) {
    auto page = std::make_unique<TTexturePage>();
    // An empty block that stays in use keeps the page from ever emptying.
    page->root = std::make_unique<TRegionNode>(0, 0, kTexturePageSize, kTexturePageSize, 0, 0, nullptr);
    page->width = float(kTexturePageSize);
    page->height = float(kTexturePageSize);
    page->bytesPerTexel = 4;
    // A page whose texture fails is still added, as a free slot that CreatePage can fill later.
    if (!CreateTexture(kTexturePageSize, kTexturePageSize, 4, page->texture)) {
      page->texture = nullptr;
    }
    m_pages.push_back(std::move(page));
  }
}

// Only the index is checked. A free slot gives a page with a null texture, so callers must test
// that too.
TTexturePage* TGraphicsInterface::GetTexturePage(int32_t index) {
  if (index < 0 || size_t(index) >= m_pages.size()) {
    return nullptr;
  }
  return m_pages[index].get();
}

void TGraphicsInterface::GetTextureStatistics(wxArrayString& lines) const {
  int32_t used = 0;
  int32_t unused = 0;
  // The average is weighted by page size: total used bytes over total bytes, not the mean of the
  // pages' ratios.
  int64_t neededBytes = 0;
  int64_t usedBytes = 0;
  for (const std::unique_ptr<TTexturePage>& page : m_pages) {
    if (page->texture == nullptr) {
      ++unused;
      continue;
    }
    ++used;
    const int64_t needed = int64_t(page->height) * int64_t(page->width) * page->bytesPerTexel;
    neededBytes += needed;
    // Comes to used texels times bytes per texel. In a 256 x 256 page of 4 bytes, 16384 used
    // texels give 0.25 x 262144 = 65536 bytes.
    usedBytes += int64_t(double(page->usedTexels) / (double(page->height) * page->width) * double(needed));
  }
  // Without pages nothing is filled.
  const int32_t fillPercent = neededBytes > 0 ? int32_t(double(usedBytes) / double(neededBytes) * 100.0) : 0;
  lines.Add(wxString::Format("Total Number Of Used Textures: %d (Unused: %d)", used, unused));
  lines.Add(wxString::Format("Total Needed Texture Size: %lld KB", (long long)(neededBytes >> 10)));
  lines.Add(wxString::Format("Total Used Texture Size: %lld KB", (long long)(usedBytes >> 10)));
  lines.Add(wxString::Format("Average Fill Ratio: %d %%", fillPercent));
  lines.Add(wxEmptyString);
}

// Draws a page for inspection and describes its filling. When it returns false, position and text
// are unchanged.
bool TGraphicsInterface::DrawTexturePage(int32_t index, TPoint& position, uint32_t frameColour, float frameAlpha,
                                         wxString& text) {
  TTexturePage* page = GetTexturePage(index);
  if (page == nullptr || page->texture == nullptr) {
    return false;
  }
  const int32_t width = int32_t(page->width);
  const int32_t height = int32_t(page->height);
  // A temporary record with one region over the whole page lets DrawPicture show it like any
  // picture. Its destruction gives nothing back to the page, so the tree and usedTexels stay as
  // they were.
  TPictureTextures whole(width, height);
  TTextureRegion region;
  region.pictureX1 = region.pageX1 = width;
  region.pictureY1 = region.pageY1 = height;
  region.pageIndex = index;
  whole.regions.push_back(region);

  // The rectangle is one pixel larger on each side, which leaves a thin frame around the page
  // drawn over it.
  FillRect(TRect(position.x - 1, position.y - 1, width + 2, height + 2), frameColour, frameAlpha);
  DrawPicture(&whole, TRect(0, 0, width, height), TRect(position.x, position.y, width, height), 1.0f, kColourWhite);
  // Moves down by the page height, so the next page can be drawn below this one.
  position.y += height;

  const int64_t sizeKB = int64_t(height) * width * page->bytesPerTexel / 1024;
  // Half of a 256 x 256 page at 4 bytes gives "Ratio: 50%, Memory Size: 128/256 KB, Byte/Texel:
  // 4".
  const double ratio = double(page->usedTexels) / (double(height) * width);
  text = wxString::Format("Ratio: %d%%, Memory Size: %d/%lld KB, Byte/Texel: %d", int32_t(ratio * 100.0),
                          int32_t(double(sizeKB) * ratio), (long long)sizeKB, page->bytesPerTexel);
  return true;
}
