// The game control (TGameControl, THGameControl), which owns the running game and runs its frames, and the key bindings
// of the game.
#pragma once

#include "app/game_input.h"
#include "app/game_startup.h"
#include "app/master_control.h"
#include "app/screen_texts.h"
#include "data/data_group.h"
#include "world/g_dialog.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TConsole;
class TCursorControl;
class TGCharacter;
class TMSavegame;
class THText;
struct TLoadingScreen;

// The steps of the game control's per-frame update, in the order they run.
enum class TUpdateStep : int32_t {
  kScrolling,             // scroll towards a requested position or the followed character
  kWalkSounds,            // pan and volume of the walk sounds
  kRandomAnimations,      // idle animations of the current scene's characters
  kRunningAnimations,     // the running animations advance
  kCharacters,            // characters walk and follow (not under a menu scene)
  kCursorState,           // active or inactive cursor after what is hovered
  kTexts,                 // displayed texts advance, the ended blocking text goes
  kRunningActions,        // the running actions run their parts
  kRemoveStoppedActions,  // finished actions go (not while a scene is set up)
  kBorderScrolling,       // the mouse at the screen border scrolls the scene
  kSceneOrderAndFade,     // the scene's draw order, then its effect fade
  kSoundFade,             // the sound system's fade advances
  kPreloadedPictures,     // textures of the pictures the preloader finished
  kSpriteCachePurge,      // the sprite cache is trimmed when its count changed
  kMainLoopHandler,       // the script's "mainLoop" handler
};
inline constexpr int32_t kUpdateStepCount = 15;

// The one object that owns the running game: the scene, the characters, the
// texts, the dialog and the console join it as the game world grows. Its
// texts, its input and its start-up are collaborators it owns (TScreenTexts,
// TGameInput, TGameStartup) and forwards those operations to, so that this
// class keeps the frame update and what ties the parts together. Built once
// at start-up; g_GameControl names it from its construction until
// shut-down, and the game world reaches it there through its interface. It
// creates the game project, which outlives it: shut-down takes the project
// over (ReleaseGame) before deleting the control, so that the world's objects
// can unregister from their rows while they are torn down.
class TGameControl : public TMasterControl, public TGameControlInterface {
 public:
  explicit TGameControl(std::unique_ptr<TSoundInterface> sound = nullptr);
  ~TGameControl() override;

  // What the game world asks of the control.
  TNarravelleGame* GetGame() const override { return TMasterControl::GetGame(); }
  TSoundInterface* GetSoundInterface() const override { return TMasterControl::GetSoundInterface(); }
  TFontManager* GetFontManager() const override { return TMasterControl::GetFontManager(); }
  TGCharacter* GetCurrentCharacter() const override { return m_currentCharacter; }
  TGCharacter* GetCharacter(const TNarravelleObject& character) const override;
  TGCharacter* FindCharacter(const TNarravelleObject& character) const override;
  const std::vector<TGCharacter*>& GetCharacters() const override { return m_characters; }
  // Takes over a run-time character, appended to the character list.
  void AddCharacter(std::unique_ptr<TGCharacter> character);
  // The active blocking text, or any background text (ended or not, until
  // it is painted away), is the character's.
  bool HasTextOf(const TGCharacter& character) const override { return m_texts.HasTextOf(character); }
  bool IsFreeOfTextAndDialog() const override;

