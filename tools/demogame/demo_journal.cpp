#include "demo_journal.h"

#include "demo_canvas.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <iterator>

namespace {

constexpr TSize kBackgroundSize{640, 480};
// Shows the scene of the part's first link; int 1 asks for the transition.
constexpr int32_t kPartShowScene = 46;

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

}  // namespace

bool WriteDemoJournalPictures(const wxFileName& directory, std::vector<wxString>& paths) {
  TDemoCanvas background(kBackgroundSize.width, kBackgroundSize.height);
  DrawJournal(background);
  if (!background.WritePNG(InDirectory(directory, kDemoJournalBackgroundPath))) {
    return false;
  }
  paths.push_back(kDemoJournalBackgroundPath);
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
  TNarravelleObject show = game.CreateObject(kTableActionParts, open, kActionFieldParts);
  show.SetInt(kActionPartFieldCommand, kPartShowScene, kSetModeChanged);
  show.SetLink(kActionPartFieldObject1, journal, false);
  show.SetInt(kActionPartFieldInt1, 0, kSetModeChanged);
}
