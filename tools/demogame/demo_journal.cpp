#include "demo_journal.h"

#include "demo_canvas.h"
#include "demo_project.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <iterator>

namespace {

constexpr TSize kBackgroundSize{640, 480};
// Shows the scene of the part's first link; int 1 asks for the transition.
// Shows the scene of the character of the part's first link.
// Saves (int 1 is 1) or loads (0): a bookmark of the slot in int 2, going
// on with the action when int 3 is 1; or the savegame selected on the menu
// scene.
// Actions that run at once when their element is clicked with the left
// button.

wxFileName InDirectory(const wxFileName& directory, const wxString& relativePath) {
  wxFileName target(relativePath);
  target.MakeAbsolute(directory.GetFullPath());
  return target;
}

// A dark leather cover with the book open on it; each savegame area sits in
// a frame a few pixels wider on its page.
void DrawJournal(TDemoCanvas& canvas) {
  canvas.FillVerticalGradient(TRect(0, 0, kBackgroundSize.width, kBackgroundSize.height), {70, 40, 24}, {40, 22, 14});
  canvas.FillRect(TRect(64, 96, 256, 288), {236, 226, 200});
  canvas.FillRect(TRect(320, 96, 256, 288), {230, 219, 190});
  canvas.FillRect(TRect(318, 96, 4, 288), {150, 120, 90});
  for (const TRect& area : kDemoJournalAreas) {
    canvas.FillRect(TRect(area.x - 4, area.y - 4, area.width + 8, area.height + 8), {120, 96, 70});
    canvas.FillRect(area, {214, 204, 178});
  }
}

// A raised tablet of the button's colour with its sign: an arrow into the
// book for Save, out of it for Load, to the left for Back.
void DrawButton(TDemoCanvas& canvas, size_t index) {
  const TDemoColour colours[] = {{60, 120, 70}, {60, 90, 140}, {140, 70, 60}};
  const int32_t w = canvas.GetWidth();
  const int32_t h = canvas.GetHeight();
  canvas.FillRect(TRect(0, 0, w, h), {90, 60, 40});
  canvas.FillRect(TRect(2, 2, w - 4, h - 4), colours[index]);
  const TDemoColour sign{240, 232, 210};
  const int32_t cx = w / 2;
  const int32_t cy = h / 2;
  switch (index) {
    case 0:
      canvas.FillRect(TRect(cx - 4, 8, 8, 12), sign);
      canvas.FillPolygon({{cx - 12, 20}, {cx + 12, 20}, {cx, 32}}, sign);
      break;
    case 1:
      canvas.FillRect(TRect(cx - 4, 20, 8, 12), sign);
      canvas.FillPolygon({{cx - 12, 20}, {cx + 12, 20}, {cx, 8}}, sign);
      break;
    default:
      canvas.FillRect(TRect(cx - 4, cy - 4, 20, 8), sign);
      canvas.FillPolygon({{cx - 4, cy - 12}, {cx - 4, cy + 12}, {cx - 16, cy}}, sign);
      break;
  }
}

// An action of the owner that the left button starts at once.
TNarravelleObject AddClickAction(TNarravelleGame& game, TNarravelleObject& owner, const wxString& name) {
  TNarravelleObject action = CreateNamed(game, kTableActions, owner, kObjectFieldActions, name);
  action.SetInt(kActionFieldExecutionType, eExecutionTypeLeftMouseClickIm, kSetModeChanged);
  return action;
}

TNarravelleObject AddPart(TNarravelleGame& game, TNarravelleObject& action, int32_t command, int32_t int1, int32_t int2,
                          int32_t int3) {
  TNarravelleObject part = AddDemoPart(game, action, command);
  part.SetInt(kActionPartFieldInt1, int1, kSetModeChanged);
  part.SetInt(kActionPartFieldInt2, int2, kSetModeChanged);
  part.SetInt(kActionPartFieldInt3, int3, kSetModeChanged);
  return part;
}

void AddButtons(TNarravelleGame& game, TNarravelleObject& journal, const TNarravelleObject& language,
                const TDemoPathMap& pathOf) {
  TNarravelleObject character = game.GetGameObject().GetLinkedObject(kGameFieldFirstCharacter);
  for (const TDemoJournalButton& button : kDemoJournalButtons) {
    TNarravelleObject object = CreateNamed(game, kTableObjects, journal, kSceneFieldObjects, button.name);
    SetText(object.GetLinkedObject(kObjectFieldNameText), language, button.name);
    const TRect& r = button.rect;
    object.GetLinkedObject(kObjectFieldSprite)
        .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, button.picturePath, TPoint(r.x, r.y)), kSetModeChanged);
    object.SetPointList(kObjectFieldPolygons,
                        {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}},
                        kSetModeChanged);
    TNarravelleObject action = AddClickAction(game, object, button.name);
    const wxString name(button.name);
    if (name == "Save") {
      // The journal is shown again, so that a new savegame's snapshot comes
      // into view on its page.
      AddPart(game, action, kPartLoadSaveGame, 1, 1, 0);
      AddPart(game, action, kPartShowScene, 0, 0, 0).SetLink(kActionPartFieldObject1, journal, false);
    } else if (name == "Load") {
      AddPart(game, action, kPartLoadSaveGame, 0, 0, 0);
    } else {
      AddPart(game, action, kPartShowCharacterScene, 0, 0, 0).SetLink(kActionPartFieldObject1, character, false);
    }
  }
}

