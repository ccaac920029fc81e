// What the game world asks of the game control above it: the role interfaces that TGameControlInterface gathers.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"

#include <cstdint>
#include <vector>

class TCommandState;
class TFontManager;
class TGCharacter;
class TGInterface;
class TGScene;
class TManagedObject;
class TNarravelleGame;
class TPaintControl;
class TSignalSlot;
class TSoundInterface;
class TStopwatch;
class wxFileName;

// The game's services: the game, its sound, fonts and command state, its
// size and its run-time characters, which most world code only fetches.
class TGameServices {
 public:
  virtual ~TGameServices() = default;

  virtual TNarravelleGame* GetGame() const = 0;
  virtual TSoundInterface* GetSoundInterface() const = 0;
  // The game's fonts; null before the control has them.
  virtual TFontManager* GetFontManager() const = 0;
  virtual TCommandState& GetCommandState() = 0;
  // The game's resolution in pixels.
  virtual void GetGameSize(int32_t& width, int32_t& height) const = 0;
  // The controlled character; null before a game with characters is set up.
  virtual TGCharacter* GetCurrentCharacter() const = 0;
  // The run-time character of the row; the current character when the row is
  // empty or names no run-time character.
  virtual TGCharacter* GetCharacter(const TNarravelleObject& character) const = 0;
  // The run-time character of the row; null when the row is empty or names
  // none.
  virtual TGCharacter* FindCharacter(const TNarravelleObject& character) const = 0;
  // Every run-time character, in the order of the Characters table.
  virtual const std::vector<TGCharacter*>& GetCharacters() const = 0;
};

// The shown scene and interfaces: what is on screen, looked up by row, and
// the receiver of a transition's frames; the world reads them, never changes.
class TGameSceneView {
 public:
  virtual ~TGameSceneView() = default;

  // The scene control of the shown scene; null before there is one.
  virtual TGScene* GetSceneControl() const = 0;
  // The paint control of the shown scene; null before there is one.
  virtual TPaintControl* GetScenePaintControl() const = 0;
  // The shown scene's brightness (0.0 to 1.0), the value of its effect fade
  // (0.0 to 1.0) and its scroll position.
  virtual float GetSceneBrightness() const = 0;
  virtual float GetSceneEffectFadeValue() const = 0;
  virtual TPoint GetSceneScrollPosition() const = 0;
  // The tint of a character standing at the scene point under the shown
  // scene's light.
  virtual uint32_t GetSceneLightColour(const TPoint& point) const = 0;
  // A menu scene is shown over the playable scene.
  virtual bool IsMenuActive() const = 0;
  // The element of the shown scene that shows the row; null when none.
  virtual TManagedObject* FindSceneObject(const TNarravelleObject& row) const = 0;
  // The run-time element that shows the row among the scene's elements, the
  // characters and the shown interfaces; null when none.
  virtual TManagedObject* FindGameObject(const TNarravelleObject& row) const = 0;
  // Every run-time interface of the game, in the order of the game's list.
  virtual const std::vector<TGInterface*>& GetInterfaces() const = 0;
  // The interfaces on screen; the first of the list is drawn on top.
  virtual const std::vector<TGInterface*>& GetShownInterfaces() const = 0;
  // The receiver that updates and paints the game during a screen
  // transition's own frame loop.
  virtual TSignalSlot& GetFrameReceiver() = 0;
};

// The texts and the dialog the game control owns: action parts, characters
// and elements show, stop, skip and ask about them.
class TGameTexts {
 public:
  virtual ~TGameTexts() = default;

  // A text of the character is shown.
  virtual bool HasTextOf(const TGCharacter& character) const = 0;
  // Neither a blocking text nor a dialog is shown.
  virtual bool IsFreeOfTextAndDialog() const = 0;
  // The text the game waits for, said by the speaker (null for none) or
  // shown with the font at the position; it replaces the blocking text and
  // the speaker's background text.
  virtual void ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                        const TNarravelleObject& font, const TPoint& position) = 0;
  // A text shown while the game goes on; nothing when the speaker speaks
  // already.
  virtual void ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                                  const TNarravelleObject& font, const TPoint& position) = 0;
  // A text attached to the element of the object row, replacing its text.
  virtual void ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                              const TNarravelleObject& font, const TPoint& position) = 0;
  // Stops the first background text of the Texts row and the blocking text
  // when it shows the row.
  virtual void StopTextOf(const TNarravelleObject& text) = 0;
  // Stops and removes the first text attached to the element of the object
  // row.
  virtual void RemoveObjectText(const TNarravelleObject& object) = 0;
  // The blocking text shows the Texts row and is active.
  virtual bool IsCurrentTextOf(const TNarravelleObject& text) const = 0;
  // The player skips the blocking text's part, when skipping is allowed.
  virtual void SkipCurrentText() = 0;
  // Hands the object texts that wait for their element to the elements of
  // the shown scene.
  virtual void AttachObjectTexts() = 0;
  // Paints the blocking or the background texts over the scene; true when a
  // blocking text was painted.
  virtual bool PaintTexts() = 0;
  // The shown dialog's row; empty when none.
  virtual TNarravelleObject GetDialog() const = 0;
  // Shows the dialog unless one is shown already.
  virtual void StartDialog(const TNarravelleObject& dialog) = 0;
  virtual void EndDialog() = 0;
};

