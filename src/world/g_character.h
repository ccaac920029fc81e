// Characters: their managed element (TMCharacter), the run-time character (TGCharacter) and its comment groups.
#pragma once

#include "data/data_group.h"
#include "data/geometry.h"
#include "data/stopwatch.h"
#include "schema/record_classes.h"
#include "world/managed_object.h"
#include "world/path_finder.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TGInterface;

// The comments a character says for one command (the default group: for any
// command no other group answers).
struct TCommentGroup {
  // Empty for the default group.
  TNarravelleObject command;
  std::vector<TTText> texts;
};

// The managed element of a Characters row: walked to and finishing its
// commands like a scene object, hit on the opaque pixels of the frame it
// shows, drawn after its direction, answering with its own actions.
class TMCharacter : public TManagedObject {
 public:
  explicit TMCharacter(const TNarravelleObject& row);

  // Never when the filter leaves characters out or excludes this row.
  bool IsHit(const TPoint& point, const TCommandTargetFilter& filter) override;
  // Inside the frame rectangle and on an opaque pixel of the shown picture;
  // a picture without a sprite path is hit everywhere in the rectangle.
  bool ContainsPoint(const TPoint& point) const override;
  // The y position: characters further down are drawn later.
  int32_t GetDrawOrder() const override { return m_position.y; }
  wxString GetDisplayName() const override;
  // Every animation started for a character replaces its current one.
  void AttachAnimation(TGAnimation* animation) override;
  int32_t GetDirection() const override;
  void GetActions(TObjectList& actions) const override;
  // The screen rectangle of what the character shows; empty when nothing.
  virtual TRect GetFrameRect() const = 0;

 protected:
  // The current animation's frame when it shows one, else the current
  // picture; null when neither.
  TPictureIO* GetShownPicture() const;
};

// A character at run time: its exact position and walking state in the scene
// of its row, its path finder with the scale table, and the walk, talk,
// standing and random animations of its current outfit. The game control
// owns the characters; scenes, elements and the command state borrow them.
class TSceneActionArea;

class TGCharacter : public TMCharacter {
 public:
  // Standing in the scene (field 503 := scene, without notification).
  TGCharacter(const TNarravelleObject& row, const TNarravelleObject& scene);
  // Lets the current animation go without hiding it (it keeps playing for
  // its other owners and stops for nobody); the outfit's animations stay
  // loaded.
  ~TGCharacter() override;

  // Takes the outfit, the comment set, the walk sound and a new
  // random-animation delay from the row.
  void ApplyData();
  // Puts the character standing at the point of the scene; a direction of
  // -1 keeps the one it has.
  void PlaceInScene(const TNarravelleObject& scene, const TPoint& point, int32_t direction);
  // Places the character at the point (field 512 is written quietly).
  void SetPosition(const TPoint& position);
  bool IsWalking() const { return m_state != kStateUnloading && m_state != kStateStanding; }
  // Stops where the character is: its destination becomes its position and
  // it no longer walks to an element; the walk animation stops.
  void SetStanding(bool playStanding);
  // The scale percent at the character's row of its scene.
  int16_t GetScale() const;
  // Rebuilds the scale table for a scene picture of that many rows.
  void SetScaleRows(int32_t rows);
  // Walks on the way system's border and way points from now on; a walk in
  // progress stops.
  void SetWaySystem(const TNarravelleObject& waySystem, bool rebuildScale);
  // Time spent in a menu scene does not count for the step and fade timers.
  void ResumeAfterPause();
  // Moves the shown animation to the character, when it is in the current
  // scene.
  void UpdatePlacement();
  // The way back: angle + 180, kept below 360.
  static int32_t GetOppositeDirection(int32_t angle);

  // ---- Interfaces, items and comments ----

  // The game control's run-time interfaces of the rows of field 585, in
  // their sort order; rows without one are left out.
  void UpdateInterfaces();
  std::vector<TGInterface*> GetInterfaces() const { return m_interfaces; }
  // Every interface of the character shows the items of field 663.
  void ShowItemsInInterfaces();
  // An item offered by another character (the request's) moves to this one,
  // unless this character has no interfaces to show it in.
  bool ReceiveItem(const TCommandRequest& request) override;
  // The item leaves the giver's items and joins the receiver's; false when
  // the receiver or the item is empty.
  static bool TransferItem(const TNarravelleObject& giver, const TNarravelleObject& receiver,
                           const TNarravelleObject& item);
  // Every item of from joins to's items (in sort order, none twice) and
  // from's items become empty; nothing when to is empty.
  static void GiveAllItems(const TNarravelleObject& from, const TNarravelleObject& to);
  // Groups the comment set's texts by the command they answer; the default
  // group comes first and answers any other command.
  void SetCommentSet(const TNarravelleObject& commentSet);
  // Says one comment of the command's group (or of a command group holding
  // it; else the default group), chosen at random, as a blocking text.
  void SayComment(const TTButton& command);
  const std::vector<TCommentGroup>& GetCommentGroups() const { return m_commentGroups; }

