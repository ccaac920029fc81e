// Scene objects and items: pictures, polygons, draw order and scrolling, particles, conditions that show and hide them,
// and the item's hot spot and commands.
#include "world/m_object.h"

#include "graphics/g_particle_system.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"
#include "world/command_state.h"
#include "world/condition_registration.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/game_control_interface.h"
#include "world/m_button.h"
#include "world/running_animations.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include <wx/log.h>

namespace {

// Command kinds (Buttons field 612) that make a clicked item the used item.

// Particles advance in fixed steps of this many milliseconds, whatever the
// frame rate.
constexpr int32_t kParticleStepMs = 25;

// Callers do their arithmetic in int64_t and come back through here, so a result that is too large
// sticks at the int32_t limit instead of wrapping round.
int32_t Saturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool InStoredList(const TNarravelleObject& row, int32_t fieldId, const TNarravelleObject& wanted) {
  TObjectList list;
  row.GetLinkedObjects(fieldId, kSortStored, list);
  return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return *entry == wanted; });
}

// Without a game control the scroll position is a default TPoint, so callers need no null test of
// their own.
TPoint GetSceneScroll() { return g_GameControl != nullptr ? g_GameControl->GetSceneScrollPosition() : TPoint(); }

}  // namespace

// At 60 ms the first update leaves 35, the second leaves 10, and the stopwatch restarts with those
// 10 ms already counted. Below 25 ms nothing is touched and the time keeps adding up. The loop
// needs more than 25, so exactly 50 ms gives one step now and leaves 25 for the next call.
void StepParticles(TGParticleSystem& particles, TStopwatch& stopwatch) {
  const int64_t elapsed = stopwatch.GetElapsed();
  if (elapsed < kParticleStepMs) {
    return;
  }
  particles.Update();
  int64_t rest = elapsed - kParticleStepMs;
  while (rest > kParticleStepMs) {
    particles.Update();
    rest -= kParticleStepMs;
  }
  stopwatch.Restart();
  // Restart alone would drop the remainder, and the effect would run slower than real time at
  // uneven frame rates.
  stopwatch.ShiftStart(-rest);
}

// ---- TMObject ----

TMObject::TMObject(const TNarravelleObject& row, bool animationOnShow) : TManagedObject(row) {
  m_visible = false;
  const TNarravelleObject sprite = GetLinkedObject(kObjectFieldSprite);
  if (!sprite.IsEmpty()) {
    m_ownPicture = std::make_unique<TPictureIO>(sprite.GetSprite(kSpriteFieldSprite), false);
    m_picture = m_ownPicture.get();
  }
  // Without a still picture the animation is all there is to show, so the caller's false is
  // overruled.
  m_animationOnShow = animationOnShow || sprite.IsEmpty();
  // The stored percentage is limited to 0 to 100 before it becomes an alpha: 40 gives 0.4 and 250
  // gives 1.0. It is set before StartFade, so the fade towards the target begins from the stored
  // value.
  m_fade.SetAlpha(float(std::clamp(GetInt(kObjectFieldVisibility), 0, 100)) / 100.0f);
  StartFade(GetInt(kObjectFieldFadeTarget), GetInt(kObjectFieldFadeTime));
}

TMObject::~TMObject() {
  // The base pointer is cleared before the picture it refers to is freed, so the base class
  // destructor cannot meet a dangling pointer.
  m_picture = nullptr;
  m_ownPicture.reset();
}

void TMObject::SetVisible(bool show) {
  if (show == m_visible) {
    return;
  }
  HideCurrentAnimation();
  if (show) {
    const TNarravelleObject own = GetLinkedObject(kObjectFieldAnimation);
    // The linked animation starts only if it also appears in the object's animation list; a link
    // to any other animation is ignored and the still picture remains.
    if (m_animationOnShow && !own.IsEmpty() && InStoredList(*this, kObjectFieldAnimations, own)) {
      m_animation = StartAnimation(own, this, false, 100);
    }
  } else if (m_picture != nullptr) {
    // A hidden object needs no loaded picture. The picture object itself stays, since m_picture
    // goes on pointing to it.
    m_picture->Unload();
  }
  m_visible = show;
}

