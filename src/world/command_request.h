// What a click, a hover or a replayed command asks of an element: request kinds, the request and the target filter.
#pragma once

#include "data/narravelle_object.h"
#include "schema/record_classes.h"

#include <cstdint>

class TGCharacter;

// Request kinds: what a click, a hover or a replayed command asks of an element.
enum TRequestKind : int32_t {
  eRequestNone = 0,
  eRequestLeftClick = 1,
  eRequestRightClick = 2,
  eRequestLeftDoubleClick = 3,
  eRequestLeftRelease = 4,  // the left button released after a hold
  eRequestMouseEnters = 5,
  eRequestMouseLeaves = 6,
};

// What one call of an element's ExecuteCommand is asked to do. A value built
// for the call; its handles detach when it goes. The character is borrowed.
struct TCommandRequest {
  TTObject item;         // the used item; empty when none
  bool dragged = false;  // the item was dragged onto the element
  int32_t kind = eRequestNone;
  TTButton command;                  // empty for enter and leave requests
  TGCharacter* character = nullptr;  // who carries the command out; null when nobody can
};

// Which kinds of elements the mouse can hit for the active command; the scene
// hands it to every element's hit test.
struct TCommandTargetFilter {
  bool objects = false;
  bool characters = false;
  // A character row that can never be hit; empty for none.
  TNarravelleObject excludedCharacter;
};

// The request kind of a click code of the game control's click operation:
// 0 left, 1 right, 3 double, 4 release after a hold; none for other codes.
int32_t GetClickRequestKind(int32_t clickCode);
