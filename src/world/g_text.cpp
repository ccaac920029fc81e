// Displayed texts: setting them up, laying out and placing their lines, drawing them, their events and hook, savegames,
// suspending and resuming.
#include "world/g_text.h"

#include "graphics/font.h"
#include "graphics/paint_control.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"

#include <algorithm>
#include <limits>

namespace {

// The names live in function-local statics, created on first use and therefore independent of the
// initialization order of other files. An empty name means that nothing is called.
wxString& TextStartedHandler() {
  static wxString name;
  return name;
}

wxString& TextStoppedHandler() {
  static wxString name;
  return name;
}

wxString& TextPositionHook() {
  static wxString name;
  return name;
}

TSignalSlot* SoundReceiver() { return g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr; }

// Null without a game control; callers check it and then go without layout or drawing.
TFontManager* Fonts() { return g_GameControl != nullptr ? g_GameControl->GetFontManager() : nullptr; }

TNarravelleObject GameRecord() { return GetControlGameRecord(); }

// The row of the scene the scene control shows; empty when there is none.
TNarravelleObject ShownScene() {
  if (g_GameControl == nullptr) {
    return TNarravelleObject();
  }
  // The cast gives null both for a missing control and for one that is no scene, so both end in an
  // empty row.
  const auto* scene = dynamic_cast<const TGScene*>(g_GameControl->GetScenePaintControl());
  return scene != nullptr ? TNarravelleObject(static_cast<const TNarravelleObject&>(*scene)) : TNarravelleObject();
}

bool IsCharacterRow(const TNarravelleObject& row) { return !row.IsEmpty() && row.GetId().tableId == kTableCharacters; }

// Clamps a block of the given extent into [start, start + length): a block
// before the start begins at it, one past the end ends one before it.
int64_t ClampInto(int64_t position, int64_t extent, int64_t start, int64_t length) {
  if (position < start) {
    return start;
  }
  // With start 0, length 640 and extent 100, a position of 600 becomes 539 and the block covers
  // 539 to 638.
  if (position + extent - 1 > start + length - 1) {
    return start + length - extent - 1;
  }
  return position;
}

}  // namespace

// The list does not own its texts. They enter it in the constructor or in RestoreAfterLoad, and
// the destructor takes them out.
std::vector<TGText*>& ShownTexts() {
  static std::vector<TGText*> texts;
  return texts;
}

// One stopwatch serves all texts, as a menu suspends them at the same moment.
TStopwatch& TextMenuStopwatch() {
  static TStopwatch stopwatch;
  return stopwatch;
}

void SetTextStartedHandler(const wxString& name) { TextStartedHandler() = name; }
void SetTextStoppedHandler(const wxString& name) { TextStoppedHandler() = name; }
void SetTextPositionHook(const wxString& name) { TextPositionHook() = name; }

TGText::TGText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText, TGCharacter* speaker,
               const TNarravelleObject& ownerObject, int32_t alignment, const TNarravelleObject& font,
               const TPoint& position, bool background, bool timed)
    : TSText(&activeRow, &dataText, SoundReceiver(), timed) {
  SetName(dataText.GetName());
  // The base class has already started the text; SetUp starts it again in the right mode and sends
  // the start event. The text joins the list only afterwards.
  SetUp(speaker, ownerObject, alignment, font, position, background);
  ShownTexts().push_back(this);
}

// For texts from a savegame: SetUp is skipped, so no start event goes out. RestoreAfterLoad must
// follow to fill in the speaker, the alignment and the lines.
TGText::TGText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText)
    : TSText(&activeRow, &dataText, SoundReceiver(), true) {}

TGText::~TGText() {
  // Taken off the list first, so that nothing called below can reach a half-destroyed text through
  // it.
  std::vector<TGText*>& shown = ShownTexts();
  const auto it = std::find(shown.begin(), shown.end(), this);
  if (it != shown.end()) {
    shown.erase(it);
  }
  if (m_owner != nullptr) {
    TTextOwner* owner = m_owner;
    // Cleared before the call, so that the Stop below does not release the text to its owner a
    // second time.
    m_owner = nullptr;
    owner->ReleaseText(this);
  }
  // Stop still reads the row and changes its links, so Delete has to come after it.
  Stop();
  Delete();
}