wxString TMObject::GetDisplayName() const {
  const TNarravelleObject text = GetLinkedObject(kObjectFieldNameText);
  return TTText(&text).GetText();
}

// THObject answers a change of this field with StartFade and time 0, so a reported write would
// interrupt the very fade that caused it. The fraction is cut off: alpha 0.456 is stored as 45.
void TMObject::OnAlphaChanged() { SetInt(kObjectFieldVisibility, int32_t(GetAlpha() * 100.0f), kSetModeQuiet); }

void TMObject::GetActions(TObjectList& actions) const {
  TObjectList own;
  GetSortedLinkedObjects(kObjectFieldActions, own);
  for (const auto& action : own) {
    actions.Append(*action);
  }
}

// ---- TGObject ----

TGObject::TGObject(const TNarravelleObject& row) : TMObject(row, true) {
  TPointList points;
  GetPointList(kObjectFieldPolygons, points);
  SetPolygon(points);
  m_walkFree = false;
  m_noFinish = false;
  m_position = GetPoint(kObjectFieldPosition);
  m_drawOrder = GetInt(kObjectFieldDrawOrder);
  // Scroll factors and the particle system have to be in place before SetVisible at the end, which
  // loads the effect and hands the factors to the new animation.
  SetScrollFactors(GetInt(kObjectFieldScrollFactorX), GetInt(kObjectFieldScrollFactorY));
  m_hasParticles = !GetLinkedObject(kObjectFieldParticleContainer).IsEmpty();
  if (m_hasParticles) {
    m_particles = std::make_unique<TGParticleSystem>();
  }
  m_particleStopwatch.Restart();
  const TNarravelleObject condition = GetLinkedObject(kObjectFieldCondition);
  // The object is shown when the flag and the condition differ: flag false with a true condition
  // shows it, flag true with a true condition hides it. This call uses TGObject's own SetVisible,
  // as derived parts do not exist yet.
  SetVisible(GetBool(kObjectFieldVisibleWhenConditionFalse) != TTCondition(&condition).Evaluate());
}

TGObject::~TGObject() {
  if (m_effectAnimation != nullptr) {
    TGAnimation* animation = m_effectAnimation;
    // The member is cleared before HideAnimation, so nothing called from there can still reach the
    // animation through it. ShowSceneEffectAnimation keeps the same order.
    m_effectAnimation = nullptr;
    HideAnimation(animation, this);
  }
  m_particles.reset();
  m_secondPicture.reset();
}

// Factors are kept as the difference from 100 percent, so 100 becomes 0 and means no extra
// movement; 150 becomes 50 and 50 becomes -50. Only the still picture is updated here, so callers
// pass the factors on to a running animation themselves.
void TGObject::SetScrollFactors(int32_t xPercent, int32_t yPercent) {
  m_hasScrollFactors = !(xPercent == 100 && yPercent == 100);
  m_factorX = Saturate(int64_t(xPercent) - 100);
  m_factorY = Saturate(int64_t(yPercent) - 100);
  if (m_picture != nullptr) {
    m_picture->SetParallax(m_factorX, m_factorY);
  }
}

TPoint TGObject::GetScrollShift() const {
  const TPoint scroll = GetSceneScroll();
  // The product is formed in 64 bits before the division. Factor 50 with scroll 200 gives a shift
  // of 100, and factor -50 gives -100.
  return TPoint(Saturate(int64_t(m_factorX) * scroll.x / 100), Saturate(int64_t(m_factorY) * scroll.y / 100));
}

bool TGObject::IsHit(const TPoint& point, const TCommandTargetFilter& filter) {
  if (!filter.objects) {
    return false;
  }
  TPoint shifted = point;
  if (m_hasScrollFactors) {
    const TPoint shift = GetScrollShift();
    // The polygon stays in unshifted coordinates, so the point is moved instead. With a shift of
    // 100, a point at x 300 is tested at 400; Draw does the reverse and puts an effect animation
    // stored at 400 at 300.
    shifted = TPoint(Saturate(int64_t(point.x) + shift.x), Saturate(int64_t(point.y) + shift.y));
  }
  return ContainsPoint(shifted);
}

