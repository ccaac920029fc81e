// Scene objects and items on the recording game control: visibility conditions,
// field changes, scroll factors, particles, drawing and the used item.
#include "graphics/g_particle_system.h"
#include "graphics/paint_control.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/m_object.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Holds one scene with one object and one command button. The members depend on each other in
// declaration order: the builder needs the game, the objects need the builder and the scene. Tests
// mostly set row fields quietly first and then construct the world object, which takes its state
// from the row at that moment.
class SceneObjectsTest : public ::testing::Test {
 protected:
  SceneObjectsTest()
      : build(game.Game(), game.Directory().Path()),
        scene(build.Scene("Garden")),
        chest(build.Object(scene, "Chest")),
        verbs(build.Interface("Verbs")),
        use(build.Button(verbs, "Use")) {
    Game().SetLink(kGameFieldCurrentScene, scene, false);
    use.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
    // Opaque, as a new game makes every object.
    chest.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
    chest.SetInt(kObjectFieldFadeTarget, 100, kSetModeQuiet);
    // Drawing takes no target as an argument, so a view must be current before a test calls Draw.
    view.Reset(640, 480);
    view.MakeCurrent();
  }
  // The running actions live in a list outside the fixture, so an action left there would show up
  // in the next test.
  ~SceneObjectsTest() override { ClearRunningActions(); }

  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  // How often the mouse-over test was asked to be repeated.
  int32_t Refreshes() {
    // Counts since the recording was last cleared, so a test clears the calls right before the
    // step it measures.
    return int32_t(std::count(game.Control().calls.begin(), game.Control().calls.end(), "RefreshMouseMove"));
  }
  // Gives the object a still picture of one colour.
  void SetPicture(TNarravelleObject object, const wxString& name, int32_t width, int32_t height) {
    // An existing sprite row is reused and gets the new picture; one is created and linked only
    // when the object has none.
    TNarravelleObject sprite = object.GetLinkedObject(kObjectFieldSprite);
    if (sprite.IsEmpty()) {
      sprite = game.Game().CreateObject(kTableSprites, object, kObjectFieldSprite);
    }
    sprite.SetSprite(kSpriteFieldSprite, TSprite(wxFileName(build.Picture(name, width, height, 0xFF))), kSetModeQuiet);
  }
  // The object's own animation, among its animations or another object's.
  TNarravelleObject OwnAnimation(TNarravelleObject object, bool listed) {
    // An unlisted animation belongs to a second object, while the link below still names it as the
    // own animation of the first. That separates being linked from being among the object's
    // animations.
    const TNarravelleObject owner = listed ? object : build.Object(scene, "Props");
    TNarravelleObject animation = build.Animation(owner, kObjectFieldAnimations, "Own", {0xFF00}, 4, 4);
    object.SetLink(kObjectFieldAnimation, animation, false);
    return animation;
  }
  // Returns copies and then clears the whole recording, including calls of other kinds. A second
  // query for another kind therefore finds nothing of the same drawing.
  std::vector<TRenderCall> Calls(TRenderCall::TKind kind) {
    std::vector<TRenderCall> calls;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == kind) {
        calls.push_back(call);
      }
    }
    game.Renderer().ClearCalls();
    return calls;
  }

  TWorldTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene, chest, verbs, use;
  TPaintControl view;
};

TEST_F(SceneObjectsTest, VisibilityFollowsTheConditionAndItsNegation) {
  struct TCase {
    int32_t condition;  // -1 none, 0 false, 1 true
    bool whenFalse;
    bool visible;
  };
  // A missing condition counts as true, and the negation flips the result. So -1 with the negation
  // is hidden, just like 1 with it, and 0 with it is visible.
  const TCase cases[] = {{-1, false, true}, {-1, true, false}, {1, false, true},
                         {1, true, false},  {0, false, false}, {0, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.condition << " " << c.whenFalse);
    TNarravelleObject object = build.Object(scene, "Lid");
    if (c.condition >= 0) {
      object.SetLink(kObjectFieldCondition, build.Condition(scene, "Open", c.condition == 1), false);
    }
    object.SetBool(kObjectFieldVisibleWhenConditionFalse, c.whenFalse, kSetModeQuiet);
    // Constructed after the quiet writes above, because it would not hear of them later.
    THObject lid(object);
    EXPECT_EQ(lid.IsVisible(), c.visible);
  }
}

