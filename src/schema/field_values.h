// The coded values of int fields (execution types, button kinds, modes, effects), each with its meaning.
#pragma once

#include <cstdint>

// Names are the ones games know from their scripts (the Lua globals carry the
// same names and values); values without a name in the games have one here
// only where the player matches them.

// When an action runs (Actions field 159). 4, 8 and 9 have no meaning of their
// own; 10 and 11 are collected from a click but reach the actions of type 6.
enum TExecutionType : int32_t {
  eExecutionTypeRightMouseClick = 0,               // right click on the element
  eExecutionTypeMouseEntersArea = 1,               // the mouse enters the element
  eExecutionTypeMouseLeavesArea = 2,               // the mouse leaves the element
  eExecutionTypeFixtureDropped = 3,                // the item (field 160) dropped on the element
  eExecutionTypeCalledByOtherAction = 5,           // started by other actions only (dialog parts' actions)
  eExecutionTypeActionCommand = 6,                 // the command (field 161) used on the element, walking there
  eExecutionTypeLeftMouseClickIm = 7,              // left click, at once
  eExecutionTypeCommandMouseClick = 10,            // collected: a command without an item, reaches type 6
  eExecutionTypeCombinedCommandMouseClick = 11,    // collected: a command with an item, reaches type 6
  eExecutionTypeLeftMouseDblClick = 12,            // left double click, walking there
  eExecutionTypeLeftMouseDblClickIm = 13,          // left double click, at once
  eExecutionTypeLeftMouseHold = 14,                // left button released after a hold, walking there
  eExecutionTypeLeftMouseHoldIm = 15,              // left button released after a hold, at once
  eExecutionTypeRightMouseClickIm = 16,            // right click, at once
  eExecutionTypeActionCommandIm = 17,              // the command used on the element, at once
  eExecutionTypeCommandMouseClickIm = 18,          // collected: a command without an item, reaches type 17
  eExecutionTypeCombinedCommandMouseClickIm = 19,  // collected: a command with an item, reaches type 17
  eExecutionTypeFixtureDroppedIm = 20,             // the item dropped on the element, at once
  eExecutionTypeActionCommandBoth = 21,            // the command with the item used on the element
  eExecutionTypeActionCommandImBoth = 22,          // the command with the item, at once
  eExecutionTypeActionCommandOther = 23,           // action of the used item: the command on the element
  eExecutionTypeActionCommandImOther = 24,         // action of the used item: the command on the element, at once
  eExecutionTypeFixtureDroppedBoth = 25,           // the item dropped, matching any item
  eExecutionTypeFixtureDroppedImBoth = 26,         // the item dropped, matching any item, at once
  eExecutionTypeFixtureDroppedOther = 27,          // action of the dropped item: dropped on the element
  eExecutionTypeFixtureDroppedImOther = 28,        // action of the dropped item: dropped on the element, at once
  eExecutionTypeCharacterEntersArea = 29,          // a character enters an action area (area actions)
  eExecutionTypeCharacterLeavesArea = 30,          // a character leaves an action area (area actions)
  eAtBeginningOfScene = 31,                        // the scene is shown
  eAtEndOfScene = 32,                              // the scene is left
};

// Command kind of a button (Buttons field 612).
enum TButtonCommandKind : int32_t {
  eButtonNormal = 0,    // used on one element
  eButtonCombined = 1,  // used with an item on an element ("Use key with chest")
  eButtonGive = 2,      // used with an item on a character
};

// Button type (Buttons field 297).
enum TButtonType : int32_t {
  eButtonPlaceholder = 0,     // an item slot of an inventory
  eButtonScrollUp = 1,        // scrolls the items back
  eButtonScrollDown = 2,      // scrolls the items on
  eButtonCommand = 3,         // a command
  eButtonActionArea = 4,      // an area that runs its actions
  eButtonCommandGroup = 5,    // a group of commands
  eButtonCommandInGroup = 6,  // a command of a group
};

// What a command can be used on (Buttons field 336).
enum TUseOn : int32_t {
  eUseOnAll = 0,
  eUseOnCharacters = 1,
  eUseOnObjects = 2,
};

