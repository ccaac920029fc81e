// The console's lookups and listings of the running animations.
#include "world/animation_listings.h"

#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/g_animation.h"
#include "world/running_animations.h"

#include <algorithm>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

namespace {

// An animation owner with a fixed name and link, so a test decides what the listing's owner lines
// show. It keeps no pointer to the animation and so has nothing to do on release.
class TNamedOwner : public TAnimationOwner {
 public:
  TNamedOwner(const wxString& name, TObjectId link) : m_name(name), m_link(link) {}
  void ReleaseAnimation(TGAnimation*) override {}
  wxString GetOwnerName() const override { return m_name; }
  TObjectId GetOwnerLink() const override { return m_link; }

 private:
  wxString m_name;
  TObjectId m_link;
};

std::vector<std::string> Texts(const wxArrayString& lines) {
  std::vector<std::string> texts;
  for (const wxString& line : lines) {
    texts.push_back(line.ToStdString());
  }
  return texts;
}

class AnimationListingsTest : public ::testing::Test {
 protected:
  AnimationListingsTest()
      : build(game.Game(), game.Directory().Path()), scene(build.Scene("Hall")), lamp(build.Object(scene, "Lamp")) {}

  // Makes an animation with the given number of equal frames. The frame delay of 0 lets a test
  // step it by calling Update, without waiting for time to pass.
  TNarravelleObject Animation(const TNarravelleObject& owner, int32_t field, const wxString& name, int32_t frames,
                              int32_t loops) {
    TNarravelleObject animation =
        build.Animation(owner, field, name, std::vector<uint32_t>(size_t(frames), 0xFFu), 300, 2);
    animation.SetInt(kAnimationFieldLoops, loops, kSetModeQuiet);
    animation.SetInt(kAnimationFieldFrameDelay, 0, kSetModeQuiet);
    return animation;
  }

