#pragma once

#include <cstdint>

#include <wx/string.h>

#include "data/geometry.h"
#include "world/managed_object.h"

// The managed element of a Characters row: walked to and finishing its
// commands like a scene object, drawn after its direction, answering with its
// own actions.
class TMCharacter : public TManagedObject {
 public:
  explicit TMCharacter(const TNarravelleObject& row);

  // The y position: characters further down are drawn later.
  int32_t GetDrawOrder() const override { return m_position.y; }
  wxString GetDisplayName() const override;
  // Every animation started for a character replaces its current one.
  void AttachAnimation(TGAnimation* animation) override;
  int32_t GetDirection() const override;
  void GetActions(TObjectList& actions) const override;
};

// A character at run time: its position and walking state in the scene of
// its row. The game control owns the characters; elements and the command
// state borrow them.
class TGCharacter : public TMCharacter {
 public:
  // Standing in the scene (field 503 := scene, without notification).
  TGCharacter(const TNarravelleObject& row, const TNarravelleObject& scene);

  // Places the character at the point (field 512 is written quietly).
  void SetPosition(const TPoint& position);
  bool IsWalking() const { return m_state != kStateUnloading && m_state != kStateStanding; }
  // Stops where the character is: its destination becomes its position and
  // it no longer walks to an element.
  void SetStanding(bool playStanding);
  // The character's comment on a command that did nothing.
  void SayComment(const TTButton& command);

  static constexpr int32_t kStateUnloading = 0;
  static constexpr int32_t kStateStanding = 2;
  static constexpr int32_t kStateWalking = 3;

 protected:
  double m_exactX = 0.0;
  double m_exactY = 0.0;
  int32_t m_state = kStateStanding;
  int32_t m_directionIndex = -1;
  float m_walkSpeed = 350.0f;
};
