/*
 * Paints the demo's pictures in code and writes them as PNG files, collecting their relative
 * paths. WriteDemoPictures drives it all: it makes the directory, draws each picture on its own
 * canvas and hands it to Write, stopping at the first failure. Outfits, animations and directions
 * are enum values that index the tables at the top, and these tables decide both the file names
 * and what DrawCharacter paints. The path functions are shared with callers outside, so that names
 * are formed in one place.
 */
#include "demo_pictures.h"

#include "demo_particles.h"

#include <iterator>

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

constexpr TSize kBackgroundSize{640, 480};
// DrawCharacter's coordinates are fixed to this size: the shoes end on row 79, the last one, and
// the body is centred between columns 19 and 20, so mirroring leaves it in place.
constexpr TSize kFrameSize{40, 80};

const TDemoColour kSkin{232, 190, 150};
const TDemoColour kHair{90, 60, 30};
// The travelling clothes' jacket and the long coat, by TDemoOutfit.
struct TOutfitColours {
  const char* name;
  TDemoColour body;
  TDemoColour sleeve;
  int32_t hem;  // the lowest row the body reaches
};
// The order has to follow TDemoOutfit. The names become part of the file names, so changing one
// renames that outfit's pictures.
const TOutfitColours kOutfitColours[] = {{"wanderer", {60, 110, 160}, {50, 95, 140}, 51},
                                         {"wanderer_coat", {125, 88, 52}, {105, 72, 40}, 67}};
const TDemoColour kCollar{170, 140, 90};
const TDemoColour kTrousers{50, 50, 60};
const TDemoColour kShoes{30, 30, 30};
const TDemoColour kEyes{20, 20, 20};
const TDemoColour kMouth{150, 60, 60};
const TDemoColour kWood{120, 80, 45};
const TDemoColour kDarkWood{90, 60, 35};
const TDemoColour kBronze{110, 85, 45};

// By TDemoAnimation and TDemoDirection.
struct TAnimationKind {
  const char* name;
  int32_t frameCount;
};
// The frame count sets how many paths GetDemoFramePaths returns and thereby how many pictures are
// drawn. DrawCharacter knows walk phases 0 to 3, so more walk frames would repeat the standing
// pose.
const TAnimationKind kAnimationKinds[] = {{"walk", 4}, {"stand", 1}, {"talk", 2}};
struct TDirection {
  const char* name;
  int32_t degrees;
};
// Degrees run counter-clockwise from the right, with 90 pointing away from the viewer and 270
// toward the viewer.
const TDirection kDirections[] = {{"front", 270}, {"back", 90}, {"left", 180}, {"right", 0}};
// Where the eyes look in the frames of the idle animation.
const int32_t kLookAroundGaze[] = {-1, 0, 1, 0};

// Later shapes cover earlier ones, so the order goes from wall and floor to the furniture in front
// of them.
void DrawBackground(TDemoCanvas& canvas) {
  canvas.FillVerticalGradient(TRect(0, 0, 640, 340), {214, 196, 160}, {170, 150, 120});
  canvas.FillVerticalGradient(TRect(0, 340, 640, 140), {150, 105, 65}, {110, 75, 45});
  // Floorboard joints at rows 354, 382, 410, 438 and 466.
  for (int32_t y = 354; y < 480; y += 28) {
    canvas.FillRect(TRect(0, y, 640, 1), kDarkWood);
  }
  canvas.FillRect(TRect(0, 330, 640, 10), {110, 80, 50});
  // The window with a low sun.
  canvas.FillRect(TRect(70, 70, 180, 150), kWood);
  // The glass is set 10 pixels inside the wooden frame on each side; the sun and the crossbars
  // come after it, or the gradient would wipe them out.
  canvas.FillVerticalGradient(TRect(80, 80, 160, 130), {120, 170, 230}, {190, 220, 250});
  canvas.FillEllipse(TRect(190, 95, 30, 30), {255, 240, 180});
  canvas.FillRect(TRect(157, 80, 6, 130), kWood);
  canvas.FillRect(TRect(80, 142, 160, 6), kWood);
  canvas.FillRect(TRect(62, 220, 196, 8), kDarkWood);
  // The table the lamp stands on.
  canvas.FillRect(TRect(430, 302, 160, 12), kWood);
  canvas.FillRect(TRect(440, 314, 10, 60), kDarkWood);
  canvas.FillRect(TRect(570, 314, 10, 60), kDarkWood);
  // The workbench in the middle of the floor: its feet stand on the block
  // that the way system keeps the character out of.
  canvas.FillRect(TRect(196, 348, 8, 22), kDarkWood);
  // The far legs end at row 370 and the near ones at 410, which gives the bench its depth. The far
  // legs start two rows inside the top, which is painted over them and closes the joint.
  canvas.FillRect(TRect(288, 348, 8, 22), kDarkWood);
  canvas.FillRect(TRect(184, 336, 124, 14), kWood);
  canvas.FillRect(TRect(188, 350, 8, 60), kDarkWood);
  canvas.FillRect(TRect(296, 350, 8, 60), kDarkWood);
  canvas.FillRect(TRect(196, 380, 100, 6), kDarkWood);
}

