// The console's command language and its commands: how a line splits into
// words and names, and what each command does to the running game.
#include "app/console.h"
#include "app/player.h"
#include "data/trace_flags.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/listings.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "script/lua_text.h"
#include "world/animation_listings.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"
#include "world/owner_animation.h"
#include "world/running_animations.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

using TCommand = TConsoleCommand;
using TSub = TConsoleSubCommand;

// Blanks, tabs and line breaks; only the space itself separates words.
bool IsWhiteSpace(wxUniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Strips white space of every kind from the front of the rest. TakeWord and TakeName end with it,
// so the next call starts on a real character and an input that held nothing but blanks becomes
// empty, which the parse relies on to tell leftover text from trailing blanks.
void TrimLeading(wxString& rest) {
  size_t start = 0;
  while (start < rest.length() && IsWhiteSpace(rest[start])) {
    ++start;
  }
  rest.erase(0, start);
}

// A keyword or a value: the text up to the first blank, or the whole rest.
wxString TakeWord(wxString& rest) {
  // Only a space ends the word, so a tab between two words stays inside the first one and keeps it
  // from matching a keyword. At the end of the line the result is the whole rest, or an empty word
  // when nothing is left.
  const size_t blank = rest.find(' ');
  wxString word;
  if (blank == wxString::npos) {
    word = rest;
    rest.clear();
  } else {
    word = rest.substr(0, blank);
    // The separating blank goes with the word; further blanks fall to TrimLeading.
    rest.erase(0, blank + 1);
  }
  TrimLeading(rest);
  return word;
}

// A name: in double quotes it may hold blanks and runs to the first quote
// followed by a blank, else to a quote that ends the line, else to the end.
wxString TakeName(wxString& rest) {
  // A name without an opening quote follows the rules of a keyword and ends at the first space.
  if (rest.empty() || rest[0] != '"') {
    return TakeWord(rest);
  }
  rest.erase(0, 1);
  // With the opening quote gone, the rest of "Old House" Door has its closing quote at index 9:
  // the name is the nine characters before it, and erasing eleven leaves Door. A quote with no
  // blank behind it does not end the name here, so names may contain quotes.
  const size_t close = rest.find("\" ");
  wxString name;
  if (close != wxString::npos) {
    name = rest.substr(0, close);
    rest.erase(0, close + 2);
  } else if (!rest.empty() && rest.Last() == '"') {
    // The last character is the closing quote and is left off. A pair of quotes with nothing
    // between gives an empty name, the same as an argument left out.
    name = rest.substr(0, rest.length() - 1);
    rest.clear();
  } else {
    name = rest;
    rest.clear();
  }
  TrimLeading(rest);
  return name;
}

// A first word of the line and the command it stands for.
struct TCommandWord {
  const char* word;
  TCommand command;
};

// The words differ from each other, so at most one row matches a typed word. A command missing
// here parses as unknown.
constexpr TCommandWord kCommandWords[] = {
    {"CHANGE", TCommand::kChange}, {"SET", TCommand::kSet},     {"PRINT", TCommand::kPrint},
    {"SHOW", TCommand::kShow},     {"CLEAR", TCommand::kClear}, {"ADD", TCommand::kAdd},
    {"REMOVE", TCommand::kRemove}, {"EXEC", TCommand::kExec},   {"HELP", TCommand::kHelp},
};

// One sub-command of a command word with the arguments it reads, in order:
// N a name, S a switch word, T a trace kind, V a value.
struct TGrammarRow {
  // The command is part of the key, since the same word can follow several commands: SCENE belongs
  // to both CHANGE and SHOW, with different arguments.
  TCommand command;
  const char* word;
  TSub subCommand;
  const char* arguments;
};

// ParseCommandWord reads the arguments straight from these rows, so the order of the letters is
// the order on the command line. A row may hold at most three N, the size of the arguments array
// in TConsoleParse, and one each of S, T and V, which have a single field to go to.
constexpr TGrammarRow kGrammar[] = {
    {TCommand::kChange, "CHARACTER", TSub::kCharacter, "N"},
    {TCommand::kChange, "SCENE", TSub::kScene, "NN"},
    {TCommand::kSet, "CONDITION", TSub::kCondition, "NS"},
    {TCommand::kSet, "VALUE", TSub::kValue, "NV"},
    {TCommand::kSet, "CHARACTERTOOBJECT", TSub::kCharacterToObject, "NN"},
    {TCommand::kSet, "CHARACTERTOSCENE", TSub::kCharacterToScene, "NN"},
    {TCommand::kSet, "CHARACTERTOSCENEOBJECT", TSub::kCharacterToSceneObject, "NNN"},
    {TCommand::kSet, "OUTFIT", TSub::kOutfit, "NN"},
    {TCommand::kSet, "TRACE", TSub::kTrace, "TS"},
    {TCommand::kSet, "CONSOLEALPHA", TSub::kConsoleAlpha, "V"},
    {TCommand::kSet, "CONSOLEBGALPHA", TSub::kConsoleBgAlpha, "V"},
    {TCommand::kSet, "CONSOLECOMMANDBGALPHA", TSub::kConsoleCommandBgAlpha, "V"},
    {TCommand::kSet, "CONSOLEFONT", TSub::kConsoleFont, "V"},
    {TCommand::kSet, "CONSOLEBGCOLOR", TSub::kConsoleBgColor, "V"},
    {TCommand::kSet, "CONSOLECOMMANDBGCOLOR", TSub::kConsoleCommandBgColor, "V"},
    {TCommand::kSet, "CONSOLETEXTWRAP", TSub::kConsoleTextWrap, "S"},
    {TCommand::kPrint, "ANIMATIONS", TSub::kAnimations, ""},
    {TCommand::kPrint, "PRELOADEDANIMATIONS", TSub::kPreloadedAnimations, ""},
    {TCommand::kPrint, "ACTIONS", TSub::kActions, ""},
    {TCommand::kPrint, "CACHE", TSub::kCache, ""},
    {TCommand::kPrint, "LOG", TSub::kLog, ""},
    {TCommand::kPrint, "TEXTURES", TSub::kTextures, ""},
    {TCommand::kPrint, "SOUNDS", TSub::kSounds, ""},
    {TCommand::kPrint, "CONDITIONS", TSub::kConditions, ""},
    {TCommand::kPrint, "VALUES", TSub::kValues, ""},
    {TCommand::kPrint, "SCENES", TSub::kScenes, ""},
    {TCommand::kPrint, "CHARACTERS", TSub::kCharacters, ""},
    {TCommand::kShow, "OBJECTANIMATION", TSub::kObjectAnimation, "NN"},
    {TCommand::kShow, "CHARACTERANIMATION", TSub::kCharacterAnimation, "NN"},
    {TCommand::kShow, "SCENE", TSub::kScene, "N"},
    {TCommand::kShow, "CHARACTER", TSub::kCharacter, "N"},
    {TCommand::kShow, "TEXTURES", TSub::kTextures, "S"},
    {TCommand::kShow, "ANIMATIONDETAILS", TSub::kAnimationDetails, "S"},
    {TCommand::kClear, "LOG", TSub::kLog, ""},
    {TCommand::kClear, "TRACE", TSub::kTrace, "T"},
    {TCommand::kAdd, "ITEM", TSub::kItem, "N"},
    {TCommand::kRemove, "ITEM", TSub::kItem, "N"},
    {TCommand::kRemove, "ACTION", TSub::kAction, "N"},
    {TCommand::kRemove, "ANIMATION", TSub::kAnimation, "N"},
};

// A word for the S argument of the grammar. Which of the values make sense is left to the command:
// conditions take TRUE and FALSE, the other switches ON and OFF.
struct TSwitchWord {
  const char* word;
  TConsoleSwitch value;
};

constexpr TSwitchWord kSwitchWords[] = {
    {"TRUE", TConsoleSwitch::kTrue},
    {"FALSE", TConsoleSwitch::kFalse},
    {"ON", TConsoleSwitch::kOn},
    {"OFF", TConsoleSwitch::kOff},
};

// A word for the T argument, with the trace flag bits that ChangeTrace sets or clears for it.
struct TTraceWord {
  const char* word;
  TConsoleTraceKind kind;
  int32_t flags;
};

// ALL carries the bits of the three other rows together, so a new kind of trace has to be added to
// its flags as well as getting a row.
constexpr TTraceWord kTraceWords[] = {
    {"ALL", TConsoleTraceKind::kAll, kTraceAnimations | kTraceActions | kTracePictures},
    {"PICTURE", TConsoleTraceKind::kPicture, kTracePictures},
    {"ANIMATION", TConsoleTraceKind::kAnimation, kTraceAnimations},
    {"ACTION", TConsoleTraceKind::kAction, kTraceActions},
};

// A colour word that ToColour accepts, with its components from 0 to 255.
struct TColourName {
  const char* name;
  uint8_t red, green, blue;
};

constexpr TColourName kColourNames[] = {
    {"BLACK", 0, 0, 0},      {"BLUE", 0, 0, 255},     {"CYAN", 0, 255, 255},    {"GRAY", 192, 192, 192},
    {"GREEN", 0, 255, 0},    {"DARKBLUE", 0, 0, 128}, {"DARKGREEN", 0, 128, 0}, {"DARKRED", 128, 0, 0},
    {"PURPLE", 128, 0, 128}, {"RED", 255, 0, 0},      {"WHITE", 255, 255, 255}, {"YELLOW", 255, 255, 0},
};

// Keywords are compared with case ignored, so "set value" works like "SET VALUE".
bool SameWord(const wxString& text, const char* word) { return text.CmpNoCase(word) == 0; }

// The whole word as a decimal number with an optional sign, within 32 bits.
bool ToDecimal(const wxString& word, int32_t& out) {
  // White space in front is refused here because the number conversion would skip it. A word can
  // still start with a tab or line break only inside quotes or similar text, never after
  // TrimLeading.
  if (word.empty() || IsWhiteSpace(word[0])) {
    return false;
  }
  long long value = 0;
  // The conversion fails on trailing text such as "12a". Parsing into 64 bits first lets
  // 2147483648 be recognised as out of range instead of wrapping round; out stays untouched on
  // failure.
  if (!word.ToLongLong(&value, 10) || value < INT32_MIN || value > INT32_MAX) {
    return false;
  }
  out = int32_t(value);
  return true;
}

// A colour name, or six hexadecimal digits at most read as RRGGBB with an
// optional "0x"; the result has red in the low byte.
bool ToColour(const wxString& word, uint32_t& out) {
  // Names come first, so a word is read as digits only after none of them fits.
  for (const TColourName& colour : kColourNames) {
    if (SameWord(word, colour.name)) {
      out = uint32_t(colour.red) | uint32_t(colour.green) << 8 | uint32_t(colour.blue) << 16;
      return true;
    }
  }
  wxString digits = word;
  // The prefix is removed only when something follows it. A bare "0x" keeps both characters and is
  // then refused for its x.
  if (digits.length() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  // Fewer than six digits are allowed and fill up from the right: "FF" reads as 0000FF, which is
  // blue.
  if (digits.empty() || digits.length() > 6) {
    return false;
  }
  uint32_t value = 0;
  for (const wxUniChar c : digits) {
    const wxUniChar::value_type code = c.GetValue();
    uint32_t digit = 0;
    if (code >= '0' && code <= '9') {
      digit = code - '0';
    } else if (code >= 'a' && code <= 'f') {
      digit = code - 'a' + 10;
    } else if (code >= 'A' && code <= 'F') {
      digit = code - 'A' + 10;
    } else {
      return false;
    }
    // Each digit moves the earlier ones up by four bits; with six digits at most the value stays
    // within 24 bits.
    value = value << 4 | digit;
  }
  // Swaps the red and blue bytes and leaves green in the middle: "1020FF" is read as 0x1020FF and
  // comes out as 0xFF2010, with red 0x10 in the low byte.
  out = (value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16;
  return true;
}

// The scene's first object named name, or the first of all with anyName,
// in the scene's order; empty when none.
TNarravelleObject FindSceneObject(const TNarravelleObject& scene, const wxString& name, bool anyName = false) {
  TObjectList objects;
  scene.GetSortedLinkedObjects(kSceneFieldObjects, objects);
  for (const auto& object : objects) {
    // Record names are compared exactly, unlike the keywords of the console. With anyName the
    // first object wins at once and name is not looked at.
    if (anyName || object->GetName() == name) {
      return *object;
    }
  }
  return TNarravelleObject();
}

// The first item of the Objects table of that name.
TNarravelleObject FindItem(const TNarravelleGame& game, const wxString& name) {
  TObjectList objects;
  game.GetObjects(kTableObjects, objects, false);
  for (const auto& object : objects) {
    // The item flag is checked along with the name, so an ordinary object that shares the name is
    // passed over and the search goes on.
    if (object->GetBool(kObjectFieldIsItem) && object->GetName() == name) {
      return *object;
    }
  }
  return TNarravelleObject();
}

}  // namespace

const wxArrayString& GetConsoleHelpLines() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. HELP copies the lines into the output, and wrapping then changes that copy and not this
  // list.
  static const wxArrayString lines = [] {
    static const char* const kLines[] = {
        "ADD ITEM item",
        "",
        "CHANGE CHARACTER character",
        "CHANGE SCENE scene [object]",
        "",
        "CLEAR LOG",
        "CLEAR TRACE [ANIMATION|ACTION]",
        "",
        "EXEC <Scripting-Command>",
        "",
        "PRINT ACTIONS",
        "PRINT ANIMATIONS",
        "PRINT CACHE",
        "PRINT CHARACTERS",
        "PRINT CONDITIONS",
        "PRINT LOG",
        "PRINT PRELOADEDANIMATIONS",
        "PRINT SCENES",
        "PRINT SOUNDS",
        "PRINT TEXTURES",
        "PRINT VALUES",
        "",
        "REMOVE ITEM item",
        "REMOVE ACTION [action|actionId]",
        "REMOVE ANIMATION [animation|animationId]",
        "",
        "SET CONDITION condition [TRUE|FALSE]",
        "SET VALUE value number",
        "SET CHARACTERTOOBJECT character object",
        "SET CHARACTERTOSCENE character scene",
        "SET CHARACTERTOSCENEOBJECT character scene object",
        "SET OUTFIT character outfit",
        "SET TRACE [ANIMATION|ACTION] [ON|OFF]",
        "SET CONSOLEALPHA alpha",
        "SET CONSOLEFONT fontnr",
        "SET CONSOLEBGCOLOR color",
        "SET CONSOLEBGALPHA alpha",
        "SET CONSOLECOMMANDBGCOLOR color",
        "SET CONSOLECOMMANDBGALPHA alpha",
        "SET CONSOLETEXTWRAP [ON|OFF]",
        "",
        "SHOW ANIMATIONDETAILS [ON|OFF]",
        "SHOW OBJECTANIMATION object animation",
        "SHOW CHARACTERANIMATION character animation",
        "SHOW SCENE scene",
        "SHOW CHARACTER character",
        "SHOW TEXTURES [ON|OFF]",
        "",
    };
    wxArrayString result;
    for (const char* line : kLines) {
      result.Add(line);
    }
    return result;
  }();
  return lines;
}

// The limits are decimal while the divisors are powers of 1024, and the division drops the
// remainder: 10000 gives "9 KB", 9999999 gives "9765 KB" and 10000000 gives "9 MB".
wxString FormatConsoleMemorySize(int64_t bytes) {
  if (bytes >= 10000000) {
    return wxString::Format("%lld MB", static_cast<long long>(bytes / 1048576));
  }
  if (bytes >= 10000) {
    return wxString::Format("%lld KB", static_cast<long long>(bytes / 1024));
  }
  return wxString::Format("%lld Bytes", static_cast<long long>(bytes));
}

// Takes the size at the moment of the call, so the line has to be built again to follow animations
// that start or stop.
wxString ConsoleAnimationMemoryLine() {
  return "Total size of all active animations in graphics memory: " +
         FormatConsoleMemorySize(GetRunningAnimationsTextureSize());
}

// Takes the line apart from left to right: command word, sub-command, then the arguments its
// grammar row asks for. It reports nothing itself; whatever it could not match stays unknown or
// empty in the parse, and ExecuteCommand and the commands turn that into messages.
void TConsole::ParseCommandWord() {
  // Starting from a blank parse keeps names and switch words of an earlier line from showing up in
  // this one.
  m_parse = TConsoleParse();
  wxString rest = m_commandLine;
  TrimLeading(rest);
  const wxString word = TakeWord(rest);
  for (const TCommandWord& command : kCommandWords) {
    if (SameWord(word, command.word)) {
      m_parse.command = command.command;
    }
  }
  // The script text is taken whole, with its blanks and quotes, and the rest is emptied so that it
  // does not count as too many arguments.
  if (m_parse.command == TCommand::kExec) {
    m_parse.value = rest;
    rest.clear();
  } else if (m_parse.command != TCommand::kUnknown && m_parse.command != TCommand::kHelp) {
    // HELP is left out above, so any text behind it remains in the rest and is reported as too
    // much.
    const wxString subWord = TakeWord(rest);
    for (const TGrammarRow& row : kGrammar) {
      if (row.command != m_parse.command || !SameWord(subWord, row.word)) {
        continue;
      }
      m_parse.subCommand = row.subCommand;
      // Counts the names read so far; a row with "NNN" fills arguments 0, 1 and 2 in turn. A
      // missing name is stored as an empty string.
      size_t name = 0;
      for (const char* argument = row.arguments; *argument != '\0'; ++argument) {
        switch (*argument) {
          case 'N':
            m_parse.arguments[name++] = TakeName(rest);
            break;
          case 'S': {
            // A word that is not in the table is consumed all the same and leaves the switch
            // unknown, so the command can complain about it.
            const wxString switchWord = TakeWord(rest);
            for (const TSwitchWord& known : kSwitchWords) {
              if (SameWord(switchWord, known.word)) {
                m_parse.switchWord = known.value;
              }
            }
            break;
          }
          case 'T': {
            const wxString traceWord = TakeWord(rest);
            for (const TTraceWord& known : kTraceWords) {
              if (SameWord(traceWord, known.word)) {
                m_parse.traceKind = known.kind;
              }
            }
            break;
          }
          default:
            // The V argument stays text here; each command converts it as a number or a colour and
            // reports a bad one.
            m_parse.value = TakeWord(rest);
            break;
        }
      }
      break;
    }
  }
  // Trailing blanks were trimmed with the last word and do not count. After an unknown sub-command
  // the words behind it are still there, so "SET FOO 1" ends up as too many arguments while "SET
  // FOO" is an invalid one.
  m_parse.tooManyArguments = !rest.empty();
}

// Works on the parse alone, so ParseCommandWord has to run first. The checks go from the general
// to the particular, and the commands below can rely on a known sub-command; EXEC and HELP are let
// through because they have none.
void TConsole::ExecuteCommand() {
  m_output.Clear();
  // Tested before the command word, so an unknown command with more words behind it gets this
  // message too.
  if (m_parse.tooManyArguments) {
    m_output.Add("Too Many Arguments");
  } else if (m_parse.command == TCommand::kUnknown) {
    m_output.Add("Invalid Command");
  } else if (m_parse.subCommand == TSub::kUnknown && m_parse.command != TCommand::kExec &&
             m_parse.command != TCommand::kHelp) {
    // ADD and REMOVE say nothing about a word they do not know.
    if (m_parse.command != TCommand::kAdd && m_parse.command != TCommand::kRemove) {
      m_output.Add("Invalid Command Argument");
    }
  } else {
    switch (m_parse.command) {
      case TCommand::kChange:
        ExecuteChange();
        break;
      case TCommand::kSet:
        ExecuteSet();
        break;
      case TCommand::kPrint:
        ExecutePrint();
        break;
      case TCommand::kShow:
        ExecuteShow();
        break;
      case TCommand::kClear:
        ExecuteClear();
        break;
      case TCommand::kAdd:
        ExecuteItem(true);
        break;
      case TCommand::kRemove:
        if (m_parse.subCommand == TSub::kItem) {
          ExecuteItem(false);
        } else {
          ExecuteRemoveRunning();
        }
        break;
      case TCommand::kExec:
        ExecuteScript();
        break;
      case TCommand::kHelp:
        m_output = GetConsoleHelpLines();
        break;
      case TCommand::kUnknown:
        break;
    }
  }
  // Wrapping comes last so that it covers the lines of every command, error messages included. The
  // text wrap switch and the font are read after the command ran and so already hold what it may
  // have changed.
  TFontManager* fonts = m_control.GetFontManager();
  if (m_textWrap && fonts != nullptr) {
    int32_t font = m_font;
    fonts->SelectFontByIndex(font);
    int32_t width = 0;
    int32_t height = 0;
    m_control.GetGameSize(width, height);
    // The left margin comes off the width: a game 1024 wide with a margin of 30 leaves 994.
    fonts->WrapLines(m_output, width - m_leftMargin);
  }
}

void TConsole::NotFound(const wxString& name) { m_output.Add(wxString::Format("Object %s Not Found", name)); }

// True means that out holds the record. On false the message is already in the output, also when
// there is no game, so callers leave without adding one of their own.
bool TConsole::FindNamed(const wxString& name, int32_t tableId, TNarravelleObject& out) {
  const TNarravelleGame* game = m_control.GetGame();
  if (game == nullptr || !game->GetObjectByName(name, tableId, out)) {
    NotFound(name);
    return false;
  }
  return true;
}

// CHANGE has two sub-commands, so whatever is not CHARACTER is SCENE. The scene form works through
// an object: the named one, or the scene's first when the second name was left out.
void TConsole::ExecuteChange() {
  const wxString* arguments = m_parse.arguments;
  if (m_parse.subCommand == TSub::kCharacter) {
    TNarravelleObject character;
    if (FindNamed(arguments[0], kTableCharacters, character)) {
      // Without the scene-change effect, as the console's other scene
      // changes.
      m_control.ChangeCharacter(character, false, TNarravelleObject());
      m_output.Add("Current Character Changed");
    }
    return;
  }
  TNarravelleObject scene;
  if (!FindNamed(arguments[0], kTableScenes, scene)) {
    return;
  }
  // An empty second name asks for any object. The same test below picks the message, since an
  // empty result then means that the scene has no objects at all.
  const TNarravelleObject object = FindSceneObject(scene, arguments[1], arguments[1].empty());
  if (object.IsEmpty()) {
    if (arguments[1].empty()) {
      m_output.Add(wxString::Format("The Scene %s Has No Objects", arguments[0]));
    } else {
      NotFound(arguments[1]);
    }
    return;
  }
  if (TGScene* sceneControl = m_control.GetSceneControl()) {
    sceneControl->ShowSceneAtObject(TNarravelleObject(), object, false, -1);
  }
}

// Arguments are checked before names are looked up, so a bad switch word or number is reported
// even when the name is unknown too. Sub-commands not listed here are settings of the console
// itself.
void TConsole::ExecuteSet() {
  const wxString* arguments = m_parse.arguments;
  switch (m_parse.subCommand) {
    case TSub::kCondition: {
      // ON and OFF are known switch words as well, but a condition does not take them.
      if (m_parse.switchWord != TConsoleSwitch::kTrue && m_parse.switchWord != TConsoleSwitch::kFalse) {
        m_output.Add("Invalid Command Argument");
        return;
      }
      TNarravelleObject condition;
      if (FindNamed(arguments[0], kTableConditions, condition)) {
        const bool changed = TTCondition(&condition).SetValue(m_parse.switchWord == TConsoleSwitch::kTrue);
        m_output.Add(changed ? "Condition Changed" : "Condition Not Changed");
      }
      return;
    }
    case TSub::kValue: {
      int32_t number = 0;
      if (!ToDecimal(m_parse.value, number)) {
        m_output.Add("Invalid Command Value");
        return;
      }
      TNarravelleObject value;
      if (!FindNamed(arguments[0], kTableValues, value)) {
        return;
      }
      // An equal number is not written at all, so setting a value to what it already holds makes
      // no change in the game.
      if (value.GetInt(kValueFieldValue) == number) {
        m_output.Add("Value Not Changed");
      } else {
        value.SetInt(kValueFieldValue, number, kSetModeChanged);
        m_output.Add("Value Changed");
      }
      return;
    }
    case TSub::kCharacterToObject:
    case TSub::kCharacterToScene:
    case TSub::kCharacterToSceneObject:
      ExecuteSetCharacterPlace();
      return;
    case TSub::kOutfit: {
      TNarravelleObject character, outfit;
      // The second lookup runs only when the first succeeded, so at most one name is reported as
      // not found.
      if (!FindNamed(arguments[0], kTableCharacters, character) || !FindNamed(arguments[1], kTableOutfits, outfit)) {
        return;
      }
      // Outfits are looked up among those of all characters, so one found by name may belong to
      // somebody else. The link is set only when the character is its parent.
      if (outfit.GetParent() == character) {
        character.SetLink(kCharacterFieldOutfit, outfit, true);
        m_output.Add("Outfit Changed");
      } else {
        m_output.Add("Outfit Does Not Belong To Character");
      }
      return;
    }
    case TSub::kTrace:
      // An unknown trace kind is not tested here; ChangeTrace reports it.
      if (m_parse.switchWord == TConsoleSwitch::kOn || m_parse.switchWord == TConsoleSwitch::kOff) {
        ChangeTrace(m_parse.switchWord == TConsoleSwitch::kOn, m_parse.traceKind);
      } else {
        m_output.Add("Invalid Command Argument");
      }
      return;
    default:
      ExecuteConsoleSetting();
      return;
  }
}

// The three forms differ only in how they find the target object: by name near the character's
// game, as the first of a scene, or by name in a scene. Each failure leaves before the character
// is moved.
void TConsole::ExecuteSetCharacterPlace() {
  const wxString* arguments = m_parse.arguments;
  TNarravelleObject character;
  if (!FindNamed(arguments[0], kTableCharacters, character)) {
    return;
  }
  TNarravelleObject object;
  if (m_parse.subCommand == TSub::kCharacterToObject) {
    const TNarravelleGame* game = m_control.GetGame();
    // The current scene is searched first, so that of several objects with the same name the one
    // in view is taken. Only when it has none does the lookup go to the whole Objects table.
    object = FindSceneObject(game->GetGameObject().GetLinkedObject(kGameFieldCurrentScene), arguments[1]);
    if (object.IsEmpty() && !FindNamed(arguments[1], kTableObjects, object)) {
      return;
    }
  } else {
    TNarravelleObject scene;
    if (!FindNamed(arguments[1], kTableScenes, scene)) {
      return;
    }
    if (m_parse.subCommand == TSub::kCharacterToScene) {
      // Menus are refused in this form, where the scene alone was named.
      if (scene.GetBool(kSceneFieldIsMenu)) {
        m_output.Add("Scene Is Not A Playable Scene");
        return;
      }
      object = FindSceneObject(scene, wxString(), true);
      if (object.IsEmpty()) {
        m_output.Add("Scene Has No Objects");
        return;
      }
    } else {
      object = FindSceneObject(scene, arguments[2]);
      if (object.IsEmpty()) {
        NotFound(arguments[2]);
        return;
      }
    }
  }
  if (TGScene* sceneControl = m_control.GetSceneControl()) {
    sceneControl->PlaceCharacterAtObject(character, object, -1);
  }
  m_output.Add("Character Set To Object");
}

// A setting that was accepted adds no line to the output; only a bad argument does, and then the
// old setting stays.
void TConsole::ExecuteConsoleSetting() {
  const TSub sub = m_parse.subCommand;
  if (sub == TSub::kConsoleTextWrap) {
    if (m_parse.switchWord == TConsoleSwitch::kOn || m_parse.switchWord == TConsoleSwitch::kOff) {
      m_textWrap = m_parse.switchWord == TConsoleSwitch::kOn;
    } else {
      m_output.Add("Invalid Command Argument");
    }
    return;
  }
  if (sub == TSub::kConsoleBgColor || sub == TSub::kConsoleCommandBgColor) {
    uint32_t colour = 0;
    if (!ToColour(m_parse.value, colour)) {
      m_output.Add("Invalid Command Value");
    } else {
      (sub == TSub::kConsoleBgColor ? m_backgroundColour : m_commandBackgroundColour) = colour;
    }
    return;
  }
  int32_t number = 0;
  const bool isNumber = ToDecimal(m_parse.value, number);
  if (sub == TSub::kConsoleFont) {
    TFontManager* fonts = m_control.GetFontManager();
    // Fonts are numbered from 1 on the command line and from 0 inside: with three fonts, 1 to 3
    // are accepted and stored as 0 to 2.
    if (!isNumber || fonts == nullptr || number < 1 || number > fonts->GetFontCount()) {
      m_output.Add("Invalid Command Value");
      return;
    }
    m_font = number - 1;
    // The rows of the completion popup depend on the line height of the font, so they have to
    // follow a new one.
    UpdatePopupRows();
    return;
  }
  // The alpha is typed as a percentage. The text itself may not go below 10, which keeps it from
  // becoming invisible, while the backgrounds may go down to 0.
  const int32_t lowest = sub == TSub::kConsoleAlpha ? 10 : 0;
  if (!isNumber || number < lowest || number > 100) {
    m_output.Add("Invalid Command Value");
    return;
  }
  // Fonts, colours and text wrap have returned by now, so the sub-command left over after the
  // first two is the background of the command line.
  float& alpha = sub == TSub::kConsoleAlpha     ? m_textAlpha
                 : sub == TSub::kConsoleBgAlpha ? m_backgroundAlpha
                                                : m_commandBackgroundAlpha;
  // Typed percentages become the fraction that is stored: 45 gives 0.45.
  alpha = float(number) / 100.0f;
}

// Shared by SET TRACE and CLEAR TRACE. Only the bits of the named kind change and the other trace
// flags stay as they are. The unknown kind has no row in the table, so it falls through to the
// error at the end.
void TConsole::ChangeTrace(bool add, TConsoleTraceKind kind) {
  for (const TTraceWord& known : kTraceWords) {
    if (known.kind == kind) {
      SetTraceFlags(add ? GetTraceFlags() | known.flags : GetTraceFlags() & ~known.flags);
      m_output.Add(add ? "Trace Added" : "Trace Cleared");
      return;
    }
  }
  m_output.Add("Invalid Command Argument");
}

// Each listing appends its lines to the output that ExecuteCommand has just emptied. Where the
// game, the graphics or the sound is not there, the output simply stays empty.
void TConsole::ExecutePrint() {
  const TNarravelleGame* game = m_control.GetGame();
  TGraphicsInterface* graphics = GetGraphicsInterface();
  switch (m_parse.subCommand) {
    case TSub::kAnimations:
    case TSub::kPreloadedAnimations:
      PrintRunningAnimations(m_output, m_parse.subCommand == TSub::kPreloadedAnimations);
      m_output.Add(wxString());
      m_output.Add(ConsoleAnimationMemoryLine());
      break;
    case TSub::kActions:
      PrintRunningActions(m_output);
      break;
    case TSub::kConditions:
    case TSub::kValues:
    case TSub::kScenes:
    case TSub::kCharacters:
      if (game != nullptr) {
        using TListing = void (*)(wxArrayString&, const TNarravelle&);
        // The four listings share one signature, so the choice is made once and the call below
        // serves them all.
        const TListing listing = m_parse.subCommand == TSub::kConditions ? ListConditions
                                 : m_parse.subCommand == TSub::kValues   ? ListValues
                                 : m_parse.subCommand == TSub::kScenes   ? ListScenes
                                                                         : ListCharacters;
        listing(m_output, *game);
      }
      break;
    case TSub::kCache:
      if (graphics != nullptr) {
        graphics->GetSpriteCacheInfo(m_output);
      }
      break;
    case TSub::kTextures:
      if (graphics != nullptr) {
        graphics->GetTextureStatistics(m_output);
      }
      break;
    case TSub::kSounds:
      if (TSoundInterface* sound = m_control.GetSoundInterface()) {
        sound->GetDebugInfo(m_output);
      }
      break;
    case TSub::kLog:
      PrintLog();
      break;
    default:
      break;
  }
}

// Reads the log in blocks but converts it line by line. The unfinished line is kept from one block
// to the next, so neither a line nor a character of several bytes is cut where a block of 4096
// bytes ends.
void TConsole::PrintLog() {
  FILE* file = LogFileName.empty() ? nullptr : std::fopen(LogFileName.fn_str(), "rb");
  if (file == nullptr) {
    m_output.Add("Failed To Open Log");
    return;
  }
  m_output.Add("Log Output:");
  std::string line;
  char buffer[4096];
  size_t read = 0;
  const auto addLine = [this, &line] {
    // The file is opened in binary mode, so CR LF line ends arrive as they are and the CR has to
    // be dropped here.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    m_output.Add(SystemCodePageToString(line.data(), line.size()));
    line.clear();
  };
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (size_t i = 0; i < read; ++i) {
      if (buffer[i] == '\n') {
        addLine();
      } else {
        line.push_back(buffer[i]);
      }
    }
  }
  std::fclose(file);
  // A last line without a line break is still waiting at this point; a log that ends with one adds
  // no extra empty line.
  if (!line.empty()) {
    addLine();
  }
  m_output.Add(wxString());
  m_output.Add("End Of Log");
}

