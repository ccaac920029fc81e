/*
 * Plays the demo game through its own input, pushing clicks, wheel turns and keys into a running
 * player and checking what the game then holds, shows and plays. The steps share one game and run
 * in the order MakeDemoSteps gives them, so each starts from the state the former one left. Most
 * follow one pattern: push an event, run until a condition holds or a limit is reached, then
 * compare. TDemo is the view they look through; it finds records by name and turns points and
 * items into texts that can be compared and recorded.
 */
#include "demo_steps.h"

#include "app/console.h"
#include "app/game_control.h"
#include "app/player.h"
#include "demo_steps_shared.h"
#include "demogame/demo_cutscene.h"
#include "demogame/demo_journal.h"
#include "demogame/demo_pictures.h"
#include "graphics/g_particle_system.h"
#include "graphics/graphics_ogl.h"
#include "mmedialib/sound_audiere.h"
#include "mmedialib/steam_client_api.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "script/lua_glue.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/g_scene.h"
#include "world/g_text.h"
#include "world/m_savegame.h"
#include "world/running_animations.h"
#include "world/savegame_file.h"

#include <fstream>
#include <sstream>

#include <SDL.h>
#include <dlfcn.h>

const char kDemoUserDirectory[] = "Narravelle/Lamplight";
// Start expects this volume, the wheel step raises it to 70, and CheckDemoAfterTheEnd looks for
// the result in the file, so a new number here must be carried through all three.
const char kDemoConfig[] = "MusicVolume = 50\n";

namespace {

// The action part in which a character says a text.

const TPoint kLampCentre{kDemoLampPosition.x + kDemoLampSize.width / 2, kDemoLampPosition.y + kDemoLampSize.height / 2};
// A place on the workshop's floor away from the lamp.
const TPoint kFloorLeft{150, 400};
// A place high on the wall or in the sky, where a click finds nothing in
// either scene.
const TPoint kNeutralPoint{320, 40};

}  // namespace

