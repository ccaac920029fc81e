// A game control for world tests that serves a plain game and records what the world asks of it.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/signal_slot.h"
#include "world/command_state.h"
#include "world/game_control_interface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFontManager;
class TGCharacter;
class TGInterface;
class TGScene;
class TManagedObject;
class TNarravelleGame;
class TSoundInterface;

// The game control of world tests, without the application: it serves a
// game of its own (an empty new project until the test loads or builds
// one), a plain command state, the given sound interface, a font manager,
// and the characters, interfaces, scene and elements the test made with
// world classes. Every other operation only writes down what was asked, with
// its arguments, and answers what the test set. It is g_GameControl from its
// construction until it goes; one may exist at a time.
class TRecordingGameControl : public TGameControlInterface {
 public:
  explicit TRecordingGameControl(std::unique_ptr<TSoundInterface> sound);
  ~TRecordingGameControl() override;
  TRecordingGameControl(const TRecordingGameControl&) = delete;
  TRecordingGameControl& operator=(const TRecordingGameControl&) = delete;

  // The game's services.
  TNarravelleGame* GetGame() const override { return m_game.get(); }
  TSoundInterface* GetSoundInterface() const override { return m_sound.get(); }
  TFontManager* GetFontManager() const override { return m_fonts.get(); }
  TCommandState& GetCommandState() override { return m_commandState; }
  void GetGameSize(int32_t& width, int32_t& height) const override;
  TGCharacter* GetCurrentCharacter() const override { return currentCharacter; }
  // The character among characters that shows the row, else the current one.
  TGCharacter* GetCharacter(const TNarravelleObject& character) const override;
  TGCharacter* FindCharacter(const TNarravelleObject& character) const override;
  const std::vector<TGCharacter*>& GetCharacters() const override { return characters; }

  // The shown scene and interfaces, as the test set them.
  TGScene* GetSceneControl() const override { return scene; }
  TPaintControl* GetScenePaintControl() const override;
  float GetSceneBrightness() const override { return brightness; }
  float GetSceneEffectFadeValue() const override { return effectFade; }
  TPoint GetSceneScrollPosition() const override { return scroll; }
  uint32_t GetSceneLightColour(const TPoint& point) const override;
  bool IsMenuActive() const override { return menuActive; }
  // The first of sceneObjects that shows the row.
  TManagedObject* FindSceneObject(const TNarravelleObject& row) const override;
  // FindSceneObject, else the character of the row, else the element of the
  // first shown interface that shows it.
  TManagedObject* FindGameObject(const TNarravelleObject& row) const override;
  const std::vector<TGInterface*>& GetInterfaces() const override { return interfaces; }
  const std::vector<TGInterface*>& GetShownInterfaces() const override { return shownInterfaces; }
  // A receiver that records every signal it gets and answers nothing.
  TSignalSlot& GetFrameReceiver() override { return m_frameReceiver; }

  // Texts and dialog: recorded; the answers are the test's.
  bool HasTextOf(const TGCharacter& character) const override;
  bool IsFreeOfTextAndDialog() const override { return freeOfTextAndDialog; }
  void ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment, const TNarravelleObject& font,
                const TPoint& position) override;
  void ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                          const TNarravelleObject& font, const TPoint& position) override;
  void ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                      const TNarravelleObject& font, const TPoint& position) override;
  void StopTextOf(const TNarravelleObject& text) override;
  void RemoveObjectText(const TNarravelleObject& object) override;
  bool IsCurrentTextOf(const TNarravelleObject& text) const override;
  void SkipCurrentText() override;
  void AttachObjectTexts() override;
  bool PaintTexts() override;
  TNarravelleObject GetDialog() const override { return dialog; }
  void StartDialog(const TNarravelleObject& dialogRow) override;
  void EndDialog() override;

  // Cursor and layout: recorded.
  void SetCursorVisible(bool visible) override;
  void SelectCursor(bool active, int32_t key, bool byCursorId) override;
  void SelectCursorKeepState(int32_t key, bool byCursorId) override;
  void SetCursorItem(const TNarravelleObject& item) override;
  void ClearCursorItem() override;
  void RefreshMouseMove() override;
  void DiscardNextMouseEvent() override;
  void ResetInteraction() override;
  void PaintInterfaces() override;
  void UpdateShownInterfaces() override;
  void UpdateInterfaceLayout(bool followMouse, TGInterface* interface) override;
  void AdoptInterfaceCommand() override;
  void ScrollWithCharacter(const TNarravelleObject& character) override;
  void CenterOnCurrentCharacter() override;
  void ApplyScrollPosition() override;
  void ChangeCharacter(const TNarravelleObject& character, bool sceneChange,
                       const TNarravelleObject& sceneRow) override;

  // Sessions: recorded.
  bool IsLoadingSavegame() const override { return loadingSavegame; }
  void SaveGameToSlot(int32_t slot) override;
  void LoadSavegameFromSlot(int32_t slot) override;
  bool SavegameExists(int32_t slot) const override;
  bool DeleteSavegame(int32_t slot) override;
  void PlayVideo(const wxFileName& file, bool flag, int32_t number) override;
  void StartLoadingScreen() override;
  void PaintLoadingScreen() override;
  void StopLoadingScreen() override;
  void RequestQuit() override;

  // Every recorded call, one line each: the operation's name and its
  // arguments (rows by name, "-" for an empty row or no character).
  std::vector<std::string> calls;
  // The signals the frame receiver got, by their message type.
  std::vector<int32_t> frameSignals;

  // What the test set up with world classes; borrowed.
  TGCharacter* currentCharacter = nullptr;
  std::vector<TGCharacter*> characters;
  std::vector<TGInterface*> interfaces;
  std::vector<TGInterface*> shownInterfaces;
  std::vector<TManagedObject*> sceneObjects;
  TGScene* scene = nullptr;

  // The answers.
  int32_t gameWidth = 640;
  int32_t gameHeight = 480;
  float brightness = 1.0f;
  float effectFade = 0.0f;
  TPoint scroll;
  uint32_t light = 0xFFFFFFFF;
  bool menuActive = false;
  std::vector<const TGCharacter*> talking;
  bool freeOfTextAndDialog = true;
  TNarravelleObject currentText;
  TNarravelleObject dialog;
  bool loadingSavegame = false;
  std::vector<int32_t> existingSavegames;
  bool textPainted = false;

 private:
  class TFrameReceiver : public TSignalSlot {
   public:
    explicit TFrameReceiver(std::vector<int32_t>& signals) : m_signals(signals) {}
    void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override;

   private:
    std::vector<int32_t>& m_signals;
  };

  void Record(std::string call) { calls.push_back(std::move(call)); }

  std::unique_ptr<TNarravelleGame> m_game;
  std::unique_ptr<TSoundInterface> m_sound;
  std::unique_ptr<TFontManager> m_fonts;
  TCommandState m_commandState;
  TFrameReceiver m_frameReceiver{frameSignals};
  TGameControlInterface* m_previous = nullptr;
};

// A row as the recorded calls name it: its name, "-" when it is empty.
std::string RecordedRow(const TNarravelleObject& row);
