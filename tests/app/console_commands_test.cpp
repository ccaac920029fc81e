// The console's command language and its commands against a small game:
// parsing, the order of errors, the result lines and what each command
// changes.
#include "app/console.h"
#include "app/console_fixture.h"
#include "app/player.h"
#include "data/trace_flags.h"
#include "graphics/font.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/running_animations.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

using TCommand = TConsoleCommand;
using TSub = TConsoleSubCommand;

// A typed line and the exact lines it must print. An empty output demands that the command prints
// nothing, not that the output is ignored.
struct TStep {
  const char* line;
  std::vector<std::string> output;
};

// The Hall with the Door and the Lamp, the empty scene Cellar, the menu scene
// Options, the Hero standing in the Hall in his outfit Plain with a second
// outfit Travel, the Guard with the outfit Coat, the item Key, the plain
// condition "Door Open", the combined condition Both and the value Count.
class ConsoleCommands : public ConsoleFixture {
 protected:
  ConsoleCommands()
      : hall(build.Scene("Hall")),
        door(build.Object(hall, "Door")),
        lamp(build.Object(hall, "Lamp")),
        cellar(build.Scene("Cellar")),
        options(build.Scene("Options")),
        heroRow(build.Character("Hero")),
        guard(build.Character("Guard")),
        travel(Outfit(heroRow, "Travel")),
        coat(Outfit(guard, "Coat")),
        key(build.Object(hall, "Key")),
        doorOpen(build.Condition(hall, "Door Open", false)),
        both(build.CombinedCondition(hall, "Both", doorOpen, doorOpen, 0)),
        count(build.Value(hall, "Count", 5)) {
    // The two positions differ from each other and from the Hero's start, so a test can tell from
    // his position which object he was set to.
    door.SetPoint(kObjectFieldPosition, TPoint(20, 150), kSetModeQuiet);
    lamp.SetPoint(kObjectFieldPosition, TPoint(100, 160), kSetModeQuiet);
    // Options gets an object so that its menu flag is the only reason to refuse it. Cellar stays
    // empty to bring out the refusal of scenes without objects.
    build.Object(options, "Slot");
    options.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
    // Key is an item and Door is not, which is what ADD ITEM tells apart.
    key.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
    build.GameRecord().SetLink(kGameFieldCurrentScene, hall, false);
    build.GameRecord().SetLink(kGameFieldCurrentCharacter, heroRow, false);
    auto character = std::make_unique<THCharacter>(heroRow, hall);
    // Taken before the move, after which the unique_ptr here is null. The controller owns the
    // character from then on.
    hero = character.get();
    Control().AddCharacter(std::move(character));
    hero->ApplyData();
    // (5, 5) is away from both objects, so a command that fails must leave him at exactly this
    // point.
    hero->PlaceInScene(hall, TPoint(5, 5), 270);
    Control().SetCurrentCharacter(hero);
  }
  // Running actions and animations are kept outside the fixture. They are cleared here, before the
  // members and the base fixture with the game go away, so that none is carried into the next
  // test.
  ~ConsoleCommands() override {
    ClearRunningActions();
    ClearRunningAnimations();
  }

  // Creates the row inside the character's own outfit list. That link is what SET OUTFIT checks,
  // so Coat, made for the Guard, is refused for the Hero.
  TNarravelleObject Outfit(const TNarravelleObject& character, const wxString& name) {
    TNarravelleObject outfit = game.Game().CreateObject(kTableOutfits, character, kCharacterFieldOutfits);
    outfit.SetName(name);
    return outfit;
  }
  // Runs all steps on the same game, so a step sees what earlier ones changed and the order of the
  // list matters. The trace names the line that failed.
  void RunSteps(const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
      SCOPED_TRACE(step.line);
      EXPECT_EQ(Run(wxString::FromUTF8(step.line)), step.output);
    }
  }

  // The order matters: members are initialised as declared, and hall must exist before the rows
  // placed in it, the two characters before their outfits, and doorOpen before both.
  TNarravelleObject hall, door, lamp, cellar, options, heroRow, guard, travel, coat, key, doorOpen, both, count;
  // Not owned. It stays usable as long as the controller keeps the character.
  TGCharacter* hero = nullptr;
};

// Gives a global as text: the number 1 reads as "1", and a value that is neither text nor number
// reads as "nil". The text is copied before the pop, because Lua may free the string once it is
// off the stack.
std::string LuaGlobal(const char* name) {
  lua_State* state = GetLuaState();
  lua_getglobal(state, name);
  const char* text = lua_tostring(state, -1);
  std::string value = text != nullptr ? text : "nil";
  lua_pop(state, 1);
  return value;
}

