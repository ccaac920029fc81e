/*
 * Encodes one short clip in memory and writes the same bytes to two files, then scrambles the
 * start of the second. The encoder gets PaintFrame as a callback and asks it for the pictures.
 * Pointing the game's records at one of the two files is a separate job that never looks at the
 * disk, so both halves agree only through the path constants of the header.
 */
#include "demo_video.h"

#include "common/video_encoder.h"
#include "data/composed_file_manager.h"
#include "data/narravelle_object.h"
#include "data/player_settings.h"
#include "data/value.h"
#include "demo_canvas.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <fstream>

#include <wx/log.h>

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kBallSize = 60;
// The subtitles stand at the player's default place: centred, 100 pixels
// above the bottom.
constexpr TPoint kSubtitlePosition{-1, -1};
// The action-part command that plays a video.
const wxString kVideoLanguage = "English";

// The ball runs in a straight line from edge to edge and bounces once every ten frames. With the
// 320 by 240 picture, x is 260 * frame / 29: 0 at frame 0, 134 at frame 15 and 260 at frame 29.
// Dividing by the frame count less one is what lets the last frame touch the right edge. y is 103
// at frame 0 and 78, its highest place, at frame 5.
void PaintFrame(int32_t frame, uint8_t* rgb, int32_t width, int32_t height) {
  TDemoCanvas canvas(width, height);
  canvas.FillVerticalGradient(TRect(0, 0, width, height), {20, 24, 64, 255}, {180, 96, 60, 255});
  const int32_t travel = width - kBallSize;
  const int32_t x = travel * frame / (kDemoVideoFrames - 1);
  const int32_t y = height / 2 - kBallSize / 2 + (frame % 10 - 5) * (frame % 10 - 5) - 12;
  canvas.FillEllipse(TRect(x, y, kBallSize, kBallSize), {255, 214, 140, 255});
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      const TDemoColour colour = canvas.GetPixel(column, row);
      // Rows follow each other without padding, three bytes to a pixel; the canvas's alpha is
      // dropped.
      uint8_t* pixel = rgb + (size_t(row) * size_t(width) + size_t(column)) * 3;
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
    }
  }
}

// Empty bytes count as a failure, because that is how an encoder without a result shows here.
bool WriteBytes(const wxFileName& target, const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || !target.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    wxLogError("Cannot make the video '%s'.", target.GetFullPath());
    return false;
  }
  std::ofstream out(target.GetFullPath().fn_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A file that could not be opened is caught here too, since writing to a failed stream leaves it
  // failed.
  if (!out) {
    wxLogError("Cannot write the video '%s'.", target.GetFullPath());
    return false;
  }
  return true;
}

}  // namespace

bool WriteDemoVideo(const wxFileName& directory) {
  TVideoDescription description;
  description.width = kWidth;
  description.height = kHeight;
  description.framesPerSecond = kDemoVideoFramesPerSecond;
  description.frames = kDemoVideoFrames;
  description.paint = PaintFrame;
  description.audio = {{440.0, "eng"}, {880.0, "ger"}};
  description.subtitleLanguage = "eng";
  description.subtitles = {{0.3, 1.4, "Welcome to <i>Lamplight</i>"}, {1.6, 2.8, "A lamp, a wanderer\nand a workshop"}};
  const std::vector<uint8_t> bytes = EncodeVideo(description);
  const wxFileName numbered(directory.GetFullPath() + kDemoNumberedVideoPath);
  // The paths are joined as plain text, so directory must be a directory name whose full path ends
  // with a separator.
  if (!WriteBytes(wxFileName(directory.GetFullPath() + kDemoIntroVideoPath), bytes) || !WriteBytes(numbered, bytes)) {
    return false;
  }
  // This changes the file on disk, so it comes after both writes; a repeated run first replaces
  // the file with unscrambled bytes.
  if (!ScrambleFileStart(numbered, kDefaultVideoPassword)) {
    wxLogError("Cannot scramble the video '%s'.", numbered.GetFullPath());
    return false;
  }
  return true;
}

// Call it on a game that is already built: action parts added later would not get the path.
void SetUpDemoVideo(TNarravelleGame& game, bool packed) {
  TNarravelleObject gameObject = game.GetGameObject();
  gameObject.SetPath(kGameFieldIntroVideo, wxFileName(packed ? kDemoIntroVideoCode : kDemoIntroVideoPath),
                     kSetModeChanged);
  gameObject.SetBool(kGameFieldVideosScrambled, packed, kSetModeChanged);
  gameObject.SetInt(kGameFieldVideoCount, packed ? 1 : 0, kSetModeChanged);
  gameObject.SetPath(kGameFieldVideoPath, wxFileName(packed ? kDemoVideoBasePath : ""), kSetModeChanged);
  gameObject.SetPoint(kGameFieldSubtitlePosition, kSubtitlePosition, kSetModeChanged);
  gameObject.SetString(kGameFieldSubtitleLanguage, kVideoLanguage, kSetModeChanged);
  gameObject.SetString(kGameFieldAudioLanguage, kVideoLanguage, kSetModeChanged);
  // The action parts that play the intro again name the same file.
  TObjectList parts;
  game.GetObjects(kTableActionParts, parts, false);
  for (auto& part : parts) {
    if (part->GetInt(kActionPartFieldCommand) == kPartPlayVideo) {
      part->SetPath(kActionPartFieldPath, gameObject.GetPath(kGameFieldIntroVideo), kSetModeChanged);
    }
  }
}