// The cursor, the interface layout, the view's scrolling and the character
// change: what the world asks the control to change on screen and in input.
class TGameLayout {
 public:
  virtual ~TGameLayout() = default;

  // The game's mouse cursor is drawn or hidden.
  virtual void SetCursorVisible(bool visible) = 0;
  // Makes current the cursor of a Cursors row id (byCursorId) or of a command
  // id, showing its active or inactive animation from the start.
  virtual void SelectCursor(bool active, int32_t key, bool byCursorId) = 0;
  // SelectCursor, keeping whether the cursor shows its active animation.
  virtual void SelectCursorKeepState(int32_t key, bool byCursorId) = 0;
  // The item of the Objects row hangs at the cursor; an empty row takes it
  // away.
  virtual void SetCursorItem(const TNarravelleObject& item) = 0;
  // Takes the hanging item away, when there is one.
  virtual void ClearCursorItem() = 0;
  // Repeats the mouse-over test at the last mouse position, so that hover
  // states follow elements that appeared or vanished under a resting mouse.
  virtual void RefreshMouseMove() = 0;
  // The next pending click of the main loop is dropped.
  virtual void DiscardNextMouseEvent() = 0;
  // Empties the command state after a scene set-up: nothing hovered, no used
  // or dragged item, no target.
  virtual void ResetInteraction() = 0;
  // The shown interfaces paint themselves, the first of the list on top.
  virtual void PaintInterfaces() = 0;
  // The shown interfaces become the current character's: the ones it no
  // longer has are hidden and leave the list.
  virtual void UpdateShownInterfaces() = 0;
  // Places the shown interfaces on the screen again; followMouse: the
  // interface (null for all) follows the mouse position.
  virtual void UpdateInterfaceLayout(bool followMouse, TGInterface* interface) = 0;
  // The active command passes from the current character's interfaces to
  // the game; a character change calls it after showing the new
  // character's interfaces.
  virtual void AdoptInterfaceCommand() = 0;
  // The view follows the character when it is the followed one.
  virtual void ScrollWithCharacter(const TNarravelleObject& character) = 0;
  // The view is centred on the current character.
  virtual void CenterOnCurrentCharacter() = 0;
  // The view jumps to the scroll position the game asked for, at once.
  virtual void ApplyScrollPosition() = 0;
  // Makes the character of the row current and followed (an empty row or
  // one without a run-time character keeps the current one), then shows the
  // scene row, or the character's own scene when it is empty; sceneChange
  // is the scene change's flag when another scene is shown.
  virtual void ChangeCharacter(const TNarravelleObject& character, bool sceneChange,
                               const TNarravelleObject& scene) = 0;
};

// The session around the running game: savegames and their slots, videos,
// the loading screen of a scene set-up, and the end of the main loop.
class TGameSessions {
 public:
  virtual ~TGameSessions() = default;

  // True while a savegame is being loaded and while the control is torn
  // down, so that objects skip their side effects.
  virtual bool IsLoadingSavegame() const = 0;
  // Writes the running game to the savegame slot: -1 the savegame selected
  // on the menu scene, 0 to 99 a bookmark slot.
  virtual void SaveGameToSlot(int32_t slot) = 0;
  // Replaces the running game by the savegame of the slot (numbered as for
  // SaveGameToSlot); the running actions are replaced too.
  virtual void LoadSavegameFromSlot(int32_t slot) = 0;
  // slot: -1 the savegame selected on the menu scene, -2 the one under the
  // mouse, -3 any savegame, other numbers a bookmark slot.
  virtual bool SavegameExists(int32_t slot) const = 0;
  // slot: -1 the savegame selected on the menu scene, other numbers a
  // bookmark slot. True when a file was removed.
  virtual bool DeleteSavegame(int32_t slot) = 0;
  // Plays the video file and returns when it has ended; flag and number are
  // the action part's arguments, passed through.
  virtual void PlayVideo(const wxFileName& file, bool flag, int32_t number) = 0;
  // While a scene that is no menu is built: a new loading screen starts for
  // the game size, one frame of it is painted (the caller begins and ends
  // that frame), and it stops and goes at the end of the set-up.
  virtual void StartLoadingScreen() = 0;
  virtual void PaintLoadingScreen() = 0;
  virtual void StopLoadingScreen() = 0;
  // The main loop ends after the frame.
  virtual void RequestQuit() = 0;
};

// What the game world asks of the game control, which sits above it in the
// app library: every role above. The game control implements it; world
// tests install a recording control of their own.
class TGameControlInterface : public TGameServices,
                              public TGameSceneView,
                              public TGameTexts,
                              public TGameLayout,
                              public TGameSessions {
 public:
  ~TGameControlInterface() override = default;
};

// The one game control, from its construction until shut-down clears it.
extern TGameControlInterface* g_GameControl;

// The game record of the game control's game; an empty handle without one.
TNarravelleObject GetControlGameRecord();

// Measures the time spent in menu scenes, restarted when a menu scene is
// opened over the playable scene and after a savegame is loaded, so that
// suspended timers can leave that time out.
TStopwatch& MenuStopwatch();