// Names the log file while alive; the name before comes back.
class TLogFileName {
 public:
  // The initialiser saves the old name before the body replaces it.
  explicit TLogFileName(const std::string& path) : m_previous(LogFileName) {
    LogFileName = wxString::FromUTF8(path.c_str());
  }
  ~TLogFileName() { LogFileName = m_previous; }

 private:
  wxString m_previous;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

// Checks the parse alone. The names in the lines need no objects behind them, because looking them
// up comes later, when a command runs.
TEST_F(ConsoleFixture, LinesSplitIntoWordsNamesAndValues) {
  const struct {
    const char* line;
    TCommand command;
    TSub subCommand;
    // Three entries in each case, with empty text for places the command does not use.
    std::vector<std::string> arguments;
    // The raw text of a number, a colour or a script. It is not checked at this stage, so quotes
    // around a colour are still there.
    const char* value;
    // kUnknown stands both for a missing word and for one that was not recognised. The command
    // decides later whether that is an error.
    TConsoleSwitch switchWord;
    TConsoleTraceKind traceKind;
    // Set when text is left over after the last word the command takes.
    bool tooMany;
  } cases[] = {
      // Words ignore case, names keep theirs.
      {"set condition Door true",
       TCommand::kSet,
       TSub::kCondition,
       {"Door", "", ""},
       "",
       TConsoleSwitch::kTrue,
       TConsoleTraceKind::kUnknown,
       false},
      {"SET CONDITION \"Door Open\" TRUE",
       TCommand::kSet,
       TSub::kCondition,
       {"Door Open", "", ""},
       "",
       TConsoleSwitch::kTrue,
       TConsoleTraceKind::kUnknown,
       false},
      // An unclosed quote takes the rest of the line.
      {"SET CONDITION \"Door Open TRUE",
       TCommand::kSet,
       TSub::kCondition,
       {"Door Open TRUE", "", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      // A quote that ends the line closes the name.
      {"CHANGE SCENE Hall \"Old Door\"",
       TCommand::kChange,
       TSub::kScene,
       {"Hall", "Old Door", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      // A quote inside a name that is not followed by a blank stays.
      {"SET CHARACTERTOSCENEOBJECT \"a\"b\" Hall  \t Lamp",
       TCommand::kSet,
       TSub::kCharacterToSceneObject,
       {"a\"b", "Hall", "Lamp"},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      {" \tset value Count -3",
       TCommand::kSet,
       TSub::kValue,
       {"Count", "", ""},
       "-3",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      {"SET TRACE picture off",
       TCommand::kSet,
       TSub::kTrace,
       {"", "", ""},
       "",
       TConsoleSwitch::kOff,
       TConsoleTraceKind::kPicture,
       false},
      {"SET CONSOLEBGCOLOR \"red\"",
       TCommand::kSet,
       TSub::kConsoleBgColor,
       {"", "", ""},
       "\"red\"",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      // EXEC keeps its text as typed after the leading white space.
      {"exec  print(\"a  b\", 'c')  ",
       TCommand::kExec,
       TSub::kUnknown,
       {"", "", ""},
       "print(\"a  b\", 'c')  ",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      // Only the space splits words.
      {"PRINT\tLOG",
       TCommand::kUnknown,
       TSub::kUnknown,
       {"", "", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      {"HELP x",
       TCommand::kHelp,
       TSub::kUnknown,
       {"", "", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       true},
      {"PRINT LOG now",
       TCommand::kPrint,
       TSub::kLog,
       {"", "", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       true},
      {"REMOVE SOMETHING",
       TCommand::kRemove,
       TSub::kUnknown,
       {"", "", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
      {"",
       TCommand::kUnknown,
       TSub::kUnknown,
       {"", "", ""},
       "",
       TConsoleSwitch::kUnknown,
       TConsoleTraceKind::kUnknown,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Kept for the last check of the loop: parsing must leave the stored command line as it was
    // typed.
    const wxString line = wxString::FromUTF8(c.line);
    Console().SetCommandLine(line);
    Console().ParseCommandWord();
    const TConsoleParse& parse = Console().GetParse();
    EXPECT_EQ(parse.command, c.command);
    EXPECT_EQ(parse.subCommand, c.subCommand);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(parse.arguments[i].ToStdString(), c.arguments[i]);
    }
    EXPECT_EQ(parse.value.ToStdString(), c.value);
    EXPECT_EQ(parse.switchWord, c.switchWord);
    EXPECT_EQ(parse.traceKind, c.traceKind);
    EXPECT_EQ(parse.tooManyArguments, c.tooMany);
    EXPECT_EQ(Console().GetCommandLine(), line);
  }
}

// Left-over text is reported first, then an unknown command word, then an unknown second word. ADD
// and REMOVE differ from PRINT and SHOW in that last case: they print nothing.
TEST_F(ConsoleCommands, ErrorsFollowTheirOrder) {
  RunSteps({
      {"HELP x", {"Too Many Arguments"}},
      // Left-over text wins even over an unknown command word.
      {"FLY away", {"Too Many Arguments"}},
      {"FLY", {"Invalid Command"}},
      {"", {"Invalid Command"}},
      {"PRINT", {"Invalid Command Argument"}},
      {"SHOW EVERYTHING", {"Invalid Command Argument"}},
      {"ADD", {}},
      {"REMOVE DOOR", {}},
      {"SET CONDITION \"Door Open\" TRUE now", {"Too Many Arguments"}},
  });
  // The refused line was complete apart from its extra word, so this shows that the error came
  // before the change.
  EXPECT_FALSE(doorOpen.GetBool(kConditionFieldValue));
}

// The whole list is compared, blank lines between the groups and at the end included. Adding,
// removing or moving a help line means changing this list too.
TEST_F(ConsoleFixture, HelpListsEveryCommand) {
  const std::vector<std::string> golden = {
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
  EXPECT_EQ(Run("help"), golden);
}

// Object names must match in case, though command words need not: "count" is not found while
// "Count" is. A value must be a whole number that fits an int, with an optional sign, so 7.5,
// 99999999999 and a missing number are all refused.
TEST_F(ConsoleCommands, ValuesAndConditionsChangeOnlyToANewValue) {
  RunSteps({
      {"SET VALUE Count 5", {"Value Not Changed"}},
      {"SET VALUE Count 7", {"Value Changed"}},
      {"SET VALUE Count 7.5", {"Invalid Command Value"}},
      {"SET VALUE Count 99999999999", {"Invalid Command Value"}},
      {"SET VALUE Count", {"Invalid Command Value"}},
      {"SET VALUE count 1", {"Object count Not Found"}},
      {"SET VALUE Count +8", {"Value Changed"}},
      {"set condition \"door open\" true", {"Object door open Not Found"}},
      {"SET CONDITION \"Door Open TRUE", {"Invalid Command Argument"}},
      {"SET CONDITION \"Door Open\" ON", {"Invalid Command Argument"}},
      {"SET CONDITION \"Door Open\" TRUE", {"Condition Changed"}},
      {"SET CONDITION \"Door Open\" true", {"Condition Not Changed"}},
      // A combined condition cannot be set.
      {"SET CONDITION Both FALSE", {"Condition Not Changed"}},
  });
  // The accepted steps lead from 5 over 7 to 8. Any other number means that a refused line changed
  // the value.
  EXPECT_EQ(count.GetInt(kValueFieldValue), 8);
  EXPECT_TRUE(doorOpen.GetBool(kConditionFieldValue));
}

TEST_F(ConsoleCommands, ConsoleSettingsTakeOnlyFittingValues) {
  struct TLook {
    float text, background, commandBackground;
    uint32_t backgroundColour, commandColour;
    bool wrap;
    // Compares all six members, the floats exactly, so an alpha of 10 has to arrive as the very
    // float written 0.1f.
    bool operator==(const TLook&) const = default;
  };
  // Takes all settings at once, so a command that changes a second setting by mistake fails too.
  const auto look = [this] {
    const TConsole& console = Console();
    return TLook{
        console.GetTextAlpha(),        console.GetBackgroundAlpha(),         console.GetCommandBackgroundAlpha(),
        console.GetBackgroundColour(), console.GetCommandBackgroundColour(), console.IsTextWrapped()};
  };
  // The starting look. Stored colours have red in the lowest byte, the reverse of the typed order,
  // so 0xFF0000 is blue here and typing ff0000 stores 0x0000FF.
  EXPECT_TRUE(look() == (TLook{1.0f, 0.6f, 0.7f, 0xFF0000, 0xA00000, true}));
  const struct {
    const char* line;
    std::vector<std::string> output;
    // The whole look after the step. It builds on the step before, so a refused line repeats the
    // previous look, and inserting a step may change the rows that follow.
    TLook after;
  } steps[] = {
      {"SET CONSOLEALPHA 5", {"Invalid Command Value"}, {1.0f, 0.6f, 0.7f, 0xFF0000, 0xA00000, true}},
      {"SET CONSOLEALPHA 10", {}, {0.1f, 0.6f, 0.7f, 0xFF0000, 0xA00000, true}},
      {"SET CONSOLEALPHA 101", {"Invalid Command Value"}, {0.1f, 0.6f, 0.7f, 0xFF0000, 0xA00000, true}},
      {"SET CONSOLEBGALPHA 0", {}, {0.1f, 0.0f, 0.7f, 0xFF0000, 0xA00000, true}},
      {"SET CONSOLECOMMANDBGALPHA 100", {}, {0.1f, 0.0f, 1.0f, 0xFF0000, 0xA00000, true}},
      {"SET CONSOLECOMMANDBGALPHA -1", {"Invalid Command Value"}, {0.1f, 0.0f, 1.0f, 0xFF0000, 0xA00000, true}},
      {"SET CONSOLEBGCOLOR ff0000", {}, {0.1f, 0.0f, 1.0f, 0x0000FF, 0xA00000, true}},
      {"SET CONSOLEBGCOLOR orange", {"Invalid Command Value"}, {0.1f, 0.0f, 1.0f, 0x0000FF, 0xA00000, true}},
      {"SET CONSOLEBGCOLOR 1000000", {"Invalid Command Value"}, {0.1f, 0.0f, 1.0f, 0x0000FF, 0xA00000, true}},
      {"SET CONSOLEBGCOLOR DarkGreen", {}, {0.1f, 0.0f, 1.0f, 0x008000, 0xA00000, true}},
      {"SET CONSOLECOMMANDBGCOLOR red", {}, {0.1f, 0.0f, 1.0f, 0x008000, 0x0000FF, true}},
      {"SET CONSOLECOMMANDBGCOLOR 0x0000Ff", {}, {0.1f, 0.0f, 1.0f, 0x008000, 0xFF0000, true}},
      {"SET CONSOLECOMMANDBGCOLOR 0x", {"Invalid Command Value"}, {0.1f, 0.0f, 1.0f, 0x008000, 0xFF0000, true}},
      {"SET CONSOLETEXTWRAP OFF", {}, {0.1f, 0.0f, 1.0f, 0x008000, 0xFF0000, false}},
      {"SET CONSOLETEXTWRAP MAYBE", {"Invalid Command Argument"}, {0.1f, 0.0f, 1.0f, 0x008000, 0xFF0000, false}},
      // Without fonts there is no font to choose.
      {"SET CONSOLEFONT 1", {"Invalid Command Value"}, {0.1f, 0.0f, 1.0f, 0x008000, 0xFF0000, false}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(Run(step.line), step.output);
    EXPECT_TRUE(look() == step.after);
  }
}

// Typed font numbers start at 1 and stored ones at 0. With a single font, 2 is refused and 1
// selects index 0.
TEST_F(ConsoleCommands, TheConsoleFontSetsThePopupRows) {
  build.BitmapFont("Small", "ab", 4, 6, 0xFFFFFF);
  // Has to follow the building of the font, or there would be none to choose.
  game.LoadFonts();
  RunSteps({{"SET CONSOLEFONT 2", {"Invalid Command Value"}}, {"SET CONSOLEFONT 1", {}}});
  EXPECT_EQ(Console().GetFont(), 0);
  // (200 - 3 * 6 - 10) / 6 rows fit below the command line.
  EXPECT_EQ(Console().GetPopupRows(), 28);
}

// Each kind has its own bit. Clearing PICTURE takes 7 to 3, so it is 4; switching ACTION off takes
// 7 to 5, so it is 2; ANIMATION is the remaining 1. Switching a kind on or off leaves the other
// bits alone, and ALL covers the three together.
TEST_F(ConsoleCommands, TraceWordsAddAndClearFlags) {
  const struct {
    const char* line;
    const char* output;
    // The flags after the step, carried over from the one before. Refused words must leave them at
    // 5.
    int32_t flags;
  } steps[] = {
      {"SET TRACE ALL ON", "Trace Added", 7},
      {"CLEAR TRACE PICTURE", "Trace Cleared", 3},
      {"SET TRACE PICTURE ON", "Trace Added", 7},
      {"SET TRACE ACTION OFF", "Trace Cleared", 5},
      {"SET TRACE ANIMATION MAYBE", "Invalid Command Argument", 5},
      {"SET TRACE EVERYTHING ON", "Invalid Command Argument", 5},
      {"CLEAR TRACE", "Invalid Command Argument", 5},
      {"CLEAR TRACE ALL", "Trace Cleared", 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(Run(step.line), std::vector<std::string>{step.output});
    EXPECT_EQ(GetTraceFlags(), step.flags);
  }
}

// The first list holds only commands that must fail. Names are looked up from left to right, so
// Nobody is reported before a second name is tried, and a scene is checked for being playable and
// for having objects before anyone is moved.
TEST_F(ConsoleCommands, CharactersScenesAndOutfitsAreFoundBeforeAnythingChanges) {
  RunSteps({
      {"CHANGE CHARACTER Nobody", {"Object Nobody Not Found"}},
      {"SET CHARACTERTOSCENE Nobody Options", {"Object Nobody Not Found"}},
      {"SET CHARACTERTOSCENE Hero Nowhere", {"Object Nowhere Not Found"}},
      {"SET CHARACTERTOSCENE Hero Options", {"Scene Is Not A Playable Scene"}},
      {"SET CHARACTERTOSCENE Hero Cellar", {"Scene Has No Objects"}},
      {"SET CHARACTERTOSCENEOBJECT Hero Cellar Door", {"Object Door Not Found"}},
      {"SET CHARACTERTOOBJECT Hero Window", {"Object Window Not Found"}},
      {"CHANGE SCENE Cellar", {"The Scene Cellar Has No Objects"}},
      {"CHANGE SCENE Hall Window", {"Object Window Not Found"}},
      {"SHOW SCENE Nowhere", {"Object Nowhere Not Found"}},
      {"SHOW CHARACTER Nobody", {"Object Nobody Not Found"}},
      {"SHOW CHARACTERANIMATION Nobody Wave", {"Object Nobody Not Found"}},
      {"SHOW CHARACTERANIMATION Hero Wave", {"Object Wave Not Found"}},
      {"SHOW OBJECTANIMATION Door Swing", {"Object Swing Not Found"}},
      {"SET OUTFIT Hero Cape", {"Object Cape Not Found"}},
      {"SET OUTFIT Hero Coat", {"Outfit Does Not Belong To Character"}},
  });
  EXPECT_TRUE(Control().changes.empty());
  EXPECT_EQ(hero->GetPoint(kCharacterFieldPosition), TPoint(5, 5));
  // Coat exists but is the Guard's. The last step of the list must not have linked it to the Hero.
  EXPECT_NE(heroRow.GetLinkedObject(kCharacterFieldOutfit), coat);

  // The same kinds of command with fitting names, to show that the refusals above came from the
  // names and not from the commands.
  RunSteps({
      {"CHANGE CHARACTER Guard", {"Current Character Changed"}},
      {"SET OUTFIT Hero Travel", {"Outfit Changed"}},
      {"SET CHARACTERTOSCENEOBJECT Hero Hall Lamp", {"Character Set To Object"}},
  });
  // Exactly one entry: changing an outfit or moving the Hero must not count as a change of the
  // current character.
  EXPECT_EQ(Control().changes, std::vector<std::string>{"Guard"});
  EXPECT_EQ(heroRow.GetLinkedObject(kCharacterFieldOutfit), travel);
  EXPECT_EQ(hero->GetPoint(kCharacterFieldPosition), TPoint(100, 160));
  // No scene is typed here, so the Door is found by its name alone.
  RunSteps({{"SET CHARACTERTOOBJECT Hero Door", {"Character Set To Object"}}});
  EXPECT_EQ(hero->GetPoint(kCharacterFieldPosition), TPoint(20, 150));
}

// Door exists but is not flagged as an item, so the lookup does not find it. The current character
// is the Hero, hence the checks on his row.
TEST_F(ConsoleCommands, ItemsGoToAndComeFromTheCurrentCharacter) {
  RunSteps({
      {"ADD ITEM Door", {"Object Door Not Found"}},
      {"ADD ITEM Key", {"Item Added"}},
      {"ADD ITEM Key", {"Item Already Exists"}},
  });
  TObjectList items;
  heroRow.GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
  // Stops the test on a wrong count, since the next line reads the first entry. One entry also
  // shows that the second ADD ITEM made no duplicate.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], key);
  RunSteps({
      {"REMOVE ITEM Key", {"Item Removed"}},
      {"REMOVE ITEM Key", {"Item Does Not Exist"}},
  });
  // The call returns false when nothing is linked.
  EXPECT_FALSE(heroRow.GetLinkedObjects(kCharacterFieldItems, kSortStored, items));
}

// Sets up a clash: the second action is named with the first one's id as text. If that id were 7,
// "REMOVE ACTION 7" would fit both, and the name has to win. Once the named action is gone, the
// same line reaches the first action by its id, and the third time nothing is left to find.
TEST_F(ConsoleCommands, RemoveActionTriesTheNameBeforeTheActiveId) {
  TNarravelleObject waiting = build.Action(hall, "waiting");
  // A long wait keeps the action running until the test removes it.
  build.Part(waiting, kPartWait, {.int1 = 100000});
  const THAction* first = StartAction(waiting);
  ASSERT_NE(first, nullptr);
  // This is the id of the running action, not that of the row it was started from.
  const wxString id = wxString::Format("%d", first->GetId().objectId);
  TNarravelleObject named = build.Action(hall, id);
  build.Part(named, kPartWait, {.int1 = 100000});
  ASSERT_NE(StartAction(named), nullptr);

  EXPECT_EQ(Run("REMOVE ACTION " + id), std::vector<std::string>{"Action Removed"});
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"waiting"});
  // Clears away the stopped action before the same line is typed again, so that only the other one
  // can answer.
  RemoveStoppedActions();
  EXPECT_EQ(Run("REMOVE ACTION " + id), std::vector<std::string>{"Action Removed"});
  EXPECT_TRUE(RunningActionNames().empty());
  RemoveStoppedActions();
  EXPECT_EQ(Run("REMOVE ACTION " + id), std::vector<std::string>{"Object " + id.ToStdString() + " Not Found"});
}

TEST_F(ConsoleCommands, RemoveAnimationStopsOrUnloadsByNameOrDataId) {
  // Earlier animations make the data ids differ from the running rows' ids.
  for (const char* name : {"one", "two", "three"}) {
    build.Animation(door, kObjectFieldAnimations, name, {0xFF}, 4, 4);
  }
  const TNarravelleObject swing = build.Animation(door, kObjectFieldAnimations, "Swing", {0xFF, 0xFF00}, 4, 4);
  const TNarravelleObject glow = build.Animation(lamp, kObjectFieldAnimations, "Glow", {0xFF}, 4, 4);
  // Swing is started while Glow is only loaded, which gives the two answers of the command: a
  // running animation is stopped, a loaded one is unloaded.
  ASSERT_NE(StartAnimation(swing, nullptr, false, 100), nullptr);
  PreloadAnimation(glow);
  // Checks the test's own premise. If both ids were equal, removing by number could not show which
  // of them the command uses.
  ASSERT_NE(FindRunningAnimation(swing)->GetId().objectId, swing.GetId().objectId);
  const std::string swingId = std::to_string(swing.GetId().objectId);

  // A step keeps only a pointer to its line. The joined text is a temporary that lives until the
  // RunSteps call ends, so this list must not be moved into a variable.
  RunSteps({
      {("REMOVE ANIMATION " + swingId).c_str(), {"Animation Stopped"}},
      {"REMOVE ANIMATION Swing", {"Object Swing Not Found"}},
      {"REMOVE ANIMATION Glow", {"Animation Unloaded"}},
      {"REMOVE ANIMATION Glow", {"Object Glow Not Found"}},
  });
  EXPECT_FALSE(IsAnimationRunning(swing));
  EXPECT_EQ(FindRunningAnimation(glow), nullptr);
}

// The base fixture has nothing running, so the memory line must appear with 0 even after the
// notice that there are no animations.
TEST_F(ConsoleFixture, AnimationsListEndsWithTheMemoryLine) {
  EXPECT_EQ(Run("PRINT ANIMATIONS"),
            (std::vector<std::string>{"No Animations Running", "",
                                      "Total size of all active animations in graphics memory: 0 Bytes"}));
  EXPECT_EQ(Run("PRINT ACTIONS"), std::vector<std::string>{"No actions running"});
  // The unit changes at round decimal numbers, but the division is by 1024 and rounds down. 9999
  // stays in bytes, 10000 / 1024 gives 9 KB, 9999999 / 1024 gives 9765 KB, and 10000000 / 1048576
  // gives 9 MB.
  const struct {
    int64_t bytes;
    const char* text;
  } sizes[] = {
      {9999, "9999 Bytes"}, {10000, "9 KB"},    {50000, "48 KB"},
      {9999999, "9765 KB"}, {10000000, "9 MB"}, {12345678, "11 MB"},
  };
  for (const auto& size : sizes) {
    EXPECT_EQ(FormatConsoleMemorySize(size.bytes), size.text);
  }
}

TEST_F(ConsoleCommands, ExecRunsLuaAndLogsNothing) {
  // Must come before the first EXEC, which needs a Lua state to run in.
  game.StartScripts();
  TLogCapture log;
  // Lua names a piece of code after its own text, which is why each error message repeats the
  // typed script. Errors go to the console as result lines and must not reach the log as well.
  RunSteps({
      {"EXEC x = 1", {"Success Executing Script"}},
      {"EXEC text = \"a  'b'\"", {"Success Executing Script"}},
      {"EXEC x =", {"Script Execution Failed:[string \"x =\"]:1: unexpected symbol near '<eof>'"}},
      {"EXEC error('stop')", {"Script Execution Failed:[string \"error('stop')\"]:1: stop"}},
  });
  // Still 1 after the failed "x =", since a line that does not compile runs nothing. The globals
  // also show that state is kept from one EXEC to the next.
  EXPECT_EQ(LuaGlobal("x"), "1");
  EXPECT_EQ(LuaGlobal("text"), "a  'b'");
  EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(ConsoleCommands, PrintLogShowsTheLogFileWrappedToTheScreen) {
  {
    // Lives only in this block, after which the old name returns. Both commands must fail on a
    // file that does not exist.
    TLogFileName missing(game.Directory().File("missing.log"));
    RunSteps({{"PRINT LOG", {"Failed To Open Log"}}, {"CLEAR LOG", {"Failed To Clear Log"}}});
  }
  // Forty words of two letters. At 4 pixels a letter the 80 letters alone take 320, more than the
  // 310 allowed below, so the line has to be wrapped.
  std::string longLine;
  for (int32_t i = 0; i < 40; ++i) {
    longLine += i == 0 ? "ab" : " ab";
  }
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is printed. It mixes both kinds of line end and leaves the last line without one.
  std::ofstream(game.Directory().File("messages.log"), std::ios::binary) << "first\nsecond line\r\n"
                                                                         << longLine << "\nno line end";
  TLogFileName named(game.Directory().File("messages.log"));
  // Without wrapping, the long line has to come out in one piece.
  Run("SET CONSOLETEXTWRAP OFF");
  RunSteps({{"PRINT LOG", {"Log Output:", "first", "second line", longLine, "no line end", "", "End Of Log"}}});

  build.BitmapFont("Small", "ab", 4, 6, 0xFFFFFF);
  game.LoadFonts();
  Run("SET CONSOLETEXTWRAP ON");
  const std::vector<std::string> wrapped = Run("PRINT LOG");
  // The unwrapped output has 7 lines, so more than 7 proves that the long line was split. It also
  // keeps the subtraction in the loop below from going under zero.
  ASSERT_GT(wrapped.size(), 7u);
  std::string joined;
  // Skips the heading and the two short lines in front, and "no line end", the blank line and the
  // end mark behind, leaving just the pieces of the long line.
  for (size_t i = 3; i < wrapped.size() - 3; ++i) {
    // The game is 320 wide, and 10 pixels go to the margin.
    EXPECT_LE(game.Control().GetFontManager()->GetTextSize(wxString(wrapped[i])).width, 320 - 10);
    // A break takes the place of one blank, so putting a blank between the pieces must give back
    // the original.
    joined += (i == 3 ? "" : " ") + wrapped[i];
  }
  EXPECT_EQ(joined, longLine);
  EXPECT_EQ(wrapped.back(), "End Of Log");
}

// The player keeps its log open while the console empties the file by name. If the player's stream
// went on from its old position, the 38 bytes before it would come back as zeros in front of the
// next line.
TEST_F(ConsoleCommands, ClearLogLeavesNoGapBeforeThePlayersNextLines) {
  const std::string path = game.Directory().File("messages.log");
  TLogFileName named(path);
  FILE* log = OpenLogFile(wxString::FromUTF8(path.c_str()));
  ASSERT_NE(log, nullptr);
  std::fputs("a line written before\nand another one\n", log);
  // Pushes the text into the file before the clear. Left in the buffer, it would be written
  // afterwards and the file would not stay empty.
  std::fflush(log);
  // Run with the stream still open, which is the situation during play.
  EXPECT_EQ(Run("CLEAR LOG"), std::vector<std::string>{"Log Cleared"});
  EXPECT_EQ(ReadFile(path), "");
  std::fputs("after\n", log);
  std::fflush(log);
  std::fclose(log);
  // The exact comparison would also show zero bytes in front of the text.
  EXPECT_EQ(ReadFile(path), "after\n");
}

TEST_F(ConsoleCommands, SceneCommandsShowTheScene) {
  // Cellar is empty in the fixture, and CHANGE SCENE refuses a scene without objects.
  build.Object(cellar, "Stairs");
  RunSteps({{"SHOW SCENE Cellar", {}}});
  EXPECT_EQ(build.GameRecord().GetLinkedObject(kGameFieldCurrentScene), cellar);
  RunSteps({{"SHOW CHARACTER Hero", {}}});
  // SHOW SCENE moved only the view. The Hero had stayed in the Hall, so showing him leads back
  // there.
  EXPECT_EQ(build.GameRecord().GetLinkedObject(kGameFieldCurrentScene), hall);
  RunSteps({{"CHANGE SCENE Cellar Stairs", {}}});
  EXPECT_EQ(build.GameRecord().GetLinkedObject(kGameFieldCurrentScene), cellar);
  // Unlike SHOW SCENE, CHANGE SCENE takes the character along.
  EXPECT_EQ(hero->GetLinkedObject(kCharacterFieldScene), cellar);
}

// A width from 800 gives margins of 20 and one from 1024 gives 30. A narrower game leaves the
// margins as they are: the first two cases show the starting 10, while the last one keeps the 30
// of the case before. The order of the cases is therefore part of the test.
TEST_F(ConsoleFixture, MarginsWidenForWideGamesAtEveryGameStart) {
  const struct {
    int32_t width;
    int32_t margin;
  } cases[] = {{640, 10}, {799, 10}, {800, 20}, {1023, 20}, {1024, 30}, {640, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    build.GameRecord().SetPoint(kGameFieldResolution, TPoint(c.width, 480), kSetModeQuiet);
    Console().InitLayout();
    EXPECT_EQ(Console().GetLeftMargin(), c.margin);
    EXPECT_EQ(Console().GetTopMargin(), c.margin);
  }
}

TEST_F(ConsoleFixture, AGameStartLaysTheConsoleOut) {
  TNarravelleObject record = build.GameRecord();
  record.SetPoint(kGameFieldResolution, TPoint(1024, 768), kSetModeQuiet);
  const TNarravelleObject hall = build.Scene("Hall");
  const TNarravelleObject door = build.Object(hall, "Door");
  TNarravelleObject hero = build.Character("Hero");
  // Gives the game start a character, a place for him and a scene to begin in.
  hero.SetLink(kCharacterFieldStartObject, door, false);
  record.SetLink(kGameFieldFirstCharacter, hero, false);
  record.SetLink(kGameFieldStartScene, hall, false);
  ASSERT_TRUE(Control().InitGameState());
  // The test does not call InitLayout itself, so a margin of 30 for the width of 1024 shows that
  // the game start did.
  EXPECT_EQ(Console().GetLeftMargin(), 30);
}

TEST_F(ConsoleFixture, ThePlainDemosLampHasAConditionAndAValueToSet) {
  // Makes the demo's directory current while this object lives, so that the bare file name below
  // is found.
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  ASSERT_TRUE(game.LoadProject("demo.ned"));
  // The second TRUE changes nothing because the first one already did, and "Looks 0" changes
  // nothing because the value starts at 0.
  const struct {
    const char* line;
    const char* output;
  } steps[] = {
      {"SET CONDITION \"Lamp seen\" TRUE", "Condition Changed"},
      {"SET CONDITION \"Lamp seen\" TRUE", "Condition Not Changed"},
      {"SET VALUE Looks 0", "Value Not Changed"},
      {"SET VALUE Looks 3", "Value Changed"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(Run(step.line), std::vector<std::string>{step.output});
  }
}

TEST_F(ConsoleFixture, ThePlainDemosSecondFontChangesTheConsolesLook) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  ASSERT_TRUE(game.LoadProject("demo.ned"));
  game.LoadFonts();
  Console().InitLayout();
  TFontManager& fonts = *Control().GetFontManager();
  // The test needs a second font to switch to, so fewer than two end it here.
  ASSERT_GE(fonts.GetFontCount(), 2);
  // Works out the expected rows: the height less three lines and the top margin, divided by the
  // line height and rounded down. It has a side effect, as it leaves the measured font selected in
  // the shared font manager.
  const auto rowsIn = [&](int32_t index) {
    fonts.SelectFontByIndex(index);
    const int32_t h = fonts.GetLineHeight();
    const int32_t height = build.GameRecord().GetPoint(kGameFieldResolution).y;
    return (height - 3 * h - Console().GetTopMargin()) / h;
  };
  const int32_t first = rowsIn(0);
  const int32_t second = rowsIn(1);
  // With equal numbers the checks below would pass even if the font did not change.
  ASSERT_NE(first, second);
  // The second font is still selected in the manager at this point. The console must go by its own
  // font, which is still the first.
  EXPECT_EQ(Console().GetPopupRows(), first);
  EXPECT_TRUE(Run("SET CONSOLEFONT 2").empty());
  EXPECT_EQ(Console().GetFont(), 1);
  EXPECT_EQ(Console().GetPopupRows(), second);
  // Going back must restore the first number, so the rows depend on the font now chosen and not on
  // earlier ones.
  EXPECT_TRUE(Run("SET CONSOLEFONT 1").empty());
  EXPECT_EQ(Console().GetPopupRows(), first);
}
