// The scene control (TGScene), which shows one scene, and the handler that follows the scene's row.
#pragma once

#include "data/data_group.h"
#include "data/geometry.h"
#include "data/stopwatch.h"
#include "graphics/paint_control.h"
#include "schema/record_classes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGCharacter;
class TGParticleSystem;
class TManagedObject;
class TMSavegame;
class TMSavegameArea;
class TPictureIO;

// The scene control: shows one Scenes row as a paint control, holds the
// run-time objects of that scene and the draw list (objects and characters in
// paint order), paints background, draw list and particles, finds the element
// under the mouse and gives brightness, light colour and the scene-effect fade.
// The game control embeds exactly one. The scene owns every object of its
// object list and its kept list (an object may be in both); deleting one takes
// it out of every list at once, the draw list included.
class TGScene : public TPaintControl, public TTScene {
 public:
  TGScene();
  ~TGScene() override;

  void Paint() override;

  // Changes to the scene row through SetUp and then lets the view follow
  // the followed character (game link 611). An empty row does nothing.
  virtual void ShowScene(const TNarravelleObject& scene, bool transition);
  // Changes to the scene with the character placed into it first, at the
  // point facing the direction (-1 keeps its own; the point (-1, -1) is the
  // scene's first object's). An empty character row stands for the current
  // character (game link 468). An empty scene does nothing.
  virtual void ShowSceneWithCharacter(const TNarravelleObject& character, const TNarravelleObject& scene,
                                      bool transition, const TPoint& point, int32_t direction);
  // Changes to the object's scene with the character standing at the
  // object's point. Direction -1 turns the character away from the object's
  // own direction; when that is -1 too, the character keeps its own. An
  // object without a scene does nothing.
  virtual void ShowSceneAtObject(const TNarravelleObject& character, const TNarravelleObject& object, bool transition,
                                 int32_t direction);

  // Rebuilds the draw list: unmarked objects keep their list order, characters
  // and objects with a marked animation are placed among them by draw-order
  // key (on equal keys in front of the object, i.e. drawn before it; equal
  // keys among themselves keep list order).
  void UpdateDrawOrder();
  // The topmost element of the draw list hit at the screen point that the
  // active command may be used on; null when the scene is not visible.
  TManagedObject* GetObjectAt(const TPoint& screenPoint);
  // The first element of the draw list on the row; null when none.
  TManagedObject* FindObject(const TNarravelleObject& row) const;
  const std::vector<TGCharacter*>& GetCharacters() const { return m_characters; }
  const std::vector<TManagedObject*>& GetDrawList() const { return m_drawList; }
  const std::vector<TManagedObject*>& GetObjects() const { return m_objects; }
  const std::vector<TManagedObject*>& GetKeptObjects() const { return m_keptObjects; }

  // Builds the shown scene's objects from its object list, the last row
  // first, reusing the first kept object of each row; runs the kept objects'
  // countdowns down, finds the scene's characters, rebuilds the draw list and
  // clears the used item.
  void BuildObjects();
  // Rebuilds the list of the characters whose scene is the shown one. A
  // character that joins without a running unload countdown gets its outfit
  // loaded and plays; one that leaves is unloaded unless its countdown keeps
  // it (with game field 642, only while menu scenes are shown).
  void UpdateCharacters();
  // Puts the run-time character of the row (the current character for an
  // empty or unknown row) standing into the scene; the point (-1, -1) is
  // the point of that scene's first object, when it has one.
  void PlaceCharacter(const TNarravelleObject& character, const TPoint& point, int32_t direction,
                      const TNarravelleObject& scene);
  // Moves the character to the object's point: within its own scene through
  // its position field (with notification), into another scene by placing
  // it there. The shown scene stays; its character list follows when either
  // scene is the shown one, and the used item is dropped.
  void PlaceCharacterAtObject(const TNarravelleObject& character, const TNarravelleObject& object, int32_t direction);
  // As PlaceCharacterAtObject, to a point of a scene (empty: the character's
  // own), keeping the character's direction.
  void PlaceCharacterInScene(const TNarravelleObject& character, const TNarravelleObject& scene, const TPoint& point);
  // Deletes the scene objects that are not kept and empties the object list
  // and the draw list.
  void ReleaseObjects();
  // kind 0 or 1: the scene objects stay loaded for count further scene
  // set-ups; kind 0 or 2: the scene characters do. A count of 0 or less
  // keeps nothing.
  void KeepLoaded(int32_t kind, int32_t count);
  // Drops the kept objects before a rebuild after a savegame was loaded; kept
  // objects that are also scene objects go with the next ReleaseObjects.
  void DeleteObjects();

