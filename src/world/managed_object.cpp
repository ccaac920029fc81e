// Managed elements: texts and animations they show, visibility and fades, polygons, and the road from a command request
// to an action, a walk or a comment.
#include "world/managed_object.h"

#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/table_ids.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/geometry_helpers.h"
#include "world/running_animations.h"

#include <algorithm>

#include <wx/log.h>

namespace {

// Turns a click or hover on a scene element into an effect, and keeps the element's borrowed
// animations and text consistent while they come and go. ExecuteCommand gathers execution types
// from the request, looks for the first fitting action among the element's own actions, then, if
// needed, among those of the item in use, and hands the TCommandOutcome to FinishCommand. That
// outcome is the shared state: each step adds flags that the next one reads, so the order of the
// steps matters. Animations and texts call back through ReleaseAnimation and ReleaseText, which is
// why pointers are cleared or copied before calls that may trigger them.
bool IsMenuScene() { return GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene).GetBool(kSceneFieldIsMenu); }

// The item variants of a collected type, in matching order.
void AppendItemVariants(int32_t type, std::vector<int32_t>& variants) {
  // Types without item variants add nothing, so a request that collected only such types leaves
  // the list empty and ExecuteCommand skips the item's actions.
  switch (type) {
    case eExecutionTypeFixtureDropped:
      variants.insert(variants.end(), {eExecutionTypeFixtureDroppedOther, eExecutionTypeFixtureDroppedBoth});
      break;
    case eExecutionTypeFixtureDroppedIm:
      variants.insert(variants.end(), {eExecutionTypeFixtureDroppedImOther, eExecutionTypeFixtureDroppedImBoth});
      break;
    case eExecutionTypeCombinedCommandMouseClick:
      variants.insert(variants.end(), {eExecutionTypeActionCommandOther, eExecutionTypeActionCommandBoth});
      break;
    case eExecutionTypeCombinedCommandMouseClickIm:
      variants.insert(variants.end(), {eExecutionTypeActionCommandImOther, eExecutionTypeActionCommandImBoth});
      break;
    default:
      break;
  }
}

// The request's command is the action's command, or one of the commands of
// the group the action answers.
bool CommandMatches(const TNarravelleObject& action, const TTButton& requested) {
  const TNarravelleObject command = action.GetLinkedObject(kActionFieldCommand);
  if (command.IsEmpty()) {
    return false;
  }
  // A direct match needs a real command; a button that is not one can match only through its group
  // below.
  if (TTButton(&command).IsCommand() && command == requested) {
    return true;
  }
  // An empty request must not go on to the group search, where it would be compared with every
  // member.
  if (requested.IsEmpty()) {
    return false;
  }
  TObjectList group;
  command.GetSortedLinkedObjects(kButtonFieldGroupButtons, group);
  return std::any_of(group.begin(), group.end(), [&](const auto& button) { return *button == requested; });
}

}  // namespace

TManagedObject::TManagedObject() = default;

// Rows of other tables keep the field at -1, so AttachAnimation puts all their animations on the
// list and none becomes the current one.
TManagedObject::TManagedObject(const TNarravelleObject& row) : TNarravelleObject(&row) {
  switch (GetId().tableId) {
    case kTableObjects:
      m_ownAnimationField = kObjectFieldAnimation;
      break;
    case kTableButtons:
      m_ownAnimationField = kButtonFieldAnimation;
      break;
    default:
      break;
  }
}

TManagedObject::~TManagedObject() {
  // The command state borrows hovered and target elements; it must never
  // reach one that is gone, whoever owned it.
  if (g_GameControl != nullptr) {
    g_GameControl->GetCommandState().OnElementDestroyed(this);
  }
  HideCurrentAnimation();
  // The list is moved out first, because RemoveOwner may call back into ReleaseAnimation, which
  // erases from m_animations and would invalidate this loop.
  const std::vector<TGAnimation*> animations = std::move(m_animations);
  m_animations.clear();
  for (TGAnimation* animation : animations) {
    animation->RemoveOwner(this);
  }
  if (m_text != nullptr) {
    m_text->ForgetOwner(this);
    m_text = nullptr;
  }
}