void TGText::SetUp(TGCharacter* speaker, const TNarravelleObject& ownerObject, int32_t alignment,
                   const TNarravelleObject& font, const TPoint& position, bool background) {
  // A speaker's own font wins over the one passed in.
  const TNarravelleObject textFont = speaker != nullptr ? speaker->GetLinkedObject(kCharacterFieldFont) : font;
  if (textFont.IsEmpty()) {
    ClearLink(kActiveTextFieldFont, true);
  } else {
    SetLink(kActiveTextFieldFont, textFont, true);
  }
  // Only a text without a speaker uses the given position; UpdatePosition works out the others
  // from the speaker's frame.
  if (speaker == nullptr) {
    SetPoint(kActiveTextFieldPosition, position, kSetModeChanged);
  }

  const TNarravelleObject game = GameRecord();
  int32_t mode = game.GetInt(kGameFieldTextOutputMode);
  // Texts of objects have an output mode of their own; those of characters and without an owner
  // use the general one.
  if (!ownerObject.IsEmpty() && !IsCharacterRow(ownerObject)) {
    mode = game.GetInt(kGameFieldObjectTextOutputMode);
  }
  // The start the base made used the game's mode; this one is the mode of
  // the text's kind. No event is owed yet, so stopping the first sends none.
  TSText::Start(mode);

  m_suspended = false;
  SetBool(kActiveTextFieldBackground, background, kSetModeChanged);
  m_alignment = alignment;
  m_speaker = speaker;
  // Stop forgets m_speaker but leaves this one, so it still tells who spoke after the text has
  // ended.
  m_saidBy = speaker;

  // RestoreAfterLoad finds the speaker again through this link.
  if (speaker != nullptr) {
    SetLink(kActiveTextFieldOwner, *speaker, true);
  } else if (!ownerObject.IsEmpty()) {
    SetLink(kActiveTextFieldOwner, ownerObject, true);
  } else {
    ClearLink(kActiveTextFieldOwner, true);
  }

  // A text that is already over sends no start event, and with m_startSent unset Stop sends no end
  // event either.
  if (!IsActive()) {
    return;
  }
  // Set before the handler runs: if the handler stops the text, Stop still sends the matching end
  // event.
  m_startSent = true;
  if (!TextStartedHandler().empty()) {
    CallLuaEventHandler(TextStartedHandler(), this);
  }
  // The handler may have ended the text or replaced the speaker's state.
  if (m_speaker != nullptr && IsActive() && (!m_speaker->IsWalking() || !background)) {
    // A walking speaker gets here only with a text that is not in the background; a background
    // text lets the walk go on.
    m_speaker->SetStanding(false);
    m_speaker->PlayTalkAnimation();
  }
}

bool TGText::IsActive() const { return GetBool(kActiveTextFieldActive); }

void TGText::Stop() {
  // The handler runs while the row is still active. The flag is cleared before the call, so a
  // handler that stops the text again causes no second event.
  if (m_startSent && IsActive()) {
    m_startSent = false;
    if (!TextStoppedHandler().empty()) {
      CallLuaEventHandler(TextStoppedHandler(), this);
    }
  }
  TSText::Stop();
  if (m_speaker != nullptr) {
    // Forgotten first, so that the speaker returning to standing does not
    // find this text still its own.
    TGCharacter* speaker = m_speaker;
    m_speaker = nullptr;
    speaker->StopTalkAnimation();
    ClearLink(kActiveTextFieldOwner, true);
  }
  if (m_owner != nullptr) {
    TTextOwner* owner = m_owner;
    m_owner = nullptr;
    owner->ReleaseText(this);
  }
}

void TGText::PreparePart() {
  TSText::PreparePart();
  // The new part may differ in size, so the next Draw has to place it anew.
  m_placed = false;
  // An empty part keeps the old lines, but Draw returns early for it and never shows them.
  if (!GetString(kActiveTextFieldPart).empty()) {
    LayOutLines();
  }
}

wxString TGText::GetPartText() const {
  wxString text = GetString(kActiveTextFieldPart);
  text.Replace("<br/>", "\n");
  return text;
}

void TGText::LayOutLines() {
  // Both lists are cleared and filled together: each width belongs to the line at the same index,
  // and DrawLines gets the pair.
  m_lines.clear();
  m_lineWidths.clear();
  TFontManager* fonts = Fonts();
  if (fonts == nullptr) {
    return;
  }
  // Measuring and wrapping use the selected font, so it has to be chosen first.
  fonts->SelectFont(GetLinkedObject(kActiveTextFieldFont));
  fonts->WrapText(GetPartText(), m_lines);
  for (const wxString& line : m_lines) {
    m_lineWidths.push_back(fonts->GetTextSize(line).width);
  }
}

