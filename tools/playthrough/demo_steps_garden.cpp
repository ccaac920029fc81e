// The demo's steps from the Gardener to the chest: the Wanderer talks to the
// Gardener and is given the key, goes through the door into the Garden, walks
// across it as the view follows, and opens the chest with the key.
#include "app/game_control.h"
#include "app/player.h"
#include "data/stopwatch.h"
#include "demo_steps_shared.h"
#include "demogame/demo_cutscene.h"
#include "demogame/demo_dialog.h"
#include "demogame/demo_garden.h"
#include "demogame/demo_interfaces.h"
#include "demogame/demo_sounds.h"
#include "graphics/graphics_ogl.h"
#include "mmedialib/sound_audiere.h"
#include "schema/field_ids.h"
#include "world/command_state.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_dialog.h"
#include "world/g_interface.h"
#include "world/g_scene.h"
#include "world/m_object.h"

#include <algorithm>
#include <string>

namespace {

// The lines of the Gardener's dialog, as the demo writes them.
const wxString kWhoAreYou = "Who are you?";
const wxString kBorrowTheKey = "Could I borrow the key?";
const wxString kGoodbye = "Goodbye";

// The view has come to rest after this many frames without a move.
constexpr int32_t kViewRestFrames = 5;

TPoint Centre(const TRect& rect) { return TPoint(rect.x + rect.width / 2, rect.y + rect.height / 2); }

// The middle of the Gardener's figure, above the point he stands on.
TPoint GardenerOnScreen(const TDemo& demo) {
  const TPoint feet = demo.OnScreen(kDemoGardenerPosition);
  return TPoint(feet.x, feet.y - kDemoGardenerSize.height / 2);
}

// The middle of the first slot of the Wanderer's inventory.
TPoint FirstItemSlot() {
  const TRect& slot = kDemoItemSlots[0];
  return TPoint(kDemoInventoryRect.x + slot.x + slot.width / 2, kDemoInventoryRect.y + slot.y + slot.height / 2);
}

std::string ActionText(TPlaythrough& run) { return ToStdString(run.Control().GetCommandState().BuildActionText()); }

// The view goes on following the Wanderer after he stopped: runs frames
// until it rests.
void WaitForTheView(TPlaythrough& run) {
  TDemo demo(run);
  TPoint last = demo.Scroll();
  int32_t still = 0;
  run.RunUntil("the view comes to rest", kWalkWait, [&] {
    const TPoint now = demo.Scroll();
    still = now == last ? still + 1 : 0;
    last = now;
    return still >= kViewRestFrames;
  });
}

bool DialogShown(TPlaythrough& run) { return !run.Control().GetDialog().IsEmpty(); }

// Hovers over the dialog's line and clicks it; false when the dialog does not
// offer it.
bool ChooseLine(TPlaythrough& run, const wxString& line) {
  TGDialog& dialog = run.Control().GetDialogDisplay();
  const std::vector<wxString>& lines = dialog.GetLineTexts();
  const auto at = std::find(lines.begin(), lines.end(), line);
  if (!run.Check(at != lines.end(), "the dialog offers \"" + ToStdString(line) + "\"")) {
    return false;
  }
  const TPoint point = Centre(dialog.GetLineRects()[size_t(at - lines.begin())]);
  run.PushMove(point);
  run.RunFrames(1);
  run.CheckEqual(dialog.GetHoveredLine(), int32_t(at - lines.begin()), "the line under the mouse");
  run.PushClick(point);
  return run.RunUntil("the dialog gives way to \"" + ToStdString(line) + "\"", kShortWait,
                      [&] { return !DialogShown(run); });
}

// Until the blocking line by the character shows; its text when it does.
std::string WaitForLineBy(TPlaythrough& run, const wxString& speaker, const std::string& what) {
  TDemo demo(run);
  std::string line;
  run.RunUntil(what, kLineWait, [&] {
    const THText* text = run.Control().GetBlockingText();
    if (text == nullptr || text->GetSpeakingCharacter() == nullptr ||
        text->GetSpeakingCharacter()->GetName() != speaker) {
      return false;
    }
    line = demo.ShownLine();
    return true;
  });
  return line;
}

}  // namespace