void DrawLoadingBackground(TDemoCanvas& canvas) {
  const TSize size = kDemoLoadingBackgroundSize;
  canvas.FillVerticalGradient(TRect(0, 0, size.width, size.height), {40, 40, 90}, {150, 90, 80});
  // A lamp's warm light over the horizon.
  canvas.FillEllipse(TRect(size.width / 2 - 40, 60, 80, 80), {255, 220, 140});
  canvas.FillRect(TRect(0, 170, size.width, size.height - 170), {50, 40, 50});
  const TPoint bar = kDemoLoadingBarOffset;
  const TSize barSize = kDemoLoadingBarSize;
  // A rim two pixels wide, then the groove inside it. The groove has the offset and size of the
  // loading bar's own picture, so a full bar covers it exactly.
  canvas.FillRect(TRect(bar.x - 2, bar.y - 2, barSize.width + 4, barSize.height + 4), {200, 200, 210});
  canvas.FillRect(TRect(bar.x, bar.y, barSize.width, barSize.height), kDemoLoadingGrooveColour);
}

void DrawLoadingBar(TDemoCanvas& canvas) {
  const TSize size = kDemoLoadingBarSize;
  canvas.FillRect(TRect(0, 0, size.width, size.height), kDemoLoadingBarColour);
  canvas.FillRect(TRect(0, 0, size.width, 3), {255, 230, 160});
}

void DrawLamp(TDemoCanvas& canvas) {
  canvas.FillRect(TRect(8, 62, 24, 8), kBronze);
  canvas.FillRect(TRect(17, 40, 6, 22), kBronze);
  canvas.FillEllipse(TRect(6, 14, 28, 30), {255, 220, 120});
  canvas.FillEllipse(TRect(12, 20, 16, 18), {255, 245, 200});
  canvas.FillPolygon({{8, 16}, {32, 16}, {26, 6}, {14, 6}}, kBronze);
  canvas.FillRect(TRect(18, 2, 4, 5), kBronze);
}

// The lamp with its flame at a brightness: 0 dim to 255 bright; the halo
// grows by halo pixels around the shade.
void DrawLampFlame(TDemoCanvas& canvas, int32_t brightness, int32_t halo) {
  // Foot, stem, core and cap repeat DrawLamp's coordinates, so only the light changes between the
  // still lamp and its animations. A change to one shape belongs in both functions.
  canvas.FillRect(TRect(8, 62, 24, 8), kBronze);
  canvas.FillRect(TRect(17, 40, 6, 22), kBronze);
  // The halo moves the corner out and adds twice as much to the size, so the ellipse keeps its
  // centre: a halo of 4 gives (2, 10) with 36 x 38 pixels. Above 6 it would start left of the
  // canvas. At brightness 255 green is 211 and blue 123, so the narrowing to a byte loses nothing.
  canvas.FillEllipse(TRect(6 - halo, 14 - halo, 28 + 2 * halo, 30 + 2 * halo),
                     {255, uint8_t(180 + brightness / 8), uint8_t(60 + brightness / 4)});
  canvas.FillEllipse(TRect(12, 20, 16, 18), {255, uint8_t(200 + brightness / 6), uint8_t(120 + brightness / 3)});
  canvas.FillPolygon({{8, 16}, {32, 16}, {26, 6}, {14, 6}}, kBronze);
  canvas.FillRect(TRect(18, 2, 4, 5), kBronze);
}