TEST_F(SceneObjectsTest, APlainConditionInsideACombinedOneShowsAndHidesTheObject) {
  TNarravelleObject open = build.Condition(scene, "Open", false);
  TNarravelleObject day = build.Condition(scene, "Day", true);
  // Kind 0 needs both parts to be true, as the three steps below show: false and true hide the
  // object, true and true show it, true and false hide it again.
  const TNarravelleObject both = build.CombinedCondition(scene, "Open by day", open, day, 0);
  chest.SetLink(kObjectFieldCondition, both, false);
  THObject lid(chest);
  EXPECT_FALSE(lid.IsVisible());
  // The object registers with the two plain conditions, not with the combined one. A change of
  // either part therefore reaches it directly, and the combination is then evaluated anew.
  EXPECT_EQ(lid.GetConditions().size(), 2u);

  // Each change of visibility asks for the mouse-over test once more.
  game.Control().calls.clear();
  // The value is written through the condition's row, and the object hears of it without any call
  // on the object itself.
  TTCondition(&open).SetValue(true);
  EXPECT_TRUE(lid.IsVisible());
  EXPECT_EQ(Refreshes(), 1);

  game.Control().calls.clear();
  TTCondition(&day).SetValue(false);
  EXPECT_FALSE(lid.IsVisible());
  EXPECT_EQ(Refreshes(), 1);
}

TEST_F(SceneObjectsTest, ANewConditionIsRegisteredInsteadOfTheOld) {
  TNarravelleObject first = build.Condition(scene, "First", true);
  TNarravelleObject second = build.Condition(scene, "Second", true);
  chest.SetLink(kObjectFieldCondition, first, false);
  THObject lid(chest);
  ASSERT_TRUE(lid.IsVisible());
  // The last argument asks for notification here, which lets the existing object swap its
  // registration. The earlier link was set without it, before there was an object to tell.
  chest.SetLink(kObjectFieldCondition, second, true);
  // The old condition turns false while the new one is still true. An object still registered with
  // the old one, or still evaluating it, would hide here.
  TTCondition(&first).SetValue(false);
  EXPECT_TRUE(lid.IsVisible());
  TTCondition(&second).SetValue(false);
  EXPECT_FALSE(lid.IsVisible());
  // A condition deleted while registered is forgotten without harm.
  second.Delete();
  chest.ClearLink(kObjectFieldCondition, true);
  EXPECT_TRUE(lid.GetConditions().empty());
}

TEST_F(SceneObjectsTest, ACyclicConditionIsLoggedOncePerCycle) {
  TNarravelleObject open = build.Condition(scene, "Open", true);
  // The second part stays empty at first because B needs A to exist. The link two lines down then
  // closes the circle from A to B and back to A.
  TNarravelleObject a = build.CombinedCondition(scene, "A", open, TNarravelleObject(), 1);
  TNarravelleObject b = build.CombinedCondition(scene, "B", a, open, 1);
  a.SetLink(kConditionFieldSecond, b, false);
  chest.SetLink(kObjectFieldCondition, a, false);
  // The capture must exist before the object, since constructing the object walks the condition
  // and writes the warning.
  TLogCapture log;
  THObject lid(chest);
  const std::string expected = wxString::Format(
                                   "Condition 'A' (id: %d) has a cyclic reference: 'A' "
                                   "(id: %d) - 'B' (id: %d) - 'A' (id: %d)",
                                   a.GetId().objectId, a.GetId().objectId, b.GetId().objectId, a.GetId().objectId)
                                   .ToStdString();
  int32_t found = 0;
  // Counts exact matches instead of comparing the whole list, so other warnings do not disturb the
  // test. The expected text names the circle starting and ending at A, the condition linked to the
  // object.
  for (const std::string& warning : log.Warnings()) {
    found += warning == expected ? 1 : 0;
  }
  EXPECT_EQ(found, 1);
  // Open is reached from A as well as from B but is registered once, and neither combined
  // condition is registered.
  EXPECT_EQ(lid.GetConditions().size(), 1u);
}

