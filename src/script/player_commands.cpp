// The player group of script commands: actions and animations, volumes, the cursor, screenshots, handlers and hooks,
// and the Steam statistics.
#include "script/player_commands.h"

#include "data/narravelle.h"
#include "schema/field_ids.h"
#include "script/arg_syntax.h"
#include "script/arg_value.h"
#include "script/lua_glue.h"
#include "script/script_host.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <wx/log.h>

// Every Execute and DoExecute below runs inside the command's protected call:
// what must outlive a Lua call that can raise (pushing the result) is kept in
// the command's members, never in locals.

namespace {

// Gives scripts the player commands and registers them from one table of names, Lua entry points
// and syntax builders. Each entry point hands CallLuaCommand a factory for its command; Execute
// copies the arguments into members, checks them where the syntax cannot, and calls DoExecute,
// which passes them to the script host. Commands with an answer then push one result, the others
// push none. Argument positions and flag names in a builder must match those that Execute reads.
constexpr char kPlayerGroup[] = "NarPlayerCmds";

// The inclusive range registered when a script names no mouse events. It holds 13 codes, as many
// as the events listed in the syntax text of registerEventHandler.
constexpr int32_t kFirstMouseCode = 1;
constexpr int32_t kLastMouseCode = 13;

// The position of a name is cast to TScriptEvent, so the order must follow that enum;
// "mouseEvent", at index 5, has to match kScriptEventMouse for the flag check in Execute to work.
const char* const kEventNames[] = {"animationStarted", "animationStopped", "textStarted",
                                   "textStopped",      "mainLoop",         "mouseEvent"};
// The position of a name is cast to TScriptHook, so the order must follow that enum.
const char* const kHookNames[] = {"setTextPosition", "getActionText"};

// Shared by createScreenshot and setSteamAchievement, whose builders must declare the flag with
// this same long name.
const wxString& ClearFlagName() {
  static const wxString name("clear");
  return name;
}

// The index of name among names (compared exactly), or -1.
template <size_t N>
int32_t IndexOfName(const wxString& name, const char* const (&names)[N]) {
  // The array length is deduced, so an added name is searched without a change here. Case matters:
  // "mainLoop" gives 4 among the event names, "MainLoop" gives -1.
  for (size_t i = 0; i < N; ++i) {
    if (name == names[i]) {
      return int32_t(i);
    }
  }
  return -1;
}

// Relies on music being the lowest and speech the highest type. CmdSetVolume::DoExecute uses a
// type that passed here as an array index.
bool IsVolumeType(int32_t type) { return type >= kScriptVolumeMusic && type <= kScriptVolumeSpeech; }

// A window coordinate of a game coordinate: scaled to the viewport in double
// (integer division would put every position below the game's side at 0),
// truncated, moved to the viewport's edge and kept inside the window.
int32_t ToWindowCoordinate(int32_t game, int32_t gameSide, int32_t viewportStart, int32_t viewportSide,
                           int32_t windowSide) {
  // For game 400 of 800 in a viewport that starts at 100 and is 1000 wide, 0.5 * 1000 = 500 and
  // adding 100 gives 600. The caller has to make sure that gameSide is not 0.
  const double scaled = std::trunc(double(game) / double(gameSide) * double(viewportSide)) + double(viewportStart);
  // The lower limit of 1 keeps this bound from falling below 0, since std::clamp needs its low
  // bound not to exceed its high one. A side of 1920 gives 1919, a side of 0 gives 0.
  const double last = double(std::max(windowSide, 1) - 1);
  // Clamped while still a double, because converting a double beyond the range of int32_t is
  // undefined.
  return int32_t(std::clamp(scaled, 0.0, last));
}

// Built at the first use and shared by the builders of the Steam commands. The leading line breaks
// set it apart from the description it is appended to.
const wxString& SteamNote() {
  static const wxString note(
      "\n\nNote: this command only works if the steam_api library was loaded and if a steam account for your game "
      "exists.");
  return note;
}

void BuildStartActionSyntax(TArgSyntax& syntax) {
  syntax.SetDescription(
      "Starts an action. If the action is already running a new active action for the action data object is "
      "started.");
  syntax.AddArgument(kArgKindObject, true);
  syntax.AddArgumentDoc("action", "Narravelle object which specifies an action.");
  syntax.AddReturnDoc("narravelleObject", "The narravelle object representing the active action.");
  syntax.SetGroup("startAction", kPlayerGroup);
}

void BuildStopActionSyntax(TArgSyntax& syntax) {
  // No return value is declared, in step with DoExecute, which pushes none.
  syntax.SetDescription(
      "Stops a running action. If the action is not found (because it is not running) nothing happens.");
  syntax.AddArgument(kArgKindObject, true);
  syntax.AddArgumentDoc("action", "Narravelle object which specifies an action.");
  syntax.SetGroup("stopAction", kPlayerGroup);
}

void BuildStartAnimationSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Starts an animation. If the animation is already running the existing animation is returned.");
  syntax.AddArgument(kArgKindObject, true);
  syntax.AddArgumentDoc("animation", "Narravelle object which specifies an animation.");
  // Optional, so Execute may find no argument 1 and then leaves m_reverse at its initial value.
  syntax.AddArgument(kArgKindBool, false);
  syntax.AddArgumentDoc("reverse", "If true the animation is played in reverse order. Default value is false.");
  syntax.AddReturnDoc("narravelleObject", "The narravelle object representing the active animation.");
  syntax.SetGroup("startAnimation", kPlayerGroup);
}