  // ---- Walking ----

  // Starts or redirects a walk: straight when the line stays inside the way
  // border, else over the way points; without keepTarget the character no
  // longer walks to an element. With nowhere to go it stands.
  void WalkTo(const TPoint& destination, bool keepTarget);
  // One frame of the walk (at most 500 ms of it), the arrival, and the
  // scene action areas entered and left.
  void UpdateWalking();
  // The approach and follow checks of one frame, after UpdateWalking.
  void UpdateFollowing();
  // This character walks to the target and keeps the request for it.
  void ApproachCharacter(const TGCharacter& target, int32_t requestKind);
  // Whether other is close enough: in approach mode this character is the
  // one approached (its interaction point, else 1.5 frame widths), in follow
  // mode it is the follower (its follow distance, scaled).
  bool HasReachedCharacter(const TGCharacter& other, bool follow) const;
  // Ends the walk at once where it would have ended.
  void FinishWalking();
  // Stops the walk sound and plays the new one when the character walks.
  void SetWalkSound(const wxFileName& path);
  // Only while walking in the current scene, with the volume of the scale
  // and the balance of the position on the screen.
  void PlayWalkSound();
  void StopWalkSound();
  // The scene action areas the character stands in, in the order entered:
  // those of the areas built last for its scene.
  std::vector<const TSceneActionArea*> GetAreasInside() const;

  bool HasReached(const TGCharacter& character) const override;
  // The character approaches this one.
  void WalkCharacterTo(TGCharacter& character, int32_t requestKind) override;

  // The row's scene is the game's current scene.
  bool IsInCurrentScene() const;

  void TurnCharacterTo(TGCharacter& character) override;
  void Draw() override;
  void LoadState() override;
  void SaveState() override;
  // Keeps the row's alpha (field 595) in step, quietly.
  void OnAlphaChanged() override;
  TRect GetFrameRect() const override;
  // The end of the current animation returns the character to standing.
  void ReleaseAnimation(TGAnimation* animation) override;

  // ---- The animations of the outfit ----

  // Loads the outfit's walk, talk and standing animations and plays the
  // one that fits what the character does.
  void SetOutfit(const TNarravelleObject& outfit);
  void ClearOutfitAnimations();
  void PreloadOutfitAnimations();
  void UnloadOutfitAnimations();
  void SetUnloadOutfitAnimations(bool unload) { m_unloadOutfitAnimations = unload; }
  // The index of the direction nearest to the angle (wrapping at 360) in
  // the list of the kind (0: the playing kind; 2 talk, 3 standing, any other
  // walk), taking the animation variant (field 564) among equal directions.
  // The lists keep the outfit's order; the search assumes they ascend. -1
  // for an empty list.
  int32_t GetDirectionIndex(int32_t angle, int32_t kind) const;
  // The walk direction at the direction index; -1 when there is none.
  int32_t GetCurrentDirection() const;
  // Starts the animation for this character (only in the current scene,
  // unless kind 4) and records its kind in field 508; null when nothing
  // started.
  TGAnimation* PlayCharacterAnimation(const TNarravelleObject& animation, int32_t kind, bool reverse);
  void StopCharacterAnimation(bool returnToStanding);
  void PlayWalkAnimation();
  void PlayTalkAnimation();
  void PlayStandingAnimation();
  // The talk or standing animation while standing, the walk animation while
  // walking.
  void PlayStateAnimation();
  void StopTalkAnimation();
  void StopStandingAnimation();
  // Turns to the angle: the animation of the new direction replaces the
  // playing one; a walk stops.
  void SetDirection(int32_t angle);
  // Plays a random animation once the character stood idle for the delay.
  void UpdateRandomAnimation();
  void PlayRandomAnimation();
  void ResetRandomAnimationTimer();
  bool IsPlayingActionAnimation() const;
  // A handle on the data row of the current animation; empty when none.
  TNarravelleObject GetCurrentAnimationObject() const;