TEST_F(SceneObjectsTest, SharedConditionsAreWalkedOnce) {
  // Each level joins the next level twice: walked branch by branch that is
  // 2^60 paths.
  TNarravelleObject open = build.Condition(scene, "Open", true);
  TNarravelleObject level = build.CombinedCondition(scene, "Level 0", open, open, 0);
  for (int32_t i = 1; i < 60; ++i) {
    level = build.CombinedCondition(scene, wxString::Format("Level %d", i), level, level, 0);
  }
  chest.SetLink(kObjectFieldCondition, level, false);
  // Both collecting the plain conditions and evaluating the value have to remember which levels
  // were visited. If either followed each branch again, this constructor would practically not
  // return.
  THObject lid(chest);
  EXPECT_TRUE(lid.IsVisible());
  EXPECT_EQ(lid.GetConditions().size(), 1u);
  // The single registration is enough: one change at the bottom has to travel through all 60
  // levels, and this evaluation must not branch either.
  TTCondition(&open).SetValue(false);
  EXPECT_FALSE(lid.IsVisible());
}

TEST_F(SceneObjectsTest, FieldChangesFadeAndMoveTheObject) {
  chest.SetInt(kObjectFieldFadeTime, 1000, kSetModeQuiet);
  THObject lid(chest);
  ASSERT_FLOAT_EQ(lid.GetAlpha(), 1.0f);
  // Notification starts the fade from the present alpha of 1 to the target 0 over the 1000 ms set
  // above. Nothing moves until the clock advances and UpdateFade is called.
  chest.SetInt(kObjectFieldFadeTarget, 0, kSetModeChanged);
  game.Clock().Advance(500);
  // 500 of 1000 ms have passed, so the alpha is halfway at 0.5 and the row holds it as the percent
  // 50.
  lid.UpdateFade();
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 0.5f);
  // The alpha is written back without notification: no new fade starts.
  EXPECT_EQ(chest.GetInt(kObjectFieldVisibility), 50);
  game.Clock().Advance(500);
  lid.UpdateFade();
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 0.0f);
  EXPECT_EQ(chest.GetInt(kObjectFieldVisibility), 0);

  // A notified visibility takes effect at once, without the clock or UpdateFade, even though a
  // fade time of 1000 ms is still set.
  chest.SetInt(kObjectFieldVisibility, 50, kSetModeChanged);
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 0.5f);

  struct TCase {
    int32_t x, y;
    int32_t storedX, storedY;
    bool factors;
  };
  // A negative factor is written back as 0. Factors of 100 on both axes mean that the object moves
  // with the scene, so it counts as having none; any other pair here counts.
  for (const TCase& c : {TCase{-20, 100, 0, 100, true}, TCase{100, -1, 100, 0, true}, TCase{100, 100, 100, 100, false},
                         TCase{50, 100, 50, 100, true}}) {
    chest.SetInt(kObjectFieldScrollFactorY, c.y, kSetModeQuiet);
    // Y is written quietly, so the notification for X has to carry both. In the third case X is
    // already 100 and only Y goes from 0 to 100; a write that reports just changed values would
    // leave the object with its old factors.
    chest.SetInt(kObjectFieldScrollFactorX, c.x, kSetModeAlways);
    EXPECT_EQ(chest.GetInt(kObjectFieldScrollFactorX), c.storedX);
    EXPECT_EQ(chest.GetInt(kObjectFieldScrollFactorY), c.storedY);
    EXPECT_EQ(lid.HasScrollFactors(), c.factors);
  }
}

TEST_F(SceneObjectsTest, HitTestsFollowTheFilterAndTheScrollFactors) {
  chest.SetPointList(kObjectFieldPolygons, {{100, 0}, {110, 0}, {110, 10}, {100, 10}}, kSetModeQuiet);
  game.Control().scroll = TPoint(200, 0);
  struct TCase {
    int32_t factorX;
    bool objects;
    TPoint point;
    bool hit;
  };
  const TCase cases[] = {
      {100, true, {105, 5}, true},
      {100, false, {105, 5}, false},
      // Half the scroll to the negative side: the point moves by -100.
      {50, true, {205, 5}, true},
      {50, true, {105, 5}, false},
  };
  // The offset is (factor - 100) x scroll / 100. At factor 50 and scroll 200 it is -100: the point
  // 205 becomes 105 and lies in the polygon from 100 to 110, while 105 becomes 5 and misses. At
  // factor 100 the scroll has no effect.
  for (const TCase& c : cases) {
    chest.SetInt(kObjectFieldScrollFactorX, c.factorX, kSetModeQuiet);
    // A new object for each case, because the factor was written quietly.
    THObject lid(chest);
    TCommandTargetFilter filter;
    // With objects filtered out, the same point that hits in the first case misses in the second.
    filter.objects = c.objects;
    EXPECT_EQ(lid.IsHit(c.point, filter), c.hit) << c.factorX << " " << c.point.x;
  }
}