void BuildStopAnimationSyntax(TArgSyntax& syntax) {
  syntax.SetDescription(
      "Stops a running animation. If the animation is preloaded but not active or not active at all then nothing "
      "happens.");
  syntax.AddArgument(kArgKindObject, true);
  syntax.AddArgumentDoc("animation", "Narravelle object which specifies an animation.");
  syntax.SetGroup("stopAnimation", kPlayerGroup);
}

void BuildGetVolumeSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Returns the general volume for background music, sound or speech output.");
  // The syntax asks only for an integer; the range of types is checked in CmdGetVolume::Execute.
  syntax.AddArgument(kArgKindInt, true);
  syntax.AddArgumentDoc("type",
                        "The type of volume to return: eMusicVolume (0), eSoundVolume (1) or eSpeechVolume (2).");
  syntax.AddReturnDoc("volume", "The queried volume.");
  syntax.SetGroup("getVolume", kPlayerGroup);
}

void BuildSetVolumeSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Sets the general volume for background music, sound or speech output.");
  syntax.AddArgument(kArgKindInt, true);
  syntax.AddArgumentDoc("type", "The type of volume to set: eMusicVolume (0), eSoundVolume (1) or eSpeechVolume (2).");
  // The limits 0 and 100 are stated in the text below but enforced in CmdSetVolume::Execute, so a
  // change has to be made in both.
  syntax.AddArgument(kArgKindInt, true);
  syntax.AddArgumentDoc("volume", "New value for volume. Must be between 0 and 100.");
  syntax.SetGroup("setVolume", kPlayerGroup);
}

void BuildGetCursorPosSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Returns the current absolute cursor position.");
  syntax.AddReturnDoc("pos", "Table with x and y values containing cursor position.");
  syntax.SetGroup("getCursorPos", kPlayerGroup);
}

void BuildSetCursorPosSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Sets the absolute cursor position.");
  syntax.AddArgument(kArgKindPoint, true);
  syntax.AddArgumentDoc("pos", "The position where the cursor will be set to.");
  syntax.SetGroup("setCursorPos", kPlayerGroup);
}

void BuildCreateScreenshotSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Creates a new screenshot which is either used for a savegame or stored to a file.");
  // Path and clear flag are both optional to the syntax. That they exclude each other is a rule of
  // CmdCreateScreenshot::Execute.
  syntax.AddArgument(kArgKindString, false);
  syntax.AddArgumentDoc(
      "saveTo",
      "If specified the screenshot will be saved to the given path. Otherwise the screenshot will be used for the "
      "next savegame(s), as long as a new screenshot is created or the current screenshot is cleared. If a "
      "screenshot for a savegame was created before it will be overwritten by the new screenshot.");
  // The second name is the one Execute looks up through ClearFlagName; "clr" is the short form.
  syntax.AddFlag("clr", "clear", kArgKindBool, false);
  syntax.AddFlagDoc("clr",
                    "If true the screenshot will be cleared. Default value is false. If the screenshot is cleared it "
                    "will be generated automatically by the engine again, everytime the scene is changed from a "
                    "playable scene to a menu.",
                    wxString(), wxString());
  syntax.SetGroup("createScreenshot", kPlayerGroup);
}

void BuildRegisterEventHandlerSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Registers an event handler function for a specific event.");
  syntax.AddArgument(kArgKindString, true);
  // The names quoted here have to be those in kEventNames, against which the argument is compared.
  syntax.AddArgumentDoc("event",
                        "The event which triggers the event handler to be called. Currently supported events: "
                        "\"mainLoop\", \"mouseEvent\", \"animationStarted\", \"animationStopped\", \"textStarted\", "
                        "\"textStopped\".");
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc(
      "eventHandler",
      "The name of the Lua function which is called when the event occurs. The event handlers of the events "
      "\"animationStarted\", \"animationStopped\", \"textStarted\" and \"textStopped\" take exactly one argument: "
      "the affected narravelle object (the active animation or the active text). A handler of the event "
      "\"mainLoop\" takes no argument. A handler of the event \"mouseEvent\" takes two arguments: the mouse event "
      "and the current mouse position (a table with x and y values). An empty name removes the event handler.");
  // The syntax accepts this list with each event; Execute refuses it for an event other than
  // "mouseEvent".
  syntax.AddArgument(kArgKindIntList, false);
  syntax.AddArgumentDoc(
      "eventFlags",
      "Can only be specified for event \"mouseEvent\": a list of mouse events where the event handler is called. "
      "Supported mouse events: eEvtMouseMove, eEvtMouseLeftButtonDoubleClick, eEvtMouseLeftButtonDown, "
      "eEvtMouseLeftButtonUp, eEvtMouseLeftButtonHold, eEvtMouseLeftButtonHolding, "
      "eEvtMouseRightButtonDoubleClick, eEvtMouseRightButtonDown, eEvtMouseRightButtonUp, "
      "eEvtMouseMiddleButtonDown, eEvtMouseMiddleButtonUp, eEvtMouseWheelUp, eEvtMouseWheelDown. If no mouse event "
      "is specified then the event handler is registered for all mouse events.");
  syntax.SetGroup("registerEventHandler", kPlayerGroup);
}

void BuildRegisterHookFunctionSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Registers a hook function for a specific operation.");
  syntax.AddArgument(kArgKindString, true);
  // The names quoted here have to be those in kHookNames.
  syntax.AddArgumentDoc(
      "hook",
      "The operation for which the hook function should be called. Currently supported hooks: \"setTextPosition\" "
      "(the hook is called everytime the position of a displayed text is set), \"getActionText\" (the hook is "
      "called everytime to get the currently displayed action text).");
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc(
      "hookFunction",
      "The name of the Lua function which is called. A hook of \"setTextPosition\" takes the affected narravelle "
      "object (the active text) and must return true if it set the position of the text itself; if it returns "
      "false the engine places the text. A hook of \"getActionText\" takes the current mouse position (a table "
      "with x and y values) and must return the action text to display as a string. An empty name removes the "
      "hook.");
  syntax.SetGroup("registerHookFunction", kPlayerGroup);
}

void BuildGetSteamStatSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Returns the requested steam stat." + SteamNote());
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc("apiName",
                        "The name of the requested stat. This is the API name specified in the steam account.");
  syntax.AddReturnDoc("stat", "The integer value of the stat or -1 if the stat could not be retrieved.");
  syntax.SetGroup("getSteamStat", kPlayerGroup);
}

void BuildSetSteamStatSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Sets the specified steam stat to the given value." + SteamNote());
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc("apiName", "The name of the stat to set. This is the API name specified in the steam account.");
  syntax.AddArgument(kArgKindInt, true);
  syntax.AddArgumentDoc("value", "Stat will be set to this value.");
  syntax.AddReturnDoc("success", "True if the value was set successfully, false if the operation failed.");
  syntax.SetGroup("setSteamStat", kPlayerGroup);
}

void BuildResetSteamStatsSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Resets all steam stats." + SteamNote());
  // Without this argument Execute leaves m_resetAchievements at its initial value, which the text
  // below gives as false.
  syntax.AddArgument(kArgKindBool, false);
  syntax.AddArgumentDoc(
      "resetAchievements",
      "If true all achievements will be cleared, otherwise only all stats will be reset. Default value is false.");
  syntax.AddReturnDoc("success", "True if the stats were cleared successfully, false if the operation failed.");
  syntax.SetGroup("resetSteamStats", kPlayerGroup);
}

void BuildGetSteamAchievementSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Gets current state of an achievement." + SteamNote());
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc("apiName",
                        "The name of the requested achievement. This is the API name specified in the steam account.");
  syntax.AddReturnDoc("achievement",
                      "True/false depending if the achievement is set or not, false if the operation failed.");
  syntax.SetGroup("getSteamAchievement", kPlayerGroup);
}

void BuildSetSteamAchievementSyntax(TArgSyntax& syntax) {
  syntax.SetDescription("Sets an achievement to done." + SteamNote());
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc("apiName",
                        "The name of the achievement to set. This is the API name specified in the steam account.");
  // The same flag names as in createScreenshot, so both commands share ClearFlagName.
  syntax.AddFlag("clr", "clear", kArgKindBool, false);
  syntax.AddFlagDoc("clr", "If true the achievement will be cleared. Default value is false.", wxString(), wxString());
  syntax.AddReturnDoc("success", "True if the achievement was set successfully, false if the operation failed.");
  syntax.SetGroup("setSteamAchievement", kPlayerGroup);
}

// Each entry point passes the name under which kPlayerCommands registers it, together with the
// factory of its command class. A renamed command has to be changed here, in the table and in the
// SetGroup call of its builder.
int LuaStartAction(lua_State* L) { return CallLuaCommand(L, "startAction", NewCommand<CmdStartAction>); }
int LuaStopAction(lua_State* L) { return CallLuaCommand(L, "stopAction", NewCommand<CmdStopAction>); }
int LuaStartAnimation(lua_State* L) { return CallLuaCommand(L, "startAnimation", NewCommand<CmdStartAnimation>); }
int LuaStopAnimation(lua_State* L) { return CallLuaCommand(L, "stopAnimation", NewCommand<CmdStopAnimation>); }
int LuaGetVolume(lua_State* L) { return CallLuaCommand(L, "getVolume", NewCommand<CmdGetVolume>); }
int LuaSetVolume(lua_State* L) { return CallLuaCommand(L, "setVolume", NewCommand<CmdSetVolume>); }
int LuaGetCursorPos(lua_State* L) { return CallLuaCommand(L, "getCursorPos", NewCommand<CmdGetCursorPos>); }
int LuaSetCursorPos(lua_State* L) { return CallLuaCommand(L, "setCursorPos", NewCommand<CmdSetCursorPos>); }
int LuaCreateScreenshot(lua_State* L) { return CallLuaCommand(L, "createScreenshot", NewCommand<CmdCreateScreenshot>); }
int LuaRegisterEventHandler(lua_State* L) {
  return CallLuaCommand(L, "registerEventHandler", NewCommand<CmdRegisterEventHandler>);
}
int LuaRegisterHookFunction(lua_State* L) {
  return CallLuaCommand(L, "registerHookFunction", NewCommand<CmdRegisterHookFunction>);
}
int LuaGetSteamStat(lua_State* L) { return CallLuaCommand(L, "getSteamStat", NewCommand<CmdGetSteamStat>); }
int LuaSetSteamStat(lua_State* L) { return CallLuaCommand(L, "setSteamStat", NewCommand<CmdSetSteamStat>); }
int LuaResetSteamStats(lua_State* L) { return CallLuaCommand(L, "resetSteamStats", NewCommand<CmdResetSteamStats>); }
int LuaGetSteamAchievement(lua_State* L) {
  return CallLuaCommand(L, "getSteamAchievement", NewCommand<CmdGetSteamAchievement>);
}
int LuaSetSteamAchievement(lua_State* L) {
  return CallLuaCommand(L, "setSteamAchievement", NewCommand<CmdSetSteamAchievement>);
}

