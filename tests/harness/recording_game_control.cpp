/*
 * Turns what world classes ask of the game control into text lines in calls, and answers their
 * queries from public fields that a test fills in. The helpers at the top fix how flags, points,
 * characters and rows look in a line, so a test can compare whole strings. Lookups go by row: an
 * element matches when the TNarravelleObject made from it equals the row asked for. Recorded
 * requests leave the answers as they are, except that DeleteSavegame takes the slot out of
 * existingSavegames.
 */
#include "harness/recording_game_control.h"

#include "graphics/font.h"
#include "mmedialib/sound_interface.h"
#include "schema/narravelle_game.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/g_scene.h"
#include "world/managed_object.h"

#include <algorithm>
#include <utility>

#include <wx/filename.h>

namespace {

std::string Flag(bool value) { return value ? "1" : "0"; }

// A missing character and one whose row is empty both give "-", so a recorded line can't tell them
// apart.
std::string Character(const TGCharacter* character) {
  return character != nullptr ? RecordedRow(TNarravelleObject(*character)) : "-";
}

// No space after the comma, so a point stays one word of the line: x 10 and y 20 give "10,20".
std::string Point(const TPoint& point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// The first match in list order wins when several elements show the same row. The elements are
// dereferenced unchecked, so the list must hold no null pointers.
TManagedObject* FindIn(const std::vector<TManagedObject*>& elements, const TNarravelleObject& row) {
  const auto it = std::find_if(elements.begin(), elements.end(),
                               [&row](const TManagedObject* element) { return TNarravelleObject(*element) == row; });
  return it != elements.end() ? *it : nullptr;
}

}  // namespace

// Names aren't quoted or made unique: two records of the same name read alike, and a record that
// exists but has an empty name gives an empty string, not "-".
std::string RecordedRow(const TNarravelleObject& row) {
  return row.IsEmpty() ? std::string("-") : std::string(row.GetName().utf8_str());
}

TRecordingGameControl::TRecordingGameControl(std::unique_ptr<TSoundInterface> sound)
    : m_game(std::make_unique<TNarravelleGame>()),
      m_sound(std::move(sound)),
      m_fonts(std::make_unique<TFontManager>()),
      m_previous(g_GameControl) {
  // Done in the body, when all members exist, so whoever reaches this control through the global
  // finds its services ready. m_previous already holds the old pointer by then.
  g_GameControl = this;
}

TRecordingGameControl::~TRecordingGameControl() {
  // Objects that go with the game skip their side effects, as under the
  // real control's shut-down.
  loadingSavegame = true;
  // Restores the earlier control only while this one is still registered; a pointer that someone
  // else has set since stays. The members are destroyed after this body, the fonts before the
  // sound and the sound before the game.
  if (g_GameControl == this) {
    g_GameControl = m_previous;
  }
}

void TRecordingGameControl::GetGameSize(int32_t& width, int32_t& height) const {
  width = gameWidth;
  height = gameHeight;
}

TGCharacter* TRecordingGameControl::GetCharacter(const TNarravelleObject& character) const {
  TGCharacter* found = FindCharacter(character);
  // An empty or unknown row ends up here as the current character, which may itself be null. Use
  // FindCharacter where "not found" must stay distinguishable.
  return found != nullptr ? found : currentCharacter;
}

TGCharacter* TRecordingGameControl::FindCharacter(const TNarravelleObject& character) const {
  // An empty row matches no character, not even one whose own row is empty.
  if (character.IsEmpty()) {
    return nullptr;
  }
  const auto it = std::find_if(characters.begin(), characters.end(), [&character](const TGCharacter* candidate) {
    return TNarravelleObject(*candidate) == character;
  });
  return it != characters.end() ? *it : nullptr;
}

// Defined here because the conversion to the base class needs the full TGScene, which the header
// only declares.
TPaintControl* TRecordingGameControl::GetScenePaintControl() const { return scene; }

uint32_t TRecordingGameControl::GetSceneLightColour(const TPoint& /*point*/) const { return light; }

TManagedObject* TRecordingGameControl::FindSceneObject(const TNarravelleObject& row) const {
  return FindIn(sceneObjects, row);
}

TManagedObject* TRecordingGameControl::FindGameObject(const TNarravelleObject& row) const {
  TManagedObject* found = FindSceneObject(row);
  if (found == nullptr) {
    found = FindCharacter(row);
  }
  // Only shownInterfaces are asked; an element of an interface listed just in interfaces isn't
  // found. Once something is found, the remaining rounds do nothing.
  for (TGInterface* interface : shownInterfaces) {
    if (found == nullptr) {
      found = interface->FindObject(row);
    }
  }
  return found;
}

// Signals go through the reference into frameSignals, not into calls, so their order relative to
// recorded calls isn't kept.
void TRecordingGameControl::TFrameReceiver::HandleSignal(const TSignalMessage& message, TSignalMessage& /*reply*/) {
  m_signals.push_back(message.id);
}

// Compares addresses, not rows. ShowText doesn't add its speaker to talking; the test does that
// itself.
bool TRecordingGameControl::HasTextOf(const TGCharacter& character) const {
  return std::find(talking.begin(), talking.end(), &character) != talking.end();
}

void TRecordingGameControl::ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                                     const TNarravelleObject& font, const TPoint& position) {
  // Text "Hello", speaker "Hero", alignment 2, an empty font and point 10, 20 give "ShowText Hello
  // Hero 2 - 10,20".
  Record("ShowText " + RecordedRow(text) + " " + Character(speaker) + " " + std::to_string(alignment) + " " +
         RecordedRow(font) + " " + Point(position));
}