bool TGObject::IsStandardCommandIgnored() const { return GetBool(kObjectFieldIgnoreStandardCommand); }

void TGObject::TurnCharacterTo(TGCharacter& character) {
  const int32_t direction = GetInt(kObjectFieldDirection);
  // A direction of -1 means that the object leaves the character's direction as it is.
  if (direction != -1) {
    character.SetInt(kCharacterFieldDirection, direction, kSetModeChanged);
  }
}

void TGObject::SetVisible(bool show) {
  // The base class makes this test too, but it is needed here as well: without it, a repeated show
  // would reload the particles and start the effect again.
  if (show == m_visible) {
    return;
  }
  if (m_hasParticles && m_particles != nullptr) {
    if (show) {
      const TNarravelleObject container = GetLinkedObject(kObjectFieldParticleContainer);
      m_particles->LoadFromData(container);
      int32_t width = 0;
      int32_t height = 0;
      if (g_GameControl != nullptr) {
        g_GameControl->GetGameSize(width, height);
      }
      m_particles->SetPixelScale(
          TParticleSystem::ComputePixelScale(container.GetFloat(kParticleContainerFieldCameraZ),
                                             container.GetFloat(kParticleContainerFieldViewTangent), height));
      // The effect starts anew: steps are counted from now.
      m_particleStopwatch.Restart();
    } else {
      m_secondPicture.reset();
    }
  }
  TMObject::SetVisible(show);
  // The base call may just have started a new animation that does not have the scroll factors yet.
  if (m_animation != nullptr && m_hasScrollFactors) {
    m_animation->SetParallax(m_factorX, m_factorY);
  }
}

void TGObject::Draw() {
  const float brightness = g_GameControl != nullptr ? g_GameControl->GetSceneBrightness() : 1.0f;
  if (brightness != 1.0f) {
    const float scaled = std::clamp(brightness * 255.0f, -1.0e9f, 1.0e9f);
    // The float goes through int64_t, within the range set by the clamp, because converting a
    // negative float straight to an unsigned type is undefined. Brightness 0.5 gives 127, so the
    // colour becomes 0xFF7F7F7F with full alpha.
    const uint32_t b = uint32_t(int64_t(scaled)) & 0xFFu;
    m_colour = 0xFF000000u | (b << 16) | (b << 8) | b;
  } else {
    m_colour = 0xFFFFFFFFu;
  }
  TManagedObject::Draw();

  if (m_visible && m_hasParticles && m_particles != nullptr) {
    // Particles advance only while the object is visible and being drawn; SetVisible restarts the
    // stopwatch, so hidden time is not caught up.
    StepParticles(*m_particles, m_particleStopwatch);
    const TPoint scroll = GetSceneScroll();
    int32_t width = 0;
    int32_t height = 0;
    if (g_GameControl != nullptr) {
      g_GameControl->GetGameSize(width, height);
    }
    // The centre is the middle of the visible part of the scene, with y negated for the particle
    // system. Scroll (200, 100) in an 800 by 600 game gives (600, -400).
    m_particles->SetCentre(float(int64_t(scroll.x) + width / 2), float(-int64_t(scroll.y) - height / 2));
    if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
      graphics->DrawParticleSystem(m_particles.get(), 0);
    }
  }

  if (m_visible && m_effectAnimation != nullptr && m_effectAnimation->HasFramePicture()) {
    TPoint position = GetPoint(kObjectFieldEffectAnimationPosition);
    if (m_hasScrollFactors) {
      const TPoint shift = GetScrollShift();
      // The shift is subtracted here, while IsHit adds it to the point.
      position = TPoint(Saturate(int64_t(position.x) - shift.x), Saturate(int64_t(position.y) - shift.y));
    }
    m_effectAnimation->SetPositionAndSize(position, -1);
    const float fade = g_GameControl != nullptr ? g_GameControl->GetSceneEffectFadeValue() : 0.0f;
    m_effectAnimation->Draw(fade, m_colour, -1);
  }
}