// One picture of the character in the outfit. phase 0 stands; walk phases 1
// and 3 have one leg lifted (seen from the front or back) or stepping (seen
// from the side). A talking mouth is open; facing the player, the eyes look
// to the gaze side (-1 left, 1 right). The long coat reaches to the knees
// and has a collar. Facing left is drawn as facing right and mirrored.
void DrawCharacter(TDemoCanvas& canvas, TDemoOutfit outfit, TDemoDirection direction, int32_t phase, bool mouthOpen,
                   int32_t gaze = 0) {
  const TOutfitColours& colours = kOutfitColours[outfit];
  // The body starts at row 24 and includes the hem row: 51 - 23 is 28 rows, 24 to 51, and the
  // coat's 67 gives 44 rows.
  const int32_t bodyHeight = colours.hem - 23;
  const bool side = direction == eDemoLeft || direction == eDemoRight;
  // Phases 0 and 2 both give 0, so a walk passes through the standing pose between its two steps.
  const int32_t swing = phase == 1 ? 1 : (phase == 3 ? -1 : 0);
  if (side) {
    const int32_t step = 5 * swing;
    // The legs start at row 50, above the hem, and are painted before the body, which hides their
    // upper ends. In phase 1 one foot moves 5 pixels forward and the other 5 back.
    canvas.FillPolygon({{15, 50}, {21, 50}, {21 + step, 76}, {15 + step, 76}}, kTrousers);
    canvas.FillPolygon({{19, 50}, {25, 50}, {25 - step, 76}, {19 - step, 76}}, kTrousers);
    canvas.FillRect(TRect(15 + step, 76, 9, 4), kShoes);
    canvas.FillRect(TRect(19 - step, 76, 9, 4), kShoes);
    canvas.FillRect(TRect(12, 24, 16, bodyHeight), colours.body);
    // The arm swings against the first leg, 3 pixels at the hand, while the shoulder stays put.
    canvas.FillPolygon({{17, 27}, {22, 27}, {22 - 3 * swing, 46}, {17 - 3 * swing, 46}}, colours.sleeve);
  } else {
    const int32_t leftLift = phase == 1 ? 4 : 0;
    const int32_t rightLift = phase == 3 ? 4 : 0;
    // A lifted leg is shortened from 26 to 22 rows and its shoe raised by the same 4, so the two
    // stay joined at row 72.
    canvas.FillRect(TRect(13, 50, 6, 26 - leftLift), kTrousers);
    canvas.FillRect(TRect(21, 50, 6, 26 - rightLift), kTrousers);
    canvas.FillRect(TRect(12, 76 - leftLift, 8, 4), kShoes);
    canvas.FillRect(TRect(20, 76 - rightLift, 8, 4), kShoes);
    canvas.FillRect(TRect(10, 24, 20, bodyHeight), colours.body);
    canvas.FillRect(TRect(6, 26 + 2 * swing, 4, 20), colours.sleeve);
    canvas.FillRect(TRect(30, 26 - 2 * swing, 4, 20), colours.sleeve);
  }
  // The collar lies one pixel inside the body on both sides and is painted before the head, so
  // that the chin overlaps it.
  if (outfit == eDemoCoat) {
    canvas.FillRect(TRect(side ? 13 : 11, 22, side ? 14 : 18, 4), kCollar);
  }
  switch (direction) {
    case eDemoFront:
      canvas.FillEllipse(TRect(11, 3, 18, 20), kSkin);
      canvas.FillEllipse(TRect(10, 1, 20, 10), kHair);
      // Each gaze step shifts both eyes by 2 pixels: the left one is at column 13, 15 or 17 for
      // -1, 0 or 1. Other views ignore the gaze.
      canvas.FillRect(TRect(15 + 2 * gaze, 11, 2, 2), kEyes);
      canvas.FillRect(TRect(23 + 2 * gaze, 11, 2, 2), kEyes);
      if (mouthOpen) {
        canvas.FillEllipse(TRect(17, 16, 6, 4), kMouth);
      } else {
        canvas.FillRect(TRect(17, 17, 6, 1), kMouth);
      }
      break;
    case eDemoBack:
      canvas.FillEllipse(TRect(11, 3, 18, 20), kHair);
      break;
    case eDemoLeft:
    case eDemoRight:
      canvas.FillEllipse(TRect(11, 3, 18, 20), kSkin);
      canvas.FillEllipse(TRect(10, 1, 14, 14), kHair);
      canvas.FillRect(TRect(24, 11, 2, 2), kEyes);
      canvas.FillRect(TRect(28, 12, 2, 3), kSkin);
      if (mouthOpen) {
        canvas.FillEllipse(TRect(23, 16, 4, 4), kMouth);
      } else {
        canvas.FillRect(TRect(22, 17, 5, 1), kMouth);
      }
      break;
  }
  // Has to come last, since it flips the whole canvas; anything painted afterwards would face the
  // wrong way.
  if (direction == eDemoLeft) {
    canvas.MirrorHorizontally();
  }
}