// The comparison matters when a text that was already replaced reports its end: the newer text
// must stay attached.
void TManagedObject::ReleaseText(TGText* text) {
  if (m_text == text) {
    m_text = nullptr;
  }
}

// Passing the text that is already attached skips the detaching and just sets the owner again.
TTextOwner* TManagedObject::SetText(TGText* text) {
  // A text replaced here must not keep pointing at this element.
  if (m_text != nullptr && m_text != text) {
    m_text->ForgetOwner(this);
  }
  m_text = text;
  if (text != nullptr) {
    text->SetOwner(this);
  }
  return this;
}

void TManagedObject::HideCurrentAnimation() {
  if (m_animation == nullptr) {
    return;
  }
  // The member is cleared before the call, so a ReleaseAnimation that comes back from it finds
  // nothing to do and a nested call returns at once.
  TGAnimation* animation = m_animation;
  m_animation = nullptr;
  HideAnimation(animation, this);
}

bool TManagedObject::IsHit(const TPoint& point, const TCommandTargetFilter& /*filter*/) { return ContainsPoint(point); }

// The rectangle is the quick test before the polygons. SetPolygon derives it from them, so the two
// must change together or clicks inside a polygon are lost.
bool TManagedObject::ContainsPoint(const TPoint& point) const {
  return m_visible && m_boundingRect.Contains(point) && IsPointInPolygons(point, m_polygons);
}

bool TManagedObject::HasReached(const TGCharacter& character) const { return character.GetPosition() == m_position; }

// The walk target is stored on the character and just the kind of request goes to the command
// state; the command and item are not passed along here.
void TManagedObject::WalkCharacterTo(TGCharacter& character, int32_t requestKind) {
  character.SetLink(kCharacterFieldWalkTarget, *this, true);
  if (g_GameControl != nullptr) {
    g_GameControl->GetCommandState().StorePendingCommand(requestKind);
  }
}

// Only the change from visible to hidden lets the current animation go. The listed animations are
// left alone, and showing the element again does not bring the old animation back.
void TManagedObject::SetVisible(bool visible) {
  if (m_visible && !visible) {
    HideCurrentAnimation();
  }
  m_visible = visible;
}

void TManagedObject::Draw() {
  if (m_visible) {
    // The fade advances here only while the element is visible, so drawing a hidden element does
    // not move it on.
    UpdateFade();
    // The current animation takes precedence over the picture, but one that has neither a frame
    // picture nor a model falls back to it, so the element does not vanish meanwhile.
    if (m_animation != nullptr && (m_animation->HasFramePicture() || m_animation->IsModelAnimation())) {
      m_animation->Draw(m_fade.GetAlpha(), m_colour, GetDirection());
    } else if (m_picture != nullptr) {
      m_picture->Draw(m_fade.GetAlpha(), m_colour);
    }
    if (m_text != nullptr) {
      // The text may end in its update and leave the element.
      m_text->Update();
      if (m_text != nullptr) {
        m_text->Draw(m_fade.GetAlpha());
      }
    }
  }
  // Listed animations are drawn even when the element is hidden, at full alpha and without a
  // direction. The loop runs over a copy because an animation may leave m_animations through
  // ReleaseAnimation while it is drawn.
  for (TGAnimation* animation : std::vector<TGAnimation*>(m_animations)) {
    if (animation->HasFramePicture()) {
      animation->Draw(1.0f, m_colour, -1);
    }
  }
}

void TManagedObject::UnloadPictures() {
  if (m_picture != nullptr) {
    m_picture->Unload();
  }
  if (m_animation != nullptr) {
    m_animation->UnloadPictures();
  }
}

