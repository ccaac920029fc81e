// Buttons of interfaces: their pictures, visibility and animation, the handler that follows their rows, and command and
// scroll buttons.
#include "world/m_button.h"

#include "schema/field_ids.h"
#include "schema/record_classes.h"
#include "world/condition_registration.h"
#include "world/g_interface.h"
#include "world/running_animations.h"

#include <algorithm>
#include <climits>

namespace {

// A row without a linked sprite yields a default TSprite, so the constructor can assign both
// pictures without testing the links.
TSprite SpriteOf(const TNarravelleObject& row, int32_t spriteLink) {
  const TNarravelleObject sprite = row.GetLinkedObject(spriteLink);
  return sprite.IsEmpty() ? TSprite() : sprite.GetSprite(kSpriteFieldSprite);
}

bool IsClick(int32_t kind) {
  return kind == eRequestLeftClick || kind == eRequestLeftDoubleClick || kind == eRequestLeftRelease;
}

}  // namespace

// ---- TMButton ----

TMButton::TMButton(const TNarravelleObject& row) : TManagedObject(row) {
  TPointList points;
  GetPointList(kButtonFieldPolygons, points);
  SetPolygon(points);
  m_walkFree = true;
  m_noFinish = true;
  m_itemVariants = false;
  m_activePicture.Assign(SpriteOf(*this, kButtonFieldFirstSprite));
  m_normalPicture.Assign(SpriteOf(*this, kButtonFieldSecondSprite));
  m_picture = &m_normalPicture;
  // The flag starts as false so that SetVisible(true) gets past its equality test and starts the
  // animation. A disabled button passes false and the call returns at once.
  m_visible = false;
  SetVisible(IsEnabled());
}

// The base pointer refers to one of the two picture members, which are destroyed before the base
// class destructor runs.
TMButton::~TMButton() { m_picture = nullptr; }

bool TMButton::IsEnabled() const { return TTButton(this).IsEnabled(); }

int32_t TMButton::GetKind() const { return GetInt(kButtonFieldKind); }

void TMButton::SetVisible(bool visible) {
  if (visible == m_visible) {
    return;
  }
  // Going first, this leaves at most the animation started below, whichever way the state changes.
  HideCurrentAnimation();
  if (visible) {
    const TNarravelleObject own = GetLinkedObject(kButtonFieldAnimation);
    if (!own.IsEmpty()) {
      m_animation = StartAnimation(own, this, false, 100);
    }
  } else {
    m_activePicture.Unload();
    m_normalPicture.Unload();
  }
  m_visible = visible;
}

void TMButton::SetSelected(bool selected) { m_picture = selected ? &m_activePicture : &m_normalPicture; }

void TMButton::UnloadPictures() {
  m_activePicture.Unload();
  m_normalPicture.Unload();
  HideCurrentAnimation();
}

// Appends in sorted order without clearing the list, so entries the caller has already gathered
// stay in front.
void TMButton::GetActions(TObjectList& actions) const {
  TObjectList own;
  GetSortedLinkedObjects(kButtonFieldActions, own);
  for (const auto& action : own) {
    actions.Append(*action);
  }
}

void TMButton::RestartAnimation() {
  if (m_visible && m_animation == nullptr && !GetLinkedObject(kButtonFieldAnimation).IsEmpty()) {
    // SetVisible returns early for an unchanged state, so a visible button has to be hidden before
    // showing it can start the animation. The hide also unloads both pictures.
    SetVisible(false);
    SetVisible(true);
  }
}

// ---- THButton ----

THButton::THButton(const TNarravelleObject& row, TGInterface* interface) : TMButton(row), m_interface(interface) {
  // A button with an empty row is not registered on a row; the destructor makes the same test,
  // which keeps the two calls paired.
  if (!IsEmpty()) {
    RegisterEventHandler(this, kEventFieldChanged);
  }
  const TNarravelleObject condition = GetLinkedObject(kButtonFieldCondition);
  if (!condition.IsEmpty()) {
    RegisterOnPlainConditions(condition, this, m_conditions);
  }
}

THButton::~THButton() {
  if (!IsEmpty()) {
    UnregisterEventHandler(this);
  }
  UnregisterFromConditions(this, m_conditions);
}

// Events come from two sources: the plain conditions report a new value, and the button's own row
// reports that its condition link changed.
void THButton::OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*relatedObject*/) {
  switch (fieldId) {
    case kConditionFieldValue:
      if (m_interface != nullptr) {
        m_interface->UpdateButtons(true);
      }
      break;
    case kButtonFieldCondition: {
      // m_conditions still lists the conditions of the former link here, so they are released
      // before the new ones are registered into the same list.
      UnregisterFromConditions(this, m_conditions);
      const TNarravelleObject condition = GetLinkedObject(kButtonFieldCondition);
      if (!condition.IsEmpty()) {
        RegisterOnPlainConditions(condition, this, m_conditions);
      }
      break;
    }
    default:
      break;
  }
}

// ---- TGCommand ----

void TGCommand::ExecuteCommand(const TCommandRequest& request) {
  // The request may name rows that the activation below rewrites.
  const TCommandRequest copy = request;
  if (IsClick(copy.kind)) {
    TNarravelleObject interface = GetParent();
    // The link is set before the base class handles the request, so whatever runs there already
    // finds this command active.
    interface.SetLink(kInterfaceFieldActiveCommand, *this, true);
  }
  TManagedObject::ExecuteCommand(copy);
}

// ---- TGScrollButton ----

TGScrollButton::TGScrollButton(const TNarravelleObject& row, TGInterface* interface)
    : THButton(row, interface), m_up(row.GetInt(kButtonFieldKind) == eButtonScrollUp) {}

void TGScrollButton::ExecuteCommand(const TCommandRequest& request) {
  if (IsClick(request.kind)) {
    TNarravelleObject interface = GetParent();
    const int64_t offset = interface.GetInt(kInterfaceFieldItemOffset);
    const int64_t step = interface.GetInt(kInterfaceFieldScrollStep);
    // The sum is formed in 64 bits and limited to the int32_t range, so it cannot overflow. With
    // offset 6 and step 3, up stores 3 and down stores 9.
    const int64_t moved = std::clamp<int64_t>(m_up ? offset - step : offset + step, INT32_MIN, INT32_MAX);
    interface.SetInt(kInterfaceFieldItemOffset, int32_t(moved), kSetModeChanged);
  }
  // Requests of every kind reach the base class; for a click the offset has already moved by then.
  TManagedObject::ExecuteCommand(request);
}
