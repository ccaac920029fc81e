#include "script/lua_constants.h"

#include <lua.hpp>

#include "data/xml_names.h"

namespace {

// Field and tag ids that have a global of their own.
constexpr int kFirstIdGlobal = 101;
constexpr int kLastIdGlobal = 743;

struct TLuaConstant {
  const char* name;
  int value;
};

// The enum constants of the project schema, by where their values are used.
// Gaps in a group are values without a name; "eSandardActionWithIndividual"
// is spelled as games know it.
constexpr TLuaConstant kEnumConstants[] = {
    // Transparency mode of a sprite
    {"eTransparencyUndefined", -1},
    {"eTransparencyNone", 0},
    {"eTransparencyColorKey", 1},
    {"eTransparencyAlpha", 2},
    // Execution type of an action (Actions field 159)
    {"eExecutionTypeRightMouseClick", 0},
    {"eExecutionTypeMouseEntersArea", 1},
    {"eExecutionTypeMouseLeavesArea", 2},
    {"eExecutionTypeFixtureDropped", 3},
    {"eExecutionTypeCalledByOtherAction", 5},
    {"eExecutionTypeActionCommand", 6},
    {"eExecutionTypeLeftMouseClickIm", 7},
    {"eExecutionTypeLeftMouseDblClick", 12},
    {"eExecutionTypeLeftMouseDblClickIm", 13},
    {"eExecutionTypeLeftMouseHold", 14},
    {"eExecutionTypeLeftMouseHoldIm", 15},
    {"eExecutionTypeRightMouseClickIm", 16},
    {"eExecutionTypeActionCommandIm", 17},
    {"eExecutionTypeCommandMouseClickIm", 18},
    {"eExecutionTypeCombinedCommandMouseClickIm", 19},
    {"eExecutionTypeFixtureDroppedIm", 20},
    {"eExecutionTypeActionCommandBoth", 21},
    {"eExecutionTypeActionCommandImBoth", 22},
    {"eExecutionTypeActionCommandOther", 23},
    {"eExecutionTypeActionCommandImOther", 24},
    {"eExecutionTypeFixtureDroppedBoth", 25},
    {"eExecutionTypeFixtureDroppedImBoth", 26},
    {"eExecutionTypeFixtureDroppedOther", 27},
    {"eExecutionTypeFixtureDroppedImOther", 28},
    {"eAtBeginningOfScene", 31},
    {"eAtEndOfScene", 32},
    // Replay mode of an animation (Animations field 656)
    {"eReplayNormal", 0},
    {"eReplayReverse", 1},
    {"eReplayRandom", 2},
    // Command kind of a button (Buttons field 612)
    {"eButtonNormal", 0},
    {"eButtonCombined", 1},
    {"eButtonGive", 2},
    // Button type (Buttons field 297)
    {"eButtonPlaceholder", 0},
    {"eButtonScrollUp", 1},
    {"eButtonScrollDown", 2},
    {"eButtonCommand", 3},
    {"eButtonActionArea", 4},
    {"eButtonCommandGroup", 5},
    {"eButtonCommandInGroup", 6},
    // What a command can be used on (Buttons field 336)
    {"eUseOnAll", 0},
    {"eUseOnCharacters", 1},
    {"eUseOnObjects", 2},
    // Where a dialog goes on
    {"eDialogReturnToSame", 0},
    {"eDialogReturnToUpper", 1},
    {"eDialogReturnToEnd", 2},
    // Mouse-button behaviour (game fields 304 and 562)
    {"eIndividualAction", 0},
    {"eActivateStandardCommand", 1},
    {"eActivateNextCommand", 2},
    {"eStandardAction", 3},
    {"eSandardActionWithIndividual", 4},
    // Texture interpolation
    {"eLinearInterpolation", 0},
    {"eNearestNeighborInterpolation", 1},
    {"eTriLinearInterpolation", 2},
    // Container layout
    {"eMainContainer", 0},
    {"eSingleContainer", 1},
    {"eMultipleContainers", 2},
    // When the standard command is set again (game field 244)
    {"eSetStdCommandAlways", 0},
    {"eSetStdCommandNever", 1},
    {"eSetStdCommandOnSuccess", 2},
    // Text and speech output
    {"eTextAndSpeechOutput", 0},
    {"eOnlySpeechOutput", 1},
    {"eOnlyTextOutput", 2},
    // Action-text display (game field 588)
    {"eDrawNoActionText", 0},
    {"eDrawActionTextAtCurrentPos", 1},
    {"eDrawActionTextAtRect", 2},
    // When interaction is disabled
    {"eDisableInteractionNever", 0},
    {"eDisableInteractionCharacterAnim", 1},
    {"eDisableInteractionAlways", 2},
    // Scene-change effect (game field 547)
    {"eFadeNo", 0},
    {"eFadeIn", 1},
    {"eFadeOut", 2},
    {"eFadeInAndOut", 3},
    {"eFadeToNew", 4},
    {"eShiftLeft", 5},
    {"eShiftRight", 6},
    {"eTunnelEffect", 7},
    // Interface displacement (Interfaces field 314)
    {"eInterfaceDisplacementTop", 0},
    {"eInterfaceDisplacementBottom", 1},
    {"eInterfaceDisplacementLeft", 2},
    {"eInterfaceDisplacementRight", 3},
    {"eInterfaceDisplacementAbsolute", 4},
    {"eInterfaceDisplacementRelative", 5},
    // Script type (Scripts field 653)
    {"eScriptTypeExecution", 0},
    {"eScriptTypeDefinition", 1},
    // Text alignment
    {"eAlignLeft", 0},
    {"eAlignRight", 1},
    {"eAlignCentered", 2},
    {"eAlignLeftWithCenterPos", 3},
    {"eAlignRightWithCenterPos", 4},
    {"eAlignCenteredWithLeftPos", 5},
    // Volume kind ("getVolume", "setVolume", action part 147)
    {"eMusicVolume", 0},
    {"eSoundVolume", 1},
    {"eSpeechVolume", 2},
    // Mouse event code ("mouseEvent")
    {"eEvtMouseMove", 1},
    {"eEvtMouseLeftButtonDoubleClick", 2},
    {"eEvtMouseLeftButtonDown", 3},
    {"eEvtMouseLeftButtonUp", 4},
    {"eEvtMouseLeftButtonHold", 5},
    {"eEvtMouseLeftButtonHolding", 6},
    {"eEvtMouseRightButtonDoubleClick", 7},
    {"eEvtMouseRightButtonDown", 8},
    {"eEvtMouseRightButtonUp", 9},
    {"eEvtMouseMiddleButtonDown", 10},
    {"eEvtMouseMiddleButtonUp", 11},
    {"eEvtMouseWheelUp", 12},
    {"eEvtMouseWheelDown", 13},
};

}  // namespace

void SetLuaIdGlobals(lua_State* L, const char* const tableEnumNames[kLuaTableIdCount]) {
  for (int id = kFirstIdGlobal; id <= kLastIdGlobal; ++id) {
    if (const char* name = GetXMLNameUTF8(id)) {
      lua_pushinteger(L, id);
      lua_setglobal(L, name);
    }
  }
  for (int32_t i = 0; i < kLuaTableIdCount; ++i) {
    if (tableEnumNames[i] != nullptr && tableEnumNames[i][0] != '\0') {
      lua_pushinteger(L, kLuaFirstTableId + i);
      lua_setglobal(L, tableEnumNames[i]);
    }
  }
  for (const TLuaConstant& constant : kEnumConstants) {
    lua_pushinteger(L, constant.value);
    lua_setglobal(L, constant.name);
  }
}