void TManagedObject::AttachAnimation(TGAnimation* animation) {
  if (animation == nullptr) {
    return;
  }
  const TNarravelleObject own = m_ownAnimationField >= 0 ? GetLinkedObject(m_ownAnimationField) : TNarravelleObject();
  // The comparison is by data row, not by pointer, so a new run of the element's own animation is
  // recognised and replaces the previous run, which is hidden first.
  if (!own.IsEmpty() && animation->GetDataAnimation() == own) {
    if (m_animation != nullptr && m_animation != animation) {
      HideCurrentAnimation();
    }
    m_animation = animation;
    return;
  }
  // Attaching twice must not add a second entry: ReleaseAnimation erases one entry, and a leftover
  // would point at an animation that is gone.
  if (std::find(m_animations.begin(), m_animations.end(), animation) == m_animations.end()) {
    m_animations.push_back(animation);
  }
}

// Called when the animation goes or drops this owner, so it just forgets the pointer in both
// places and hides nothing.
void TManagedObject::ReleaseAnimation(TGAnimation* animation) {
  if (m_animation == animation) {
    m_animation = nullptr;
  }
  auto it = std::find(m_animations.begin(), m_animations.end(), animation);
  if (it != m_animations.end()) {
    m_animations.erase(it);
  }
}

void TManagedObject::SetPolygon(const TPointList& points) {
  if (!SplitPolygons(points, m_polygons)) {
    wxLogWarning("Illegal polygon border for object '%s' (id: %d)", GetQualifiedName(3), GetId().objectId);
  }
  // Computed from the polygons even after the warning, since they stay in use for hit tests.
  m_boundingRect = GetPolygonsBounds(m_polygons);
}

void TManagedObject::StartFade(int32_t targetPercent, int32_t timeMs) {
  // Out-of-range targets are clamped, so 150 fades to 100 and -20 to 0. OnAlphaChanged runs only
  // when the fade reports a change, here as in UpdateFade.
  if (m_fade.Start(std::clamp(targetPercent, 0, 100), timeMs)) {
    OnAlphaChanged();
  }
}

void TManagedObject::UpdateFade() {
  if (m_fade.Update()) {
    OnAlphaChanged();
  }
}

void TManagedObject::HideAnimations() {
  HideCurrentAnimation();
  // Moved out for the same reason as in the destructor, but here each animation is hidden for this
  // owner instead of merely losing it.
  const std::vector<TGAnimation*> animations = std::move(m_animations);
  m_animations.clear();
  for (TGAnimation* animation : animations) {
    HideAnimation(animation, this);
  }
}

void TManagedObject::CountDownUnload() {
  if (m_unloadCountdown > 0) {
    --m_unloadCountdown;
  }
}

bool TManagedObject::HasMarkedAnimation() const { return m_animation != nullptr && m_animation->IsMarked(); }

