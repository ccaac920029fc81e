// The managed element of an Objects row (TMObject), scene objects (TGObject), their handler and items (TGItem).
#pragma once

#include "data/data_group.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "world/managed_object.h"

#include <cstdint>
#include <memory>

#include <wx/string.h>

class TGParticleSystem;
class TPictureIO;

// Steps the particles once for every 25 ms the stopwatch counted, the
// remainder kept on the stopwatch towards the next step.
void StepParticles(TGParticleSystem& particles, TStopwatch& stopwatch);

// The managed element of an Objects row: its still picture (from the row's
// sprite record) and its own animation, started when it is shown. Owns the
// picture.
class TMObject : public TManagedObject {
 public:
  // animationOnShow: showing starts the own animation; always so for an
  // object without a picture. The element starts hidden.
  TMObject(const TNarravelleObject& row, bool animationOnShow);
  ~TMObject() override;

  void SetVisible(bool show) override;
  wxString GetDisplayName() const override;
  // Keeps the row's alpha (field 600) in step, quietly.
  void OnAlphaChanged() override;
  void GetActions(TObjectList& actions) const override;

  TPictureIO* GetPicture() const { return m_ownPicture.get(); }

 protected:
  std::unique_ptr<TPictureIO> m_ownPicture;
  bool m_animationOnShow = false;
};

// A scene object: polygons, draw order, scroll factors, a particle effect and
// the animation shown with the scene's effect fade. The scene owns it.
class TGObject : public TMObject {
 public:
  explicit TGObject(const TNarravelleObject& row);
  ~TGObject() override;

  // Never when the filter leaves objects out; the point moves with the
  // scroll factors first.
  bool IsHit(const TPoint& point, const TCommandTargetFilter& filter) override;
  bool IsStandardCommandIgnored() const override;
  void TurnCharacterTo(TGCharacter& character) override;
  void SetVisible(bool show) override;
  void Draw() override;
  void ShowSceneEffectAnimation(bool show) override;
  void ReleaseAnimation(TGAnimation* animation) override;

  bool HasScrollFactors() const { return m_hasScrollFactors; }
  TGParticleSystem* GetParticleSystem() const { return m_particles.get(); }
  TGAnimation* GetEffectAnimation() const { return m_effectAnimation; }

 protected:
  // Percent values of fields 538 and 539.
  void SetScrollFactors(int32_t xPercent, int32_t yPercent);
  // The shift of a point for the scene's scroll position: factor x scroll /
  // 100 per axis, toward zero.
  TPoint GetScrollShift() const;

  bool m_hasScrollFactors = false;
  int32_t m_factorX = 0;
  int32_t m_factorY = 0;
  std::unique_ptr<TPictureIO> m_secondPicture;
  bool m_hasParticles = false;
  std::unique_ptr<TGParticleSystem> m_particles;
  // Time since the last particle step; what was not stepped carries over.
  TStopwatch m_particleStopwatch;
  TGAnimation* m_effectAnimation = nullptr;
};

// The scene object the scene builds: it follows changes of its row and the
// values of the plain conditions its visibility condition is made of.
class THObject : public TGObject, public TEventHandlerInterface {
 public:
  explicit THObject(const TNarravelleObject& row);
  // Unregisters from its row and from every condition still there.
  ~THObject() override;

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;

  const TObjectList& GetConditions() const { return m_conditions; }

 private:
  // Registers on every plain condition the condition is made of. Each
  // combined condition is walked once per registration, so conditions that
  // branches share cost no more than a tree; one met again on its own path
  // is a cycle and logged.
  void RegisterConditions(const TNarravelleObject& condition);
  void UnregisterConditions();
  // Shown when the condition's truth differs from field 359.
  bool IsConditionMet() const;

  TObjectList m_conditions;
};

// An item in an interface's slot or at the cursor: drawn centred on its item
// position, walk-free, and made the used item by a give or combined command.
class TGItem : public TMObject {
 public:
  // Shown at once; an own animation plays endlessly.
  TGItem(const TNarravelleObject& row, bool animationOnShow);

  void Draw() override;
  // The slot of the first shown interface that shows this item gets the
  // request first, so that the slot's matching action starts before the
  // item's.
  void PrepareCommand(const TCommandRequest& request) override;
  void FinishCommand(const TCommandRequest& request, const TCommandOutcome& outcome) override;

  void SetPosition(const TPoint& position) { m_itemPosition = position; }
  // The item position moved right by half the shown picture's scaled width.
  TPoint GetHotSpot();
  // A visible item with an own animation and none running starts it again.
  void RestartAnimation();

 private:
  // The current animation's frame when it has one, else the still picture.
  TPictureIO* GetShownPicture() const;

  TPoint m_itemPosition;
};

// The order of the scene's draw list: a before b.
bool CompareDrawOrder(const TManagedObject* a, const TManagedObject* b);