// The file is opened without asking for its creation, so a log that does not exist is reported as
// a failure and not made anew. Opening already empties it, and nothing is written before the
// close.
void TConsole::ClearLog() {
  // Truncating leaves the player's own stream where it is: it appends, so
  // its next line starts at the new end instead of behind a gap.
  const int fd = LogFileName.empty() ? -1 : open(LogFileName.fn_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    m_output.Add("Failed To Clear Log");
    return;
  }
  close(fd);
  m_output.Add("Log Cleared");
}

// Success shows in the game or in the view and adds no line; the output gets one only when a name
// or a switch word does not fit.
void TConsole::ExecuteShow() {
  const wxString* arguments = m_parse.arguments;
  TGScene* sceneControl = m_control.GetSceneControl();
  switch (m_parse.subCommand) {
    case TSub::kScene: {
      TNarravelleObject scene;
      if (FindNamed(arguments[0], kTableScenes, scene) && sceneControl != nullptr) {
        sceneControl->ShowScene(scene, false);
      }
      return;
    }
    case TSub::kCharacter: {
      TNarravelleObject character;
      if (!FindNamed(arguments[0], kTableCharacters, character)) {
        return;
      }
      // The scene comes from the running character, so one that is known by name but not running
      // changes nothing.
      const TGCharacter* running = m_control.GetCharacter(character);
      if (running != nullptr && sceneControl != nullptr) {
        sceneControl->ShowScene(running->GetLinkedObject(kCharacterFieldScene), false);
      }
      return;
    }
    case TSub::kObjectAnimation: {
      // Objects are searched in the current scene only. When nothing is found the message names
      // the animation, also if it was the object's name that did not fit.
      const TNarravelleObject scene = m_control.GetGame()->GetGameObject().GetLinkedObject(kGameFieldCurrentScene);
      const TNarravelleObject animation = FindObjectAnimationByName(scene, arguments[0], arguments[1]);
      if (animation.IsEmpty()) {
        NotFound(arguments[1]);
      } else {
        StartAnimationForOwner(animation, false);
      }
      return;
    }
    case TSub::kCharacterAnimation: {
      TNarravelleObject character;
      if (!FindNamed(arguments[0], kTableCharacters, character)) {
        return;
      }
      const TNarravelleObject animation = FindCharacterAnimationByName(character, arguments[1]);
      if (animation.IsEmpty()) {
        NotFound(arguments[1]);
      } else {
        StartAnimationForOwner(animation, false);
      }
      return;
    }
    case TSub::kTextures:
    case TSub::kAnimationDetails:
      if (m_parse.switchWord == TConsoleSwitch::kOn) {
        m_view = m_parse.subCommand == TSub::kTextures ? TConsoleView::kTextures : TConsoleView::kAnimationDetails;
      } else if (m_parse.switchWord == TConsoleSwitch::kOff) {
        // OFF returns to the result lines from whichever of the two views is showing.
        m_view = TConsoleView::kOutput;
      } else {
        m_output.Add("Invalid Command Value");
      }
      return;
    default:
      return;
  }
}