void TManagedObject::CollectExecutionTypes(const TCommandRequest& request, std::vector<int32_t>& types,
                                           TCommandOutcome& outcome) const {
  // In a menu scene clicks collect just their immediate types, as there is no walk or comment to
  // wait for.
  const bool menu = IsMenuScene();
  // These flags are reset because ExecuteCommand may call this twice with one outcome, first for a
  // double click and then for the left click it falls back to. The started and walkFirst flags are
  // not touched.
  outcome.comment = false;
  outcome.draggedItem = false;
  outcome.enterOrLeave = false;
  // A walk-free element counts as reached even when the request has no character.
  outcome.reached = m_walkFree || (request.character != nullptr && HasReached(*request.character));
  switch (request.kind) {
    case eRequestLeftClick:
      types.push_back(eExecutionTypeLeftMouseClickIm);
      if (!menu) {
        if (request.item.IsEmpty()) {
          types.insert(types.end(), {eExecutionTypeCommandMouseClick, eExecutionTypeCommandMouseClickIm});
        } else if (request.dragged) {
          types.insert(types.end(), {eExecutionTypeFixtureDropped, eExecutionTypeFixtureDroppedBoth,
                                     eExecutionTypeFixtureDroppedIm, eExecutionTypeFixtureDroppedImBoth});
          outcome.draggedItem = true;
        } else {
          types.insert(types.end(), {eExecutionTypeCombinedCommandMouseClick, eExecutionTypeActionCommandBoth,
                                     eExecutionTypeCombinedCommandMouseClickIm, eExecutionTypeActionCommandImBoth});
        }
        // An element out of reach gets no comment yet; FinishCommand sends the character there
        // instead.
        outcome.comment = outcome.reached;
      }
      break;
    case eRequestRightClick:
      if (!menu) {
        types.push_back(eExecutionTypeRightMouseClick);
      }
      types.push_back(eExecutionTypeRightMouseClickIm);
      break;
    case eRequestLeftDoubleClick:
      if (!menu) {
        types.push_back(eExecutionTypeLeftMouseDblClick);
      }
      types.push_back(eExecutionTypeLeftMouseDblClickIm);
      break;
    case eRequestLeftRelease:
      if (!menu) {
        types.push_back(eExecutionTypeLeftMouseHold);
      }
      types.push_back(eExecutionTypeLeftMouseHoldIm);
      break;
    case eRequestMouseEnters:
      types.push_back(eExecutionTypeMouseEntersArea);
      outcome.enterOrLeave = true;
      break;
    case eRequestMouseLeaves:
      types.push_back(eExecutionTypeMouseLeavesArea);
      outcome.enterOrLeave = true;
      break;
    default:
      break;
  }
  // Takes back the comment set above: a standard command without an item that matches nothing
  // passes silently, while the same command with an item may still be commented on.
  if ((request.command.IsStandardCommand() && request.item.IsEmpty()) || menu) {
    outcome.comment = false;
  }
}

