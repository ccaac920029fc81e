// The project version update: objects without pictures or places, random values, scroll margins, mirrored animations,
// the sorted outfit animations, and the order of all conversion steps.
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "schema/version_update_steps.h"

#include <cstdint>

#include <wx/log.h>
#include <wx/string.h>

namespace {

// The oldest project version the update can convert.
constexpr int32_t kOldestConvertibleVersion = 99;

// Scroll margins when the game has no resolution.
constexpr int32_t kDefaultScrollMarginX = 100;
constexpr int32_t kDefaultScrollMarginY = 30;

// How many ancestors name an animation in the self-mirroring warning.
constexpr int32_t kQualifiedNameLevels = 3;

const int32_t kOutfitAnimationLists[] = {kOutfitFieldWalkAnimations, kOutfitFieldTalkAnimations,
                                         kOutfitFieldStandingAnimations};

bool LessByDirection(const TNarravelleObject& a, const TNarravelleObject& b) {
  int32_t directionA = a.GetInt(kAnimationFieldDirection);
  int32_t directionB = b.GetInt(kAnimationFieldDirection);
  if (directionA != directionB) {
    return directionA < directionB;
  }
  return a.GetSortIndex() < b.GetSortIndex();
}

// An object whose picture record names no picture has no picture at all.
void RemoveEmptySprite(TNarravelle& game, TTObject& object) {
  TNarravelleObject sprite = object.GetLinkedObject(kObjectFieldSprite);
  if (sprite.IsEmpty() || !sprite.GetSprite(kSpriteFieldSprite).IsEmpty()) {
    return;
  }
  game.DeleteObject(sprite);
  object.ClearLink(kObjectFieldSprite, false);
}

// An object that is not an item and has no position gets the first point of
// its scene's current way system, so a character can walk to it. Objects
// outside scenes (held by the game itself) have no way system.
void PlaceOnFirstWayPoint(TTObject& object) {
  if (object.GetBool(kObjectFieldIsItem) || object.GetPoint(kObjectFieldPosition) != TPoint(-1, -1)) {
    return;
  }
  TNarravelleObject scene = object.GetParent();
  if (scene.GetId().tableId != kTableScenes) {
    return;
  }
  TNarravelleObject waySystem = scene.GetLinkedObject(kSceneFieldWaySystem);
  TObjectList points;
  if (!waySystem.GetLinkedObjects(kWaySystemFieldPoints, kSortStored, points)) {
    return;
  }
  object.SetPoint(kObjectFieldPosition, points[0].GetPoint(kPointFieldPosition), kSetModeChanged);
}

void UpdateObjects(TNarravelle& game) {
  TObjectList objects;
  game.GetObjects(kTableObjects, objects, false);
  for (const auto& entry : objects) {
    TTObject object(entry.get());
    RemoveEmptySprite(game, object);
    PlaceOnFirstWayPoint(object);
  }
}

void DrawRandomValues(TNarravelle& game) {
  TObjectList values;
  game.GetObjects(kTableValues, values, false);
  for (const auto& entry : values) {
    TTValue value(entry.get());
    if (value.GetBool(kValueFieldRandom)) {
      value.SetRandomValue(value.GetInt(kValueFieldMin), value.GetInt(kValueFieldMax));
    }
  }
}

// The margins follow the resolution on every load, whatever the file held.
void SetScrollMargins(TNarravelleObject& gameObject) {
  const TPoint resolution = gameObject.GetPoint(kGameFieldResolution);
  int32_t marginX = kDefaultScrollMarginX;
  int32_t marginY = kDefaultScrollMarginY;
  if (resolution.x >= 1 && resolution.y >= 1) {
    marginX = resolution.x / 6;
    marginY = resolution.y >> 4;
  }
  gameObject.SetInt(kGameFieldScrollMarginX, marginX, kSetModeQuiet);
  gameObject.SetInt(kGameFieldScrollMarginY, marginY, kSetModeQuiet);
}

// A mirrored animation is stored as a link to the animation it mirrors; it
// takes that animation's values and frames, keeps its own direction, and
// draws every frame mirrored.
void RebuildMirroredAnimations(TNarravelle& game) {
  TObjectList animations;
  game.GetObjects(kTableAnimations, animations, false);
  for (const auto& entry : animations) {
    TTAnimation animation(entry.get());
    TNarravelleObject mirrored = animation.GetLinkedObject(kAnimationFieldMirrorOf);
    if (mirrored.IsEmpty()) {
      continue;
    }
    if (mirrored == animation) {
      // Rebuilding it from itself would drop its own frames.
      wxLogWarning("The animation '%s' (id: %d) mirrors itself.", animation.GetQualifiedName(kQualifiedNameLevels),
                   animation.GetId().objectId);
      continue;
    }
    const int32_t direction = animation.GetInt(kAnimationFieldDirection);
    animation.CopyValues(mirrored, false);
    animation.SetInt(kAnimationFieldDirection, direction, kSetModeChanged);
    animation.SetFramesMirrored(true);
    TObjectList frames;
    mirrored.GetSortedLinkedObjects(kAnimationFieldFrameRecords, frames);
    animation.SetLinkedObjects(kAnimationFieldFrameRecords, frames, true);
  }
}

// Keeps the container's link records in one batch while it lives: the
// update changes many links, and each change alone would shift the list.
class TLinkBatch {
 public:
  explicit TLinkBatch(TNarravelle& game) : m_game(game) { m_game.BeginLinkBatch(); }
  ~TLinkBatch() { m_game.EndLinkBatch(); }
  TLinkBatch(const TLinkBatch&) = delete;
  TLinkBatch& operator=(const TLinkBatch&) = delete;

 private:
  TNarravelle& m_game;
};

bool CheckFirstCharacter(const TNarravelle& game, const TNarravelleObject& gameObject) {
  if (game.GetObjectCount(kTableScenes) > 0 && gameObject.GetLinkedObject(kGameFieldFirstCharacter).IsEmpty()) {
    wxLogError("The game must have one character activated as first character in the game settings");
    return false;
  }
  return true;
}

}  // namespace

bool TNarravelleGame::SortOutfitAnimations() {
  TObjectList outfits;
  GetObjects(kTableOutfits, outfits, false);
  for (const auto& outfit : outfits) {
    for (int32_t field : kOutfitAnimationLists) {
      TObjectList animations;
      outfit->GetLinkedObjects(field, kSortStored, animations);
      animations.Sort(LessByDirection);
      int32_t sortIndex = 0;
      for (auto& animation : animations) {
        animation->SetSortIndex(sortIndex++);
      }
    }
  }
  return true;
}

bool TNarravelleGame::UpdateVersion(int32_t fileVersion, bool skipFinalSteps) {
  TNarravelleObject gameObject = GetGameObject();
  if (fileVersion < kOldestConvertibleVersion) {
    wxLogError(
        "only games in Version >= 99 are supported... (please convert your game from 2.x to 3.0 with the "
        "converter tool)");
    return false;
  }
  const TLinkBatch linkBatch(*this);
  UpdateVersionBefore114(*this, fileVersion);
  UpdateVersionBefore154(*this, fileVersion);

  UpdateObjects(*this);
  DrawRandomValues(*this);
  SetScrollMargins(gameObject);
  if (skipFinalSteps) {
    return true;
  }
  RebuildMirroredAnimations(*this);
  return CheckFirstCharacter(*this, gameObject);
}
