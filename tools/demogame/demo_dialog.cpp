/*
 * Makes the Gardener twice over: once as PNG files and once as game records that refer to those
 * files. The two public functions do not call each other; they meet only in the path constants of
 * the header, which one writes to and the other passes through pathOf. The font handed to
 * AddDemoGardener must already hold its alphabet and rectangles, because WriteDemoDialogPictures
 * fills only a private copy. The dialog's action finds the key by its name, so the garden, which
 * creates that item, has to be built first.
 */
#include "demo_dialog.h"

#include "data/narravelle_object.h"
#include "data/value.h"
#include "demo_canvas.h"
#include "demo_model.h"
#include "demo_project.h"
#include "demo_sounds.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>

namespace {

// Execution type of an action that a command starts once the character
// stands at the element.
// Action-part commands.
constexpr int32_t kChimeVolume = 80;
// 'Give or take an item': 0 gives; the flag scrolls the inventory to it.
constexpr int32_t kGiveItem = 0;
constexpr int32_t kScrollToItem = 1;
// Return mode of the dialog part that ends the talk.
constexpr int32_t kDialogReturnToEnd = 2;

constexpr TSize kGardenerSize = kDemoGardenerSize;
constexpr TPoint kGardenerFootPoint = kDemoGardenerFootPoint;
constexpr TPoint kGardenerPosition = kDemoGardenerPosition;
// Serves both as the facing of his place by the wall and as the direction of the figure's waving
// animation, so the two stay equal.
constexpr int32_t kGardenerDirection = 270;
// Each apron list gets one animation for each of these. DirectionalAnimation compares them for
// equality, so a value such as 360 would not match a stored 0.
constexpr int32_t kDirections[] = {0, 90, 180, 270};
// With two talk frames, opening and closing the mouth once takes 360 ms.
constexpr int32_t kTalkFrameDelayMs = 180;

// The triangles in DrawArrow use fixed heights that reach down to y 13, so a lower box needs new
// triangle points as well.
constexpr TSize kArrowSize{20, 16};
constexpr int32_t kDialogLineSpacing = 4;

// Only red, green and blue are used; the alpha comes from the pixel being recoloured.
const TDemoColour kHighlight{255, 210, 90};
// The fourth value is alpha: 200 of 255 leaves the band about 78 percent opaque.
const TDemoColour kBand{25, 20, 30, 200};
const TDemoColour kBandEdge{120, 100, 70};
const TDemoColour kArrow{170, 150, 120};
const TDemoColour kArrowHovered{255, 220, 120};
const TDemoColour kSkin{225, 185, 150};
const TDemoColour kHat{170, 140, 70};
const TDemoColour kApron{70, 120, 60};
const TDemoColour kShirt{200, 200, 190};
const TDemoColour kBoots{60, 45, 35};

// Resolves the path against directory, not against the process's working directory:
// pictures/dialog_up.png under /out becomes /out/pictures/dialog_up.png.
wxFileName InDirectory(const wxFileName& directory, const wxString& relativePath) {
  wxFileName target(relativePath);
  target.MakeAbsolute(directory.GetFullPath());
  return target;
}

// Appends the path only after the file was written, so paths never names a picture that failed
// here. It keeps the relative form, not the resolved one.
bool Write(const TDemoCanvas& canvas, const wxFileName& directory, const wxString& path, std::vector<wxString>& paths) {
  if (!canvas.WritePNG(InDirectory(directory, path))) {
    return false;
  }
  paths.push_back(path);
  return true;
}

// The Gardener from the front: straw hat, shirt, green apron, boots; mouth
// open when talking.
void DrawGardener(TDemoCanvas& canvas, bool mouthOpen) {
  // Later shapes cover earlier ones, so the order matters from here on. The boots span x 12 to 28
  // and end at y 78, which puts the middle of their soles on the foot point (20, 78). Moving them
  // means moving kDemoGardenerFootPoint too.
  canvas.FillRect(TRect(12, 66, 7, 12), kBoots);
  canvas.FillRect(TRect(21, 66, 7, 12), kBoots);
  // The shirt and apron end at y 68 and so cover the top two rows of the boots, leaving no gap at
  // the waistline of the legs.
  canvas.FillRect(TRect(8, 26, 24, 42), kShirt);
  canvas.FillRect(TRect(11, 34, 18, 34), kApron);
  canvas.FillRect(TRect(3, 28, 5, 26), kShirt);
  canvas.FillRect(TRect(32, 28, 5, 26), kShirt);
  canvas.FillEllipse(TRect(11, 8, 18, 20), kSkin);
  // The brim is drawn over the face and ends at y 13, just above the eyes at y 15.
  canvas.FillEllipse(TRect(2, 4, 36, 9), kHat);
  canvas.FillRect(TRect(12, 0, 16, 8), kHat);
  canvas.FillRect(TRect(15, 15, 2, 2), kBoots);
  canvas.FillRect(TRect(23, 15, 2, 2), kBoots);
  // Only the height of the mouth changes between frames; its top edge stays at y 21, so nothing
  // else jumps while he talks.
  canvas.FillRect(TRect(17, 21, 6, mouthOpen ? 4 : 1), TDemoColour{120, 50, 50});
}

// An arrow in a box, pointing up or down.
void DrawArrow(TDemoCanvas& canvas, bool up, const TDemoColour& colour) {
  // Fills the whole box in the edge colour first; the band colour, inset by one pixel on each
  // side, then leaves a frame one pixel wide.
  canvas.FillRect(TRect(0, 0, kArrowSize.width, kArrowSize.height), kBandEdge);
  canvas.FillRect(TRect(1, 1, kArrowSize.width - 2, kArrowSize.height - 2), kBand);
  const int32_t w = kArrowSize.width;
  if (up) {
    // For the width 20 the tip is at (10, 3) and the base runs from x 4 to x 16 at y 12.
    canvas.FillPolygon({{w / 2, 3}, {w - 4, 12}, {4, 12}}, colour);
  } else {
    canvas.FillPolygon({{4, 4}, {w - 4, 4}, {w / 2, 13}}, colour);
  }
}

// The animation of the outfit's list facing the direction, made when missing.
TNarravelleObject DirectionalAnimation(TNarravelleGame& game, TNarravelleObject& outfit, int32_t listField,
                                       int32_t direction) {
  TObjectList animations;
  // Looks through the existing animations first, because a new outfit already comes with some;
  // creating blindly would give one direction two animations in the same list. The first match in
  // stored order wins.
  outfit.GetLinkedObjects(listField, kSortStored, animations);
  for (auto& animation : animations) {
    if (animation->GetInt(kAnimationFieldDirection) == direction) {
      return *animation;
    }
  }
  TNarravelleObject animation =
      CreateNamed(game, kTableAnimations, outfit, listField, wxString::Format("Facing %d", direction));
  // Without the direction a later call for the same list would not find this animation and would
  // create another.
  animation.SetInt(kAnimationFieldDirection, direction, kSetModeChanged);
  return animation;
}

// He stands and walks in his standing frame and talks in two frames,
// whichever way he faces.
void SetUpGardenerOutfit(TNarravelleGame& game, TNarravelleObject& outfit, const TDemoPathMap& pathOf) {
  outfit.SetName("Apron");
  // All three lists are described as data so that one loop can fill them. Walking and standing
  // have a single frame, so their delay of 400 has no visible effect; only talking alternates
  // between pictures.
  const struct {
    int32_t field;
    std::vector<const char*> frames;
    int32_t delay;
  } lists[] = {
      {kOutfitFieldWalkAnimations, {kDemoGardenerStandPath}, 400},
      {kOutfitFieldStandingAnimations, {kDemoGardenerStandPath}, 400},
      {kOutfitFieldTalkAnimations, {kDemoGardenerTalkPaths[0], kDemoGardenerTalkPaths[1]}, kTalkFrameDelayMs},
  };
  for (const auto& list : lists) {
    // There is one front view only, so all four directions get the same frames: three lists by
    // four directions make twelve animations.
    for (int32_t direction : kDirections) {
      TNarravelleObject animation = DirectionalAnimation(game, outfit, list.field, direction);
      TSpriteList frames;
      for (const char* path : list.frames) {
        frames.push_back(MakeSprite(pathOf, path, TPoint(0, 0)));
      }
      animation.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
      animation.SetInt(kAnimationFieldFrameDelay, list.delay, kSetModeChanged);
      // Zero loops lets the animation repeat without end, as with the swaying tree in the garden.
      animation.SetInt(kAnimationFieldLoops, 0, kSetModeChanged);
      // Puts the foot point of the frame on the character's position. At (560, 440) the 40 x 80
      // frame therefore covers x 540 to 580 and y 362 to 442 when drawn unscaled.
      animation.SetPoint(kAnimationFieldOffset, kGardenerFootPoint, kSetModeChanged);
    }
  }
}

// The figure's look: seen slightly from above, lit from the front left, three
// toon levels with a dark contour and a soft shadow.
constexpr int32_t kFigureScale = 18;
constexpr int32_t kFigureCameraHeightOffset = 10;
constexpr int32_t kFigureCameraPitch = 15;
constexpr float kFigureLight[3] = {-1.0f, 1.0f, 2.0f};
// Ambient and diffuse are greys, so the order of the colour channels does not matter. Per channel
// they add up to 64 + 192 = 256, about full brightness where the light falls straight on.
constexpr int32_t kFigureAmbientColour = 0x404040;
constexpr int32_t kFigureDiffuseColour = 0xC0C0C0;
constexpr int32_t kFigureToonLevels = 3;
constexpr int32_t kFigureContourColour = 0x202020;
constexpr int32_t kFigureContourWidth = 15;  // tenths of a pixel
constexpr int32_t kFigureShadowTranslucency = 40;
// He waves on the model's first animation, at its own pace.
constexpr int32_t kWaveModelAnimation = 0;
// At this rate one tick of the model's animation lasts one millisecond.
constexpr int32_t kWaveTicksPerSecond = 1000;

// His second outfit, the 3D figure with its texture, for a part or a script
// to put on him: the model turns to every direction itself, so one standing
// animation waving is all it needs (the frameless walk and standing
// animations a new outfit comes with go).
void AddFigureOutfit(TNarravelleGame& game, TNarravelleObject& gardener, const TDemoPathMap& pathOf) {
  // AddDemoGardener finds this outfit again by its name, so the text must be the same in both
  // places.
  TNarravelleObject outfit = CreateNamed(game, kTableOutfits, gardener, kCharacterFieldOutfits, "Green jacket");
  outfit.SetPath(kOutfitFieldModelFile, pathOf(kDemoModelPath), kSetModeChanged);
  // SetValue receives a pointer together with a type tag; the object must be a TPathList to fit
  // eValuePathList, even for a single texture.
  const TPathList textures = {pathOf(kDemoModelTexturePath)};
  outfit.SetValue(kOutfitFieldModelTextures, &textures, eValuePathList, kSetModeChanged);
  outfit.SetInt(kOutfitFieldModelScale, kFigureScale, kSetModeChanged);
  outfit.SetInt(kOutfitFieldCameraHeightOffset, kFigureCameraHeightOffset, kSetModeChanged);
  outfit.SetInt(kOutfitFieldCameraPitch, kFigureCameraPitch, kSetModeChanged);
  outfit.SetFloat(kOutfitFieldLightX, kFigureLight[0], kSetModeChanged);
  outfit.SetFloat(kOutfitFieldLightY, kFigureLight[1], kSetModeChanged);
  outfit.SetFloat(kOutfitFieldLightZ, kFigureLight[2], kSetModeChanged);
  outfit.SetInt(kOutfitFieldAmbientColour, kFigureAmbientColour, kSetModeChanged);
  outfit.SetInt(kOutfitFieldDiffuseColour, kFigureDiffuseColour, kSetModeChanged);
  outfit.SetBool(kOutfitFieldToonShading, true, kSetModeChanged);
  outfit.SetInt(kOutfitFieldToonLevels, kFigureToonLevels, kSetModeChanged);
  outfit.SetBool(kOutfitFieldContour, true, kSetModeChanged);
  outfit.SetInt(kOutfitFieldContourColour, kFigureContourColour, kSetModeChanged);
  outfit.SetInt(kOutfitFieldContourWidth, kFigureContourWidth, kSetModeChanged);
  outfit.SetBool(kOutfitFieldShadow, true, kSetModeChanged);
  outfit.SetInt(kOutfitFieldShadowTranslucency, kFigureShadowTranslucency, kSetModeChanged);
  // Has to come before the waving animation is created, since emptying the standing list
  // afterwards would drop that one too.
  for (const int32_t list : {kOutfitFieldWalkAnimations, kOutfitFieldStandingAnimations}) {
    outfit.SetLinkedObjects(list, TObjectList(), false);
  }
  TNarravelleObject wave = CreateNamed(game, kTableAnimations, outfit, kOutfitFieldStandingAnimations, "Waving");
  wave.SetInt(kAnimationFieldDirection, kGardenerDirection, kSetModeChanged);
  wave.SetInt(kAnimationFieldLoops, 0, kSetModeChanged);
  wave.SetInt(kAnimationFieldModelAnimation, kWaveModelAnimation, kSetModeChanged);
  wave.SetInt(kAnimationFieldTicksPerSecond, kWaveTicksPerSecond, kSetModeChanged);
}

// A Texts record owned by the record's field, made when missing, with the
// text in the language.
TNarravelleObject OwnText(TNarravelleGame& game, TNarravelleObject& record, int32_t field,
                          const TNarravelleObject& language, const wxString& content) {
  // Reuses a text the record already has, so setting a field twice changes the content instead of
  // creating a second record. An empty object here means that the field has no text yet.
  TNarravelleObject text = record.GetLinkedObject(field);
  if (text.IsEmpty()) {
    text = game.CreateObject(kTableTexts, record, field);
  }
  SetText(text, language, content);
  return text;
}

// Adds one entry to the dialog: the line the player picks, which also names the part, and the
// Gardener's answer, each in a text owned by the part. The entry is available from the start. The
// part is returned so that callers can go on to set what differs, such as offering it once or
// where the talk returns to.
TNarravelleObject AddDialogPart(TNarravelleGame& game, TNarravelleObject& dialog, const TNarravelleObject& language,
                                const wxString& line, const wxString& answer) {
  TNarravelleObject part = CreateNamed(game, kTableDialogParts, dialog, kDialogFieldParts, line);
  part.SetBool(kDialogPartFieldAvailable, true, kSetModeChanged);
  OwnText(game, part, kDialogPartFieldText, language, line);
  OwnText(game, part, kDialogPartFieldAnswerText, language, answer);
  return part;
}

// The Gardener's dialog: who he is (once), the key (once, his action gives
// it to the Wanderer with a chime) and goodbye (ends the talk).
TNarravelleObject SetUpChat(TNarravelleGame& game, TNarravelleObject& gardener, TNarravelleObject& wanderer,
                            const TNarravelleObject& language, const TDemoPathMap& pathOf) {
  TNarravelleObject chat = CreateNamed(game, kTableDialogs, gardener, kCharacterFieldDialogs, "Chat");
  AddDialogPart(game, chat, language, "Who are you?",
                "I keep the garden behind<br/>this workshop.<p1>And the key to its chest.")
      .SetBool(kDialogPartFieldOnce, true, kSetModeChanged);

  TNarravelleObject borrow =
      AddDialogPart(game, chat, language, "Could I borrow the key?", "Here, take it. Mind you bring it back.");
  borrow.SetBool(kDialogPartFieldOnce, true, kSetModeChanged);
  TNarravelleObject give = CreateNamed(game, kTableActions, borrow, kDialogPartFieldAction, "Give the key");
  TNarravelleObject key;
  // Depends on the item named Key that SetUpKey creates in the garden. Renaming it there, or
  // adding the Gardener before the garden, would leave this lookup without its record.
  game.GetObjectByName("Key", kTableObjects, key);
  TNarravelleObject part = AddDemoPart(game, give, kPartGiveItem);
  // The first object is the item and the second the character who receives it; the two numbers
  // below choose giving over taking and the scrolling of the inventory.
  part.SetLink(kActionPartFieldObject1, key, false);
  part.SetLink(kActionPartFieldObject2, wanderer, false);
  part.SetInt(kActionPartFieldInt1, kGiveItem, kSetModeChanged);
  part.SetInt(kActionPartFieldInt2, kScrollToItem, kSetModeChanged);
  TNarravelleObject chime = AddDemoPart(game, give, kPartPlaySound);
  chime.SetPath(kActionPartFieldPath, pathOf(kDemoChimePath), kSetModeChanged);
  chime.SetInt(kActionPartFieldInt1, kChimeVolume, kSetModeChanged);

  // Not limited to once, so it is still offered when the other two entries are used up, and the
  // player can then still end the talk.
  AddDialogPart(game, chat, language, "Goodbye", "Mind the flower bed out there.")
      .SetInt(kDialogPartFieldReturnTo, kDialogReturnToEnd, kSetModeChanged);
  return chat;
}

// The Wanderer's dialogs: a band at the bottom, the arrows at its right.
void SetUpDialogLayout(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& wanderer,
                       const TDemoFont& font, const TNarravelleObject& lettering, const TDemoPathMap& pathOf) {
  TNarravelleObject highlight = CreateNamed(game, kTableFonts, gameObject, kGameFieldFonts, "Highlighted lettering");
  // Copies the plain lettering's values first; done after the lines below, it would put the plain
  // picture back over the highlighted one.
  highlight.CopyValues(lettering, false);
  highlight.SetSprite(kFontFieldPicture, MakeSprite(pathOf, kDemoHighlightFontPath, TPoint(0, 0)), kSetModeChanged);
  // The recoloured sheet has the same layout as the plain one, so the same alphabet and rectangles
  // fit it. A hovered entry thus keeps its width and does not shift.
  highlight.SetString(kFontFieldAlphabet, font.alphabet, kSetModeChanged);
  highlight.SetRectList(kFontFieldRects, font.rects, kSetModeChanged);
  wanderer.SetLink(kCharacterFieldDialogHighlightFont, highlight, false);
  wanderer.SetLink(kCharacterFieldDialogFont, lettering, false);
  wanderer.SetRect(kCharacterFieldDialogRect, kDemoDialogArea, kSetModeChanged);
  wanderer.SetInt(kCharacterFieldDialogLineSpacing, kDialogLineSpacing, kSetModeChanged);
  const TRect& area = kDemoDialogArea;
  // The arrows stand 4 pixels right of the text area: 10 + 600 + 4 = 614, and with their width of
  // 20 they end at 634, inside the 640 pixels of the screen.
  const int32_t arrowX = area.x + area.width + 4;
  const TPoint up(arrowX, area.y);
  // Aligns the lower edge of the arrow with that of the area: 398 + 76 - 16 = 458, ending at y
  // 474.
  const TPoint down(arrowX, area.y + area.height - kArrowSize.height);
  wanderer.SetSprite(kCharacterFieldDialogUpHovered, MakeSprite(pathOf, kDemoDialogUpHoveredPath, up), kSetModeChanged);
  wanderer.SetSprite(kCharacterFieldDialogUp, MakeSprite(pathOf, kDemoDialogUpPath, up), kSetModeChanged);
  wanderer.SetSprite(kCharacterFieldDialogDownHovered, MakeSprite(pathOf, kDemoDialogDownHoveredPath, down),
                     kSetModeChanged);
  wanderer.SetSprite(kCharacterFieldDialogDown, MakeSprite(pathOf, kDemoDialogDownPath, down), kSetModeChanged);
  // The 6 is half of the 12 pixels by which the background picture is taller than the area; change
  // both together.
  wanderer.SetSprite(kCharacterFieldDialogBackground,
                     MakeSprite(pathOf, kDemoDialogBackgroundPath, TPoint(0, area.y - 6)), kSetModeChanged);
}

}  // namespace

