// The player group of script commands, which reach the running game through the script host.
#pragma once

#include "data/narravelle_object.h"
#include "script/command.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelle;

// The player group of script commands: actions and animations, volumes, the
// cursor, screenshots, event handlers and hook functions, and the Steam
// statistics. Each reaches the running game through the script host
// (script_host.h). Checks that fail log why and make the call raise "Failed
// to execute command <name>"; work that cannot be done is only logged or
// answers -1, false or an empty object.

class CmdStartAction : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  TNarravelleObject m_action;
  TNarravelleObject m_started;
};

class CmdStopAction : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  TNarravelleObject m_action;
};

class CmdStartAnimation : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  TNarravelleObject m_animation;
  bool m_reverse = false;
  TNarravelleObject m_started;
};

class CmdStopAnimation : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  TNarravelleObject m_animation;
};

class CmdGetVolume : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  int32_t m_type = 0;
};

class CmdSetVolume : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  int32_t m_type = 0;
  int32_t m_volume = 0;
};

class CmdGetCursorPos : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;
};

class CmdSetCursorPos : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  int32_t m_x = 0;
  int32_t m_y = 0;
};

class CmdCreateScreenshot : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  wxFileName m_target;
  bool m_targetGiven = false;
  bool m_clear = false;
};

class CmdRegisterEventHandler : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  int32_t m_event = 0;
  wxString m_handler;
  std::vector<int32_t> m_mouseCodes;
};

class CmdRegisterHookFunction : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  int32_t m_hook = 0;
  wxString m_function;
};

class CmdGetSteamStat : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  wxString m_apiName;
};

class CmdSetSteamStat : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  wxString m_apiName;
  int32_t m_value = 0;
};

class CmdResetSteamStats : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  bool m_resetAchievements = false;
};

class CmdGetSteamAchievement : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  wxString m_apiName;
};

class CmdSetSteamAchievement : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  wxString m_apiName;
  bool m_clear = false;
};

// Starts the script system on the project (InitScriptSystem), registers the
// sixteen player commands and then records the built-in globals, so that
// savegames never store the command names.
void RegisterPlayerCommands(TNarravelle* project, const wxString& userDirectory);
