// The action parts that show, skip and remove texts and start and end
// dialogs.
#include "data/geometry.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"

#include <cstdint>

#include <wx/log.h>

namespace {

// Text alignments as the game control takes them.

}  // namespace

// Shows a text either in the background, where nothing waits for it and a skip leaves it out, or
// as a blocking text. For a blocking text the part-started field remembers across calls that the
// text is up: the first call shows it, later calls only check whether it is still the current one.
// g_GameControl must be set, which ExecuteTextPart has tested.
void THAction::ShowPartText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                            const TNarravelleObject& font, const TPoint& position, bool background, TCallState& state) {
  if (background) {
    if (!state.skip) {
      g_GameControl->ShowBackgroundText(text, speaker, alignment, font, position);
    }
    return;
  }
  if (state.skip) {
    // A blocking text of a skipped cutscene goes at once instead of being
    // waited for.
    if (GetBool(kActiveActionFieldPartStarted)) {
      g_GameControl->StopTextOf(text);
      SetBool(kActiveActionFieldPartStarted, false, kSetModeChanged);
    }
    return;
  }
  // Without this test, each further call while waiting would show the text anew.
  if (!GetBool(kActiveActionFieldPartStarted)) {
    g_GameControl->ShowText(text, speaker, alignment, font, position);
    SetBool(kActiveActionFieldPartStarted, true, kSetModeChanged);
  }
  WaitWhile(g_GameControl->IsCurrentTextOf(text), state);
}

// Nothing runs without a game control, so the cases and ShowPartText use it untested.
void THAction::ExecuteTextPart(int32_t command, const TPartArgs& args, TCallState& state) {
  if (g_GameControl == nullptr) {
    return;
  }
  const TNarravelleObject game = GetControlGameRecord();
  switch (command) {
    case kPartStartDialog:
      // Once an end-dialog part has run with this state, later start-dialog parts with the same
      // state are ignored.
      if (!state.dialogEnded) {
        g_GameControl->StartDialog(args.target);
      }
      break;
    case kPartEndDialog:
      g_GameControl->EndDialog();
      state.dialogEnded = true;
      break;
    case kPartCharacterText:
      // Speech has a speaker and takes its alignment from the game record; the empty font and the
      // (0, 0) position carry no choice of the part. int1 decides whether it is a background text.
      ShowPartText(args.target, g_GameControl->GetCharacter(args.second), game.GetInt(kGameFieldSpeechTextAlignment),
                   TNarravelleObject(), TPoint(0, 0), args.int1 != 0, state);
      break;
    case kPartText:
      // Here args.second is the font, int1 and int2 are the position, and int3 is the background
      // switch.
      ShowPartText(args.target, nullptr, game.GetInt(kGameFieldPlainTextAlignment), args.second,
                   TPoint(args.int1, args.int2), args.int3 != 0, state);
      break;
    case kPartSkipText:
      g_GameControl->SkipCurrentText();
      break;
    case kPartDisplayObjectText: {
      const wxString name = m_dataAction.GetQualifiedName(3);
      const int32_t dataId = m_dataAction.GetId().objectId;
      // Left is also the fallback: an int3 of 5, for example, logs a warning and the text is still
      // shown, aligned left.
      int32_t alignment = eAlignLeft;
      switch (args.int3) {
        case 0:
          alignment = eAlignLeft;
          break;
        case 1:
          alignment = eAlignCentered;
          break;
        case 2:
          alignment = eAlignRight;
          break;
        default:
          wxLogWarning("Invalid alignment for text in 'Display object text' action part of action '%s' (data id: %d).",
                       name, dataId);
          break;
      }
      const TNarravelleObject font = game.GetLinkedObject(kGameFieldObjectTextFont);
      // A missing font only warns; the text is handed over all the same.
      if (font.IsEmpty()) {
        wxLogWarning(
            "No object font set. The text in 'Display object text' action part of action '%s' (data id: %d) will not "
            "be visible.",
            name, dataId);
      }
      g_GameControl->ShowObjectText(args.target, args.second, alignment, font, TPoint(args.int1, args.int2));
      break;
    }
    case kPartRemoveObjectText:
      g_GameControl->RemoveObjectText(args.target);
      break;
    default:
      break;
  }
}