// One row ties together what a command needs for registration, so a new command is added to the
// table and RegisterPlayerCommands stays as it is.
struct TPlayerCommand {
  // Points at a string literal, which lives as long as the program, so the pointer can be handed
  // on without a copy.
  const char* name;
  lua_CFunction function;
  TSyntaxBuilder build;
};

// In the order of registration.
const TPlayerCommand kPlayerCommands[] = {
    {"startAction", LuaStartAction, BuildStartActionSyntax},
    {"stopAction", LuaStopAction, BuildStopActionSyntax},
    {"startAnimation", LuaStartAnimation, BuildStartAnimationSyntax},
    {"stopAnimation", LuaStopAnimation, BuildStopAnimationSyntax},
    {"getVolume", LuaGetVolume, BuildGetVolumeSyntax},
    {"setVolume", LuaSetVolume, BuildSetVolumeSyntax},
    {"getCursorPos", LuaGetCursorPos, BuildGetCursorPosSyntax},
    {"setCursorPos", LuaSetCursorPos, BuildSetCursorPosSyntax},
    {"createScreenshot", LuaCreateScreenshot, BuildCreateScreenshotSyntax},
    {"registerEventHandler", LuaRegisterEventHandler, BuildRegisterEventHandlerSyntax},
    {"registerHookFunction", LuaRegisterHookFunction, BuildRegisterHookFunctionSyntax},
    {"getSteamStat", LuaGetSteamStat, BuildGetSteamStatSyntax},
    {"setSteamStat", LuaSetSteamStat, BuildSetSteamStatSyntax},
    {"resetSteamStats", LuaResetSteamStats, BuildResetSteamStatsSyntax},
    {"getSteamAchievement", LuaGetSteamAchievement, BuildGetSteamAchievementSyntax},
    {"setSteamAchievement", LuaSetSteamAchievement, BuildSetSteamAchievementSyntax},
};

}  // namespace

bool CmdStartAction::Execute() {
  const TArgValue* value = nullptr;
  // GetArgument answers false for an argument that was not given; value is used only after true,
  // and the member otherwise keeps its initial value.
  if (GetParser().GetArgument(0, value)) {
    m_action = value->GetObject();
  }
  return DoExecute();
}

bool CmdStartAction::DoExecute() {
  // The object pushed is the one the host returns, not the argument: m_action is the action's
  // data, m_started the running action made from it.
  m_started = GetScriptHost().StartAction(m_action);
  GetCommandResult().SetObject(m_started);
  PushResult();
  return true;
}

bool CmdStopAction::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_action = value->GetObject();
  }
  return DoExecute();
}