// Use on the Gardener: the Wanderer walks over and the Gardener's dialog
// offers its three lines, over the Workshop with its particles and the
// Gardener's figure.
void TalkToTheGardener(TPlaythrough& run) {
  TDemo demo(run);
  TGCharacter* gardener = demo.Character("Gardener");
  if (!run.Check(gardener != nullptr, "the Gardener is in the game") || !SelectCommand(run, "Use")) {
    return;
  }
  run.PushMove(GardenerOnScreen(demo));
  run.RunFrames(2);
  run.CheckEqual(ActionText(run), std::string("Use gardener"), "the action text over the Gardener");
  run.PushClick(GardenerOnScreen(demo));
  if (!run.RunUntil("the Gardener's dialog", kWalkWait, [&] { return DialogShown(run); })) {
    return;
  }
  run.CheckEqual(ToStdString(run.Control().GetDialog().GetName()), std::string("Chat"), "the dialog shown");
  const std::vector<wxString>& lines = run.Control().GetDialogDisplay().GetLineTexts();
  run.Check(lines == std::vector<wxString>{kWhoAreYou, kBorrowTheKey, kGoodbye},
            "the dialog's three lines (" + std::to_string(lines.size()) + " shown)");
  run.Check(!demo.Wanderer()->IsWalking(), "the Wanderer stands by the Gardener");
  run.Check(demo.LiveParticles() > 0, "the Workshop's particles fly");
  // He talks as his 3D figure.
  run.CheckEqual(ToStdString(gardener->GetLinkedObject(kCharacterFieldOutfit).GetName()), std::string("Green jacket"),
                 "the Gardener's outfit");
  run.Check(gardener->GetCurrentAnimation() != nullptr && gardener->GetCurrentAnimation()->IsModelAnimation(),
            "the Gardener shown as his model");
  // Off the lines, so that none is drawn hovered.
  run.PushMove(TPoint(kDemoDialogArea.x + kDemoDialogArea.width / 2, kDemoDialogArea.y - 40));
  run.RunFrames(2);
  demo.RecordState();
  run.Screenshot("dialog");
}

// The key: the Wanderer asks, the Gardener answers and gives it with a chime;
// the key is among the Wanderer's items and in his inventory's first slot.
// Goodbye ends the talk.
void ChooseTheKey(TPlaythrough& run) {
  TDemo demo(run);
  const TNarravelleObject key = demo.Child(demo.game, "Key", kGameFieldObjects);
  if (!ChooseLine(run, kBorrowTheKey)) {
    return;
  }
  run.CheckEqual(WaitForLineBy(run, "Wanderer", "the Wanderer asks"), ToStdString(kBorrowTheKey),
                 "the Wanderer's line");
  run.Check(WaitForLineBy(run, "Gardener", "the Gardener answers").find("take it") != std::string::npos,
            "the Gardener's answer");
  const wxFileName chime(kDemoChimePath);
  run.RunUntil("the chime rings", kLineWait, [&] { return run.Sound().IsPlaying(chime); });
  run.RunUntil("the dialog again", kLineWait, [&] { return DialogShown(run); });
  run.CheckEqual(demo.WanderersItems(), std::string("Key"), "the Wanderer's items");
  TGInterface* inventory = demo.Interface("Inventory");
  if (run.Check(inventory != nullptr, "the inventory is shown")) {
    const TManagedObject* shown = inventory->GetItemAt(FirstItemSlot());
    run.Check(shown != nullptr && static_cast<const TNarravelleObject&>(*shown) == key,
              "the key in the inventory's first slot");
  }
  const std::vector<wxString>& lines = run.Control().GetDialogDisplay().GetLineTexts();
  run.Check(lines == std::vector<wxString>{kWhoAreYou, kGoodbye}, "the dialog offers the key no more");

  if (!ChooseLine(run, kGoodbye)) {
    return;
  }
  WaitForLineBy(run, "Gardener", "the Gardener's farewell");
  WaitForTheLinesToEnd(run, "the end of the talk");
  run.RunFrames(2);
  run.Check(!DialogShown(run), "Goodbye ends the talk");
  demo.RecordState();
}