// A key action of the game with one bookmark part.
void AddBookmarkKey(TNarravelleGame& game, TNarravelleObject& gameObject, const wxString& name, int32_t key,
                    bool save) {
  TNarravelleObject action = CreateNamed(game, kTableActions, gameObject, kGameFieldActions, name);
  action.SetInt(kActionFieldExecutionType, key, kSetModeChanged);
  AddPart(game, action, kPartLoadSaveAutosave, save ? 1 : 0, kDemoBookmarkSlot, 1);
}

}  // namespace

bool WriteDemoJournalPictures(const wxFileName& directory, std::vector<wxString>& paths) {
  TDemoCanvas background(kBackgroundSize.width, kBackgroundSize.height);
  DrawJournal(background);
  if (!background.WritePNG(InDirectory(directory, kDemoJournalBackgroundPath))) {
    return false;
  }
  paths.push_back(kDemoJournalBackgroundPath);
  for (size_t i = 0; i < std::size(kDemoJournalButtons); ++i) {
    const TDemoJournalButton& button = kDemoJournalButtons[i];
    TDemoCanvas canvas(button.rect.width, button.rect.height);
    DrawButton(canvas, i);
    if (!canvas.WritePNG(InDirectory(directory, button.picturePath))) {
      return false;
    }
    paths.push_back(button.picturePath);
  }
  return true;
}

void AddDemoJournal(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                    const TNarravelleObject& titleFont, const TDemoPathMap& pathOf) {
  TNarravelleObject journal = CreateNamed(game, kTableScenes, gameObject, kGameFieldScenes, "Journal");
  SetText(journal.GetLinkedObject(kSceneFieldNameText), language, "Journal");
  journal.SetSprite(kSceneFieldBackground, MakeSprite(pathOf, kDemoJournalBackgroundPath, TPoint(0, 0)),
                    kSetModeChanged);
  journal.SetBool(kSceneFieldIsMenu, true, kSetModeChanged);
  journal.SetRectList(kSceneFieldSavegameAreas, TRectList(std::begin(kDemoJournalAreas), std::end(kDemoJournalAreas)),
                      kSetModeChanged);
  journal.SetInt(kSceneFieldSavegamePagingStep, kDemoJournalPagingStep, kSetModeChanged);
  journal.SetLink(kSceneFieldSavegameTitleFont, titleFont, false);

  // The game's actions are its key actions; each one's key code is its
  // execution type.
  TNarravelleObject open = CreateNamed(game, kTableActions, gameObject, kGameFieldActions, "Open the journal");
  open.SetInt(kActionFieldExecutionType, kDemoJournalKey, kSetModeChanged);
  TNarravelleObject show = AddDemoPart(game, open, kPartShowScene);
  show.SetLink(kActionPartFieldObject1, journal, false);
  show.SetInt(kActionPartFieldInt1, 0, kSetModeChanged);

  AddButtons(game, journal, language, pathOf);
  AddBookmarkKey(game, gameObject, "Save bookmark", kDemoSaveBookmarkKey, true);
  AddBookmarkKey(game, gameObject, "Load bookmark", kDemoLoadBookmarkKey, false);
}
