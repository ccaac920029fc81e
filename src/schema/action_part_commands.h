// The command ids of action parts (ActionParts field 179), each with what it does.
#pragma once

#include <cstdint>

// Arguments are the part's fields: object1 (180) and object2 (290) links,
// path (181), int1 (242), int2 (291), int3 (591) and the string. Ids below 5,
// above 156 and the ids missing here do nothing when executed. The if
// commands (TTActionPart::IsIfCommand) skip their block up to the matching
// else or end-if when their condition is false.
enum TActionPartCommand : int32_t {
  kPartElse = 5,                        // else: reached while executing, skips the else branch
  kPartEndIf = 6,                       // end-if: closes an if-block
  kPartChangeScene = 10,                // 'Change scene': show the scene of object1, the character at it
  kPartChangeCharacter = 12,            // 'Change character': make object1 the current character
  kPartStartDialog = 13,                // start the dialog object1
  kPartEndDialog = 14,                  // end the shown dialog
  kPartStopAction = 16,                 // stop this action
  kPartPlayAnimation = 19,              // play (int1 0) or stop an animation, optionally waiting for it
  kPartWaitForAnimation = 22,           // wait while an animation plays
  kPartCharacterText = 23,              // text said by a character (object2), blocking or in the background
  kPartPlaySound = 24,                  // play the sound of the path once
  kPartWait = 30,                       // wait a time (value object1 or int1; unit int2)
  kPartWalkToObject = 31,               // walk a character to an object (int1: wait for the walk)
  kPartWaitForWalk = 32,                // wait while a character walks
  kPartSetActiveCommand = 45,           // set the active command
  kPartShowScene = 46,                  // 'Show scene': show the scene object1
  kPartWalkToPoint = 47,                // walk a character to a point (int1, int2; int3: wait)
  kPartScrollToObject = 48,             // scroll the view to an object
  kPartScrollToPoint = 49,              // scroll the view to a point
  kPartPlaceAtObject = 50,              // place a character at an object
  kPartChangeOutfit = 51,               // change a character's outfit
  kPartSetCommentSet = 52,              // set a character's comment set
  kPartSetLanguage = 53,                // set the language
  kPartShowCharacterScene = 54,         // 'Show character': show the scene of a character
  kPartQuit = 55,                       // quit the game; the call ends at once
  kPartShowHideInterface = 56,          // SHOW_HIDE_INTERFACE: show, hide or toggle an interface of a class
  kPartSetDirection = 58,               // set a standing character's direction
  kPartSetSceneMusic = 59,              // set a scene's music
  kPartViewFollowsCharacter = 60,       // set the character the view follows
  kPartPlayVideo = 66,                  // play a video
  kPartIfValue = 69,                    // if: compare a value with a value or a number
  kPartSetValue = 70,                   // 'Set value': assign, add, subtract, multiply or divide a value
  kPartText = 71,                       // text without a speaking character, blocking or in the background
  kPartPlayLoopedSound = 72,            // play the sound of the path in a loop
  kPartStopSound = 73,                  // stop the sound of the path
  kPartSetSoundVolume = 77,             // set a sound's volume and balance
  kPartJump = 78,                       // jump to a part, absolute or relative
  kPartIfCurrentCharacter = 79,         // if: object1 is the current character
  kPartTakeAllItems = 80,               // take all items from a character
  kPartGiveAllItems = 81,               // give all items of a character to another
  kPartSetWalkSpeed = 82,               // set a character's walk speed
  kPartRandomValue = 83,                // give a value a random number between int1 and int2
  kPartIfCharacterInScene = 84,         // if: a character is in a scene
  kPartFollowCharacter = 85,            // make a character follow another
  kPartStopFollowing = 86,              // stop following
  kPartStopWalking = 87,                // stop walking
  kPartSetWalkSound = 88,               // set a character's walk sound
  kPartSetFont = 89,                    // set a character's font
  kPartReplaceInterface = 90,           // replace an interface of the same class
  kPartIfLanguage = 92,                 // if: the current language is object1
  kPartSetCursor = 94,                  // set the cursor
  kPartIfActiveCommand = 95,            // if: the active command is object1
  kPartWalkToPointAlias = 96,           // as kPartWalkToPoint
  kPartWalkToObjectAlias = 97,          // as kPartWalkToObject
  kPartShowOrHideCharacter = 98,        // show or hide a character
  kPartTargetHovered = 99,              // target the hovered element
  kPartApplyToTarget = 100,             // apply the active command to the target
  kPartIfHoveredElement = 103,          // if: the hovered element is of a kind (int1)
  kPartSelectButton = 105,              // select or deselect a button
  kPartClearTarget = 106,               // clear the target
  kPartSkipText = 107,                  // skip the current text
  kPartSetSceneChangeEffect = 110,      // set the scene-change effect and its duration
  kPartFadeObject = 111,                // fade an object
  kPartFadeInterface = 112,             // FADE_INTERFACE: fade an interface of a class
  kPartSetSceneBrightnessMap = 114,     // set a scene's brightness map
  kPartSetSceneBrightness = 115,        // set a scene's brightness
  kPartFadeCharacter = 116,             // fade a character
  kPartSetUsedItem = 117,               // set the used item
  kPartWalkToObjectAndWait = 119,       // walk a character to an object and wait for the walk
  kPartDeleteSavegame = 121,            // delete a savegame
  kPartIfSavegameExists = 123,          // if: a savegame exists
  kPartSetAnimationVariant = 124,       // set a character's animation variant
  kPartWaitForSound = 125,              // wait while a sound plays
  kPartSetHorizontalScrollRange = 126,  // set a scene's horizontal scroll range
  kPartSetVerticalScrollRange = 127,    // set a scene's vertical scroll range
  kPartKeepScenesLoaded = 130,          // keep scene pictures loaded
  kPartSetSpeechMode = 131,             // set the speech output mode
  kPartSetPosition = 132,               // set a character's position in a scene
  kPartSetWaySystem = 133,              // set a scene's way system
  kPartSetFirstFrame = 134,             // set an animation's first frame
  kPartSetLastFrame = 135,              // set an animation's last frame
  kPartSetTextSpeed = 136,              // set the text speed
  kPartRunScript = 137,                 // run a script
  kPartRunLua = 138,                    // run the part's Lua code
  kPartSetCondition = 139,              // set a condition
  kPartIfCondition = 140,               // if: a condition is true (int1 0) or false
  kPartHideCursor = 141,                // hide or show the cursor
  kPartHideInterfaces = 142,            // hide or show the interfaces
  kPartShakeScreen = 143,               // shake the screen, or stop shaking it
  kPartCutscene = 144,                  // cutscene begin (int1 0) or end
  kPartLoadSaveAutosave = 145,          // 'Load/Save autosave': load or save a bookmark slot
  kPartLoadSaveGame = 146,              // 'Load/Save game': load or save the selected savegame
  kPartChangeVolume = 147,              // change the music, sound or speech volume
  kPartStartAction = 148,               // start (int1 0) or stop an action
  kPartPreloadAnimation = 149,          // preload or unload an animation
  kPartGiveItem = 150,                  // give an item to a character, or take it away
  kPartPageSavegames = 151,             // page the savegame slots
  kPartMoveAnimation = 152,             // move an animation, to a point or by an offset
  kPartFadeSceneEffect = 153,           // fade the scene effect in or out
  kPartPreloadCharacter = 154,          // 'Preload/Unload character'
  kPartDisplayObjectText = 155,         // 'Display object text': show a text at an object
  kPartRemoveObjectText = 156,          // remove an object's text
};
