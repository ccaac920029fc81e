// The ids of the game record and of the tables of a game project.
#pragma once

#include <cstdint>

// Ids of the game record and the 36 tables of a game project. The same
// numbers name the tables in scripts and in project and savegame files.

inline constexpr int32_t kTableGame = -1;
inline constexpr int32_t kTableCharacters = 0;
inline constexpr int32_t kTableInterfaces = 1;
inline constexpr int32_t kTableButtons = 2;
inline constexpr int32_t kTableFonts = 3;
inline constexpr int32_t kTableScenes = 4;
inline constexpr int32_t kTablePoints = 5;
inline constexpr int32_t kTableObjects = 6;
inline constexpr int32_t kTableActions = 7;
inline constexpr int32_t kTableActionParts = 8;
inline constexpr int32_t kTableAnimations = 9;
inline constexpr int32_t kTableConditions = 10;
inline constexpr int32_t kTableDialogs = 11;
inline constexpr int32_t kTableDialogParts = 12;
inline constexpr int32_t kTableSprites = 13;
inline constexpr int32_t kTableTexts = 14;
inline constexpr int32_t kTableCursors = 15;
inline constexpr int32_t kTableCommentSets = 16;
inline constexpr int32_t kTableOutfits = 17;
inline constexpr int32_t kTableLanguages = 18;
inline constexpr int32_t kTableTextLanguages = 19;
inline constexpr int32_t kTableValues = 20;
inline constexpr int32_t kTableLoadings = 21;
inline constexpr int32_t kTableParticles = 22;
inline constexpr int32_t kTableParticleContainers = 23;
inline constexpr int32_t kTableActiveTexts = 24;
inline constexpr int32_t kTableActiveActions = 25;
inline constexpr int32_t kTableActiveAnimations = 26;
inline constexpr int32_t kTableCommentSetEntries = 27;
inline constexpr int32_t kTableAnimationFrames = 28;
inline constexpr int32_t kTableWaySystems = 29;
inline constexpr int32_t kTableScripts = 30;
inline constexpr int32_t kTableInterfaceClasses = 31;
inline constexpr int32_t kTableActionAreas = 32;
inline constexpr int32_t kTableAreaActions = 33;
inline constexpr int32_t kTableScriptVariables = 34;
inline constexpr int32_t kTableModels = 35;

inline constexpr int32_t kGameTableCount = 36;

// Linked-table value of a field that links to no particular table.
inline constexpr int32_t kNoTable = -2;