// CLEAR has just LOG and TRACE, so the other branch is the trace.
void TConsole::ExecuteClear() {
  if (m_parse.subCommand == TSub::kLog) {
    ClearLog();
  } else {
    ChangeTrace(false, m_parse.traceKind);
  }
}

// Does both ADD ITEM and REMOVE ITEM for the current character. An object that is not marked as an
// item counts as not found.
void TConsole::ExecuteItem(bool add) {
  const TNarravelleGame* game = m_control.GetGame();
  const TNarravelleObject item = game != nullptr ? FindItem(*game, m_parse.arguments[0]) : TNarravelleObject();
  if (item.IsEmpty()) {
    NotFound(m_parse.arguments[0]);
    return;
  }
  TGCharacter* character = m_control.GetCurrentCharacter();
  if (character == nullptr) {
    return;
  }
  TTCharacter owner(character);
  if (add) {
    // The result of the call decides the message, so adding an item the character already has is
    // reported and not treated as an error.
    m_output.Add(owner.AddItem(item, true) ? "Item Added" : "Item Already Exists");
  } else {
    m_output.Add(owner.RemoveItem(item) ? "Item Removed" : "Item Does Not Exist");
  }
}

// Stops a running action or animation given by name or by number. The name is tried first, so an
// action called "12" is found before the one with the id 12; the number counts only when no name
// fits.
void TConsole::ExecuteRemoveRunning() {
  const wxString& name = m_parse.arguments[0];
  int32_t id = 0;
  if (m_parse.subCommand == TSub::kAction) {
    TNarravelleObject action = FindRunningActionByName(name);
    if (action.IsEmpty() && ToDecimal(name, id)) {
      action = FindRunningActionById(id);
    }
    if (action.IsEmpty()) {
      NotFound(name);
      return;
    }
    StopAction(action, false);
    m_output.Add("Action Removed");
    return;
  }
  TNarravelleObject animation = FindRunningAnimationByName(name);
  if (animation.IsEmpty() && ToDecimal(name, id)) {
    animation = FindRunningAnimationByDataId(id);
  }
  // The record alone does not tell whether the animation is only preloaded, so its running
  // counterpart is fetched, and a missing one is reported like an unknown name.
  const TGAnimation* running = animation.IsEmpty() ? nullptr : FindRunningAnimation(animation);
  if (running == nullptr) {
    NotFound(name);
    return;
  }
  // A preloaded animation is unloaded instead of stopped, and the message tells which of the two
  // happened.
  if (running->IsPreloaded()) {
    UnloadAnimation(animation);
    m_output.Add("Animation Unloaded");
  } else {
    StopAnimation(animation);
    m_output.Add("Animation Stopped");
  }
}

// Runs the text behind EXEC as one piece of Lua. A script that fails ends as a line of output with
// the error text behind the message.
void TConsole::ExecuteScript() {
  wxString error;
  if (RunLuaChunk(m_parse.value, error)) {
    m_output.Add("Success Executing Script");
  } else {
    m_output.Add("Script Execution Failed:" + error);
  }
}