// The path is appended only after the file was written, so after a failure paths still lists just
// the pictures that succeeded.
bool Write(const TDemoCanvas& canvas, const wxFileName& directory, const wxString& path, std::vector<wxString>& paths) {
  wxFileName target(path);
  target.MakeAbsolute(directory.GetFullPath());
  if (!canvas.WritePNG(target)) {
    return false;
  }
  paths.push_back(path);
  return true;
}

}  // namespace

int32_t GetDemoDirectionDegrees(TDemoDirection direction) { return kDirections[direction].degrees; }

const char* GetDemoDirectionName(TDemoDirection direction) { return kDirections[direction].name; }

// Only walking left has no pictures of its own. Standing and talking to the left do get files,
// which DrawCharacter mirrors while painting.
bool IsDemoMirroredAnimation(TDemoAnimation animation, TDemoDirection direction) {
  return animation == eDemoWalk && direction == eDemoLeft;
}

// Empty for the mirrored walk, so callers must cope with no frames. Otherwise numbers start at 1:
// the coat talking to the front gives pictures/wanderer_coat_talk_front_1.png and the same with 2.
std::vector<wxString> GetDemoFramePaths(TDemoOutfit outfit, TDemoAnimation animation, TDemoDirection direction) {
  std::vector<wxString> paths;
  if (IsDemoMirroredAnimation(animation, direction)) {
    return paths;
  }
  const TAnimationKind& kind = kAnimationKinds[animation];
  for (int32_t frame = 1; frame <= kind.frameCount; ++frame) {
    paths.push_back(wxString::Format("pictures/%s_%s_%s_%d.png", kOutfitColours[outfit].name, kind.name,
                                     kDirections[direction].name, frame));
  }
  return paths;
}

std::vector<wxString> GetDemoLookAroundFramePaths(TDemoOutfit outfit) {
  std::vector<wxString> paths;
  for (int32_t frame = 1; frame <= int32_t(std::size(kLookAroundGaze)); ++frame) {
    paths.push_back(wxString::Format("pictures/%s_look_around_%d.png", kOutfitColours[outfit].name, frame));
  }
  return paths;
}

// The number goes into the name as given. WriteDemoPictures counts lamp frames from 0, unlike the
// character's frames, which start at 1.
wxString GetDemoFlickerFramePath(int32_t frame) { return wxString::Format("pictures/lamp_flicker_%d.png", frame); }

wxString GetDemoGlowFramePath(int32_t frame) { return wxString::Format("pictures/lamp_glow_%d.png", frame); }