TEST_F(SceneObjectsTest, TheOwnAnimationRestartsOnShowOnlyWhenListed) {
  struct TCase {
    bool listed;
    bool plays;
  };
  for (const TCase& c : {TCase{true, true}, TCase{false, false}}) {
    TNarravelleObject object = build.Object(scene, "Lamp");
    TNarravelleObject own = OwnAnimation(object, c.listed);
    // Zero loops make the animation endless, so it cannot end by itself and blur what hiding and
    // showing do.
    own.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
    THObject lamp(object);
    // Constructing a visible object already starts the animation if it is listed, without a call
    // to SetVisible.
    EXPECT_EQ(lamp.GetCurrentAnimation() != nullptr, c.plays);
    lamp.SetVisible(false);
    EXPECT_EQ(lamp.GetCurrentAnimation(), nullptr);
    // Hiding detaches the animation from the object at once, but the running list drops it only in
    // this update. Without it the next check could still find the stopped animation.
    UpdateRunningAnimations();
    EXPECT_FALSE(IsAnimationRunning(own));
    lamp.SetVisible(true);
    EXPECT_EQ(IsAnimationRunning(own), c.plays);
  }
}

TEST_F(SceneObjectsTest, ObjectsTurnTheCharacterWhenTheyHaveADirection) {
  TNarravelleObject heroRow = build.Character("Hero");
  TGCharacter hero(heroRow, scene);
  struct TCase {
    int32_t direction;
    int32_t faces;
  };
  // A direction of -1 means none, so the character keeps its 45. The value 180 is stored as it is.
  for (const TCase& c : {TCase{-1, 45}, TCase{180, 180}}) {
    // The turn is written to the character's row, so each case starts again from 45.
    heroRow.SetInt(kCharacterFieldDirection, 45, kSetModeQuiet);
    chest.SetInt(kObjectFieldDirection, c.direction, kSetModeQuiet);
    THObject object(chest);
    object.TurnCharacterTo(hero);
    EXPECT_EQ(heroRow.GetInt(kCharacterFieldDirection), c.faces);
  }
}

TEST_F(SceneObjectsTest, ObjectsDrawInTheScenesBrightnessAndTheirEffectAnimation) {
  SetPicture(chest, "Chest", 8, 4);
  const TNarravelleObject effect = build.Animation(chest, kObjectFieldAnimations, "Shine", {0xFF0000}, 2, 2);
  chest.SetLink(kObjectFieldEffectAnimation, effect, false);
  chest.SetPoint(kObjectFieldEffectAnimationPosition, TPoint(40, 50), kSetModeQuiet);
  // With factor 50 and a scroll of 100 the offset is (50 - 100) x 100 / 100 = -50. It is set
  // before the object is constructed, which reads it then.
  chest.SetInt(kObjectFieldScrollFactorX, 50, kSetModeQuiet);
  game.Control().scroll = TPoint(100, 0);
  game.Control().brightness = 0.5f;
  game.Control().effectFade = 0.25f;
  THObject object(chest);
  // The effect animation does not start by itself on construction; the scene switches it on and
  // off through this call.
  object.ShowSceneEffectAnimation(true);
  ASSERT_NE(object.GetEffectAnimation(), nullptr);
  game.Renderer().ClearCalls();
  object.Draw();
  // Two pictures in painting order: the object's own first and the effect over it.
  const std::vector<TRenderCall> drawn = Calls(TRenderCall::eDrawPicture);
  ASSERT_EQ(drawn.size(), 2u);
  // Half brightness gives 0.5 x 255 = 127, or 7F, in each colour channel. The brightness darkens
  // the colour and leaves the alpha at 1.
  EXPECT_EQ(drawn[0].colour, 0xFF7F7F7Fu);
  EXPECT_FLOAT_EQ(drawn[0].alpha, 1.0f);
  // Moved against the half scroll factor: 40 - (-50 x 100 / 100).
  EXPECT_EQ(drawn[1].destination.GetPosition(), TPoint(90, 50));
  // The effect's alpha is the control's effect fade, which does not touch the object's own picture
  // drawn before it.
  EXPECT_FLOAT_EQ(drawn[1].alpha, 0.25f);
  object.ShowSceneEffectAnimation(false);
  EXPECT_EQ(object.GetEffectAnimation(), nullptr);
  // As with the own animation, the object lets go at once and the running list follows in the next
  // update.
  UpdateRunningAnimations();
  EXPECT_FALSE(IsAnimationRunning(effect));
}