bool CmdStopAction::DoExecute() {
  GetScriptHost().StopAction(m_action);
  // True without a pushed result: the script gets no value back, whether or not the action was
  // running.
  return true;
}

bool CmdStartAnimation::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_animation = value->GetObject();
  }
  if (GetParser().GetArgument(1, value)) {
    m_reverse = value->GetBool();
  }
  return DoExecute();
}

bool CmdStartAnimation::DoExecute() {
  // As the syntax text says, an animation that is already running is returned, so two calls in a
  // row can yield the same active animation.
  m_started = GetScriptHost().StartAnimation(m_animation, m_reverse);
  GetCommandResult().SetObject(m_started);
  PushResult();
  return true;
}

bool CmdStopAnimation::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_animation = value->GetObject();
  }
  return DoExecute();
}

bool CmdStopAnimation::DoExecute() {
  GetScriptHost().StopAnimation(m_animation);
  return true;
}

bool CmdGetVolume::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_type = value->GetInt();
  }
  // Tested after the argument is read, so that the host is never asked for a type outside the
  // range. False ends the command without a result.
  if (!IsVolumeType(m_type)) {
    wxLogWarning("Invalid sound type %d.", m_type);
    return false;
  }
  return DoExecute();
}

bool CmdGetVolume::DoExecute() {
  GetCommandResult().SetInt(GetScriptHost().GetVolume(m_type));
  PushResult();
  return true;
}

bool CmdSetVolume::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_type = value->GetInt();
  }
  if (GetParser().GetArgument(1, value)) {
    m_volume = value->GetInt();
  }
  // Both checks come before DoExecute, so an invalid type or volume leaves all volumes as they
  // are. When both are wrong, only the type is reported.
  if (!IsVolumeType(m_type)) {
    wxLogWarning("Invalid sound type %d.", m_type);
    return false;
  }
  // The limits themselves are allowed: 0 and 100 pass, -1 and 101 do not.
  if (m_volume < 0 || m_volume > 100) {
    wxLogWarning("Invalid volume %d. Volume must be between 0 and 100.", m_volume);
    return false;
  }
  return DoExecute();
}

bool CmdSetVolume::DoExecute() {
  // The host takes all three volumes in one call, so the two that are not being set are passed as
  // -1. Type 1 with volume 40 gives -1, 40, -1.
  int32_t volumes[3] = {-1, -1, -1};
  // The index holds only because Execute has let through nothing but the three volume types;
  // DoExecute does not check again.
  volumes[m_type] = m_volume;
  GetScriptHost().SetVolumes(volumes[kScriptVolumeMusic], volumes[kScriptVolumeSound], volumes[kScriptVolumeSpeech]);
  return true;
}

bool CmdGetCursorPos::Execute() { return DoExecute(); }

bool CmdGetCursorPos::DoExecute() {
  // The position goes out as the host reports it; no scaling happens here, unlike in
  // CmdSetCursorPos.
  GetCommandResult().SetPoint(GetScriptHost().GetCursorPosition());
  PushResult();
  return true;
}

bool CmdSetCursorPos::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    // Kept in game coordinates. The conversion waits for DoExecute because it depends on the
    // viewport and window of that moment.
    m_x = value->GetPoint().x;
    m_y = value->GetPoint().y;
  }
  return DoExecute();
}

bool CmdSetCursorPos::DoExecute() {
  const TNarravelle* project = GetScriptProject();
  const TPoint gameSize = project != nullptr ? project->GetGameObject().GetPoint(kGameFieldResolution) : TPoint();
  // Without a game size there is no window position to go to.
  if (gameSize.x <= 0 || gameSize.y <= 0) {
    // The command still succeeds and the cursor stays where it is. Leaving here also keeps
    // ToWindowCoordinate from dividing by zero.
    return true;
  }
  TScriptHost& host = GetScriptHost();
  const TRect viewport = host.GetGameViewport();
  const TSize window = host.GetWindowSize();
  // Each axis is scaled by its own sides. For a game of 800 x 600 shown in a viewport of 1440 x
  // 1080 at (240, 0), the point (400, 300) goes to 720 + 240 = 960 and 540.
  host.WarpMouse(ToWindowCoordinate(m_x, gameSize.x, viewport.x, viewport.width, window.width),
                 ToWindowCoordinate(m_y, gameSize.y, viewport.y, viewport.height, window.height));
  return true;
}