void TRecordingGameControl::ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                                               const TNarravelleObject& font, const TPoint& position) {
  Record("ShowBackgroundText " + RecordedRow(text) + " " + Character(speaker) + " " + std::to_string(alignment) + " " +
         RecordedRow(font) + " " + Point(position));
}

void TRecordingGameControl::ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object,
                                           int32_t alignment, const TNarravelleObject& font, const TPoint& position) {
  Record("ShowObjectText " + RecordedRow(text) + " " + RecordedRow(object) + " " + std::to_string(alignment) + " " +
         RecordedRow(font) + " " + Point(position));
}

void TRecordingGameControl::StopTextOf(const TNarravelleObject& text) { Record("StopTextOf " + RecordedRow(text)); }

void TRecordingGameControl::RemoveObjectText(const TNarravelleObject& object) {
  Record("RemoveObjectText " + RecordedRow(object));
}

bool TRecordingGameControl::IsCurrentTextOf(const TNarravelleObject& text) const {
  // Without the first test, an empty text could count as current while currentText is still unset.
  return !text.IsEmpty() && text == currentText;
}

void TRecordingGameControl::SkipCurrentText() { Record("SkipCurrentText"); }

void TRecordingGameControl::AttachObjectTexts() { Record("AttachObjectTexts"); }

bool TRecordingGameControl::PaintTexts() {
  Record("PaintTexts");
  return textPainted;
}

// GetDialog keeps returning the test's dialog field; neither this nor EndDialog changes it.
void TRecordingGameControl::StartDialog(const TNarravelleObject& dialogRow) {
  Record("StartDialog " + RecordedRow(dialogRow));
}

void TRecordingGameControl::EndDialog() { Record("EndDialog"); }

void TRecordingGameControl::SetCursorVisible(bool visible) { Record("SetCursorVisible " + Flag(visible)); }

// SelectCursor(true, 3, false) is recorded as "SelectCursor 1 3 0".
void TRecordingGameControl::SelectCursor(bool active, int32_t key, bool byCursorId) {
  Record("SelectCursor " + Flag(active) + " " + std::to_string(key) + " " + Flag(byCursorId));
}

