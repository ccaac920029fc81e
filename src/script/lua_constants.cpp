// The table, field and enum constant globals that scripts see.
#include "script/lua_constants.h"

#include "data/xml_names.h"
#include "schema/field_values.h"

#include <lua.hpp>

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
    {"eExecutionTypeRightMouseClick", eExecutionTypeRightMouseClick},
    {"eExecutionTypeMouseEntersArea", eExecutionTypeMouseEntersArea},
    {"eExecutionTypeMouseLeavesArea", eExecutionTypeMouseLeavesArea},
    {"eExecutionTypeFixtureDropped", eExecutionTypeFixtureDropped},
    {"eExecutionTypeCalledByOtherAction", eExecutionTypeCalledByOtherAction},
    {"eExecutionTypeActionCommand", eExecutionTypeActionCommand},
    {"eExecutionTypeLeftMouseClickIm", eExecutionTypeLeftMouseClickIm},
    {"eExecutionTypeLeftMouseDblClick", eExecutionTypeLeftMouseDblClick},
    {"eExecutionTypeLeftMouseDblClickIm", eExecutionTypeLeftMouseDblClickIm},
    {"eExecutionTypeLeftMouseHold", eExecutionTypeLeftMouseHold},
    {"eExecutionTypeLeftMouseHoldIm", eExecutionTypeLeftMouseHoldIm},
    {"eExecutionTypeRightMouseClickIm", eExecutionTypeRightMouseClickIm},
    {"eExecutionTypeActionCommandIm", eExecutionTypeActionCommandIm},
    {"eExecutionTypeCommandMouseClickIm", eExecutionTypeCommandMouseClickIm},
    {"eExecutionTypeCombinedCommandMouseClickIm", eExecutionTypeCombinedCommandMouseClickIm},
    {"eExecutionTypeFixtureDroppedIm", eExecutionTypeFixtureDroppedIm},
    {"eExecutionTypeActionCommandBoth", eExecutionTypeActionCommandBoth},
    {"eExecutionTypeActionCommandImBoth", eExecutionTypeActionCommandImBoth},
    {"eExecutionTypeActionCommandOther", eExecutionTypeActionCommandOther},
    {"eExecutionTypeActionCommandImOther", eExecutionTypeActionCommandImOther},
    {"eExecutionTypeFixtureDroppedBoth", eExecutionTypeFixtureDroppedBoth},
    {"eExecutionTypeFixtureDroppedImBoth", eExecutionTypeFixtureDroppedImBoth},
    {"eExecutionTypeFixtureDroppedOther", eExecutionTypeFixtureDroppedOther},
    {"eExecutionTypeFixtureDroppedImOther", eExecutionTypeFixtureDroppedImOther},
    {"eAtBeginningOfScene", eAtBeginningOfScene},
    {"eAtEndOfScene", eAtEndOfScene},
    // Replay mode of an animation (Animations field 656)
    {"eReplayNormal", eReplayNormal},
    {"eReplayReverse", eReplayReverse},
    {"eReplayRandom", eReplayRandom},
    // Command kind of a button (Buttons field 612)
    {"eButtonNormal", eButtonNormal},
    {"eButtonCombined", eButtonCombined},
    {"eButtonGive", eButtonGive},
    // Button type (Buttons field 297)
    {"eButtonPlaceholder", eButtonPlaceholder},
    {"eButtonScrollUp", eButtonScrollUp},
    {"eButtonScrollDown", eButtonScrollDown},
    {"eButtonCommand", eButtonCommand},
    {"eButtonActionArea", eButtonActionArea},
    {"eButtonCommandGroup", eButtonCommandGroup},
    {"eButtonCommandInGroup", eButtonCommandInGroup},
    // What a command can be used on (Buttons field 336)
    {"eUseOnAll", eUseOnAll},
    {"eUseOnCharacters", eUseOnCharacters},
    {"eUseOnObjects", eUseOnObjects},
    // Where a dialog goes on
    {"eDialogReturnToSame", eDialogReturnToSame},
    {"eDialogReturnToUpper", eDialogReturnToUpper},
    {"eDialogReturnToEnd", eDialogReturnToEnd},
    // Mouse-button behaviour (game fields 304 and 562)
    {"eIndividualAction", eIndividualAction},
    {"eActivateStandardCommand", eActivateStandardCommand},
    {"eActivateNextCommand", eActivateNextCommand},
    {"eStandardAction", eStandardAction},
    {"eSandardActionWithIndividual", eSandardActionWithIndividual},
    // Texture interpolation
    {"eLinearInterpolation", 0},
    {"eNearestNeighborInterpolation", 1},
    {"eTriLinearInterpolation", 2},
    // Container layout
    {"eMainContainer", 0},
    {"eSingleContainer", 1},
    {"eMultipleContainers", 2},
    // When the standard command is set again (game field 244)
    {"eSetStdCommandAlways", eSetStdCommandAlways},
    {"eSetStdCommandNever", eSetStdCommandNever},
    {"eSetStdCommandOnSuccess", eSetStdCommandOnSuccess},
    // Text and speech output
    {"eTextAndSpeechOutput", eTextAndSpeechOutput},
    {"eOnlySpeechOutput", eOnlySpeechOutput},
    {"eOnlyTextOutput", eOnlyTextOutput},
    // Action-text display (game field 588)
    {"eDrawNoActionText", eDrawNoActionText},
    {"eDrawActionTextAtCurrentPos", eDrawActionTextAtCurrentPos},
    {"eDrawActionTextAtRect", eDrawActionTextAtRect},
    // When interaction is disabled
    {"eDisableInteractionNever", eDisableInteractionNever},
    {"eDisableInteractionCharacterAnim", eDisableInteractionCharacterAnim},
    {"eDisableInteractionAlways", eDisableInteractionAlways},
    // Scene-change effect (game field 547)
    {"eFadeNo", eFadeNo},
    {"eFadeIn", eFadeIn},
    {"eFadeOut", eFadeOut},
    {"eFadeInAndOut", eFadeInAndOut},
    {"eFadeToNew", eFadeToNew},
    {"eShiftLeft", eShiftLeft},
    {"eShiftRight", eShiftRight},
    {"eTunnelEffect", eTunnelEffect},
    // Interface displacement (Interfaces field 314)
    {"eInterfaceDisplacementTop", eInterfaceDisplacementTop},
    {"eInterfaceDisplacementBottom", eInterfaceDisplacementBottom},
    {"eInterfaceDisplacementLeft", eInterfaceDisplacementLeft},
    {"eInterfaceDisplacementRight", eInterfaceDisplacementRight},
    {"eInterfaceDisplacementAbsolute", eInterfaceDisplacementAbsolute},
    {"eInterfaceDisplacementRelative", eInterfaceDisplacementRelative},
    // Script type (Scripts field 653)
    {"eScriptTypeExecution", eScriptTypeExecution},
    {"eScriptTypeDefinition", eScriptTypeDefinition},
    // Text alignment
    {"eAlignLeft", eAlignLeft},
    {"eAlignRight", eAlignRight},
    {"eAlignCentered", eAlignCentered},
    {"eAlignLeftWithCenterPos", eAlignLeftWithCenterPos},
    {"eAlignRightWithCenterPos", eAlignRightWithCenterPos},
    {"eAlignCenteredWithLeftPos", eAlignCenteredWithLeftPos},
    // Volume kind ("getVolume", "setVolume", action part 147)
    {"eMusicVolume", eMusicVolume},
    {"eSoundVolume", eSoundVolume},
    {"eSpeechVolume", eSpeechVolume},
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