void TManagedObject::StartMatchingAction(const TObjectList& actions, const std::vector<int32_t>& types,
                                         const TCommandRequest& request, TCommandOutcome& outcome) {
  const bool turnBeforeImmediate = GetControlGameRecord().GetBool(kGameFieldTurnBeforeImmediateActions);
  // Actions form the outer loop, so the order of the actions decides which one wins, not the order
  // of the types.
  for (const auto& entry : actions) {
    const TNarravelleObject& action = *entry;
    const TNarravelleObject actionItem = action.GetLinkedObject(kActionFieldObject);
    const int32_t actionType = action.GetInt(kActionFieldExecutionType);
    const bool any = actionItem.IsAny();
    // Distinguishes an action stored without an item from one that accepts any item; plain command
    // clicks match only the former.
    const bool noItem = actionItem.IsEmpty() && !any;
    const bool commandMatches = CommandMatches(action, request.command);
    const bool itemMatches = any || actionItem == request.item;
    for (const int32_t type : types) {
      bool match = false;
      switch (type) {
        case eExecutionTypeFixtureDropped:
        case eExecutionTypeFixtureDroppedIm:
        case eExecutionTypeFixtureDroppedBoth:
        case eExecutionTypeFixtureDroppedImBoth:
        case eExecutionTypeFixtureDroppedOther:
        case eExecutionTypeFixtureDroppedImOther:
          match = actionType == type && itemMatches;
          // Depends on the numeric order of the execution type constants, so renumbering them
          // changes which drops set anyItem.
          if (match && any && type >= eExecutionTypeFixtureDroppedBoth) {
            outcome.anyItem = true;
          }
          break;
        case eExecutionTypeCommandMouseClick:
          // The collected type describes the click while the action stores a command type, so the
          // two are paired here rather than compared directly.
          match = actionType == eExecutionTypeActionCommand && commandMatches && noItem;
          break;
        case eExecutionTypeCombinedCommandMouseClick:
          match = actionType == eExecutionTypeActionCommand && commandMatches && itemMatches;
          break;
        case eExecutionTypeCommandMouseClickIm:
          match = actionType == eExecutionTypeActionCommandIm && commandMatches && noItem;
          break;
        case eExecutionTypeCombinedCommandMouseClickIm:
          match = actionType == eExecutionTypeActionCommandIm && commandMatches && itemMatches;
          break;
        case eExecutionTypeActionCommandBoth:
        case eExecutionTypeActionCommandImBoth:
        case eExecutionTypeActionCommandOther:
        case eExecutionTypeActionCommandImOther:
          match = actionType == type && commandMatches && itemMatches;
          if (match && any) {
            outcome.anyItem = true;
          }
          break;
        default:
          // Plain clicks, holds and enter or leave types compare the type alone; the command and
          // the item play no part.
          match = actionType == type;
          break;
      }
      if (!match) {
        continue;
      }
      outcome.matchedType = actionType;
      bool accepted = true;
      if (outcome.reached || TTAction::IsImmediateExecutionType(type)) {
        outcome.started = true;
      } else if (any) {
        // An any-item action that would need a walk is passed over, so that a later, more specific
        // action can still match.
        accepted = false;
      } else {
        outcome.walkFirst = true;
      }
      // The turn happens before the action starts, so the action finds the character already
      // facing the element. The types not listed here, among them the immediate left click, start
      // without it.
      if (request.character != nullptr && !m_walkFree && turnBeforeImmediate &&
          (type == eExecutionTypeLeftMouseDblClickIm || type == eExecutionTypeLeftMouseHoldIm ||
           type == eExecutionTypeRightMouseClickIm || type == eExecutionTypeCommandMouseClickIm ||
           type == eExecutionTypeCombinedCommandMouseClickIm || type == eExecutionTypeFixtureDroppedIm)) {
        TGCharacter& character = *request.character;
        character.SetStanding(false);
        const TPoint from = character.GetPosition();
        // The differences are taken in 64 bits, since two int32 coordinates can lie further apart
        // than an int32 holds. With the element at (300, 200) and the character at (100, 200) the
        // angle is that of (200, 0).
        character.SetInt(
            kCharacterFieldDirection,
            GetDirectionAngle(float(int64_t(m_position.x) - from.x), float(int64_t(m_position.y) - from.y)),
            kSetModeChanged);
      }
      if (!accepted) {
        continue;
      }
      if (outcome.started) {
        StartAction(action);
      }
      // The first accepted match ends the search, so one call starts at most one action. With
      // walkFirst set nothing has started and FinishCommand sends the character off.
      return;
    }
  }
}

void TManagedObject::ExecuteCommand(const TCommandRequest& request) {
  PrepareCommand(request);
  TCommandOutcome outcome;
  std::vector<int32_t> types;
  types.reserve(8);
  CollectExecutionTypes(request, types, outcome);
  // Asks HasReached instead of using outcome.reached, which is also true for walk-free elements;
  // those do not turn the character.
  if (request.kind != eRequestMouseEnters && request.kind != eRequestMouseLeaves && !m_walkFree &&
      request.character != nullptr && HasReached(*request.character)) {
    TurnCharacterTo(*request.character);
  }
  TNarravelleObject game = GetControlGameRecord();
  // Remembered before any action starts, because an action may choose another active command, and
  // FinishCommand must then not overwrite that choice.
  const TNarravelleObject activeCommand = game.GetLinkedObject(kGameFieldActiveCommand);
  TObjectList actions;
  GetActions(actions);
  StartMatchingAction(actions, types, request, outcome);

  if (!outcome.started && !outcome.walkFirst) {
    bool matched = false;
    // A double click or a release that matches nothing is tried again as a left click, and may
    // then also earn a comment. The original request still goes to FinishCommand, so a walk stores
    // the original kind.
    if (request.kind == eRequestLeftDoubleClick || request.kind == eRequestLeftRelease) {
      TCommandRequest leftClick = request;
      leftClick.kind = eRequestLeftClick;
      types.clear();
      CollectExecutionTypes(leftClick, types, outcome);
      StartMatchingAction(actions, types, leftClick, outcome);
      matched = outcome.started || outcome.walkFirst;
    }
    if (!matched && !request.item.IsEmpty() && m_itemVariants) {
      std::vector<int32_t> variants;
      // After the fallback above, types holds the left click's types, so the variants follow from
      // those.
      for (const int32_t type : types) {
        AppendItemVariants(type, variants);
      }
      if (!variants.empty()) {
        TObjectList itemActions;
        request.item.GetSortedLinkedObjects(kObjectFieldActions, itemActions);
        TCommandRequest onThis = request;
        // The roles are swapped: in the item's own actions the object field names the element the
        // item is used on. For a key used on a door, the key's action matches when its object is
        // the door.
        onThis.item = TTObject(this);
        StartMatchingAction(itemActions, variants, onThis, outcome);
      }
    }
  }

  outcome.commandChanged = game.GetLinkedObject(kGameFieldActiveCommand) != activeCommand;
  // The menu test is made again here, after an action may have started, so the scene that is
  // current now decides.
  if (!m_noFinish && !IsMenuScene()) {
    FinishCommand(request, outcome);
  }
}

