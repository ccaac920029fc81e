// The console's lookups and listings of running animations: by name, by data id, by object, and their texture sizes.
#include "world/animation_listings.h"

#include "data/narravelle.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "world/g_animation.h"
#include "world/running_animations.h"

#include <algorithm>

namespace {

// Sums the texture memory the frame pictures report. A model animation holds no frame pictures, so
// it counts as 0 bytes here even while its model is shown.
int64_t TextureSize(const TGAnimation& animation) {
  int64_t total = 0;
  for (const auto& picture : animation.GetFramePictures()) {
    total += picture->GetTextureMemorySize();
  }
  return total;
}

}  // namespace

// The limits are decimal but the units are binary, and the shifts drop the remainder: 9999 stays
// "9999 bytes", 10000 gives "9 KB", 9999999 gives "9765 KB" and 10000000 gives "9 MB".
wxString FormatTextureSize(int64_t bytes) {
  if (bytes > 9999999) {
    return wxString::Format("%lld MB", static_cast<long long>(bytes >> 20));
  }
  if (bytes > 9999) {
    return wxString::Format("%lld KB", static_cast<long long>(bytes >> 10));
  }
  return wxString::Format("%lld bytes", static_cast<long long>(bytes));
}

namespace {

// The parent's table decides the label. Outfits hold several kinds of animations, so there the
// field through which the animation hangs on its parent decides as well.
wxString TypeLabel(const TNarravelleObject& dataAnimation) {
  const TNarravelleObject parent = dataAnimation.GetParent();
  switch (parent.GetId().tableId) {
    case kTableObjects:
      return parent.GetBool(kObjectFieldIsItem) ? "item animation" : "object animation";
    case kTableOutfits:
      switch (dataAnimation.GetParentFieldId()) {
        case kOutfitFieldWalkAnimations:
          return "walk animation";
        case kOutfitFieldTalkAnimations:
          return "talk animation";
        case kOutfitFieldCharacterAnimations:
          return "character animation";
        case kOutfitFieldRandomAnimations:
          return "random animation";
        case kOutfitFieldStandingAnimations:
          return "standing animation";
        default:
          return "undefined outfit animation";
      }
    case kTableCursors:
      return "cursor animation";
    case kTableButtons:
      return "button animation";
    default:
      return "unknown";
  }
}

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

int32_t GetRunningAnimationCount() { return int32_t(GetRunningAnimations().size()); }

// Compares the name of the running entry but answers its data animation, not the running row.
TNarravelleObject FindRunningAnimationByName(const wxString& name) {
  for (TGAnimation* animation : GetRunningAnimations()) {
    if (animation->GetName() == name) {
      return animation->GetDataAnimation();
    }
  }
  return TNarravelleObject();
}

TNarravelleObject FindRunningAnimationByDataId(int32_t id) {
  for (TGAnimation* animation : GetRunningAnimations()) {
    // The id of the data animation, not that of the running row; the info lines print them as
    // "data id" and "active id".
    if (animation->GetDataAnimation().GetId().objectId == id) {
      return animation->GetDataAnimation();
    }
  }
  return TNarravelleObject();
}

void ListRunningAnimations(TObjectList& list) {
  list.Clear();
  for (TGAnimation* animation : GetRunningAnimations()) {
    list.Append(*animation);
  }
}

// Counts per running entry: when two entries play the same data animation, the frame pictures of
// both are added.
int64_t GetRunningAnimationsTextureSize() {
  int64_t total = 0;
  for (TGAnimation* animation : GetRunningAnimations()) {
    total += TextureSize(*animation);
  }
  return total;
}

TNarravelleObject FindObjectAnimationByName(const TNarravelleObject& scene, const wxString& objectName,
                                            const wxString& animationName) {
  TObjectList objects;
  scene.GetLinkedObjects(kSceneFieldObjects, 0, objects);
  // A matching object without the animation does not end the search. With two objects named
  // "door", of which only the second has "open", the second one's animation is found.
  for (const auto& objectEntry : objects) {
    const TNarravelleObject& object = *objectEntry;
    if (object.GetName() != objectName) {
      continue;
    }
    TObjectList animations;
    object.GetLinkedObjects(kObjectFieldAnimations, 0, animations);
    for (const auto& animationEntry : animations) {
      const TNarravelleObject& animation = *animationEntry;
      if (animation.GetName() == animationName) {
        return animation;
      }
    }
  }
  return TNarravelleObject();
}

TNarravelleObject FindCharacterAnimationByName(const TNarravelleObject& character, const wxString& animationName) {
  // Without a character there are no outfits to search; the caller gets the same empty handle as
  // for an unknown name.
  if (character.IsEmpty()) {
    return TNarravelleObject();
  }
  TObjectList outfits;
  character.GetLinkedObjects(kCharacterFieldOutfits, 0, outfits);
  for (const auto& outfitEntry : outfits) {
    const TNarravelleObject& outfit = *outfitEntry;
    // All four fields of one outfit are searched before the next outfit, so a walk animation of
    // the first outfit wins over a random animation of the same name in the second.
    for (int32_t field : {kOutfitFieldRandomAnimations, kOutfitFieldStandingAnimations, kOutfitFieldTalkAnimations,
                          kOutfitFieldWalkAnimations}) {
      TObjectList animations;
      outfit.GetLinkedObjects(field, 0, animations);
      for (const auto& animationEntry : animations) {
        const TNarravelleObject& animation = *animationEntry;
        if (animation.GetName() == animationName) {
          return animation;
        }
      }
    }
  }
  return TNarravelleObject();
}

void PrintRunningAnimations(wxArrayString& lines, bool onlyPreloaded) {
  const std::vector<TGAnimation*> animations = GetRunningAnimations();
  if (animations.empty()) {
    lines.Add("No Animations Running");
    return;
  }
  // The header goes out before the filter runs, so with onlyPreloaded it may stand alone, when no
  // entry passes.
  lines.Add("Running Animations:");
  for (TGAnimation* animation : animations) {
    // The cursor test looks at the table of the data animation's parent, as TypeLabel does.
    if (onlyPreloaded &&
        (!animation->IsPreloaded() || animation->GetDataAnimation().GetParent().GetId().tableId == kTableCursors)) {
      continue;
    }
    AppendRunningAnimationInfo(*animation, lines);
    lines.Add(wxString());
  }
}

// Appends a fixed sequence of lines: name and ids, frame and loop, one line per owner, the flags,
// the texture size and the type. The printed list and the animation view share it.
void AppendRunningAnimationInfo(TGAnimation& animation, wxArrayString& lines) {
  const TNarravelleObject& data = animation.GetDataAnimation();
  lines.Add(wxString::Format("Animation \"%s\" (active id: %d, data id: %d)", animation.GetName(),
                             animation.GetId().objectId, data.GetId().objectId));
  // The stepper stores -1 here on a start and during a random pause, when no frame has been
  // picked.
  const int32_t frame = animation.GetInt(kActiveAnimationFieldFrame);
  // Shown counting from 1: index 0 of 12 frames gives "1/12". The index is widened before the
  // addition, so that the largest 32-bit value cannot overflow.
  wxString line = frame < 0 ? wxString("Sprite-index: invalid, ")
                            : wxString::Format("Sprite-index: %lld/%d, ", static_cast<long long>(frame) + 1,
                                               animation.GetFrameCount());
  const int32_t loops = data.GetInt(kAnimationFieldLoops);
  if (loops == 0) {
    line += "endless loop";
  } else {
    // The row counts down, the listing counts up: with 3 loops and 3 left this is 3 - 3 + 1 = 1,
    // with 1 left it is 3. Widened for the same reason as the frame index.
    const long long loop = static_cast<long long>(loops) - animation.GetInt(kActiveAnimationFieldLoopsLeft) + 1;
    line += wxString::Format("loop: %lld/%d", loop, loops);
  }
  lines.Add(line);
  for (const TAnimationOwner* owner : animation.GetOwners()) {
    wxString text = "Owner: " + owner->GetOwnerName();
    const TObjectId link = owner->GetOwnerLink();
    // An owner without a link is listed by its name alone.
    if (!link.IsNone()) {
      // The table's name comes from the data container of the running row; without a container the
      // name stays empty and the id is still shown.
      const TNarravelle* container = animation.GetOwner();
      text += wxString::Format(" (id: %d, table: %s)", link.objectId,
                               container != nullptr ? container->GetTablePluralName(link.tableId) : wxString());
    }
    lines.Add(text);
  }
  // Active is a field of the running row, stopped a member of the animation object; they are kept
  // apart, so both can be true at once.
  lines.Add(wxString::Format("active: %s, stopped: %s, preloaded: %s",
                             TrueFalse(animation.GetBool(kActiveAnimationFieldActive)),
                             TrueFalse(animation.IsSuspended()), TrueFalse(animation.IsPreloaded())));
  lines.Add("Animation size in graphics memory: " + FormatTextureSize(TextureSize(animation)));
  lines.Add("Animation type: " + TypeLabel(data));
}

void DrawRunningAnimationDetails(int32_t index, TPoint& position, uint32_t colour, float alpha, wxArrayString& lines,
                                 bool showFirstFrame) {
  const std::vector<TGAnimation*> animations = GetRunningAnimations();
  // The sign is tested before the cast, since a negative index would turn into a huge size_t. This
  // exit also leaves position where it was.
  if (index < 0 || size_t(index) >= animations.size()) {
    lines.Add("Invalid Animation");
    return;
  }
  TGraphicsInterface* graphics = GetGraphicsInterface();
  // Without a graphics interface only the frame is left out; the info lines still follow.
  if (graphics != nullptr) {
    // One pixel wider than the 256 x 256 picture area on each side: for position (100, 50) the
    // frame starts at (99, 49). The colour and alpha apply to it alone; the picture is drawn with
    // its own fixed values.
    graphics->FillRect(TRect(position.x - 1, position.y - 1, 258, 258), colour, alpha);
  }
  TGAnimation& animation = *animations[size_t(index)];
  TPictureIO* picture = nullptr;
  // HasFramePicture makes the index below valid: it is false for a model and for a frame index
  // outside the picture list, such as the -1 of a pause.
  if (animation.GetBool(kActiveAnimationFieldActive) && animation.HasFramePicture()) {
    picture = animation.GetFramePictures()[size_t(animation.GetInt(kActiveAnimationFieldFrame))].get();
  } else if (showFirstFrame && animation.GetFrameCount() > 0) {
    // The stand-still view: reached when the entry is inactive or has no current frame, and only
    // if there is a first picture to take.
    picture = animation.GetFramePictures()[0].get();
  }
  // A picture whose texture cannot be provided is skipped, and the text is still listed.
  if (picture != nullptr && picture->EnsureTexture(false)) {
    // Each side is limited on its own, so the proportions may change: 512 x 200 is drawn as 256 x
    // 200, while 100 x 80 keeps its size.
    picture->DrawAt(
        TRect(position.x, position.y, std::min(picture->GetWidth(), 256), std::min(picture->GetHeight(), 256)), 1.0f,
        0xFFFFFFFF);
  }
  AppendRunningAnimationInfo(animation, lines);
  position.y += 256;
}