// Use on the workshop's door: the Wanderer walks there, the Workshop
// cross-fades into the Garden with its music, and the view follows him
// across the lawn and back.
void GoThroughTheDoor(TPlaythrough& run) {
  TDemo demo(run);
  if (!SelectCommand(run, "Use")) {
    return;
  }
  const TPoint door(kDemoWorkshopDoorPosition.x + kDemoDoorSize.width / 2,
                    kDemoWorkshopDoorPosition.y + kDemoDoorSize.height / 2);
  run.PushMove(door);
  run.RunFrames(2);
  run.CheckEqual(ActionText(run), std::string("Use door"), "the action text over the door");
  run.PushClick(door);
  // The cross-fade runs a frame loop of its own inside one frame of the
  // main loop, on the playthrough's clock.
  const int32_t fadeMs = demo.game.GetInt(kGameFieldSceneChangeDuration);
  int64_t frameStart = TStopwatch::Now();
  int64_t changeFrameMs = 0;
  if (!run.RunUntil("the Garden", kWalkWait, [&] {
        const int64_t now = TStopwatch::Now();
        changeFrameMs = now - frameStart;
        frameStart = now;
        return demo.SceneName() == "Garden";
      })) {
    return;
  }
  run.Check(fadeMs > 0 && changeFrameMs >= fadeMs, "the scenes cross-fade for " + std::to_string(fadeMs) +
                                                       " ms (the change took " + std::to_string(changeFrameMs) +
                                                       " ms)");
  const TNarravelleObject garden = demo.Scene("Garden");
  run.RunUntil("the Garden's music", kShortWait,
               [&] { return run.Sound().IsPlaying(garden.GetPath(kSceneFieldMusic)); });
  run.Check(!run.Sound().IsPlaying(demo.Scene("Workshop").GetPath(kSceneFieldMusic)), "the Workshop's music ends");
  run.CheckEqual(Text(demo.WanderersPosition()), Text(demo.WayPoint("Garden", "By the door")),
                 "the Wanderer by the Garden's door");
  // Stepping onto the doormat has him read it.
  WaitForTheLinesToEnd(run, "the doormat's line");
  const int32_t scrolledAtFirst = demo.Scroll().x;

  // Across the lawn behind the flower bed to the right edge of the screen:
  // the view follows.
  const TPoint behind = demo.WayPoint("Garden", "Behind the flower bed");
  // Just left of the band at the screen's edge where the mouse itself
  // scrolls the view.
  const int32_t border = demo.game.GetInt(kGameFieldScrollBorderX);
  const TPoint right(demo.game.GetPoint(kGameFieldResolution).x - 2 * border - 1, behind.y);
  SelectCommand(run, "Walk");
  // Stepping off the doormat he says a word, which stops him; then he walks
  // on, and the view follows him once he nears the screen's edge.
  WalkTo(run, right, "off the doormat");
  run.Check(demo.ShownLine().find("Off into the garden") != std::string::npos, "the doormat's farewell");
  WaitForTheLinesToEnd(run, "the end of the doormat's farewell");
  int32_t scrolledWhileWalking = scrolledAtFirst;
  run.PushClick(right);
  run.RunUntil("the Wanderer walks on", kShortWait, [&] { return demo.Wanderer()->IsWalking(); });
  run.RunUntil("the Wanderer stands at the right", kWalkWait, [&] {
    scrolledWhileWalking = std::max(scrolledWhileWalking, demo.Scroll().x);
    return !demo.Wanderer()->IsWalking();
  });
  WaitForTheView(run);
  run.Check(scrolledWhileWalking > scrolledAtFirst, "the view scrolls as the Wanderer walks (from " +
                                                        std::to_string(scrolledAtFirst) + " to " +
                                                        std::to_string(scrolledWhileWalking) + ")");
  demo.RecordState();
}

// Use with the key on the chest: back across the lawn, the key from the
// inventory, the chest; its lid opens with a creak, the intro plays to its
// end and the Wanderer says what he found.
void UseTheKeyOnTheChest(TPlaythrough& run) {
  TDemo demo(run);
  // The chest lies at the left of the lawn: should the view have left it
  // behind, the Wanderer walks back towards the screen's left edge until the
  // view has followed him far enough to show it.
  const TPoint chestInScene(kDemoChestPosition.x + kDemoChestSize.width / 2,
                            kDemoChestPosition.y + kDemoChestSize.height / 2);
  const int32_t border = demo.game.GetInt(kGameFieldScrollBorderX);
  const TPoint left(2 * border + 1, demo.WayPoint("Garden", "Behind the flower bed").y);
  SelectCommand(run, "Walk");
  for (int i = 0; i < 3 && demo.OnScreen(chestInScene).x <= left.x; ++i) {
    WalkTo(run, left, "back across the lawn");
    // The doormat may have a word for him.
    WaitForTheLinesToEnd(run, "the end of the doormat's line");
    WaitForTheView(run);
  }
  const TPoint chest = demo.OnScreen(chestInScene);
  if (!SelectCommand(run, "Use")) {
    return;
  }
  const TNarravelleObject key = demo.Child(demo.game, "Key", kGameFieldObjects);
  run.PushClick(FirstItemSlot());
  run.RunFrames(2);
  run.Check(demo.game.GetLinkedObject(kGameFieldItemInUse) == key, "the key in hand");
  run.PushMove(chest);
  run.RunFrames(2);
  run.CheckEqual(ActionText(run), std::string("Use key with chest"), "the action text over the chest");
  const TNarravelleObject garden = demo.Scene("Garden");
  const TNarravelleObject open = demo.Child(garden, "Chest open", kSceneFieldConditions);
  const wxFileName creak(kDemoCreakPath);
  bool creaked = false;
  run.PushClick(chest);
  if (!run.RunUntil("the chest opens", kWalkWait, [&] {
        creaked = creaked || run.Sound().IsPlaying(creak);
        return open.GetBool(kConditionFieldValue);
      })) {
    return;
  }
  if (!run.RunUntil("the line after the video", kLineWait, [&] {
        creaked = creaked || run.Sound().IsPlaying(creak);
        return demo.ShownLine().find("old reel of film") != std::string::npos;
      })) {
    return;
  }
  // Paced by the wall clock, the video drops late pictures but shows its
  // first however busy the machine.
  run.Check(run.VideoFrames() > 0,
            "the video shows its first picture (" + std::to_string(run.VideoFrames()) + " pictures shown)");
  run.Check(g_Graphics->GetVideoTexture() == nullptr, "the video has ended");
  run.Check(creaked, "the chest creaks");
  const TNarravelleObject lid = demo.Child(garden, "Open lid", kSceneFieldObjects);
  run.Check(!lid.IsEmpty(), "the chest's open lid");
  WaitForTheLinesToEnd(run, "the end of the line");
  run.Check(run.Sound().IsPlaying(garden.GetPath(kSceneFieldMusic)), "the Garden's music plays on");
  demo.RecordState();
}