  int32_t GetDirectionIndexValue() const { return m_directionIndex; }
  float GetWalkSpeed() const { return m_walkSpeed; }
  const TNarravelleObject& GetOutfit() const { return m_outfit; }
  const std::vector<TTAnimation>& GetWalkAnimations() const { return m_walkAnimations; }
  const std::vector<TTAnimation>& GetStandingAnimations() const { return m_standingAnimations; }
  const std::vector<int32_t>& GetWalkDirections() const { return m_walkDirections; }
  const std::vector<int32_t>& GetTalkDirections() const { return m_talkDirections; }
  int32_t GetRandomDelay() const { return m_randomDelay; }
  TGCharacter* GetFollowedCharacter() const { return m_followedCharacter; }
  int32_t GetFollowDistance() const { return m_followDistance; }
  const TPathFinder& GetPathFinder() const { return m_pathFinder; }
  const wxFileName& GetWalkSoundFile() const { return m_walkSound; }
  bool IsWalkSoundPlaying() const { return m_walkSoundPlaying; }

  static constexpr int32_t kStateUnloading = 0;
  static constexpr int32_t kStateStanding = 2;
  static constexpr int32_t kStateWalking = 3;

  // Kinds of the playing animation (field 508).
  static constexpr int32_t kAnimationNone = 0;
  static constexpr int32_t kAnimationWalk = 1;
  static constexpr int32_t kAnimationTalk = 2;
  static constexpr int32_t kAnimationStanding = 3;
  static constexpr int32_t kAnimationAction = 4;
  static constexpr int32_t kAnimationRandom = 5;

 protected:
  // Sets the animation's position to the character's and its size to the
  // scale; the character shows no picture of its own.
  void UpdateAnimationPlacement();
  // Plays the animation at the index of the list, when there is one.
  void PlayListAnimation(const std::vector<TTAnimation>& animations, int32_t index, int32_t kind);
  // A new random delay of 10 to 30 s, from now.
  void DrawRandomDelay();
  // Takes the walk sound of the row, not yet playing.
  void ReadWalkSound();
  // The areas of the character's scene that concern it and hold its
  // position, in the scene's order.
  std::vector<const TSceneActionArea*> FindAreasAtPosition() const;
  // Leaves the areas that no longer hold the position, then enters the new
  // ones.
  void UpdateActionAreas();
  // After field 585 changed: the new interfaces are shown and laid out, and
  // keep the active command when one of them holds it; otherwise, for the
  // current character, the first with a command of its own applies that
  // command again.
  void OnInterfacesChanged();

  // Owned by the game control, which deletes the characters first.
  std::vector<TGInterface*> m_interfaces;

  double m_exactX = 0.0;
  double m_exactY = 0.0;
  int32_t m_state = kStateStanding;
  int32_t m_directionIndex = -1;
  // A walk was set and has not made its first step yet.
  bool m_walkAimPending = false;
  std::vector<int32_t> m_walkDirections;
  TStopwatch m_stepStopwatch;
  float m_walkSpeed = 350.0f;
  wxFileName m_walkSound;
  bool m_walkSoundSet = false;
  bool m_walkSoundPlaying = false;
  TPathFinder m_pathFinder;
  TNarravelleObject m_outfit;
  bool m_unloadOutfitAnimations = true;
  std::vector<TTAnimation> m_walkAnimations;
  std::vector<TTAnimation> m_talkAnimations;
  std::vector<int32_t> m_talkDirections;
  std::vector<TTAnimation> m_standingAnimations;
  std::vector<int32_t> m_standingDirections;
  TStopwatch m_randomStopwatch;
  int32_t m_randomDelay = 0;
  TStopwatch m_followStopwatch;
  TGCharacter* m_followedCharacter = nullptr;
  int32_t m_followDistance = -1;
  bool m_borderValid = false;
  std::vector<TCommentGroup> m_commentGroups;
  // The ActionAreas rows of the areas stood in: the areas themselves belong
  // to the map of the scenes' areas, which may build them anew, so they are
  // known by their rows and looked up again when needed.
  std::vector<TObjectId> m_areasInside;
};

// The character the game control builds for each Characters row: it reacts
// at once when a field of its row, or the walk speed of its current outfit,
// changes. Registered on its row and on one outfit row while it lives.
class THCharacter : public TGCharacter, public TEventHandlerInterface {
 public:
  THCharacter(const TNarravelleObject& row, const TNarravelleObject& scene);
  ~THCharacter() override;

  void LoadState() override;
  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;

 private:
  // Moves the outfit registration to the outfit row (none for an empty one).
  void RegisterOnOutfit(const TNarravelleObject& outfit);
  // After field 503 was changed from the previous scene: the current
  // character has the new scene shown with it, any other is moved there
  // without a scene change; it stands at the new scene's first object, or
  // where it stood when the scene has none.
  void MoveToScene(const TNarravelleObject& previous);

  // The outfit row the handler is registered on; it is unregistered from
  // exactly this row, whatever field 276 holds by then.
  TNarravelleObject m_registeredOutfit;
};