bool CmdCreateScreenshot::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    // Remembers that a path was given at all, which decides both the conflict with the clear flag
    // below and the branch taken in DoExecute.
    m_targetGiven = true;
    const wxString& text = value->GetString();
    // A name without directory, name, extension or trailing dot that is
    // relative: only the empty text is that.
    if (text.empty()) {
      wxLogError("'%s' is not a valid path.", text);
      return false;
    }
    // Split by the rules of the platform, so on Windows a backslash separates directories, unlike
    // in LuaTextToPath.
    m_target.Assign(text, wxPATH_NATIVE);
    // The comparison ignores case, so "shot.PNG" passes, while a name without an extension is
    // refused.
    if (!m_target.GetExt().IsSameAs("png", false)) {
      wxLogError("Screenshot can only be saved to a file with .png file extension.");
      return false;
    }
  }
  if (GetParser().GetFlag(ClearFlagName(), value)) {
    // The presence of the flag counts, not its value: clear = false together with a path is
    // refused as well.
    if (m_targetGiven) {
      wxLogError("When the flag '%s' is specified the 'saveTo' Parameter is not allowed.", ClearFlagName());
      return false;
    }
    m_clear = value->GetBool();
  }
  return DoExecute();
}

bool CmdCreateScreenshot::DoExecute() {
  TScriptHost& host = GetScriptHost();
  if (m_targetGiven) {
    // A failed capture or save is logged, and the command answers true in each case.
    switch (host.SaveScreenshot(m_target.GetFullPath())) {
      case TScreenshotResult::kCaptureFailed:
        wxLogError("Creating screenshot failed.");
        break;
      case TScreenshotResult::kSaveFailed:
        wxLogError("Saving screenshot failed.");
        break;
      case TScreenshotResult::kSaved:
        break;
    }
  } else if (m_clear) {
    host.ReleaseScreenshot();
  } else {
    // Reached without a path when the flag is missing or false. The host keeps the picture, which
    // according to the syntax text serves the next savegames.
    host.KeepScreenshot();
  }
  return true;
}

bool CmdRegisterEventHandler::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_event = IndexOfName(value->GetString(), kEventNames);
    // Stops -1 here, since the index is used for kEventNames below and cast to TScriptEvent in
    // DoExecute.
    if (m_event < 0) {
      wxLogWarning("Unsupported event '%s'.", value->GetString());
      return false;
    }
  }
  if (GetParser().GetArgument(1, value)) {
    // An empty name is passed on as it is; according to the syntax text it removes the handler.
    m_handler = value->GetString();
  }
  if (GetParser().GetArgument(2, value)) {
    // Needs m_event, so the event name has to be read before the flags.
    if (m_event != kScriptEventMouse) {
      wxLogWarning("The parameter \"eventFlags\" cannot be specified for the event '%s'.", kEventNames[m_event]);
      return false;
    }
    m_mouseCodes = value->GetIntList();
  } else {
    // Fills in codes 1 to 13 for each event registered without a list, so a "mainLoop" handler is
    // handed over with them too. The loop appends and therefore counts on the list of a new
    // command being empty.
    for (int32_t code = kFirstMouseCode; code <= kLastMouseCode; ++code) {
      m_mouseCodes.push_back(code);
    }
  }
  return DoExecute();
}

bool CmdRegisterEventHandler::DoExecute() {
  // The cast relies on m_event being an index into kEventNames, as Execute has checked.
  GetScriptHost().SetEventHandler(TScriptEvent(m_event), m_handler, m_mouseCodes);
  return true;
}

