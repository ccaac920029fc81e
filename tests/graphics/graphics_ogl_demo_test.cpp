#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/player_settings.h"
#include "data/table.h"
#include "data/table_description.h"
#include "data/value.h"
#include "gl_test_window.h"
#include "graphics/picture_format.h"
#include "graphics/picture_io.h"
#include "picture_test_support.h"
#include "platform/game_path.h"
#include "schema/narravelle_game.h"
#include "support/demo_game.h"
#include "support/test_environment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

const std::filesystem::path kDemoDirectory = NAR_DEMO_DIR;

// The demo picture decoded by the reader of its extension; no pixels for a
// file that is no picture of the demo.
TDecodeResult DecodeDemoPicture(const std::filesystem::path& file) {
  std::unique_ptr<TPictureFormat> reader;
  const std::string extension = file.extension().string();
  if (extension == ".png") {
    reader = std::make_unique<TPicturePNG>();
  } else if (extension == ".jpg") {
    reader = std::make_unique<TPictureJPG>();
  } else {
    return {};
  }
  std::ifstream stream(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  return Decode(*reader, bytes);
}

// Draws the textures at scale 1 in window-sized pieces and fails for pixels
// that do not read back as expected: opaque ones exactly, blended ones over
// the black frame within one step.
void ExpectDrawsAs(TGraphicsOGL& renderer, const TPictureTextures* textures, const std::vector<uint32_t>& expected,
                   int32_t pictureWidth, int32_t pictureHeight) {
  int32_t wrong = 0;
  for (int32_t top = 0; top < pictureHeight; top += TGLTestWindow::kHeight) {
    for (int32_t left = 0; left < pictureWidth; left += TGLTestWindow::kWidth) {
      const int32_t width = std::min(TGLTestWindow::kWidth, pictureWidth - left);
      const int32_t height = std::min(TGLTestWindow::kHeight, pictureHeight - top);
      renderer.BeginFrame();
      renderer.DrawPicture(textures, TRect(left, top, width, height), TRect(0, 0, width, height), 1.0f, kColourWhite);
      renderer.EndFrame();
      const std::vector<TRGB> window = ReadWindow(0, 0, width, height);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint32_t c = expected[size_t(top + y) * pictureWidth + left + x];
          const uint32_t alpha = c >> 24;
          const TRGB got = window[size_t(y) * width + x];
          const int32_t want[3] = {int32_t((c & 0xFF) * alpha / 255), int32_t(((c >> 8) & 0xFF) * alpha / 255),
                                   int32_t(((c >> 16) & 0xFF) * alpha / 255)};
          const int32_t have[3] = {got.r, got.g, got.b};
          const int32_t tolerance = alpha == 255 ? 0 : 1;
          for (int i = 0; i < 3; ++i) {
            if (std::abs(have[i] - want[i]) > tolerance && wrong++ < 3) {
              ADD_FAILURE() << "pixel " << left + x << "," << top + y << " is " << got << ", expected alpha " << alpha;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Every picture of the demo game, uploaded as decoded and drawn at scale 1
// with the nearest filter, reads back as decoded.
TEST_F(GLTest, DemoPicturesDrawAsDecoded) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->SetTextureFilter(1, 1);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kDemoDirectory / "pictures")) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TDecodeResult decoded = DecodeDemoPicture(file);
    ASSERT_TRUE(decoded.pixels);
    const TPictureMEM& picture = *decoded.picture;
    TPictureTextures* textures = nullptr;
    ASSERT_TRUE(m_renderer->UploadPicture(textures, picture.GetPixels(), decoded.width, decoded.height,
                                          picture.GetBytesPerPixel(), picture.GetStride(), false));
    ExpectDrawsAs(*m_renderer, textures, ReadRGBA(picture), decoded.width, decoded.height);
    m_renderer->FreePictureTextures(textures);
  }
}

// The game's directory as the working directory while it lives, as the
// player runs; the game-path lookup forgets the game when it goes.
class TInGameDirectory {
 public:
  ~TInGameDirectory() { SetGameDirectory(wxString()); }

 private:
  TWorkingDirectory m_inDirectory{kDemoDirectory};
};

// The path codes of every picture the packed game's project names (sprites
// and picture paths), each once.
std::set<wxString> PackedPicturePathCodes() {
  const wxFileName project =
      OpenPackedGameProject(wxFileName(kDemoDirectory.string(), "demo.nar"), kDefaultPackedGamePassword);
  TNarravelleGame game;
  if (!project.IsOk() || !LoadGameAsThePlayer(game, project, kDefaultPackedGamePassword)) {
    return {};
  }
  std::set<wxString> codes;
  auto collect = [&codes](const TNarravelleObject& record) {
    const TTableDescription& description = *record.GetTableDescription();
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      void* slot = record.GetDataGroup()->GetValueAddress(field);
      if (field.GetValueType() == eValueSprite && !GetSpriteValue(slot).IsEmpty()) {
        codes.insert(GetSpriteValue(slot).GetPathRef().GetFullPath());
      } else if (field.GetValueType() == eValueSpriteList) {
        for (const TSprite& sprite : GetSpriteListValue(slot)) {
          codes.insert(sprite.GetPathRef().GetFullPath());
        }
      } else if (field.GetValueType() == eValuePath) {
        // Particle pictures are plain paths; sounds are left out.
        const wxFileName& path = GetPathValue(slot);
        const wxString extension = path.GetExt().BeforeFirst('#').Lower();
        if (extension == "png" || extension == "jpg") {
          codes.insert(path.GetFullPath());
        }
      }
    }
  };
  collect(game.GetGameObject());
  for (const TTable* table : game.GetOrderedTables()) {
    TObjectList records;
    table->GetObjects(records, false);
    for (const auto& record : records) {
      collect(*record);
    }
  }
  return codes;
}

// Each picture loads through the file loader alike from the plain game's
// directory and from the packed game's path code: both read back as the
// file decodes.
TEST_F(GLTest, DemoPicturesLoadAlikeFromTheDirectoryAndThePackedGame) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->SetTextureFilter(1, 1);
  TInGameDirectory inGameDirectory;
  const std::set<wxString> codes = PackedPicturePathCodes();
  const auto pictureFiles = std::distance(std::filesystem::directory_iterator(kDemoDirectory / "pictures"),
                                          std::filesystem::directory_iterator());
  // Every picture file of the demo is in the packed game.
  ASSERT_EQ(codes.size(), size_t(pictureFiles));
  for (const wxString& code : codes) {
    const wxFileName pathCode(code);
    wxFileName plain = pathCode;
    plain.SetExt(pathCode.GetExt().BeforeFirst('#'));
    SCOPED_TRACE(plain.GetFullPath().ToStdString());
    ASSERT_NE(pathCode.GetExt(), plain.GetExt());
    const TDecodeResult decoded = DecodeDemoPicture(kDemoDirectory / plain.GetFullPath().ToStdString());
    ASSERT_TRUE(decoded.pixels);
    const std::vector<uint32_t> expected = ReadRGBA(*decoded.picture);
    for (const wxFileName& path : {plain, pathCode}) {
      TPictureIO picture;
      ASSERT_TRUE(picture.Load(path, eLoadDraw)) << path.GetFullPath();
      EXPECT_EQ(picture.GetWidth(), decoded.width);
      EXPECT_EQ(picture.GetHeight(), decoded.height);
      ExpectDrawsAs(*m_renderer, picture.GetTextures(), expected, decoded.width, decoded.height);
    }
  }
}

}  // namespace
