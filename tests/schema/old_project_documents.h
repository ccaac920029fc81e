#pragma once

#include "data/geometry.h"
#include "data/value.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// Project documents of older format versions, written by hand for the
// version-update tests and the fuzz seeds: a root with the version, the game
// record and only the tables and fields a case needs.

// One record element (or the game record) under construction. Values are
// given as the document stores them; texts are escaped here.
class TOldRecord {
 public:
  TOldRecord(int32_t tableId, int32_t objectId, const std::string& name, int32_t sortIndex);

  TOldRecord& Int(int32_t field, int32_t value);
  TOldRecord& Bool(int32_t field, bool value);
  // A float in the document's own text ("2.9", "nan", "1e20").
  TOldRecord& Float(int32_t field, const std::string& value);
  TOldRecord& String(int32_t field, const std::string& value);
  TOldRecord& Point(int32_t field, const TPoint& value);
  // A sprite with the picture path and position.
  TOldRecord& Sprite(int32_t field, const std::string& path, const TPoint& position);
  TOldRecord& Sprites(int32_t field, const std::vector<std::pair<std::string, TPoint>>& sprites);
  TOldRecord& Rects(int32_t field, const std::vector<TRect>& rects);
  TOldRecord& Link(int32_t field, const TObjectId& target, bool owning);
  TOldRecord& Links(int32_t field, const std::vector<TObjectId>& targets, bool owning);

  int32_t GetTableId() const { return m_tableId; }
  // The record element (the game record's when the table is -1).
  std::string Element() const;

 private:
  int32_t m_tableId;
  int32_t m_objectId;
  std::string m_name;
  int32_t m_sortIndex;
  std::string m_attributes;
  std::string m_children;
};

class TOldProject {
 public:
  explicit TOldProject(int32_t version);

  int32_t GetVersion() const { return m_version; }
  TOldRecord& Game() { return m_game; }
  // A record of a table; references stay valid while the project lives.
  TOldRecord& Add(int32_t tableId, int32_t objectId, const std::string& name = "", int32_t sortIndex = 0);
  // The whole document: the tables in the order their first record was added.
  std::string Document() const;

 private:
  int32_t m_version;
  TOldRecord m_game;
  std::deque<TOldRecord> m_records;
};

// A project with a record for every step of the update (the
// fields that only older files have are written only for such versions):
// the game record with the old settings, a first character with two
// interfaces and buttons, fonts, texts, a cursor, an outfit with walk and
// standing animations, a scene with objects (an item with actions) whose
// animations end elsewhere, dialogs with actions, and animations with replay
// flags. The ids are the constants below.
void BuildEveryStepProject(TOldProject& project);

namespace every_step {
// Characters, interfaces, buttons.
inline constexpr int32_t kHero = 1;
inline constexpr int32_t kFirstInterface = 1;   // sort index 0, action text font kSecondFont
inline constexpr int32_t kSecondInterface = 2;  // sort index 1, listed first
inline constexpr int32_t kButton = 1;           // old kind 4, kind 3, includes the character
inline constexpr int32_t kOtherButton = 2;      // old kind 1, kind 6
// Fonts: alphabet "xa", "xy" (both with rectangles 6 and 5 wide) and "ab" without rectangles.
inline constexpr int32_t kFontWithA = 1;
inline constexpr int32_t kSecondFont = 2;
inline constexpr int32_t kFontWithoutRects = 3;
// TextLanguages with "Hello \n \n", " ", "  ", "a<br>b" and "".
inline constexpr int32_t kFirstTextLanguage = 1;
// The cursor with hot spot (3, 4) and its two animations.
inline constexpr int32_t kCursor = 1;
inline constexpr int32_t kCursorAnimation = 20;
inline constexpr int32_t kCursorSecondAnimation = 21;
// The outfit: walk animations of direction 0 (one picture, offset (2, 3)),
// 90 (one picture, a standing one exists), 180 (mirrors the one of 0), 270
// (empty) and 45 (frames); the standing one of direction 90.
inline constexpr int32_t kOutfit = 1;
inline constexpr int32_t kWalkRight = 30;
inline constexpr int32_t kWalkBack = 31;
inline constexpr int32_t kWalkLeft = 32;
inline constexpr int32_t kWalkFront = 33;
inline constexpr int32_t kWalkDiagonal = 34;
inline constexpr int32_t kStandBack = 35;
// Scene objects: a lamp whose animation (offset (3, 4), reverse flag) ends
// at (5, 7) and has no frame records; an item with actions of execution
// types 6, 3 and 4 and an animation ending at (8, 9) whose last frame's
// action has two parts of equal sort index; an object that is no item with
// an action of type 6.
inline constexpr int32_t kScene = 1;
inline constexpr int32_t kLamp = 1;
inline constexpr int32_t kKey = 2;
inline constexpr int32_t kStone = 3;
inline constexpr int32_t kLampAnimation = 10;
inline constexpr int32_t kKeyAnimation = 11;
inline constexpr int32_t kKeyFrame = 1;
inline constexpr int32_t kKeyUseAction = 1;
inline constexpr int32_t kKeyGiveAction = 2;
inline constexpr int32_t kKeyOtherAction = 3;
inline constexpr int32_t kKeyFrameAction = 4;
inline constexpr int32_t kStoneAction = 5;
inline constexpr int32_t kKeyFramePart = 1;
inline constexpr int32_t kKeyFrameSecondPart = 2;
// Dialogs: dialog 1 with parts 1 ("Greeting", owns action 6, flag 219 set)
// and 2 ("Farewell", links action 7 of the game, sub-dialog 2 with part 3).
// Part 3 of the stone's action names action 6.
inline constexpr int32_t kDialog = 1;
inline constexpr int32_t kSubDialog = 2;
inline constexpr int32_t kGreeting = 1;
inline constexpr int32_t kFarewell = 2;
inline constexpr int32_t kSubPart = 3;
inline constexpr int32_t kGreetingAction = 6;
inline constexpr int32_t kFarewellAction = 7;
inline constexpr int32_t kReferringPart = 3;
inline constexpr int32_t kGreetingParts[] = {4, 5};
// For the later steps: an IF_CURRENT_OBJECT part (2, 2) and a mode part (1)
// in the stone's action, a way point listing another twice and a scene, a
// temporary mirrored animation, a frame record of the key's animation for a
// frame it lacks (5) and a particle at (12.75, -3.5).
inline constexpr int32_t kInvalidIfPart = 10;
inline constexpr int32_t kModePart = 11;
inline constexpr int32_t kWayPoint = 1;
inline constexpr int32_t kOtherWayPoint = 2;
inline constexpr int32_t kTempAnimation = 50;
inline constexpr int32_t kStrayFrame = 2;
inline constexpr int32_t kParticle = 1;
// Loose animations with the random flag, the reverse flag and neither.
inline constexpr int32_t kRandomAnimation = 40;
inline constexpr int32_t kReverseAnimation = 41;
inline constexpr int32_t kForwardAnimation = 42;
}  // namespace every_step