void TGObject::ShowSceneEffectAnimation(bool show) {
  if (show) {
    const TNarravelleObject animation = GetLinkedObject(kObjectFieldEffectAnimation);
    // A second call with true keeps the running animation rather than starting another.
    if (m_effectAnimation == nullptr && !animation.IsEmpty()) {
      m_effectAnimation = StartAnimation(animation, this, false, 100);
    }
  } else if (m_effectAnimation != nullptr) {
    TGAnimation* animation = m_effectAnimation;
    m_effectAnimation = nullptr;
    HideAnimation(animation, this);
  }
}

void TGObject::ReleaseAnimation(TGAnimation* animation) {
  // The effect animation is held apart from m_animation, so it is recognised here and the base
  // class is not asked about it.
  if (animation != nullptr && animation == m_effectAnimation) {
    m_effectAnimation = nullptr;
    return;
  }
  TMObject::ReleaseAnimation(animation);
}

// ---- THObject ----

THObject::THObject(const TNarravelleObject& row) : TGObject(row) {
  // The TGObject constructor has already set the first visibility; these registrations serve later
  // changes.
  RegisterEventHandler(this, kEventFieldChanged);
  const TNarravelleObject condition = GetLinkedObject(kObjectFieldCondition);
  if (!condition.IsEmpty()) {
    RegisterConditions(condition);
  }
}

THObject::~THObject() {
  UnregisterEventHandler(this);
  UnregisterConditions();
}

bool THObject::IsConditionMet() const {
  const TNarravelleObject condition = GetLinkedObject(kObjectFieldCondition);
  return GetBool(kObjectFieldVisibleWhenConditionFalse) != TTCondition(&condition).Evaluate();
}

void THObject::RegisterConditions(const TNarravelleObject& condition) {
  RegisterOnPlainConditions(condition, this, m_conditions);
}

void THObject::UnregisterConditions() { UnregisterFromConditions(this, m_conditions); }

void THObject::OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*relatedObject*/) {
  switch (fieldId) {
    case kObjectFieldVisibility:
      // A time of 0 is passed because this field holds the current alpha, while a timed fade is
      // requested through the fade target.
      StartFade(GetInt(kObjectFieldVisibility), 0);
      break;
    case kObjectFieldFadeTarget:
      StartFade(GetInt(kObjectFieldFadeTarget), GetInt(kObjectFieldFadeTime));
      break;
    case kObjectFieldCondition: {
      // The old registrations go first, since m_conditions is the only record of them and is
      // filled again below.
      UnregisterConditions();
      const TNarravelleObject condition = GetLinkedObject(kObjectFieldCondition);
      if (!condition.IsEmpty()) {
        RegisterConditions(condition);
      }
      break;
    }
    case kConditionFieldValue:
      SetVisible(IsConditionMet());
      if (g_GameControl != nullptr) {
        // The object may have appeared or vanished under a mouse that did not move, so the move is
        // evaluated again.
        g_GameControl->RefreshMouseMove();
      }
      break;
    case kObjectFieldScrollFactorX:
    case kObjectFieldScrollFactorY: {
      int32_t x = GetInt(kObjectFieldScrollFactorX);
      int32_t y = GetInt(kObjectFieldScrollFactorY);
      if (x < 0) {
        x = 0;
        // Negative percentages are replaced by 0 in the row as well, quietly, so that correcting
        // the field does not bring this handler back for the same change.
        SetInt(kObjectFieldScrollFactorX, 0, kSetModeQuiet);
      }
      if (y < 0) {
        y = 0;
        SetInt(kObjectFieldScrollFactorY, 0, kSetModeQuiet);
      }
      SetScrollFactors(x, y);
      if (m_animation != nullptr) {
        m_animation->SetParallax(m_factorX, m_factorY);
      }
      break;
    }
    default:
      break;
  }
}

// ---- TGItem ----

TGItem::TGItem(const TNarravelleObject& row, bool animationOnShow) : TMObject(row, animationOnShow) {
  m_walkFree = true;
  m_noFinish = false;
  m_visible = false;
  TNarravelleObject own = GetLinkedObject(kObjectFieldAnimation);
  if (!own.IsEmpty()) {
    // The loop count is written to the animation's row before SetVisible(true) below, so that the
    // animation starts with it.
    own.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
  }
  SetVisible(true);
  m_itemPosition = TPoint(0, 0);
}