  // ---- Texts on screen ----
  // The old blocking text, and the speaker's background text, stop and go.
  // A text that has ended already when it is made goes at once.
  void ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment, const TNarravelleObject& font,
                const TPoint& position) override {
    m_texts.ShowText(text, speaker, alignment, font, position);
  }
  void ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                          const TNarravelleObject& font, const TPoint& position) override {
    m_texts.ShowBackgroundText(text, speaker, alignment, font, position);
  }
  void ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                      const TNarravelleObject& font, const TPoint& position) override {
    m_texts.ShowObjectText(text, object, alignment, font, position);
  }
  // Stops and deletes the blocking text and clears game link 477; nothing
  // without one.
  void EndText() { m_texts.EndText(); }
  void StopTextOf(const TNarravelleObject& text) override { m_texts.StopTextOf(text); }
  // Stops and deletes the first object text of the row.
  void RemoveObjectText(const TNarravelleObject& object) override { m_texts.RemoveObjectText(object); }
  bool IsCurrentTextOf(const TNarravelleObject& text) const override { return m_texts.IsCurrentTextOf(text); }
  // Skips a part of the blocking text unless the cursor is hidden (480) and
  // skipping is not allowed then (565); a text that ends goes.
  void SkipCurrentText() override { m_texts.SkipCurrentText(); }
  // The frame's step: active background texts and the blocking text move
  // on; the blocking text goes when it has ended.
  void UpdateTexts() { m_texts.UpdateTexts(); }
  // Every text stops and goes.
  void ClearAllTexts() { m_texts.ClearAllTexts(); }
  // Before a savegame is written: game link 476 names the shown dialog and
  // each text stores its part's elapsed time.
  void PrepareTextsAndDialogForSave() { m_texts.PrepareTextsAndDialogForSave(); }
  // After a savegame was read: the dialog of game link 476 is shown, and the
  // texts of the ActiveTexts rows replace the shown ones; the row of game
  // link 477 becomes the blocking text, a row of an element goes on the
  // element.
  void RestoreTextsAndDialog() { m_texts.RestoreTextsAndDialog(); }
  THText* GetBlockingText() const { return m_texts.GetBlockingText(); }
  const std::list<std::unique_ptr<THText>>& GetBackgroundTexts() const { return m_texts.GetBackgroundTexts(); }
  const std::list<std::unique_ptr<THText>>& GetObjectTexts() const { return m_texts.GetObjectTexts(); }
  // Every object text whose Objects row the shown scene shows goes onto that
  // element; the others wait in the list.
  void AttachObjectTexts() override { m_texts.AttachObjectTexts(); }

  // ---- The dialog ----
  // The shown dialog's row; empty when none.
  TNarravelleObject GetDialog() const override { return m_dialog; }
  // Shows the dialog unless one is shown already.
  void StartDialog(const TNarravelleObject& dialog) override;
  void EndDialog() override;
  // The dialog display, which mouse moves and clicks reach while it is shown.
  TGDialog& GetDialogDisplay() { return m_dialog; }
  void RequestQuit() override { TMasterControl::RequestQuit(); }
  // The file of the menu scene's selected slot (-1), of the slot under the
  // last mouse position (-2), any savegame (-3), or a bookmark slot's file.
  bool SavegameExists(int32_t slot) const override;
  // Removes a bookmark slot's file (never a savegame's of that number), or
  // the selected slot's file (-1), after which the scene drops the slot.
  bool DeleteSavegame(int32_t slot) override;
  TCommandState& GetCommandState() override { return TMasterControl::GetCommandState(); }
  void GetGameSize(int32_t& width, int32_t& height) const override { TMasterControl::GetGameSize(width, height); }
  float GetSceneBrightness() const override { return m_scene->GetBrightness(); }
  float GetSceneEffectFadeValue() const override { return m_scene->GetEffectFadeValue(); }
  TPoint GetSceneScrollPosition() const override { return m_scene->GetScrollPosition(); }
  uint32_t GetSceneLightColour(const TPoint& point) const override { return m_scene->GetLightColour(point); }
  TPaintControl* GetScenePaintControl() const override { return TMasterControl::GetScenePaintControl(); }
  // OnMouseMove at the last mouse position, unless none was recorded.
  void RefreshMouseMove() override;
  // The shown scene's element of the row, its characters among them.
  TManagedObject* FindSceneObject(const TNarravelleObject& row) const override {
    return m_scene ? m_scene->FindObject(row) : nullptr;
  }
  // The shown scene's element of the row, else the row's character, else
  // the element of the first shown interface that shows it.
  TManagedObject* FindGameObject(const TNarravelleObject& row) const override;
  bool IsMenuActive() const override { return m_scene && m_scene->IsMenuActive(); }
  TGScene* GetSceneControl() const override { return m_scene.get(); }
  const std::vector<TGInterface*>& GetInterfaces() const override { return TMasterControl::GetInterfaces(); }
  const std::vector<TGInterface*>& GetShownInterfaces() const override { return TMasterControl::GetShownInterfaces(); }
  TSignalSlot& GetFrameReceiver() override { return *this; }
  void DiscardNextMouseEvent() override { TMasterControl::DiscardNextMouseEvent(); }
  // Empties the command state after a scene set-up, a character change or a
  // skipped cutscene: nothing hovered (no leave request), no used or dragged
  // item, no target.
  void ResetInteraction() override;
  void SetCursorVisible(bool visible) override;
  void SelectCursor(bool active, int32_t key, bool byCursorId) override;
  void SelectCursorKeepState(int32_t key, bool byCursorId) override;
  void SetCursorItem(const TNarravelleObject& item) override;
  void ClearCursorItem() override;
  // Registers every Cursors row with the cursor control, then every command
  // button that names a cursor as a command of it.
  void RegisterCursors();

  // ---- Interface layout and character change ----
  // Docks the shown interfaces at their edges in list order (the first of an
  // edge outermost), places the absolute and relative ones over the scene
  // and gives the scene what the docked ones leave; the scene's scroll
  // position is clamped again. A given interface that is not shown changes
  // nothing.
  void UpdateInterfaceLayout(bool followMouse, TGInterface* interface) override;
  void ChangeCharacter(const TNarravelleObject& character, bool sceneChange, const TNarravelleObject& scene) override;
  TGCharacter* GetFollowedCharacter() const { return m_followedCharacter; }

  // ---- Scrolling ----
  // The frame's step of a requested scroll (game point 471 while bool 472
  // is set), else of following the followed character (bool 561); true
  // when the view moved.
  bool UpdateScrolling();
  // Starts a following scroll towards where the character ran out of view,
  // whatever way it faces.
  void ScrollWithCharacter(const TNarravelleObject& character) override;
  void CenterOnCurrentCharacter() override;
  void ApplyScrollPosition() override;
  // The mouse in the screen border (game ints 689 and 690) scrolls the
  // scene at the scroll speed.
  void ScrollAtBorder();
  // Every 500 ms, the pan and volume of the walking characters' steps follow
  // their place on the screen and their scale.
  void UpdateWalkSounds();

  // Runs the steps of TUpdateStep in order.
  void Update() override;
  bool PaintDialog() override;
  bool PaintTexts() override { return m_texts.PaintTexts(); }
  // The console draws itself over the texts and the dialog.
  void PaintConsole() override;
  void OnMouseDown(const TPoint& /*point*/, int32_t /*button*/) override {}
  void OnMouseMove(const TPoint& point) override { m_input.OnMouseMove(point); }
  void OnMouseClick(const TPoint& point, int32_t clickCode) override { m_input.OnMouseClick(point, clickCode); }
  void OnMouseHolding(const TPoint& /*point*/) override { m_input.OnMouseHolding(); }
  // character: the 16-bit character of the key event (0 when none); key: the
  // key symbol; a release arrives as both raised by 10000. The console sees
  // every key first.
  void HandleKey(int32_t character, int32_t key, int32_t modifiers) override {
    m_input.HandleKey(character, key, modifiers);
  }
  // HandleKey with a non-zero character (its low 16 bits) and a non-zero key
  // raised by 10000 each.
  void HandleKeyRelease(int32_t character, int32_t key, int32_t modifiers) {
    m_input.HandleKeyRelease(character, key, modifiers);
  }
  // Starts the first key action of the key's code, unless a dialog (without
  // game bool 578) or the blocking text holds back an action that does not
  // skip texts.
  void HandleKeyAction(int32_t character, int32_t key, int32_t /*modifiers*/) {
    m_input.HandleKeyAction(character, key);
  }
  // The right button's behaviour (game int 304); true when it used the click
  // up.
  bool ApplyRightButtonBehaviour() { return m_input.ApplyRightButtonBehaviour(); }
  const std::vector<TKeyAction>& GetKeyActions() const { return m_input.GetKeyActions(); }
  void SetKeyActions(std::vector<TKeyAction> keyActions) { m_input.SetKeyActions(std::move(keyActions)); }

  // Finds the game file (a relative name in the working directory, else next
  // to the executable; a packed game is opened with its password and its
  // last entry becomes the game file),
  // makes its directory the working directory, reads the game record and
  // registers the savegame directory (per user for a game whose string 701
  // is set, else next to the game) and the side containers. The password
  // of a packed game comes back in password and is never logged. Local and
  // roaming per-user directories are one here: useLocalDirectory changes
  // nothing.
  bool PreLoad(wxString& gameFile, wxString& password, bool /*useLocalDirectory*/) {
    return m_startup.PreLoad(gameFile, password);
  }
  // Shows the loading screen while the whole project is read, chooses the
  // language and sets a new game up. False after logging why, and false
  // without a message once a stop is requested (load_stop.h).
  bool LoadGame(const wxString& gameFile, const wxString& password, wxString language) {
    return m_startup.LoadGame(gameFile, password, std::move(language));
  }
  // The run-time world of a new game: the start scene, the characters, the
  // interfaces, the fonts, the key actions, and the game's definition
  // scripts run. False, after logging why, for a game without characters or
  // without a start character.
  bool InitGameState() { return m_startup.InitGameState(); }
  // One character per Characters row, standing at its start object; the row
  // of game link 303 becomes the current and the followed character.
  bool CreateCharacters() { return m_startup.CreateCharacters(); }
  // One run-time interface per row of game link list 662, by sort index.
  void CreateInterfaces() { m_startup.CreateInterfaces(); }
  // Every character collects its run-time interfaces.
  void UpdateCharacterInterfaces();
  // The shown interfaces become the current character's, in its order: the
  // others are hidden, the character's evaluate their buttons.
  void UpdateShownInterfaces() override;
  // The first of the current character's interfaces that has an active
  // command decides: the game takes it when the character has it already,
  // else the character takes it (both notify); nothing without one.
  void AdoptInterfaceCommand() override;
  // Every Fonts row, by sort index, goes to the font manager.
  void LoadFonts() { m_startup.LoadFonts(); }
  // One key action per action of game link list 318, in list order.
  void BuildKeyActions() { m_startup.BuildKeyActions(); }
  // Runs the definition scripts of game link list 651 by sort index; a
  // failing script is logged and the next one runs.
  void RunDefinitionScripts() { m_startup.RunDefinitionScripts(); }
  // The settings of a Loadings row.
  static void ReadLoadingScreen(TLoadingScreen& settings, const TNarravelleObject& row) {
    TGameStartup::ReadLoadingScreen(settings, row);
  }

  // Hands the game project over to the caller, who deletes it after the
  // control; without this the control deletes it last.
  std::unique_ptr<TNarravelleGame> ReleaseGame();

  // The debug console, which lives as long as the control.
  TConsole& GetConsole() { return *m_console; }

  // The one scene control, which the master control paints as the scene layer.
  THScene& GetScene() { return *m_scene; }
  const THScene& GetScene() const { return *m_scene; }

  void SetMainLoopHandler(const wxString& name) { m_mainLoopHandler = name; }
  const wxString& GetMainLoopHandler() const { return m_mainLoopHandler; }
  // True while a savegame is being loaded and while the control is torn down,
  // so that objects skip their side effects.
  bool IsLoadingSavegame() const override { return m_loadingSavegame; }
  // Set around the restore of a savegame's state.
  void SetLoadingSavegame(bool loading) { m_loadingSavegame = loading; }
  // Before a savegame is written: every character stores its live state in
  // its row.
  void SaveCharacterStates();
  // After a savegame was read into the data model: every character rebuilds
  // its state from its row.
  void LoadCharacterStates();

  // ---- Savegames ----
  // Writes the running game into the menu scene's selected slot (-1; a new
  // slot after the last when none is selected, nothing without a menu) or
  // into a bookmark slot (0 or more). A failed write is only the warning
  // the file's writing logs. Afterwards table 34 is empty and game link 469
  // names the scene on screen again.
  void SaveGameToSlot(int32_t slot) override;
  // The run-time objects store what only they know in their rows: the
  // title, the scene and scroll position to restore (under a menu, the
  // playable scene's), the shown dialog, the texts, actions, animations and
  // characters, and the scripts' globals as rows of table 34.
  void PrepareSaveState();
  // Loads the menu scene's selected savegame (-1; nothing without a
  // selection) or a bookmark slot (0 or more).
  void LoadSavegameFromSlot(int32_t slot) override;
  // Replaces the running game by the savegame's. The file is read into a
  // scratch project first, and the scene, characters, language and dialog
  // it names must be rows of this game; otherwise the answer is false after
  // one logged error, and nothing has changed. IsLoadingSavegame holds
  // while the running game takes the file over.
  bool LoadSavegame(const TMSavegame& savegame);
  // Rebuilds every run-time object from the loaded rows: texts and dialog,
  // the emptied interfaces and scene objects, running actions and
  // animations, characters, interfaces, the shown interfaces, the scripts'
  // globals, then the scene with its scroll position, the followed
  // character, the language and the screen shake.
  void RestoreAfterLoad();
  // The start of play after loading: the savegame of the slot when it is 0
  // or more and loads, else a new game (its scene shown, its start action
  // started). False when a savegame was asked for and a new game began.
  bool StartGame(int32_t savegameSlot);
  // The game file as PreLoad resolved it.
  const wxFileName& GetGameFile() const { return m_startup.GetGameFile(); }
  TPoint GetLastMousePosition() const { return m_input.GetLastMousePosition(); }

  // Every character walks one frame, then checks whom it approaches or
  // follows, in the order of the character list.
  void UpdateCharacters();
  // Ends every walk at once where it would have ended.
  void UpdateAllCharacters();

  // The master control plays the video; an action part's number is the kind.
  void PlayVideo(const wxFileName& file, bool flag, int32_t number) override;
  void StartLoadingScreen() override;
  void PaintLoadingScreen() override;
  void StopLoadingScreen() override;
  void PaintInterfaces() override { TMasterControl::PaintInterfaces(); }

  // A new game: every sound stops and the current scene is shown again.
  void StopSoundsAndShowScene();
  // Starts the game's start action (game link 368), when there is one, and
  // runs the running actions once, so that its first parts run before the
  // first frame is drawn.
  void StartGameAction();

 protected:
  // One step of Update; a test's control records the order here.
  virtual void RunUpdateStep(TUpdateStep step);
  // Escape while a cutscene runs: the rest of the cutscene runs at once in
  // skip mode, the walks end, the view jumps, the music of the scene it ends
  // in starts, and the game goes on with its last character and scene.
  // Game link 633 is cleared in any case.
  virtual void SkipCutscene();

  // Borrowed from the characters the game control owns.
  TGCharacter* m_followedCharacter = nullptr;
  TGCharacter* m_currentCharacter = nullptr;
  // One per Characters row, in table order; owned through m_ownedCharacters.
  std::vector<TGCharacter*> m_characters;
  std::vector<std::unique_ptr<TGCharacter>> m_ownedCharacters;
  TGCharacter* m_layoutCharacter = nullptr;
  TScreenTexts m_texts{*this};
  TGDialog m_dialog;
  TGameInput m_input{*this};
  wxString m_mainLoopHandler;
  TGameStartup m_startup{*this};
  bool m_loadingSavegame = false;
  // Entry count of the sprite cache at the last purge check.
  int32_t m_spriteCacheCount = 0;
  // The time since the previous scroll step, border scroll and walk-sound
  // update.
  TStopwatch m_scrollStopwatch;
  TStopwatch m_borderScrollStopwatch;
  TStopwatch m_walkSoundStopwatch;

 private:
  // The collaborators work on the control's own state: start-up builds the
  // characters and sizes the game, input skips a cutscene and asks whether a
  // blocking text holds the keys back.
  friend class TGameInput;
  friend class TGameStartup;

  // Every character of the current scene may start an idle animation.
  void UpdateRandomAnimations();
  void UploadPreloadedPictures();
  void PurgeSpriteCacheWhenChanged();
  // The cursor shows its active animation while something usable is hovered
  // (a dialog line while a dialog is shown).
  void UpdateCursorState();
  bool IsBlockingTextActive() const { return m_texts.IsBlockingTextActive(); }
  // The characters leave the scene's list and go.
  void DeleteCharacters();
  // Every link of a savegame (read into saved, which keeps the rows of
  // project tables) that the restore follows names a row of the table the
  // field is for: a row of this game, or of the savegame's own run-time
  // rows. Else false with the reason.
  bool CheckSavegameLinks(const TNarravelleGame& saved, wxString& reason) const;

  // The parts of SaveGameToSlot, PrepareSaveState and RestoreAfterLoad, a
  // part's save beside its restore. WriteSavegame writes the prepared
  // document into the slot; DropSaveState takes back what only the file
  // keeps (the scripts' variable rows, the scene to come back to).
  void WriteSavegame(TMSavegame& target, bool menuSlot);
  void DropSaveState();
  void SaveSceneState();
  // Shows the scene at the saved scroll position, with border scrolling
  // unless a scroll was requested.
  void RestoreSceneState(const TNarravelleObject& scene);
  void RestoreCurrentCharacter();
  void EmptyInterfacesAndScene();
  void RestoreInterfaces();
  void RestoreLanguage();
  void RestoreScreenShake();

  std::unique_ptr<TNarravelleGame> m_ownedGame;
  std::unique_ptr<TConsole> m_console;
  // Released in the destructor, while the game and the running lists exist.
  std::unique_ptr<THScene> m_scene;
};

// The game control with its handler of the game record's field changes,
// which is registered on the game record once the project is loaded.
class THGameControl : public TGameControl, public TEventHandlerInterface {
 public:
  explicit THGameControl(std::unique_ptr<TSoundInterface> sound = nullptr);
  // Unregisters the handler from the game record when there is one.
  ~THGameControl() override;

  // From now on the game record's changes reach OnFieldChanged; nothing
  // without a game record.
  void RegisterFieldHandler();
  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;
};

// The game control as the app library knows it: g_GameControl with its whole
// type; null when there is none (or another implementation is installed).
TGameControl* GetGameControl();