// Draws all canvases before it writes the first file. The pixels depend only on constants and the
// built-in glyphs, not on what font contains.
bool WriteDemoDialogPictures(const wxFileName& directory, const TDemoFont& font, std::vector<wxString>& paths) {
  // The lettering again, every inked pixel in the highlight colour.
  TDemoFont copy = font;
  const TSize sheetSize = GetDemoFontSheetSize();
  TDemoCanvas sheet(sheetSize.width, sheetSize.height);
  // DrawDemoFont refills the alphabet and rectangles of the font it is given, hence the copy; the
  // caller's font stays unchanged.
  DrawDemoFont(sheet, copy);
  for (int32_t y = 0; y < sheet.GetHeight(); ++y) {
    for (int32_t x = 0; x < sheet.GetWidth(); ++x) {
      TDemoColour pixel = sheet.GetPixel(x, y);
      // Tests alpha alone, so the letters' dark shadow takes the highlight colour along with the
      // ink, while unpainted pixels stay transparent.
      if (pixel.alpha != 0) {
        sheet.SetPixel(x, y, TDemoColour{kHighlight.red, kHighlight.green, kHighlight.blue, pixel.alpha});
      }
    }
  }
  // As wide as the screen and 76 + 12 = 88 pixels high. Placed at y 392, it reaches exactly to the
  // bottom at 480.
  TDemoCanvas background(640, kDemoDialogArea.height + 12);
  background.FillRect(TRect(0, 0, background.GetWidth(), background.GetHeight()), kBand);
  background.FillRect(TRect(0, 0, background.GetWidth(), 2), kBandEdge);
  TDemoCanvas up(kArrowSize.width, kArrowSize.height);
  DrawArrow(up, true, kArrow);
  TDemoCanvas upHovered(kArrowSize.width, kArrowSize.height);
  DrawArrow(upHovered, true, kArrowHovered);
  TDemoCanvas down(kArrowSize.width, kArrowSize.height);
  DrawArrow(down, false, kArrow);
  TDemoCanvas downHovered(kArrowSize.width, kArrowSize.height);
  DrawArrow(downHovered, false, kArrowHovered);
  TDemoCanvas stand(kGardenerSize.width, kGardenerSize.height);
  DrawGardener(stand, false);
  TDemoCanvas talk(kGardenerSize.width, kGardenerSize.height);
  DrawGardener(talk, true);
  // The chain stops at the first picture that fails; those written before it stay on disk and in
  // paths. The closed-mouth drawing is written twice, as the standing frame and as the first talk
  // frame, so each path has its own file.
  return Write(sheet, directory, kDemoHighlightFontPath, paths) &&
         Write(background, directory, kDemoDialogBackgroundPath, paths) &&
         Write(up, directory, kDemoDialogUpPath, paths) &&
         Write(upHovered, directory, kDemoDialogUpHoveredPath, paths) &&
         Write(down, directory, kDemoDialogDownPath, paths) &&
         Write(downHovered, directory, kDemoDialogDownHoveredPath, paths) &&
         Write(stand, directory, kDemoGardenerStandPath, paths) &&
         Write(stand, directory, kDemoGardenerTalkPaths[0], paths) &&
         Write(talk, directory, kDemoGardenerTalkPaths[1], paths);
}

