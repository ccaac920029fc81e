// The base of every drawn and clickable element (TManagedObject) and what a command's execution found out.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"
#include "world/alpha_fade.h"
#include "world/command_request.h"
#include "world/g_animation.h"
#include "world/g_text.h"

#include <cstdint>
#include <vector>

#include <wx/string.h>

class TGCharacter;
class TPictureIO;

// What ExecuteCommand found out about a request; FinishCommand acts on it.
struct TCommandOutcome {
  int32_t matchedType = -1;  // execution type of the last matching action
  bool started = false;      // an action was started at once
  bool walkFirst = false;    // an action matched that runs after the character walked here
  bool reached = false;      // walk-free, or the request's character stands here
  bool comment = false;      // a left click on a reached element: the character may comment
  bool draggedItem = false;  // a left click with a dragged item
  bool commandChanged = false;
  bool anyItem = false;  // the matching action's item is set to any object
  bool enterOrLeave = false;
};

// The base of every element that is drawn and can be clicked: a handle on the
// element's data row with its position, picture or animation, a timed alpha
// fade and clickable polygons, and the road from a command request to a
// started action, a walk with a pending command, or a comment. The kinds own
// their elements; the pictures it points at and the animations it shows are
// borrowed (the running-animations list owns those and tells it, as their
// owner, when they go). A displayed text may follow it: the game control owns
// the text, which tells the element, as its owner, when it ends.
class TManagedObject : public TNarravelleObject, public TAnimationOwner, public TTextOwner {
 public:
  // An element without a data row (the savegame slots of a menu scene).
  TManagedObject();
  explicit TManagedObject(const TNarravelleObject& row);
  // Hides the current animation for this owner; the animations of the list
  // keep running for their other owners and lose only this one. The attached
  // text forgets this element.
  ~TManagedObject() override;
  TManagedObject(const TManagedObject&) = delete;
  TManagedObject& operator=(const TManagedObject&) = delete;

  virtual void ExecuteCommand(const TCommandRequest& request);
  // The base ignores the filter.
  virtual bool IsHit(const TPoint& point, const TCommandTargetFilter& filter);
  // Inside the bounding rectangle and an odd number of the polygons, while
  // visible; never without polygons.
  virtual bool ContainsPoint(const TPoint& point) const;
  virtual bool IsStandardCommandIgnored() const { return false; }
  // The character stands exactly at this element's position.
  virtual bool HasReached(const TGCharacter& character) const;
  virtual void TurnCharacterTo(TGCharacter& /*character*/) {}
  // The character walks here; the command waits in the command state.
  virtual void WalkCharacterTo(TGCharacter& character, int32_t requestKind);
  virtual int32_t GetDrawOrder() const { return m_drawOrder; }
  virtual void SetVisible(bool visible);
  virtual void SetSelected(bool /*selected*/) {}
  virtual void Draw();
  virtual void ShowSceneEffectAnimation(bool /*show*/) {}
  virtual void UnloadPictures();
  virtual wxString GetDisplayName() const { return wxString(); }
  // An animation started for this owner: the element's own animation becomes
  // the current one, any other joins the animation list.
  virtual void AttachAnimation(TGAnimation* animation);
  virtual void LoadState() {}
  virtual void SaveState() {}
  virtual void PrepareCommand(const TCommandRequest& /*request*/) {}
  virtual void FinishCommand(const TCommandRequest& request, const TCommandOutcome& outcome);
  virtual void OnAlphaChanged() {}
  // Degrees; -1 for none.
  virtual int32_t GetDirection() const { return -1; }
  // Appends the element's actions, in the order they are matched.
  virtual void GetActions(TObjectList& /*actions*/) const {}
  // Whether the element takes the request's item (given or dropped on it).
  virtual bool ReceiveItem(const TCommandRequest& /*request*/) { return false; }

  void ReleaseAnimation(TGAnimation* animation) override;
  wxString GetOwnerName() const override { return GetName(); }
  TObjectId GetOwnerLink() const override { return GetId(); }
  void ReleaseText(TGText* text) override;

  // Attaches the text, which follows the element and is drawn with its
  // alpha, and makes this element the text's owner; null only detaches.
  TTextOwner* SetText(TGText* text);
  TGText* GetText() const { return m_text; }

  // Splits a stored point list at the separator point into the clickable
  // polygons; a polygon of one or two points is logged and kept.
  void SetPolygon(const TPointList& points);
  // Fades from the current alpha to targetPercent (clamped to 0..100) over
  // timeMs; 0 ms (or less) sets the target at once.
  void StartFade(int32_t targetPercent, int32_t timeMs);
  void UpdateFade();
  // Lets every animation of this element go, for this owner.
  void HideAnimations();

  // Collects the execution types a request matches, in matching order, and
  // the outcome flags that follow from the request alone.
  void CollectExecutionTypes(const TCommandRequest& request, std::vector<int32_t>& types,
                             TCommandOutcome& outcome) const;
  // Starts the first action that matches one of the types, unless it must
  // wait for the character to walk here.
  void StartMatchingAction(const TObjectList& actions, const std::vector<int32_t>& types,
                           const TCommandRequest& request, TCommandOutcome& outcome);

  bool IsVisible() const { return m_visible; }
  float GetAlpha() const { return m_fade.GetAlpha(); }
  const TRect& GetBoundingRect() const { return m_boundingRect; }
  const TPoint& GetPosition() const { return m_position; }
  TGAnimation* GetCurrentAnimation() const { return m_animation; }
  const std::vector<TGAnimation*>& GetAnimations() const { return m_animations; }
  TPictureIO* GetCurrentPicture() const { return m_picture; }
  bool IsWalkFree() const { return m_walkFree; }
  void SetUnloadCountdown(int32_t count) { m_unloadCountdown = count; }
  int32_t GetUnloadCountdown() const { return m_unloadCountdown; }
  // One less, never below 0.
  void CountDownUnload();
  bool HasMarkedAnimation() const;

 protected:
  // Lets the current animation go for this owner and forgets it.
  void HideCurrentAnimation();
  // The field of the row that links the element's own animation; -1 for none.
  int32_t m_ownAnimationField = -1;

  TPoint m_position;
  int32_t m_drawOrder = -1;
  bool m_walkFree = false;
  TRect m_boundingRect;
  bool m_visible = true;
  TPictureIO* m_picture = nullptr;
  uint32_t m_colour = 0xFFFFFFFF;
  int32_t m_unloadCountdown = 0;
  bool m_noFinish = false;
  bool m_itemVariants = true;
  TGAnimation* m_animation = nullptr;
  std::vector<TGAnimation*> m_animations;
  TGText* m_text = nullptr;
  TAlphaFade m_fade;
  TPolygonList m_polygons;
};