bool WriteDemoPictures(const wxFileName& directory, TDemoFont& font, std::vector<wxString>& paths) {
  wxFileName pictures(directory.GetFullPath(), "");
  pictures.AppendDir("pictures");
  // With the full flag, parents are created as well and an existing directory counts as success,
  // so the demo can be written again over an earlier one.
  if (!pictures.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    wxLogError("Cannot create the directory '%s'.", pictures.GetFullPath());
    return false;
  }
  TDemoCanvas background(kBackgroundSize.width, kBackgroundSize.height);
  DrawBackground(background);
  TDemoCanvas lamp(kDemoLampSize.width, kDemoLampSize.height);
  DrawLamp(lamp);
  const TSize sheetSize = GetDemoFontSheetSize();
  TDemoCanvas sheet(sheetSize.width, sheetSize.height);
  DrawDemoFont(sheet, font);
  const TSize subtitleSheetSize = GetDemoSubtitleFontSheetSize();
  TDemoCanvas subtitleSheet(subtitleSheetSize.width, subtitleSheetSize.height);
  DrawDemoSubtitleFont(subtitleSheet, font);
  TDemoCanvas loading(kDemoLoadingBackgroundSize.width, kDemoLoadingBackgroundSize.height);
  DrawLoadingBackground(loading);
  TDemoCanvas loadingBar(kDemoLoadingBarSize.width, kDemoLoadingBarSize.height);
  DrawLoadingBar(loadingBar);
  if (!Write(loading, directory, kDemoLoadingBackgroundPath, paths) ||
      !Write(loadingBar, directory, kDemoLoadingBarPath, paths)) {
    return false;
  }
  if (!Write(background, directory, kDemoBackgroundPath, paths) || !Write(lamp, directory, kDemoLampPath, paths) ||
      !Write(sheet, directory, kDemoFontPath, paths) ||
      !Write(subtitleSheet, directory, kDemoSubtitleFontPath, paths)) {
    return false;
  }
  // Uneven steps between bright and dim make the flame flicker. The array's length is the frame
  // constant: a larger one would add frames of brightness 0, a smaller one would not compile.
  const int32_t flicker[kDemoFlickerFrames] = {255, 150, 220, 90};
  for (int32_t i = 0; i < kDemoFlickerFrames; ++i) {
    TDemoCanvas frame(kDemoLampSize.width, kDemoLampSize.height);
    DrawLampFlame(frame, flicker[i], 0);
    if (!Write(frame, directory, GetDemoFlickerFramePath(i), paths)) {
      return false;
    }
  }
  for (int32_t i = 0; i < kDemoGlowFrames; ++i) {
    TDemoCanvas frame(kDemoLampSize.width, kDemoLampSize.height);
    // The halo is 2 in the first glow frame and grows by 2 with each further one, so even the
    // first is larger than the still lamp's shade.
    DrawLampFlame(frame, 255, 2 * (i + 1));
    if (!Write(frame, directory, GetDemoGlowFramePath(i), paths)) {
      return false;
    }
  }
  TDemoCanvas particles(2 * kDemoParticleCell, 2 * kDemoParticleCell);
  DrawDemoParticleSheet(particles);
  if (!Write(particles, directory, kDemoParticlePath, paths)) {
    return false;
  }
  for (TDemoOutfit outfit : kDemoOutfits) {
    for (TDemoAnimation animation : kDemoAnimations) {
      for (TDemoDirection direction : kDemoDirections) {
        const std::vector<wxString> frames = GetDemoFramePaths(outfit, animation, direction);
        // For the mirrored walk the list is empty and nothing is drawn or written.
        for (size_t i = 0; i < frames.size(); ++i) {
          TDemoCanvas frame(kFrameSize.width, kFrameSize.height);
          // For walking the frame index is the phase; other animations stand still. Talking
          // differs only in its second frame, where the mouth is open.
          const int32_t phase = animation == eDemoWalk ? int32_t(i) : 0;
          DrawCharacter(frame, outfit, direction, phase, animation == eDemoTalk && i == 1);
          if (!Write(frame, directory, frames[i], paths)) {
            return false;
          }
        }
      }
    }
    const std::vector<wxString> frames = GetDemoLookAroundFramePaths(outfit);
    // The list has one path for each entry of kLookAroundGaze, which keeps the index below within
    // the array.
    for (size_t i = 0; i < frames.size(); ++i) {
      TDemoCanvas frame(kFrameSize.width, kFrameSize.height);
      DrawCharacter(frame, outfit, eDemoFront, 0, false, kLookAroundGaze[i]);
      if (!Write(frame, directory, frames[i], paths)) {
        return false;
      }
    }
  }
  return true;
}