  // The savegame slots of a menu scene: one area per rectangle of the scene
  // row, one slot per savegame file in the order of their numbers, shown a
  // page (as many slots as areas) at a time from the first shown slot on.
  // Built with the scene's objects and released with them.
  // Lists the savegame files, makes their slots and shows the last page.
  void CreateSavegameSlots();
  // Exactly the slots of the shown page are visible.
  void ShowSavegamePage();
  // By the scene's paging step (negative turns the direction round); never
  // below the first slot, never past the empty page after the last one.
  void ScrollSavegames(bool back);
  // The slot shown in the area at the point; null for an empty area or none.
  TMSavegame* GetSavegameAt(const TPoint& point) const;
  // The slot index of the area at the point becomes the selection, also
  // past the last slot (a new savegame); outside every area nothing changes.
  void SelectSavegameAt(const TPoint& point);
  // The selected slot. With createNew, a selection past the last slot makes
  // a new slot numbered one above the last (0 without slots) and selects it,
  // so that saving there again overwrites it. Null when nothing is selected,
  // or when no number is left after the last slot's.
  TMSavegame* GetSelectedSavegame(bool createNew);
  // Drops the selected slot, when it is one, after its file went; the slots
  // behind it move up (onto the shown page), the selection and the page stay.
  void DeleteSelectedSavegame();
  void DeleteSavegameSlots();
  const std::vector<std::unique_ptr<TMSavegameArea>>& GetSavegameAreas() const { return m_savegameAreas; }
  const std::vector<std::unique_ptr<TMSavegame>>& GetSavegameSlots() const { return m_savegameSlots; }
  int32_t GetFirstShownSlot() const { return m_firstShownSlot; }

  bool IsInitializing() const { return m_initializing; }
  bool IsMenuActive() const { return m_menuActive; }
  const TNarravelleObject& GetPlayableScene() const { return m_playableScene; }
  void SetSavedScrollPosition(const TPoint& position) { m_savedScroll = position; }
  // What a savegame records: the playable scene, and the scroll position it
  // had when a menu opened over it (while one is shown), else the current
  // one.
  void GetSaveState(TNarravelleObject& scene, TPoint& scroll) const;

  float GetBrightness() const { return m_brightness; }
  // Kept within 0.0 to 1.0: a larger value would wrap the grey byte.
  void SetBrightness(float brightness);
  float GetEffectFadeValue() const { return m_effectFadeValue; }
  int32_t GetEffectFadeState() const { return m_effectFadeState; }
  // The tint of a character standing at the scene point: the brightness map's
  // pixel scaled by the brightness, or the brightness grey without a map.
  uint32_t GetLightColour(const TPoint& point) const;
  // Reads the picture at the brightness-map path of the scene row into memory.
  // False (after the reader's log message) when it cannot be read, or when
  // the background has no size to scale against; the scene then has no map.
  bool LoadBrightnessMap();
  bool HasBrightnessMap() const;
  // The background sprite of the scene row (field 236).
  void LoadBackground();

  // fadeIn from state 0 or 3, fade-out from 1 or 2; any other start is ignored.
  // A reversal starts from the value reached and takes the matching share of ms.
  void StartEffectFade(bool fadeIn, int32_t ms);
  void UpdateEffectFade();

  // The particle system of the container row (empty: none), scaled for the
  // game height; its steps are counted from now.
  void SetParticles(const TNarravelleObject& container);
  bool HasParticles() const { return m_hasParticles; }
  TGParticleSystem* GetParticleSystem() const { return m_particles.get(); }

  // Takes over a run-time object of the shown scene, appended to the list.
  void AddObject(std::unique_ptr<TManagedObject> object);
  // Deletes the object; it leaves the object list and the draw list at once.
  void DeleteObject(TManagedObject* object);
  void AddCharacter(TGCharacter* character);
  void RemoveCharacter(TGCharacter* character);