// Gives points a form that CheckEqual can compare and a report can show: {150, 400} becomes
// "150,400".
std::string Text(const TPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The game record is fetched once, here. After loading a savegame the steps make a new TDemo for
// their checks.
TDemo::TDemo(TPlaythrough& run) : run(run), game(run.Control().GetGame()->GetGameObject()) {}

// A search without a match is not reported: the result of FindLinkedObject is dropped and the
// caller gets child as the search left it. A misspelt name therefore shows up only in the check
// that uses the object.
TNarravelleObject TDemo::Child(const TNarravelleObject& parent, const wxString& name, int32_t field) const {
  TNarravelleObject child;
  parent.FindLinkedObject(name, field, child);
  return child;
}

TNarravelleObject TDemo::Scene(const wxString& name) const { return Child(game, name, kGameFieldScenes); }

TNarravelleObject TDemo::Lamp() const { return Child(Scene("Workshop"), "Lamp", kSceneFieldObjects); }

// Goes by way of the Workshop's record and not the shown scene, so the count can also be read
// while another scene or the Journal is open.
int32_t TDemo::Looks() const { return Child(Lamp(), "Looks", kObjectFieldValues).GetInt(kValueFieldValue); }

// This is whichever character is current, not one looked up by name; Start checks once that it
// really is the Wanderer. It can be null while the game is starting.
TGCharacter* TDemo::Wanderer() const { return run.Control().GetCurrentCharacter(); }

// Returns null when no character has the name.
TGCharacter* TDemo::Character(const wxString& name) const {
  for (TGCharacter* character : run.Control().GetCharacters()) {
    if (character->GetName() == name) {
      return character;
    }
  }
  return nullptr;
}

// The sum over all emitters of the shown scene; a scene without a particle system gives 0, because
// the loop's condition tests the pointer before using it.
int32_t TDemo::LiveParticles() const {
  const TGParticleSystem* particles = run.Control().GetScene().GetParticleSystem();
  int32_t live = 0;
  for (size_t i = 0; particles != nullptr && i < particles->GetEmitterCount(); ++i) {
    live += particles->GetEmitter(i)->GetCount();
  }
  return live;
}

// (-1, -1) stands for having no current character.
TPoint TDemo::WanderersPosition() const { return Wanderer() != nullptr ? Wanderer()->GetPosition() : TPoint(-1, -1); }

// The names keep their stored order, so a comparison before and after loading also notices items
// that changed places. No items and no character both give an empty text.
std::string TDemo::WanderersItems() const {
  std::string names;
  if (Wanderer() != nullptr) {
    TObjectList items;
    Wanderer()->GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
    for (const auto& item : items) {
      if (!names.empty()) {
        names += ", ";
      }
      names += ToStdString(item->GetName());
    }
  }
  return names;
}

TPoint TDemo::WayPoint(const wxString& scene, const wxString& name) const {
  const TNarravelleObject floor = Scene(scene).GetLinkedObject(kSceneFieldWaySystem);
  return Child(floor, name, kWaySystemFieldPoints).GetPoint(kPointFieldPosition);
}

std::string TDemo::SceneName() const { return ToStdString(run.Control().GetScene().GetName()); }

TPoint TDemo::Scroll() const { return run.Control().GetSceneScrollPosition(); }

// Way points are kept in scene coordinates, while a click needs the place on the screen. With the
// scene scrolled to 120,0 the point 500,300 is clicked at 380,300.
TPoint TDemo::OnScreen(const TPoint& inScene) const {
  const TPoint scroll = Scroll();
  return TPoint(inScene.x - scroll.x, inScene.y - scroll.y);
}

// A long text is broken into several lines for display. Joining them with spaces lets a search
// find a phrase across a break: "the old" and "workshop" give "the old workshop". Without a
// blocking text the result is empty.
std::string TDemo::ShownLine() const {
  const THText* text = run.Control().GetBlockingText();
  std::string line;
  if (text != nullptr) {
    for (const wxString& part : text->GetLines()) {
      if (!line.empty()) {
        line += ' ';
      }
      line += ToStdString(part);
    }
  }
  return line;
}

// Only interfaces on show are searched, so null can also mean that the interface exists but is
// hidden.
TGInterface* TDemo::Interface(const wxString& name) const {
  for (TGInterface* interface : run.Control().GetShownInterfaces()) {
    if (interface->GetName() == name) {
      return interface;
    }
  }
  return nullptr;
}

// The first part with a spoken text decides. If that text has no language entry the result is an
// empty path, and later parts are not tried. The entry taken is the first stored one, whatever the
// current language is.
wxFileName TDemo::FirstSpeech(const TNarravelleObject& action) const {
  TObjectList parts;
  action.GetLinkedObjects(kActionFieldParts, kSortStored, parts);
  for (const auto& part : parts) {
    if (part->GetInt(kActionPartFieldCommand) != kPartCharacterText) {
      continue;
    }
    TObjectList entries;
    part->GetLinkedObject(kActionPartFieldObject1).GetLinkedObjects(kTextFieldTextLanguages, kSortStored, entries);
    return entries.empty() ? wxFileName() : entries[0].GetPath(kTextLanguageFieldSpeech);
  }
  return wxFileName();
}

void TDemo::RecordState() const {
  run.Record("scene", SceneName());
  run.Record("Wanderer at", Text(WanderersPosition()));
  run.Record("Wanderer's items", WanderersItems());
  run.Record("scrolled to", Text(Scroll()));
  run.Record("Looks", std::to_string(Looks()));
  run.Record("lampLooks", run.LuaValue("lampLooks"));
  run.Record("music volume", std::to_string(run.Sound().GetMusicVolume()));
}

// Each right click moves the game on to another command, so the loop clicks until the wanted one
// is active, at most eight times. If it is active already, nothing is clicked. The clicks go to a
// place where they find nothing, and two frames after each let the game act on it.
bool SelectCommand(TPlaythrough& run, const std::string& name) {
  const TNarravelleObject game = run.Control().GetGame()->GetGameObject();
  auto active = [&] { return ToStdString(game.GetLinkedObject(kGameFieldActiveCommand).GetName()); };
  for (int i = 0; i < 8 && active() != name; ++i) {
    run.PushClick(kNeutralPoint, SDL_BUTTON_RIGHT);
    run.RunFrames(2);
  }
  return run.CheckEqual(active(), name, "the active command after right clicks");
}

// Waits first for the walk to begin: right after the click the Wanderer still stands, and the
// second wait alone would pass at once. A click that starts no walk therefore fails. There must be
// a current character.
bool WalkTo(TPlaythrough& run, const TPoint& point, const std::string& what) {
  TDemo demo(run);
  run.PushClick(point);
  return run.RunUntil(what + ": the Wanderer walks", kShortWait, [&] { return demo.Wanderer()->IsWalking(); }) &&
         run.RunUntil(what + ": the Wanderer stands again", kWalkWait, [&] { return !demo.Wanderer()->IsWalking(); });
}

// Call it once a line is showing; before that there is no blocking text and the wait ends
// immediately.
bool WaitForTheLinesToEnd(TPlaythrough& run, const std::string& what) {
  return run.RunUntil(what, kLineWait, [&] { return run.Control().GetBlockingText() == nullptr; });
}

namespace {

// The start: the Workshop with the Wanderer at its entrance, the Gardener,
// the particles, the scripts' globals and the music; the Wanderer's first
// line shows and ends.
void Start(TPlaythrough& run) {
  // The pointer is tested before the scene's name, because the first tries may come before there
  // is a current character. If the wait fails the step ends, as everything below uses that
  // character.
  if (!run.RunUntil("the Workshop with the Wanderer", 500, [&] {
        TDemo demo(run);
        return demo.Wanderer() != nullptr && demo.SceneName() == "Workshop";
      })) {
    return;
  }
  TDemo demo(run);
  // The intro plays at start-up, before the first frame of the game, until
  // its end (nothing skips it). It is paced by the wall clock and drops late
  // pictures, so how many it shows depends on the machine's load; its first
  // picture is shown however late.
  run.Check(run.VideoFrames() > 0, "the intro shows its first picture (" + std::to_string(run.VideoRefreshes()) +
                                       " refreshes, " + std::to_string(run.VideoFrames()) + " pictures shown)");
  run.Check(g_Graphics->GetVideoTexture() == nullptr, "the intro has ended");
  run.CheckEqual(ToStdString(demo.Wanderer()->GetName()), std::string("Wanderer"), "the current character");
  const TNarravelleObject workshop = demo.Scene("Workshop");
  bool gardener = false;
  for (const TGCharacter* character : run.Control().GetCharacters()) {
    // The name alone is not enough: the character must also be linked to the Workshop, since the
    // list is not limited to one scene by this code.
    gardener = gardener ||
               (character->GetName() == "Gardener" && character->GetLinkedObject(kCharacterFieldScene) == workshop);
  }
  run.Check(gardener, "the Gardener in the Workshop");
  run.Check(demo.LiveParticles() > 0, "the Workshop's particles fly");
  run.CheckEqual(run.LuaValue("workshopName"), std::string("Workshop"), "the definition script's workshopName");
  run.CheckEqual(run.LuaValue("lampLooks"), std::string("0"), "the definition script's lampLooks");
  run.CheckEqual(run.LuaValue("type(describeLamp)"), std::string("function"), "the definition script's describeLamp");
  run.Check(run.StepLogContains("Welcome to Lamplight!"), "the definition script's greeting in the log");
  run.CheckEqual(run.Sound().GetMusicVolume(), 50, "the music volume of \"config.ini\"");

  // The arrival: the Wanderer steps in by the door, stands a second and says
  // his first line, which ends by itself.
  run.RunUntil("the Wanderer's first line", kWalkWait,
               [&] { return demo.ShownLine().find("old workshop") != std::string::npos; });
  run.RunUntil("the end of the first line", kLineWait, [&] { return run.Control().GetBlockingText() == nullptr; });
  run.CheckEqual(Text(demo.WanderersPosition()), Text(kDemoArrivalPoint), "the Wanderer where he arrived");
  // Two different proofs: the first asks the sound system whether the file is playing, the second
  // counts loud samples in what was rendered. The count must exceed kSampleRate, so a brief click
  // does not pass for music.
  run.Check(run.Sound().IsPlaying(workshop.GetPath(kSceneFieldMusic)), "the Workshop's music plays");
  run.Check(run.AudibleSamples() > TPlaythrough::kSampleRate,
            "the music is heard in the rendered samples (" + std::to_string(run.AudibleSamples()) + " loud samples)");
  demo.RecordState();
  run.Screenshot("workshop");
}

// Look at the lamp: the walk there by the way points, the line with its
// speech, the flicker, the counts and the achievement.
void LookAtTheLamp(TPlaythrough& run, bool steamLibrary) {
  TDemo demo(run);
  const TPoint via = demo.WayPoint("Point 2");
  // The lamp's position field is where the Wanderer should stop, which differs from kLampCentre,
  // the middle of the picture that gets clicked.
  const TPoint lamp = demo.Lamp().GetPoint(kObjectFieldPosition);
  if (!SelectCommand(run, "Look")) {
    return;
  }
  run.PushClick(kLampCentre);
  if (!run.RunUntil("the Wanderer walks to the lamp", kShortWait, [&] { return demo.Wanderer()->IsWalking(); })) {
    return;
  }
  bool passedVia = false;
  // The condition does a second job: on each try it notes whether the Wanderer is near the way
  // point, which could not be found out after the walk. Two pixels of play are allowed in each
  // direction, because a step may pass over the exact point: with the way point at 300,380 the
  // place 302,379 counts and 303,380 does not.
  run.RunUntil("the Wanderer at the lamp", kWalkWait, [&] {
    const TPoint at = demo.WanderersPosition();
    passedVia = passedVia || (std::abs(at.x - via.x) <= 2 && std::abs(at.y - via.y) <= 2);
    return !demo.Wanderer()->IsWalking();
  });
  run.Check(passedVia, "the walk passes the way point " + Text(via));
  run.CheckEqual(Text(demo.WanderersPosition()), Text(lamp), "the Wanderer stands at the lamp");

  const TNarravelleObject look = demo.Child(demo.Lamp(), "Look at the lamp", kObjectFieldActions);
  // Looked up before the line appears, so that the speech can be checked as soon as the line
  // shows.
  const wxFileName speech = demo.FirstSpeech(look);
  if (!run.RunUntil("the lamp's line", kLineWait,
                    [&] { return demo.ShownLine().find("warm, steady") != std::string::npos; })) {
    return;
  }
  // An empty path means that no speech was found, so it is ruled out before the sound system is
  // asked.
  run.Check(speech.IsOk() && run.Sound().IsPlaying(speech),
            "the line's speech plays: " + ToStdString(speech.GetFullPath()));
  // Expects exactly one look, so no earlier step may look at the lamp.
  run.RunUntil("the count of looks said", kLineWait,
               [&] { return demo.ShownLine().find("looked at it 1 times") != std::string::npos; });
  run.RunUntil("the end of the look", kLineWait, [&] { return run.Control().GetBlockingText() == nullptr; });
  run.CheckEqual(demo.Looks(), 1, "the lamp's value Looks");
  run.CheckEqual(run.LuaValue("lampLooks"), std::string("1"), "the script's lampLooks");
  run.Check(IsAnimationRunning(demo.Child(demo.Lamp(), "Flicker", kObjectFieldAnimations)), "the lamp flickers");
  run.Check(run.StepLogContains("The lamp has been looked at 1 times. Looks says 1."), "the script's line in the log");
  if (steamLibrary) {
    run.CheckEqual(run.LuaValue("lampAchieved"), std::string("true"), "the script's lampAchieved");
    // The library the player loaded, asked as a Steam client is.
    const std::string library = run.WorkingDirectory() + "/libsteam_api.so";
    // RTLD_NOLOAD gives a handle only if the library is already in the process. That proves the
    // player loaded it, and the question below reaches the same copy that the script's achievement
    // went to.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    bool achieved = false;
    if (run.Check(handle != nullptr, "the Steam library is loaded: " + library)) {
      auto client = reinterpret_cast<TSteamClient* (*)()>(dlsym(handle, "SteamClient"));
      // A missing SteamClient symbol leaves stats null, so the check below fails instead of
      // calling through a null pointer.
      TSteamUserStats* stats = client != nullptr ? client()->GetISteamUserStats(1, 1, kSteamUserStatsVersion) : nullptr;
      run.Check(stats != nullptr && stats->GetAchievement("LAMP_LOOKED", &achieved) && achieved,
                "the Steam library holds the achievement LAMP_LOOKED");
      // Even with RTLD_NOLOAD, dlopen adds a reference to the library; this gives it back and
      // leaves the player's own in place.
      dlclose(handle);
    }
  }
  demo.RecordState();
}

// Two turns take the volume from 50 to 70, ten for each. The volume is left there for
// CheckDemoAfterTheEnd.
void TurnTheMusicUp(TPlaythrough& run) {
  TDemo demo(run);
  for (int i = 0; i < 2; ++i) {
    run.PushWheel(true, TPoint(320, 200));
    run.RunFrames(2);
  }
  run.RunUntil("the music volume 70", kShortWait, [&] { return run.Sound().GetMusicVolume() == 70; });
  demo.RecordState();
}

}  // namespace

void OpenConsoleAndType(TPlaythrough& run, const std::vector<std::string>& lines) {
  TConsole& console = run.Control().GetConsole();
  run.PushKey(SDLK_TAB, '\t');
  // Nothing is typed unless the console is open, since the keys would otherwise go to the game.
  if (!run.RunUntil("the console opens", kShortWait, [&] { return console.IsOpen(); })) {
    return;
  }
  for (const std::string& line : lines) {
    run.TypeLine(line);
  }
}

// Use it only while the console is open, because the same key opens it.
void CloseConsole(TPlaythrough& run) {
  TConsole& console = run.Control().GetConsole();
  // TAB takes the popup's completion while the popup offers one; Escape
  // closes the popup first.
  if (console.GetMatchCount() != 0) {
    run.PushKey(SDLK_ESCAPE, 27);
    run.RunUntil("the console's popup closes", kShortWait, [&] { return console.GetMatchCount() == 0; });
  }
  run.PushKey(SDLK_TAB, '\t');
  run.RunUntil("the console closes", kShortWait, [&] { return !console.IsOpen(); });
}

// Searches the whole output, so a line printed by an earlier command counts too.
bool ConsoleShows(TPlaythrough& run, const std::string& part) {
  for (const wxString& line : run.Control().GetConsole().GetOutput()) {
    if (ToStdString(line).find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

namespace {

// F5 keeps the state in bookmark 1; the console changes the counts, the
// Wanderer walks away, and F9 brings all of it back.
void BookmarkAndBack(TPlaythrough& run) {
  TDemo demo(run);
  // Everything to be compared later is noted before F5, because the console and the walk then
  // change it.
  const std::string scene = demo.SceneName();
  const TPoint at = demo.WanderersPosition();
  const std::string items = demo.WanderersItems();
  const int32_t looks = demo.Looks();
  const std::string lampLooks = run.LuaValue("lampLooks");
  run.PushKey(SDLK_F5);
  run.RunUntil("bookmark 1 written", kShortWait, [] { return TSavegameFile(true, 1).FileExists(); });
  // Looks lives in a game record and lampLooks in the script's state, so each is changed on its
  // own and must come back on its own. The numbers 5 and 9 differ, so that a mix-up of the two
  // would show.
  OpenConsoleAndType(run, {"SET VALUE Looks 5"});
  run.Check(ConsoleShows(run, "Value Changed"), "the console changed Looks");
  run.TypeLine("EXEC lampLooks = 9");
  run.Check(ConsoleShows(run, "Success Executing Script"), "the console ran the script");
  CloseConsole(run);
  run.CheckEqual(demo.Looks(), 5, "Looks after the console");
  run.CheckEqual(run.LuaValue("lampLooks"), std::string("9"), "lampLooks after the console");
  // Away over the floor, or across the Garden's lawn behind the flower bed.
  const TPoint away = scene == "Workshop" ? kFloorLeft : demo.OnScreen(demo.WayPoint(scene, "Behind the flower bed"));
  // The lamp step left another command active, and a click would carry that one out. Without a
  // real walk the check of the place after F9 would prove nothing.
  SelectCommand(run, "Walk");
  WalkTo(run, away, "walking away");
  run.PushKey(SDLK_F9);
  // The two counts serve as the sign that loading is done: both were changed above, so they match
  // again only when the bookmark has been read.
  run.RunUntil("bookmark 1 loaded", kShortWait,
               [&] { return demo.Looks() == looks && run.LuaValue("lampLooks") == lampLooks; });
  run.RunFrames(2);
  TDemo loaded(run);
  run.CheckEqual(loaded.SceneName(), scene, "the scene after F9");
  run.CheckEqual(Text(loaded.WanderersPosition()), Text(at), "the Wanderer's place after F9");
  run.CheckEqual(loaded.WanderersItems(), items, "the Wanderer's items after F9");
  loaded.RecordState();
  run.Screenshot("bookmark");
}

// Halves are cut to whole pixels: a width of 31 from x 10 gives 25.
TPoint Centre(const TRect& rect) { return TPoint(rect.x + rect.width / 2, rect.y + rect.height / 2); }

// The places come from the table in the demo game's own header, so a button moved there is still
// hit here. An unknown name gives (-1, -1).
TPoint JournalButton(const std::string& name) {
  for (const TDemoJournalButton& button : kDemoJournalButtons) {
    if (name == button.name) {
      return Centre(button.rect);
    }
  }
  return TPoint(-1, -1);
}

// The first frame after a change of scene drops the mouse's button (the
// click that changed it must not reach the new scene); a frame passes before
// the next click.
bool OpenJournal(TPlaythrough& run) {
  run.PushKey(SDLK_ESCAPE, 27);
  // The scene's name is compared only once the menu is active, as until then the old scene is
  // still shown.
  const bool open = run.RunUntil("the Journal opens", kShortWait, [&] { return run.Control().IsMenuActive(); }) &&
                    run.CheckEqual(TDemo(run).SceneName(), std::string("Journal"), "the menu scene");
  run.RunFrames(1);
  return open;
}

bool BackFromJournal(TPlaythrough& run, const std::string& scene) {
  run.PushClick(JournalButton("Back"));
  // Both parts are needed: the menu must be gone and the scene that was left must be the one on
  // show.
  const bool back = run.RunUntil("back from the Journal", kShortWait,
                                 [&] { return !run.Control().IsMenuActive() && TDemo(run).SceneName() == scene; });
  run.RunFrames(1);
  return back;
}

// The Journal's Save keeps the game with its snapshot in the first area; after Back, a change of the counts and a walk,
// its Load brings all of it back. Played in whichever scene the Wanderer stands.
void SaveAndLoadInTheJournal(TPlaythrough& run) {
  // As in BookmarkAndBack, the state is noted first and compared at the end, here by way of the
  // menu.
  TDemo demo(run);
  const std::string scene = demo.SceneName();
  const TPoint at = demo.WanderersPosition();
  const int32_t looks = demo.Looks();
  const std::string lampLooks = run.LuaValue("lampLooks");
  // The wait after Save takes the existence of the file as proof of saving, so a savegame from
  // before would let it pass without any saving.
  if (!run.Check(!AnySavegameExists(), "no savegame before the Journal's Save") || !OpenJournal(run)) {
    return;
  }
  // The click on the area chooses the slot that Save then writes to; two frames let the choice
  // take effect first.
  run.PushClick(Centre(kDemoJournalAreas[0]));
  run.RunFrames(2);
  run.PushClick(JournalButton("Save"));
  // The Save button's action shows the Journal again, listing the new
  // savegame in the first area: its title read from the saved document and
  // its snapshot.
  const auto& slots = run.Control().GetScene().GetSavegameSlots();
  // The list is tested for being empty before its first slot is used, because the Journal is being
  // shown anew while this waits.
  if (run.RunUntil("the savegame of the first area", kShortWait,
                   [&] { return run.Control().IsMenuActive() && !slots.empty() && slots.front()->FileExists(); })) {
    run.Check(!slots.front()->GetTitle().empty(), "the savegame's title, read from its document");
    run.Check(slots.front()->GetView().EnsureSnapshot(), "the savegame's snapshot");
  }
  if (!BackFromJournal(run, scene)) {
    return;
  }
  TDemo changed(run);
  // Adding to the noted count makes sure it differs whatever it was: 1 becomes 5. The record and
  // the script's global are set directly here, without the console.
  changed.Child(changed.Lamp(), "Looks", kObjectFieldValues).SetInt(kValueFieldValue, looks + 4, kSetModeChanged);
  RunLuaString("lampLooks = 7");
  // A step away where the floor allows one (the scene may be another).
  run.PushClick(kFloorLeft);
  // No start of a walk is demanded, since the click may find no floor in this scene. The two
  // frames give a walk time to begin, so that the next wait does not end before it.
  run.RunFrames(2);
  run.RunUntil("the Wanderer stands after walking away", kWalkWait, [&] { return !changed.Wanderer()->IsWalking(); });
  if (!OpenJournal(run)) {
    return;
  }
  run.PushClick(Centre(kDemoJournalAreas[0]));
  run.RunFrames(2);
  run.PushClick(JournalButton("Load"));
  // Both counts were changed above, so their old values can only come from the savegame.
  run.RunUntil("the savegame of the first area loaded", kShortWait,
               [&] { return TDemo(run).Looks() == looks && run.LuaValue("lampLooks") == lampLooks; });
  // The savegame was written in the Save button's action, which goes on
  // after loading and shows the Journal again; Back leaves it.
  if (!run.RunUntil("the Journal after loading", kShortWait, [&] { return run.Control().IsMenuActive(); }) ||
      !BackFromJournal(run, scene)) {
    return;
  }
  TDemo loaded(run);
  run.CheckEqual(loaded.SceneName(), scene, "the scene after loading");
  run.CheckEqual(Text(loaded.WanderersPosition()), Text(at), "the Wanderer's place after loading");
  run.CheckEqual(loaded.Looks(), looks, "Looks after loading");
  run.CheckEqual(run.LuaValue("lampLooks"), lampLooks, "lampLooks after loading");
  loaded.RecordState();
}

// The console lists the values and runs a script, whose print reaches the
// log.
void UseTheConsole(TPlaythrough& run) {
  OpenConsoleAndType(run, {"PRINT VALUES"});
  run.Check(ConsoleShows(run, "Looks"), "PRINT VALUES lists Looks");
  run.TypeLine("EXEC print(\"lampLooks is \" .. lampLooks)");
  run.Check(ConsoleShows(run, "Success Executing Script"), "the console ran the script");
  // The expected text is built from the global's present value, so the check does not depend on
  // what earlier steps left in it.
  run.Check(run.StepLogContains("lampLooks is " + run.LuaValue("lampLooks")), "the script's print in the log");
  run.Screenshot("console");
  CloseConsole(run);
}

void TabOpensNothing(TPlaythrough& run) {
  run.PushKey(SDLK_TAB, '\t');
  // There is no event to wait for when nothing should happen, so the console just gets a few
  // frames in which it could open.
  run.RunFrames(3);
  run.Check(!run.Control().GetConsole().IsOpen(), "no console in a packed game");
}

void Quit(TPlaythrough& run) {
  // Recorded before the key, while the game is still running.
  TDemo(run).RecordState();
  run.PushKey(SDLK_F10);
  bool left = false;
  for (int i = 0; i < kShortWait && !left; ++i) {
    // The loop stops at the first frame that leaves, so no frame is run after the main loop has
    // ended; the limit keeps a key without effect from hanging the run.
    left = run.RunFrameExpectingLeave();
  }
  run.Check(left, "F10 ends the main loop");
}

}  // namespace

// The packed game gets only the start, the lamp, the test of TAB and the end, as its console stays
// shut. In the plain game the order matters: the key is chosen before it is used on the chest, and
// the console comes after the steps that load, with the volume already raised.
std::vector<TPlaythroughStep> MakeDemoSteps(bool packedGame, bool steamLibrary) {
  std::vector<TPlaythroughStep> steps = {
      {"start", Start},
      {"click the lamp", [steamLibrary](TPlaythrough& run) { LookAtTheLamp(run, steamLibrary); }},
  };
  if (packedGame) {
    steps.push_back({"TAB opens nothing", TabOpensNothing});
  } else {
    steps.push_back({"wheel up twice", TurnTheMusicUp});
    steps.push_back({"talk to the Gardener", TalkToTheGardener});
    steps.push_back({"choose the key", ChooseTheKey});
    steps.push_back({"click the door", GoThroughTheDoor});
    steps.push_back({"use the key on the chest", UseTheKeyOnTheChest});
    steps.push_back({"F5, console, walk away, F9", BookmarkAndBack});
    steps.push_back({"Escape, save to slot 1, Back, Escape, load slot 1", SaveAndLoadInTheJournal});
    steps.push_back({"the console", UseTheConsole});
  }
  steps.push_back({"F10", Quit});
  return steps;
}

// Call it after the player has ended, with the same packedGame as for MakeDemoSteps: only the
// plain game's steps turn the wheel, so the packed game must keep the 50 it started with. A file
// that cannot be read gives an empty text and fails the check. UserDirectory must end with a
// separator, as the name is simply appended.
void CheckDemoAfterTheEnd(TPlaythrough& run, bool packedGame) {
  std::ifstream in(run.UserDirectory() + "config.ini");
  std::stringstream text;
  text << in.rdbuf();
  const std::string volume = packedGame ? "MusicVolume = 50" : "MusicVolume = 70";
  run.Check(text.str().find(volume) != std::string::npos, "\"config.ini\" holds " + volume + ":\n" + text.str());
}