// Where a dialog goes on after a choice.
enum TDialogReturn : int32_t {
  eDialogReturnToSame = 0,   // the same level again
  eDialogReturnToUpper = 1,  // the level above
  eDialogReturnToEnd = 2,    // the dialog ends
};

// Mouse-button behaviour (game fields 304, 378, 380, 385 and 562).
enum TMouseBehaviour : int32_t {
  eIndividualAction = 0,             // the element's own actions
  eActivateStandardCommand = 1,      // the interface's standard command becomes active
  eActivateNextCommand = 2,          // the next command becomes active
  eStandardAction = 3,               // the game's standard action runs
  eSandardActionWithIndividual = 4,  // the standard action, and the element's own actions
};

// When the standard command is set again (game field 244).
enum TSetStdCommand : int32_t {
  eSetStdCommandAlways = 0,
  eSetStdCommandNever = 1,
  eSetStdCommandOnSuccess = 2,  // only after an action was started
};

// Text and speech output (game field of the speech mode).
enum TTextOutput : int32_t {
  eTextAndSpeechOutput = 0,
  eOnlySpeechOutput = 1,
  eOnlyTextOutput = 2,
};

// Action-text display (game field 588).
enum TActionTextDisplay : int32_t {
  eDrawNoActionText = 0,
  eDrawActionTextAtCurrentPos = 1,  // beside the cursor
  eDrawActionTextAtRect = 2,        // in the game's action-text rectangle
};

// When interaction (a click) is refused.
enum TDisableInteraction : int32_t {
  eDisableInteractionNever = 0,
  eDisableInteractionCharacterAnim = 1,  // while the current character plays an action animation
  eDisableInteractionAlways = 2,         // while it plays an action or random animation
};

// Scene-change effect (game field 547). The sound system's fade kinds are the
// first five of these.
enum TSceneChangeEffect : int32_t {
  eFadeNo = 0,
  eFadeIn = 1,        // from black
  eFadeOut = 2,       // to black
  eFadeInAndOut = 3,  // to black, then from black
  eFadeToNew = 4,     // cross-fade
  eShiftLeft = 5,     // the new screen pushes the old one to the left
  eShiftRight = 6,    // the new screen pushes the old one to the right
  eTunnelEffect = 7,  // a closing, then an opening circle
};

// Interface displacement (Interfaces field 314).
enum TInterfaceDisplacement : int32_t {
  eInterfaceDisplacementTop = 0,
  eInterfaceDisplacementBottom = 1,
  eInterfaceDisplacementLeft = 2,
  eInterfaceDisplacementRight = 3,
  eInterfaceDisplacementAbsolute = 4,
  eInterfaceDisplacementRelative = 5,
};

// Script type (Scripts field 653).
enum TScriptType : int32_t {
  eScriptTypeExecution = 0,   // run when called
  eScriptTypeDefinition = 1,  // run once when the game starts
};

// Replay mode of an animation (Animations field 656).
enum TReplayMode : int32_t {
  eReplayNormal = 0,
  eReplayReverse = 1,
  eReplayRandom = 2,
};

// Placement of each line of a text block, for a line of width w in a block
// whose widest line is W, drawn at x.
enum TTextAlignment : int32_t {
  eAlignLeft = 0,                 // x
  eAlignRight = 1,                // x - w
  eAlignCentered = 2,             // x - w/2
  eAlignLeftWithCenterPos = 3,    // x - W/2: block centred on x, lines left-aligned in it
  eAlignRightWithCenterPos = 4,   // x + W/2 - w: block centred on x, lines right-aligned in it
  eAlignCenteredWithLeftPos = 5,  // x + (W - w)/2: block starting at x, lines centred in it
};

// Sound kinds of requests and sound items; the first three are also the
// volume kinds (scripts' "getVolume" and "setVolume").
enum TSoundVolumeKind : int32_t {
  eMusicVolume = 0,
  eSoundVolume = 1,
  eSpeechVolume = 2,
};
// An effect decoded into memory and reusable (walk sounds).
inline constexpr int32_t kSoundKindBuffered = 3;