  // Owners outlive the game, whose end frees the animations that hold them.
  TNamedOwner& Owner(const wxString& name, TObjectId link) { return m_owners.emplace_back(name, link); }
  // A list keeps its elements in place as it grows. Owner hands out references and StartAnimation
  // is given pointers to them, which a growing vector would invalidate.
  std::list<TNamedOwner> m_owners;
  // Members are made in the order of declaration: the builder needs the game, the scene needs the
  // builder, and the lamp needs the scene.
  TWorldTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
  TNarravelleObject lamp;
};

TEST_F(AnimationListingsTest, AnEmptyListSaysSo) {
  wxArrayString lines;
  PrintRunningAnimations(lines, false);
  EXPECT_EQ(Texts(lines), std::vector<std::string>{"No Animations Running"});
  TPoint position(10, 20);
  lines.Clear();
  // Drops what was drawn earlier, so the check for no calls below covers the details call alone.
  // Index 0 is already out of range in an empty list, and the position must then stay unmoved.
  game.Renderer().ClearCalls();
  DrawRunningAnimationDetails(0, position, 0x00FF00, 0.5f, lines, true);
  EXPECT_EQ(Texts(lines), std::vector<std::string>{"Invalid Animation"});
  EXPECT_TRUE(game.Renderer().Calls().empty());
  EXPECT_EQ(position, TPoint(10, 20));
}

TEST_F(AnimationListingsTest, InfoLinesShowFrameLoopOwnerStateSizeAndType) {
  const TNarravelleObject data = Animation(lamp, kObjectFieldAnimations, "Glow", 5, 3);
  TNamedOwner& owner = Owner("Lamp", lamp.GetId());
  // An empty link makes the listing show the name alone, while the lamp's link adds the id and
  // table to its line.
  TNamedOwner& cursor = Owner("Cursor", TObjectId());
  TGAnimation* animation = StartAnimation(data, &owner, false, 100);
  animation->AddOwner(&cursor);
  // The second loop, frame index 2.
  for (int i = 0; i < 7; ++i) {
    animation->Update();
  }
  // Seven updates are one full round of five frames plus two steps, which leaves frame index 2 and
  // two of the three loops. The listing counts from one, so it shows 3/5 and loop 2/3.
  ASSERT_EQ(animation->GetInt(kActiveAnimationFieldFrame), 2);
  ASSERT_EQ(animation->GetInt(kActiveAnimationFieldLoopsLeft), 2);
  wxArrayString lines;
  PrintRunningAnimations(lines, false);
  // Only one animation runs, so the total for all of them is also the size its entry must show.
  // Taking it from the code keeps the test free of a fixed texture size.
  const int64_t bytes = GetRunningAnimationsTextureSize();
  EXPECT_GT(bytes, 0);
  EXPECT_EQ(Texts(lines),
            (std::vector<std::string>{
                "Running Animations:",
                wxString::Format("Animation \"Glow\" (active id: %d, data id: %d)", animation->GetId().objectId,
                                 data.GetId().objectId)
                    .ToStdString(),
                "Sprite-index: 3/5, loop: 2/3",
                wxString::Format("Owner: Lamp (id: %d, table: Objects)", lamp.GetId().objectId).ToStdString(),
                "Owner: Cursor",
                "active: true, stopped: false, preloaded: false",
                "Animation size in graphics memory: " + FormatTextureSize(bytes).ToStdString(),
                "Animation type: object animation",
                "",
            }));

  const TNarravelleObject endless = Animation(lamp, kObjectFieldAnimations, "Endless", 2, 0);
  TGAnimation* second = StartAnimation(endless, nullptr, false, 100);
  // The frame is set to -1 by hand to reach the "invalid" text. The loop count of 0 in the data is
  // what gives "endless loop".
  second->SetInt(kActiveAnimationFieldFrame, -1, kSetModeQuiet);
  lines.Clear();
  AppendRunningAnimationInfo(*second, lines);
  // AppendRunningAnimationInfo writes no "Running Animations:" title, so the sprite line is at
  // index 1 here and not at 2.
  EXPECT_EQ(lines[1], "Sprite-index: invalid, endless loop");
}

TEST(AnimationListings, TextureSizesAreShownInBytesKilobytesOrMegabytes) {
  // The cases sit on both sides of the limits. 9999 is still shown in bytes, while 10000 becomes
  // 10000 / 1024 = 9 KB, with the remainder cut off. 9999999 is still 9765 KB, and 12345678 /
  // 1048576 gives 11 MB. The 3072 MB case does not fit in 32 bits.
  const std::pair<int64_t, const char*> cases[] = {
      {12345678, "11 MB"},  {50000, "48 KB"},          {9999, "9999 bytes"}, {10000, "9 KB"},
      {9999999, "9765 KB"}, {3221225472LL, "3072 MB"}, {0, "0 bytes"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(FormatTextureSize(bytes), text) << bytes;
  }
}

TEST_F(AnimationListingsTest, TypeLabelsFollowTheParent) {
  const TNarravelleObject item = build.Object(scene, "Key");
  // item is const, so the flag is set through a temporary handle to the same record. This flag is
  // what separates "item animation" from "object animation" below, as both use the same field.
  TNarravelleObject(&item).SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
  struct TCase {
    TNarravelleObject owner;
    int32_t field;
    std::string label;
  };
  const TCase cases[] = {
      {lamp, kObjectFieldAnimations, "object animation"},
      {item, kObjectFieldAnimations, "item animation"},
      {scene, kSceneFieldObjects, "unknown"},
  };
  for (const TCase& c : cases) {
    const TNarravelleObject data = Animation(c.owner, c.field, "Typed", 1, 0);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    ASSERT_NE(animation, nullptr);
    wxArrayString lines;
    AppendRunningAnimationInfo(*animation, lines);
    // The type is the last line here. The empty line after each entry in the full listing comes
    // from PrintRunningAnimations.
    EXPECT_EQ(lines.Last(), "Animation type: " + c.label);
    // Ends the run before the next case starts, so no more than one of these animations runs at a
    // time.
    StopAnimation(data);
  }
}

TEST_F(AnimationListingsTest, ObjectAnimationsAreFoundInTheSecondObjectOfTheSameName) {
  const TNarravelleObject first = build.Object(scene, "Door");
  const TNarravelleObject second = build.Object(scene, "Door");
  // The first Door has an animation too, but not the wanted one. A search that gave up after the
  // first object named Door would miss "Creak".
  Animation(first, kObjectFieldAnimations, "Open", 1, 0);
  const TNarravelleObject wanted = Animation(second, kObjectFieldAnimations, "Creak", 1, 0);
  EXPECT_EQ(FindObjectAnimationByName(scene, "Door", "Creak"), wanted);
  EXPECT_TRUE(FindObjectAnimationByName(scene, "Door", "Missing").IsEmpty());
  EXPECT_TRUE(FindObjectAnimationByName(scene, "Window", "Creak").IsEmpty());
}

TEST_F(AnimationListingsTest, CharacterAnimationsAreFoundByOutfitThenKind) {
  const TNarravelleObject hero = build.Character("Hero");
  const TNarravelleObject coat = AddRecord(game.Game(), kTableOutfits, hero, kCharacterFieldOutfits, "Coat");
  const TNarravelleObject cloak = AddRecord(game.Game(), kTableOutfits, hero, kCharacterFieldOutfits, "Cloak");
  const TNarravelleObject coatWalk = Animation(coat, kOutfitFieldWalkAnimations, "Wave", 1, 0);
  const TNarravelleObject coatTalk = Animation(coat, kOutfitFieldTalkAnimations, "Talk", 1, 0);
  // Made before the random animation of the same name, so the random one cannot be found merely
  // because it was created first.
  Animation(coat, kOutfitFieldStandingAnimations, "Stand", 1, 0);
  const TNarravelleObject coatRandom = Animation(coat, kOutfitFieldRandomAnimations, "Stand", 1, 0);
  // Random comes before the other kinds within an outfit. If the kinds were searched across all
  // outfits first, this "Wave" would be found instead of the walk animation of the coat.
  Animation(cloak, kOutfitFieldRandomAnimations, "Wave", 1, 0);
  const TNarravelleObject cloakWalk = Animation(cloak, kOutfitFieldWalkAnimations, "Run", 1, 0);
  struct TCase {
    TNarravelleObject character;
    std::string name;
    TNarravelleObject expected;
  };
  const TCase cases[] = {
      {hero, "Wave", coatWalk},     // the first outfit before the kinds
      {hero, "Stand", coatRandom},  // random before standing
      {hero, "Talk", coatTalk},
      {hero, "Run", cloakWalk},
      {hero, "Missing", TNarravelleObject()},
      {TNarravelleObject(), "Wave", TNarravelleObject()},
  };
  for (const TCase& c : cases) {
    const TNarravelleObject found = FindCharacterAnimationByName(c.character, c.name);
    // Ids are compared, so the two cases without a result are checked in the same way, against the
    // id of an empty object.
    EXPECT_EQ(found.GetId(), c.expected.GetId()) << c.name;
  }
}

TEST_F(AnimationListingsTest, LookupsFindRunningEntriesByNameAndId) {
  const TNarravelleObject data = Animation(lamp, kObjectFieldAnimations, "Glow", 2, 0);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  EXPECT_EQ(GetRunningAnimationCount(), 1);
  // The lookups by name and by id return the animation's data record, not the running entry. The
  // name must match in case, so "glow" finds nothing.
  EXPECT_EQ(FindRunningAnimationByName("Glow"), data);
  EXPECT_TRUE(FindRunningAnimationByName("glow").IsEmpty());
  EXPECT_EQ(FindRunningAnimationByDataId(data.GetId().objectId), data);
  TObjectList list;
  ListRunningAnimations(list);
  ASSERT_EQ(list.size(), 1u);
  // The list holds the running entries themselves, in contrast to the lookups above, so the
  // comparison is with the object StartAnimation returned.
  EXPECT_EQ(list[0], *static_cast<TNarravelleObject*>(animation));
}

TEST_F(AnimationListingsTest, DetailsDrawTheFrameSqueezedIntoItsBox) {
  const TNarravelleObject data = Animation(lamp, kObjectFieldAnimations, "Wide", 2, 0);
  StartAnimation(data, nullptr, false, 100);
  TPoint position(10, 20);
  wxArrayString lines;
  game.Renderer().ClearCalls();
  DrawRunningAnimationDetails(0, position, 0x00FF00, 0.5f, lines, false);
  const std::vector<std::string> calls = game.Renderer().CallTexts();
  ASSERT_GE(calls.size(), 2u);
  // The backdrop is the 256 by 256 box at (10, 20) with one more pixel on each side: it starts at
  // (9, 19) and measures 258.
  EXPECT_EQ(calls.front(), "FillRect(9, 19, 258, 258, 0x0000FF00, 0.5)");
  const TRenderCall& draw = game.Renderer().Calls().back();
  EXPECT_EQ(draw.kind, TRenderCall::eDrawPicture);
  // The picture is made with a width of 300 and a height of 2. The width is squeezed to the 256 of
  // the box, and the height stays 2.
  EXPECT_EQ(draw.destination, TRect(10, 20, 256, 2));
  // The position moves down by the full box height, not by the height of the picture: 20 + 256 =
  // 276.
  EXPECT_EQ(position, TPoint(10, 276));
  EXPECT_EQ(lines[0].substr(0, 16), "Animation \"Wide\"");
}

TEST_F(AnimationListingsTest, ThePreloadedListingLeavesOutRunningOnes) {
  const TNarravelleObject running = Animation(lamp, kObjectFieldAnimations, "Running", 1, 0);
  const TNarravelleObject ready = Animation(lamp, kObjectFieldAnimations, "Ready", 1, 0);
  // The cursor's animation is preloaded as well but must be missing from the preloaded listing, so
  // that listing leaves out more than the running ones.
  const TNarravelleObject cursor = AddRecord(game.Game(), kTableCursors, build.GameRecord(), kGameFieldCursors, "Hand");
  const TNarravelleObject pointer = Animation(cursor, kCursorFieldFirstAnimation, "Pointer", 1, 0);
  StartAnimation(running, nullptr, false, 100);
  PreloadAnimation(ready);
  PreloadAnimation(pointer);
  wxArrayString lines;
  PrintRunningAnimations(lines, true);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Running Animations:");
  EXPECT_NE(lines[1].Find("\"Ready\""), wxNOT_FOUND);
  // Each entry ends with one empty line, so counting these counts the entries: one here, for
  // "Ready", and three in the full listing, for "Running", "Ready" and "Pointer".
  EXPECT_EQ(std::count(lines.begin(), lines.end(), wxString()), 1);
  // The full listing has the preloaded cursor animation.
  lines.Clear();
  PrintRunningAnimations(lines, false);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), wxString()), 3);
  EXPECT_TRUE(
      std::any_of(lines.begin(), lines.end(), [](const wxString& line) { return line.Contains("\"Pointer\""); }));
}

}  // namespace