void TManagedObject::FinishCommand(const TCommandRequest& request, const TCommandOutcome& outcome) {
  if (!outcome.started) {
    if (outcome.comment) {
      bool received = false;
      // A given or dropped item is offered to the element first, and the character comments only
      // if the element does not take it.
      if ((request.command.GetInt(kButtonFieldCommandKind) == eButtonGive || outcome.draggedItem) &&
          !request.item.IsEmpty()) {
        received = ReceiveItem(request);
      }
      if (!received && request.character != nullptr) {
        request.character->SayComment(request.command);
      }
    } else if (!outcome.enterOrLeave && !outcome.reached && request.character != nullptr) {
      // Reached both when a matching action waits for the walk and when nothing matched, so a
      // click on a distant element brings the character closer either way.
      WalkCharacterTo(*request.character, request.kind);
    }
  }
  TNarravelleObject game = GetControlGameRecord();
  const int32_t mode = game.GetInt(kGameFieldSetStdCommand);
  // Goes on only after a started action that was not an enter or leave, or after a comment. A walk
  // that has just begun has neither flag and returns here, which keeps the command and item in
  // place for the arrival.
  if (outcome.commandChanged || !(outcome.started ? !outcome.enterOrLeave : outcome.comment)) {
    return;
  }
  // A dragged item is excluded because it is let go through the command state at the end.
  if (!outcome.draggedItem && !request.item.IsEmpty()) {
    game.ClearLink(kGameFieldItemInUse, true);
  }
  // In any other mode a successful action keeps the active command. In the two modes named here it
  // is reset below, while after a mere comment only eSetStdCommandAlways resets it.
  if (outcome.started && mode != eSetStdCommandAlways && mode != eSetStdCommandOnSuccess) {
    return;
  }
  if (outcome.started || (!outcome.anyItem && mode == eSetStdCommandAlways)) {
    TNarravelleObject interface = request.command.GetParent();
    // The request's command may have no interface as its parent, and then there is no active
    // command to reset.
    if (interface.GetId().tableId == kTableInterfaces) {
      const TNarravelleObject standard = interface.GetLinkedObject(kInterfaceFieldStandardCommand);
      if (standard.IsEmpty()) {
        interface.ClearLink(kInterfaceFieldActiveCommand, true);
      } else {
        interface.SetLink(kInterfaceFieldActiveCommand, standard, true);
      }
    }
    // Lies inside the reset branch, so when the mode keeps the command, the dragged item is not
    // dropped here either.
    if (outcome.draggedItem && g_GameControl != nullptr) {
      g_GameControl->GetCommandState().DropUsedItem(true);
    }
  }
}