TPictureIO* TGItem::GetShownPicture() const {
  if (m_animation != nullptr && m_animation->HasFramePicture()) {
    return m_animation->GetCurrentPicture();
  }
  return m_picture;
}

void TGItem::Draw() {
  TPictureIO* picture = GetShownPicture();
  if (picture == nullptr) {
    return;
  }
  picture->EnsureTexture(false);
  const TPoint saved = picture->GetPosition();
  // Position 100 with a scaled width of 40 puts the left edge at 80. The texture is ensured before
  // the scaled size is read.
  picture->SetPosition(TPoint(Saturate(int64_t(m_itemPosition.x) - picture->GetScaledWidth() / 2),
                              Saturate(int64_t(m_itemPosition.y) - picture->GetScaledHeight() / 2)));
  TManagedObject::Draw();
  // The picture gets its former position back, so the centring lasts for this one draw.
  picture->SetPosition(saved);
}

TPoint TGItem::GetHotSpot() {
  TPictureIO* picture = GetShownPicture();
  if (picture == nullptr) {
    return m_itemPosition;
  }
  picture->EnsureTexture(false);
  // Draw centres the picture, so this is the middle of its right edge: position 100 and scaled
  // width 40 give x 120.
  return TPoint(Saturate(int64_t(m_itemPosition.x) + picture->GetScaledWidth() / 2), m_itemPosition.y);
}

void TGItem::RestartAnimation() {
  if (m_visible && m_animation == nullptr && !GetLinkedObject(kObjectFieldAnimation).IsEmpty()) {
    // SetVisible ignores an unchanged state, so only hiding first lets the show start the
    // animation again.
    SetVisible(false);
    SetVisible(true);
  }
}

void TGItem::PrepareCommand(const TCommandRequest& request) {
  if (g_GameControl == nullptr) {
    return;
  }
  // A copy: the slot's actions may change which interfaces are shown.
  const std::vector<TGInterface*> interfaces = g_GameControl->GetShownInterfaces();
  for (TGInterface* interface : interfaces) {
    if (TGPlaceHolder* placeholder = interface->GetPlaceholderOfItem(this)) {
      placeholder->ExecuteCommand(request);
      // The search ends at the first slot, so an item that several interfaces show passes the
      // request on once.
      return;
    }
  }
}

void TGItem::FinishCommand(const TCommandRequest& request, const TCommandOutcome& outcome) {
  // The item is picked up only if no action started for the click and the request carries no other
  // item; otherwise the base class finishes the command.
  if (!outcome.started && request.item.IsEmpty() &&
      (request.kind == eRequestLeftClick || request.kind == eRequestLeftDoubleClick ||
       request.kind == eRequestLeftRelease)) {
    TNarravelleObject game = GetControlGameRecord();
    // Dragging needs both the game's setting and the command's flag. A combined or give command
    // makes the item the used one even without dragging, but then the cursor item is not set.
    const bool dragging = game.GetBool(kGameFieldDragItems) && request.command.GetBool(kButtonFieldDragItem);
    if (dragging && g_GameControl != nullptr) {
      g_GameControl->SetCursorItem(*this);
    }
    const int32_t kind = request.command.GetInt(kButtonFieldCommandKind);
    if (kind == eButtonCombined || kind == eButtonGive || dragging) {
      game.SetLink(kGameFieldItemInUse, *this, true);
      game.SetBool(kGameFieldItemDragged, dragging, kSetModeChanged);
      // Returning here skips the base class's finish, because the command goes on with the item in
      // use.
      return;
    }
  }
  TMObject::FinishCommand(request, outcome);
}

bool CompareDrawOrder(const TManagedObject* a, const TManagedObject* b) {
  // The strict comparison makes objects of equal order equivalent, as the standard sort algorithms
  // require; with <= each would count as before the other.
  return a->GetDrawOrder() < b->GetDrawOrder();
}