void TGText::UpdatePosition() {
  // A hook that returns true replaces the placement below. m_placed then stays false, so the hook
  // is asked again at the next Draw.
  if (!TextPositionHook().empty() && CallLuaHookFunction(TextPositionHook(), *this)) {
    return;
  }
  // Without a speaker the position from SetUp stands, and only the hook can change it.
  if (m_speaker == nullptr || g_GameControl == nullptr) {
    return;
  }
  m_placed = true;
  const TRect frame = m_speaker->GetFrameRect();
  TSize size(0, 0);
  if (TFontManager* fonts = Fonts()) {
    fonts->SelectFont(GetLinkedObject(kActiveTextFieldFont));
    size = fonts->GetLinesSize(m_lines);
  }
  TRect area;
  if (const TPaintControl* scene = g_GameControl->GetScenePaintControl()) {
    // A background text may lie anywhere in the scene's scroll area, even out of view; any other
    // is held within the visible part.
    if (GetBool(kActiveTextFieldBackground)) {
      area = scene->GetScrollArea();
    } else {
      area = TRect(scene->GetScrollPosition().x, scene->GetScrollPosition().y, scene->GetVisibleSize().width,
                   scene->GetVisibleSize().height);
    }
  } else {
    g_GameControl->GetGameSize(area.width, area.height);
  }

  // 64 bits: frames and areas of damaged data must not overflow.
  const int64_t tw = size.width;
  const int64_t th = size.height;
  int64_t x = 0;
  int64_t y = 0;
  // The text goes above the speaker if it fits there. A frame at (200, 150) of width 80 and a text
  // of 120 by 40 give y 110 and x 200 + 40 - 60 = 180.
  if (int64_t(frame.y) - th >= 0) {
    y = int64_t(frame.y) - th;
    x = int64_t(frame.x) + (frame.width >> 1) - (tw >> 1);
  } else {
    y = frame.y;
    // Otherwise the text goes beside the speaker, on the side with more room. In an area from 0 to
    // 640, a frame at x 500 of width 80 leaves 60 on the right and 500 on the left, so a text of
    // width 120 starts at 380.
    const int64_t right = int64_t(area.x) + area.width - frame.width - frame.x;
    const int64_t left = int64_t(frame.x) - area.x;
    x = left > right ? int64_t(frame.x) - tw : int64_t(frame.x) + frame.width - 1;
  }
  x = ClampInto(x, tw, area.x, area.width);
  y = ClampInto(y, th, area.y, area.height);
  // The stored x is the middle of the text, not its left edge: 180 with a width of 120 is stored
  // as 240.
  SetPoint(kActiveTextFieldPosition, TPoint(ClampToInt32(x + (tw >> 1)), ClampToInt32(y)), kSetModeChanged);
}

void TGText::Draw(float alpha) {
  if (m_suspended) {
    return;
  }
  TFontManager* fonts = Fonts();
  if (fonts == nullptr || GetPartText().empty()) {
    return;
  }
  if (m_speaker != nullptr) {
    const TNarravelleObject scene = m_speaker->GetLinkedObject(kCharacterFieldScene);
    // A spoken text shows only while its speaker's scene is the one on screen.
    if (scene.IsEmpty() || scene != ShownScene()) {
      return;
    }
    // A standing speaker's text keeps its place until the next part; a walking speaker's follows
    // in every frame.
    if (m_speaker->IsWalking() || !m_placed) {
      UpdatePosition();
    }
    // The hook may have ended the text.
    if (m_speaker == nullptr) {
      return;
    }
    // Replaces the alpha passed in, so the text fades with its speaker.
    alpha = m_speaker->GetAlpha();
  } else {
    // Has an effect only through the position hook, which gets its chance in each frame.
    UpdatePosition();
  }
  fonts->SelectFont(GetLinkedObject(kActiveTextFieldFont));
  fonts->DrawLines(m_lines, m_lineWidths, m_alignment, GetPoint(kActiveTextFieldPosition), alpha);
}

// For an owner that lets go by itself: ReleaseText is not called back, and a text that belongs to
// another owner is left alone.
void TGText::ForgetOwner(const TTextOwner* owner) {
  if (m_owner == owner) {
    m_owner = nullptr;
  }
}