bool CmdRegisterHookFunction::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_hook = IndexOfName(value->GetString(), kHookNames);
    // An unknown name must not get as far as the cast to TScriptHook in DoExecute.
    if (m_hook < 0) {
      wxLogWarning("Unsupported hook '%s'.", value->GetString());
      return false;
    }
  }
  if (GetParser().GetArgument(1, value)) {
    // An empty name is let through, since the syntax text defines it as removing the hook.
    m_function = value->GetString();
  }
  return DoExecute();
}

bool CmdRegisterHookFunction::DoExecute() {
  GetScriptHost().SetHookFunction(TScriptHook(m_hook), m_function);
  return true;
}

bool CmdGetSteamStat::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_apiName = value->GetString();
  }
  return DoExecute();
}

bool CmdGetSteamStat::DoExecute() {
  // The host's number is passed on unchanged, so a script cannot tell a failed query from a stat
  // whose value is -1.
  GetCommandResult().SetInt(GetScriptHost().GetSteamStat(m_apiName));
  PushResult();
  return true;
}

bool CmdSetSteamStat::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_apiName = value->GetString();
  }
  if (GetParser().GetArgument(1, value)) {
    m_value = value->GetInt();
  }
  return DoExecute();
}

bool CmdSetSteamStat::DoExecute() {
  // A refusal by the host becomes the script's result, false, and is not a failure of the command,
  // which still answers true.
  GetCommandResult().SetBool(GetScriptHost().SetSteamStat(m_apiName, m_value));
  PushResult();
  return true;
}

bool CmdResetSteamStats::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_resetAchievements = value->GetBool();
  }
  return DoExecute();
}

bool CmdResetSteamStats::DoExecute() {
  // Here too the host's answer is the result the script sees, while the command itself succeeds.
  GetCommandResult().SetBool(GetScriptHost().ResetSteamStats(m_resetAchievements));
  PushResult();
  return true;
}

bool CmdGetSteamAchievement::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_apiName = value->GetString();
  }
  return DoExecute();
}

bool CmdGetSteamAchievement::DoExecute() {
  // False covers two cases for the script: the achievement is not set, or the query failed.
  GetCommandResult().SetBool(GetScriptHost().GetSteamAchievement(m_apiName));
  PushResult();
  return true;
}

bool CmdSetSteamAchievement::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_apiName = value->GetString();
  }
  if (GetParser().GetFlag(ClearFlagName(), value)) {
    // With clear = false the achievement is set, just as without the flag.
    m_clear = value->GetBool();
  }
  return DoExecute();
}

bool CmdSetSteamAchievement::DoExecute() {
  TScriptHost& host = GetScriptHost();
  // Only one of the two host calls is made, and the result tells whether that one worked: with the
  // clear flag, true means that the achievement was cleared.
  const bool done = m_clear ? host.ClearSteamAchievement(m_apiName) : host.SetSteamAchievement(m_apiName);
  GetCommandResult().SetBool(done);
  PushResult();
  return true;
}

void RegisterPlayerCommands(TNarravelle* project, const wxString& userDirectory) {
  // Has to come before the loop, because the commands are registered in the script system that
  // this call sets up.
  InitScriptSystem(project, userDirectory);
  // Sized from the command table and filled by the loop over it, so count ends at exactly this
  // length.
  const char* names[std::size(kPlayerCommands)];
  size_t count = 0;
  for (const TPlayerCommand& command : kPlayerCommands) {
    RegisterCommand(command.name, command.function, command.build);
    // Collected in the order of registration for the record of built-in globals made after the
    // loop. Only the pointers to the literals are stored.
    names[count++] = command.name;
  }
  // Nothing but the commands has come since the state's start was recorded.
  RecordBuiltInLuaGlobals(names, count);
}