 protected:
  // The one way from the shown scene to another: the closing half of the
  // scene-change effect (only with transition; the sound fades run in any
  // case), a frame of the loading screen, the old scene's end actions, the
  // character placed, the settings, the objects and particles, the new
  // scene's beginning actions, its music and the opening half of the
  // effect. Initializing is set throughout, so that input, action removal
  // and further scene changes keep away from the half-built scene.
  void SetUp(bool transition, const TNarravelleObject& scene, const TNarravelleObject& character, const TPoint& point,
             int32_t direction);
  // The shown row's settings: pictures, brightness, visible size and scroll
  // area; on the change between playable and menu scenes the running
  // actions, animations and texts are suspended or resumed and the dialog
  // and scroll position kept; then the scroll position, the talking
  // speakers, the interface layout and the cursor.
  void ApplySettings();
  // The shown scene's music: kept (scene field 365), played with a fade,
  // or, without a music file, the old music faded out.
  void PlayMusic();
  // Paints the shown scene, its interfaces (not for the shift effects 5 and
  // 6, which move the scene under fixed interfaces) and its texts into a
  // frame it begins and leaves open, so that the renderer can capture it.
  void PaintForTransition(int32_t effect);
  // Starts the scene's actions of the execution type in sort order and runs
  // the first parts of each at once.
  void StartSceneActions(const TNarravelleObject& scene, int32_t executionType);
  // The row is not empty and is the shown scene.
  bool IsShownScene(const TNarravelleObject& scene) const;
  // The run-time object of a row of the scene's object list (a THObject);
  // tests give their own.
  virtual std::unique_ptr<TManagedObject> CreateObject(const TNarravelleObject& row);
  // Takes the object out of every list and deletes it.
  void DestroyObject(TManagedObject* object);
  // The areas of a menu scene and, when there are any, its slots.
  void BuildSavegameAreas();
  void PaintSavegameSlots();
  // The index of the slot shown in the area at the point; -1 outside them.
  int64_t GetSavegameIndexAt(const TPoint& point) const;

  // The grey of a brightness: opaque white at exactly 1.0.
  static uint32_t BrightnessColour(float brightness);

  float m_brightness = 1.0f;
  std::unique_ptr<TPictureIO> m_background;
  std::unique_ptr<TPictureIO> m_brightnessMap;
  float m_mapRatioX = 0.0f;
  float m_mapRatioY = 0.0f;
  TPoint m_savedScroll{-1, -1};
  bool m_hasParticles = false;
  std::unique_ptr<TGParticleSystem> m_particles;
  TStopwatch m_particleStopwatch;
  bool m_menuActive = true;
  TNarravelleObject m_playableScene;
  TPoint m_playableScroll{0, 0};
  std::vector<TManagedObject*> m_objects;
  std::vector<TGCharacter*> m_characters;
  std::vector<TManagedObject*> m_drawList;
  std::vector<TManagedObject*> m_keptObjects;
  std::vector<std::unique_ptr<TMSavegameArea>> m_savegameAreas;
  std::vector<std::unique_ptr<TMSavegame>> m_savegameSlots;
  // The size of the first area: the snapshot size of every slot.
  int32_t m_slotWidth = 0;
  int32_t m_slotHeight = 0;
  // An index into the slots, -1 for none; at or past the end a new slot.
  int32_t m_selectedSlot = -1;
  int32_t m_firstShownSlot = 0;
  bool m_initializing = false;
  int32_t m_effectFadeState = 0;
  int32_t m_effectFadeTime = 0;
  TStopwatch m_effectFadeStopwatch;
  float m_effectFadeValue = 0.0f;
  float m_effectFadeStart = 0.0f;
  float m_effectFadeTarget = 0.0f;

 private:
  // The steps of SetUp. The effect of one set-up and the screens it captured.
  struct TSceneTransition;
  // Before the change: the cursor hidden, the music kept, the snapshot of
  // the playable scene for a menu, and the closing half of the effect.
  void LeaveShownScene(const TNarravelleObject& scene, bool newIsMenu, TSceneTransition& change);
  // The change itself: the old scene's end actions, the row shown, the
  // character placed, the settings, objects and particles, and the new
  // scene's beginning actions.
  void EnterScene(const TNarravelleObject& scene, const TNarravelleObject& character, const TPoint& point,
                  int32_t direction, TNarravelleObject& game);
  // After the change: the new scene's music with its sound fade, and the
  // opening half of the effect.
  void FinishTransition(TSceneTransition& change);
};

// The scene control with the reactions to changes of its scene row. Its
// registration follows the shown row.
class THScene : public TGScene, public TEventHandlerInterface {
 public:
  THScene() = default;
  ~THScene() override;

  // Moves the registration to the row and makes it the shown scene; an empty
  // row does nothing.
  void AttachSceneRow(const TNarravelleObject& scene);
  void ShowScene(const TNarravelleObject& scene, bool transition) override;
  void ShowSceneWithCharacter(const TNarravelleObject& character, const TNarravelleObject& scene, bool transition,
                              const TPoint& point, int32_t direction) override;
  void ShowSceneAtObject(const TNarravelleObject& character, const TNarravelleObject& object, bool transition,
                         int32_t direction) override;
  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;

  // Reads the brightness field, writing an out-of-range value back quietly.
  void ReadBrightness();
  // The characters of the way system's scene walk on it from now on, with
  // their scale rebuilt.
  void ApplyWaySystem();

 private:
  // The field changes of the row about to be shown reach the scene from now
  // on, those of the shown row no longer.
  void MoveRegistration(const TNarravelleObject& scene);
};