void TGText::PrepareForSave() {
  int64_t elapsed = m_partStopwatch.GetElapsed();
  // The part's stopwatch runs on under a menu, so the pause is taken off: a part begun 5000 ms ago
  // with the menu open for 3000 ms is saved as 2000.
  if (m_suspended) {
    elapsed -= TextMenuStopwatch().GetElapsed();
  }
  SetInt(kActiveTextFieldElapsed, ClampToInt32(elapsed), kSetModeChanged);
}

void TGText::RestoreAfterLoad() {
  m_placed = false;
  m_suspended = false;
  // The start is then moved back by the saved time, so a stored 2000 makes the part look 2000 ms
  // old.
  m_partStopwatch.Restart();
  // Negated safely whatever a damaged savegame stored.
  m_partStopwatch.ShiftStart(-std::max(GetInt(kActiveTextFieldElapsed), -std::numeric_limits<int32_t>::max()));
  const TNarravelleObject owner = GetLinkedObject(kActiveTextFieldOwner);
  m_speaker = nullptr;
  if (IsCharacterRow(owner) && g_GameControl != nullptr) {
    m_speaker = g_GameControl->GetCharacter(owner);
  }
  m_saidBy = m_speaker;
  // The row keeps no alignment: a character's line takes the game's
  // alignment of spoken texts, any other text the one of plain texts.
  m_alignment =
      GameRecord().GetInt(IsCharacterRow(owner) ? kGameFieldSpeechTextAlignment : kGameFieldPlainTextAlignment);
  // The start event went out when the text was made, before the save.
  m_startSent = IsActive();
  // A restored text is suspended by menus like any other.
  std::vector<TGText*>& shown = ShownTexts();
  // Entered twice, the text would leave a dangling pointer behind, as the destructor removes one
  // entry only.
  if (std::find(shown.begin(), shown.end(), this) == shown.end()) {
    shown.push_back(this);
  }
  // The lines are not kept in the row and are laid out again; with m_placed false the next Draw
  // places them.
  LayOutLines();
}

void TGText::SuspendRunningTexts() {
  for (TGText* text : ShownTexts()) {
    text->m_suspended = true;
  }
  TextMenuStopwatch().Restart();
}

void TGText::ResumeRunningTexts() {
  // Read once, so that each suspended text is moved by the same pause.
  const int64_t menuTime = TextMenuStopwatch().GetElapsed();
  // Loops over a copy, so that a change to the list during the talk animation cannot invalidate
  // the iteration.
  for (TGText* text : std::vector<TGText*>(ShownTexts())) {
    // A text made while the menu was open was never suspended and must not have its time shifted.
    if (!text->m_suspended) {
      continue;
    }
    if (text->m_speaker != nullptr && !text->m_speaker->IsWalking()) {
      text->m_speaker->PlayTalkAnimation();
    }
    text->m_suspended = false;
    // Moves the start forward by the pause, so that the menu time does not count towards the
    // part's duration.
    text->m_partStopwatch.ShiftStart(menuTime);
  }
}

// Called when a scene's settings are applied. Only speakers standing in that scene start talking
// again; a walking one keeps its walk.
void TGText::RestartTalkAnimations(const TNarravelleObject& scene) {
  for (TGText* text : std::vector<TGText*>(ShownTexts())) {
    TGCharacter* speaker = text->m_speaker;
    if (speaker != nullptr && !speaker->IsWalking() && speaker->GetLinkedObject(kCharacterFieldScene) == scene) {
      speaker->PlayTalkAnimation();
    }
  }
}

THText::THText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText, TGCharacter* speaker,
               const TNarravelleObject& ownerObject, int32_t alignment, const TNarravelleObject& font,
               const TPoint& position, bool background, bool timed)
    : TGText(activeRow, dataText, speaker, ownerObject, alignment, font, position, background, timed) {
  // Registered after the base constructor, so the field changes made in SetUp do not reach this
  // handler.
  RegisterEventHandler(this, kEventFieldChanged);
}

THText::THText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText) : TGText(activeRow, dataText) {
  RegisterEventHandler(this, kEventFieldChanged);
}

// Unregistered before the base destructor runs, whose Stop and Delete still change the row and
// would call a handler already destroyed.
THText::~THText() { UnregisterEventHandler(this); }

void THText::OnFieldChanged(int32_t /*eventType*/, int32_t /*fieldId*/, TNarravelleObject* /*relatedObject*/) {}