TEST_F(SceneObjectsTest, ParticlesStepEvery25MillisecondsAndCarryTheRest) {
  TNarravelleObject container =
      game.Game().CreateObject(kTableParticleContainers, Game(), kGameFieldParticleContainers);
  // The object gets its particle system from this link when it is constructed; the system is then
  // fetched from the object instead of being made by the test.
  chest.SetLink(kObjectFieldParticleContainer, container, false);
  game.Control().gameWidth = 640;
  game.Control().gameHeight = 480;
  game.Control().scroll = TPoint(30, 20);
  THObject object(chest);
  TGParticleSystem* system = object.GetParticleSystem();
  ASSERT_NE(system, nullptr);
  // An emitter of one long-lived particle per step counts the steps.
  auto emitter = std::make_unique<TParticleEmitter>();
  emitter->Init(1000, 0);
  emitter->SetPointSource({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
  // The particles live far longer than the few steps taken here, so none disappears and the growth
  // of the count equals the number of steps.
  emitter->SetLife(1000, 1000);
  emitter->SetRate(1.0f);
  // The emitter moves into the system in the next line. This plain pointer stays usable because
  // the system owns the emitter and lives as long as the object.
  const TParticleEmitter* counted = emitter.get();
  system->AddEmitter(std::move(emitter));
  struct TCase {
    int64_t ms;
    int32_t steps;
  };
  // 60 ms: two steps, 10 kept; 40 more make 50: one step, 25 kept; 0 more:
  // the kept 25 are one step; 24 are none.
  for (const TCase& c : {TCase{60, 2}, TCase{40, 1}, TCase{0, 1}, TCase{24, 0}}) {
    const int32_t before = counted->GetCount();
    game.Clock().Advance(c.ms);
    // Drawing is what advances the particles: the time since the last drawing is divided into
    // steps here, with no separate update call.
    object.Draw();
    EXPECT_EQ(counted->GetCount() - before, c.steps) << c.ms;
  }
  ASSERT_FALSE(Calls(TRenderCall::eDrawParticleSystem).empty());
  // The centre is the scroll plus half the game size: 30 + 320 across. The particle space counts
  // upwards, so the vertical sum 20 + 240 is negated.
  EXPECT_FLOAT_EQ(system->GetCentreX(), 30.0f + 320.0f);
  EXPECT_FLOAT_EQ(system->GetCentreY(), -20.0f - 240.0f);
}

class ItemsTest : public SceneObjectsTest {
 protected:
  // The scene and the builder belong to the base class and are ready before the key is built.
  ItemsTest() : key(build.Object(scene, "Key")) { key.SetBool(kObjectFieldIsItem, true, kSetModeQuiet); }
  TNarravelleObject key;
};

TEST_F(ItemsTest, AnItemIsDrawnCentredOnItsPositionAndItsSpriteKeepsItsOwn) {
  SetPicture(key, "Key", 10, 6);
  // The picture has to be set first, since the item takes it from the row when it is constructed.
  TGItem item(key, true);
  item.SetPosition(TPoint(100, 50));
  game.Renderer().ClearCalls();
  item.Draw();
  const std::vector<TRenderCall> drawn = Calls(TRenderCall::eDrawPicture);
  ASSERT_EQ(drawn.size(), 1u);
  // Half of 10 x 6 is taken off the position: 100 - 5 = 95 and 50 - 3 = 47.
  EXPECT_EQ(drawn[0].destination, TRect(95, 47, 10, 6));
  // The offset is applied while drawing and not stored in the picture, which would otherwise move
  // from its own place.
  EXPECT_EQ(item.GetPicture()->GetPosition(), TPoint(0, 0));
  EXPECT_EQ(item.GetHotSpot(), TPoint(105, 50));
}

TEST_F(ItemsTest, AnItemWithoutPictureStartsItsOwnAnimationEndlessly) {
  struct TCase {
    bool picture;
    bool animationOnShow;
    bool plays;
  };
  for (const TCase& c : {TCase{false, false, true}, TCase{true, false, false}, TCase{true, true, true}}) {
    TNarravelleObject row = build.Object(scene, "Coin");
    if (c.picture) {
      SetPicture(row, "Coin", 4, 4);
    } else {
      // Removes whatever picture the new row may have, so this case depends on the animation
      // alone.
      row.ClearLink(kObjectFieldSprite, false);
    }
    TNarravelleObject own = OwnAnimation(row, true);
    // Starts from 3 loops so that the 0 expected below must come from constructing the item. That
    // also holds for the case where the animation does not play.
    own.SetInt(kAnimationFieldLoops, 3, kSetModeQuiet);
    TGItem item(row, c.animationOnShow);
    EXPECT_TRUE(item.IsVisible());
    EXPECT_EQ(own.GetInt(kAnimationFieldLoops), 0);
    // The animation plays when there is no picture to show or when it is asked for on show. Only a
    // picture without that request keeps it still.
    EXPECT_EQ(item.GetCurrentAnimation() != nullptr, c.plays);
    // Restarting brings back an animation that ended.
    if (c.plays) {
      // The stopped animation stays attached until the update removes it, so both calls are needed
      // before the restart has something to bring back.
      StopAnimation(own);
      UpdateRunningAnimations();
      ASSERT_EQ(item.GetCurrentAnimation(), nullptr);
      item.RestartAnimation();
      EXPECT_NE(item.GetCurrentAnimation(), nullptr);
    }
  }
}

TEST_F(ItemsTest, GivingOrCombiningMakesTheItemTheUsedItem) {
  struct TCase {
    const char* description;
    int32_t commandKind;
    int32_t requestKind;
    bool hasAction;
    bool used;
    bool actionRuns;
  };
  // Command kinds 2 and 1, give and combine, turn the item into the used one on a single or double
  // click. A right click, request kind 2, does not, and neither does look. An action linked to the
  // command is what runs in the last case.
  const TCase cases[] = {
      {"give", 2, 1, false, true, false},
      {"combine", 1, 1, false, true, false},
      {"combine, double", 1, 3, false, true, false},
      {"look", 0, 1, false, false, false},
      {"give, right click", 2, 2, false, false, false},
      {"look with an action", 0, 1, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // The used item is stored in the game's row, which the cases share. Without this an item from
    // an earlier case would still be linked.
    Game().ClearLink(kGameFieldItemInUse, false);
    use.SetInt(kButtonFieldCommandKind, c.commandKind, kSetModeQuiet);
    TNarravelleObject row = build.Object(scene, "Coin");
    if (c.hasAction) {
      TNarravelleObject action = build.Action(row, "Look at coin", 17);
      action.SetLink(kActionFieldCommand, use, false);
    }
    TGItem item(row, true);
    TCommandRequest request;
    request.kind = c.requestKind;
    request.command = TTButton(&use);
    item.ExecuteCommand(request);
    EXPECT_EQ(Game().GetLinkedObject(kGameFieldItemInUse) == row, c.used);
    // Choosing an item by command does not count as dragging it, whatever the case.
    EXPECT_FALSE(Game().GetBool(kGameFieldItemDragged));
    EXPECT_EQ(!GetRunningActions().empty(), c.actionRuns);
    // Keeps the action started by one case out of the emptiness check of the next.
    ClearRunningActions();
  }
}

TEST(DrawOrder, ComparesTheDrawOrderKeys) {
  TWorldTestGame game;
  TProjectBuilder build(game.Game(), game.Directory().Path());
  const TNarravelleObject scene = build.Scene("Hall");
  TNarravelleObject low = build.Object(scene, "Low");
  TNarravelleObject high = build.Object(scene, "High");
  low.SetInt(kObjectFieldDrawOrder, 3, kSetModeQuiet);
  high.SetInt(kObjectFieldDrawOrder, 9, kSetModeQuiet);
  THObject a(low);
  THObject b(high);
  EXPECT_TRUE(CompareDrawOrder(&a, &b));
  EXPECT_FALSE(CompareDrawOrder(&b, &a));
  // An element must not come before itself: sorting functions need a strict order and may
  // misbehave when equal keys compare as less.
  EXPECT_FALSE(CompareDrawOrder(&a, &a));
}

}  // namespace