void TRecordingGameControl::SelectCursorKeepState(int32_t key, bool byCursorId) {
  Record("SelectCursorKeepState " + std::to_string(key) + " " + Flag(byCursorId));
}

void TRecordingGameControl::SetCursorItem(const TNarravelleObject& item) {
  Record("SetCursorItem " + RecordedRow(item));
}

void TRecordingGameControl::ClearCursorItem() { Record("ClearCursorItem"); }

void TRecordingGameControl::RefreshMouseMove() { Record("RefreshMouseMove"); }

void TRecordingGameControl::DiscardNextMouseEvent() { Record("DiscardNextMouseEvent"); }

void TRecordingGameControl::ResetInteraction() { Record("ResetInteraction"); }

void TRecordingGameControl::PaintInterfaces() { Record("PaintInterfaces"); }

void TRecordingGameControl::UpdateShownInterfaces() { Record("UpdateShownInterfaces"); }

void TRecordingGameControl::UpdateInterfaceLayout(bool followMouse, TGInterface* interface) {
  Record("UpdateInterfaceLayout " + Flag(followMouse) + " " +
         (interface != nullptr ? RecordedRow(TNarravelleObject(*interface)) : std::string("-")));
}

void TRecordingGameControl::AdoptInterfaceCommand() { Record("AdoptInterfaceCommand"); }

void TRecordingGameControl::ScrollWithCharacter(const TNarravelleObject& character) {
  Record("ScrollWithCharacter " + RecordedRow(character));
}

void TRecordingGameControl::CenterOnCurrentCharacter() { Record("CenterOnCurrentCharacter"); }

void TRecordingGameControl::ApplyScrollPosition() { Record("ApplyScrollPosition"); }

// currentCharacter stays as it was, so a test that needs the switch to take effect must set it.
void TRecordingGameControl::ChangeCharacter(const TNarravelleObject& character, bool sceneChange,
                                            const TNarravelleObject& sceneRow) {
  Record("ChangeCharacter " + RecordedRow(character) + " " + Flag(sceneChange) + " " + RecordedRow(sceneRow));
}

// The slot isn't added to existingSavegames, so SavegameExists doesn't report it afterwards unless
// the test lists it.
void TRecordingGameControl::SaveGameToSlot(int32_t slot) { Record("SaveGameToSlot " + std::to_string(slot)); }

void TRecordingGameControl::LoadSavegameFromSlot(int32_t slot) {
  Record("LoadSavegameFromSlot " + std::to_string(slot));
}

bool TRecordingGameControl::SavegameExists(int32_t slot) const {
  return std::find(existingSavegames.begin(), existingSavegames.end(), slot) != existingSavegames.end();
}

bool TRecordingGameControl::DeleteSavegame(int32_t slot) {
  // Recorded before the lookup, so an attempt on a slot that doesn't exist shows up too.
  Record("DeleteSavegame " + std::to_string(slot));
  const auto it = std::find(existingSavegames.begin(), existingSavegames.end(), slot);
  if (it == existingSavegames.end()) {
    return false;
  }
  // Removes one entry: with slots 1 and 2, deleting 2 returns true and leaves 1, and deleting 2
  // again returns false.
  existingSavegames.erase(it);
  return true;
}

void TRecordingGameControl::PlayVideo(const wxFileName& file, bool flag, int32_t number) {
  // Only the file name with its extension is written, so the expected line doesn't depend on the
  // directory the test runs in.
  Record("PlayVideo " + std::string(file.GetFullName().utf8_str()) + " " + Flag(flag) + " " + std::to_string(number));
}

void TRecordingGameControl::StartLoadingScreen() { Record("StartLoadingScreen"); }

void TRecordingGameControl::PaintLoadingScreen() { Record("PaintLoadingScreen"); }

void TRecordingGameControl::StopLoadingScreen() { Record("StopLoadingScreen"); }

// Returns like any other recorded call; the test goes on running.
void TRecordingGameControl::RequestQuit() { Record("RequestQuit"); }