// Creates each record before the links that need it: the place before the character's start, the
// outfits and the chat before the action that uses them. The lettering and the use command are
// only linked, so they must exist already.
void AddDemoGardener(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& scene,
                     TNarravelleObject& wanderer, const TNarravelleObject& language, const TDemoFont& font,
                     const TNarravelleObject& lettering, const TNarravelleObject& use, const TDemoPathMap& pathOf) {
  TNarravelleObject place = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "By the wall");
  place.SetPoint(kObjectFieldPosition, kGardenerPosition, kSetModeChanged);
  place.SetInt(kObjectFieldDirection, kGardenerDirection, kSetModeChanged);

  TNarravelleObject gardener = CreateNamed(game, kTableCharacters, gameObject, kGameFieldCharacters, "Gardener");
  // Relies on a new character coming with its name text and its first outfit; both are fetched
  // here and not created.
  SetText(gardener.GetLinkedObject(kCharacterFieldNameText), language, "gardener");
  TNarravelleObject outfit = gardener.GetLinkedObject(kCharacterFieldOutfit);
  SetUpGardenerOutfit(game, outfit, pathOf);
  AddFigureOutfit(game, gardener, pathOf);
  gardener.SetLink(kCharacterFieldFont, lettering, false);
  gardener.SetLink(kCharacterFieldStartObject, place, false);

  const TNarravelleObject chat = SetUpChat(game, gardener, wanderer, language, pathOf);
  TNarravelleObject talk = CreateNamed(game, kTableActions, gardener, kCharacterFieldActions, "Talk to the gardener");
  talk.SetInt(kActionFieldExecutionType, eExecutionTypeActionCommand, kSetModeChanged);
  talk.SetLink(kActionFieldCommand, use, false);
  // For the talk he stands as his 3D figure.
  TNarravelleObject jacket;
  // AddFigureOutfit returns nothing, so the outfit is looked up by name, which works only after
  // that call.
  gardener.FindLinkedObject("Green jacket", kCharacterFieldOutfits, jacket);
  // The change of outfit is added before the start of the dialog, so that he wears the jacket when
  // the talk opens.
  TNarravelleObject dress = AddDemoPart(game, talk, kPartChangeOutfit);
  dress.SetLink(kActionPartFieldObject1, jacket, false);
  TNarravelleObject start = AddDemoPart(game, talk, kPartStartDialog);
  start.SetLink(kActionPartFieldObject1, chat, false);

  SetUpDialogLayout(game, gameObject, wanderer, font, lettering, pathOf);
}
