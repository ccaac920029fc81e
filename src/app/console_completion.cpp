// The console's completion popup: which candidates the typed command offers
// for the word under the cursor, how typing filters them and how the chosen
// one goes into the line.
#include "app/console.h"
#include "data/narravelle_object.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/animation_listings.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"

#include <algorithm>
#include <initializer_list>

#include <SDL_keysym.h>

namespace {

using TCommand = TConsoleCommand;
using TSub = TConsoleSubCommand;

// The kinds of candidates, by the word's place in the command.
enum TKind : int32_t {
  kCommandWords = 0,
  kSubCommands = 1,
  kNoYes = 2,
  kFalseTrue = 3,
  kOffOn = 4,
  kCharacters = 5,
  // Offered after a scene name; the objects come from the scene named by the argument that
  // m_sceneArgument points at.
  kScenes = 6,
  kObjects = 7,
  // Scene objects that have at least one linked animation, taken from the current scene.
  kSceneObjects = 8,
  kAnimatedSceneObjects = 9,
  kConditions = 10,
  // Animations linked to the outfits of the character named in the first argument.
  kValues = 11,
  kAnimations = 12,
  kCharacterAnimations = 13,
  kObjectAnimations = 14,
  // Read from the objects table, like kObjects, and then narrowed by the item flag in
  // BuildCandidates.
  kActions = 15,
  kItems = 16,
  kRunningActions = 17,
  kRunningAnimations = 18,
  kOutfits = 20,
  kActionOrAnimation = 21,
  kLogOrTrace = 22,
  kPercentages = 23,
  kColours = 24,
  // The console font is given by number; nothing is offered.
  kFontNumber = 25,
};

// Appends without clearing, so a list can be put together from several calls, as SHOW does. The
// words keep the order written here. FilterCandidates takes one unbroken run of matches, so words
// that share a beginning must stand next to each other.
void AddWords(std::vector<wxString>& list, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    list.emplace_back(word);
  }
}

// The first object of that name in the scene's object list.
TNarravelleObject FindObjectInScene(const TNarravelleObject& scene, const wxString& name) {
  TObjectList objects;
  scene.GetSortedLinkedObjects(kSceneFieldObjects, objects);
  for (const auto& object : objects) {
    if (object->GetName() == name) {
      return *object;
    }
  }
  return TNarravelleObject();
}

// An empty text matches whatever the candidate is; a text longer than the candidate never does.
bool StartsWithNoCase(const wxString& candidate, const wxString& text) {
  return candidate.length() >= text.length() && candidate.Left(text.length()).IsSameAs(text, false);
}

}  // namespace

// Replaces m_candidates with the list for one kind. Fixed words are tried first and records
// second; a kind known to neither, such as kFontNumber, leaves the list empty. The match range and
// the selected row are not touched, so the callers follow up with ShowAllCandidates.
void TConsole::BuildCandidates(int32_t kind) {
  m_candidates.clear();
  // Returning here keeps fixed words out of the sort below. Sorted as text, the percentages would
  // run 0, 100, 20 instead of 0, 20, 40.
  if (AddFixedWords(kind)) {
    return;
  }
  std::vector<wxString>& list = m_candidates;
  TObjectList objects;
  if (!CollectCandidateRecords(kind, objects)) {
    return;
  }
  for (const auto& object : objects) {
    // Items share their table with the other objects, so the flag on each record decides.
    if (kind == kItems && !object->GetBool(kObjectFieldIsItem)) {
      continue;
    }
    if (kind == kAnimatedSceneObjects) {
      TObjectList animations;
      object->GetSortedLinkedObjects(kObjectFieldAnimations, animations);
      if (animations.empty()) {
        continue;
      }
    }
    list.push_back(object->GetName());
  }
  // By code points: upper-case names come first.
  std::sort(list.begin(), list.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
}

// Returns true when the kind is a fixed list, even if no word was added, as for a command without
// sub-commands. False sends BuildCandidates on to the records.
bool TConsole::AddFixedWords(int32_t kind) {
  std::vector<wxString>& list = m_candidates;
  switch (kind) {
    case kCommandWords:
      // Outside the output view SHOW is the one command offered.
      if (m_view == TConsoleView::kOutput) {
        AddWords(list, {"ADD", "CHANGE", "CLEAR", "EXEC", "HELP", "PRINT", "REMOVE", "SET", "SHOW"});
      } else {
        AddWords(list, {"SHOW"});
      }
      return true;
    case kSubCommands:
      // Depends on m_parse being up to date: UpdateCompletion parses the line before it builds
      // this list.
      switch (m_parse.command) {
        case TCommand::kChange:
          AddWords(list, {"CHARACTER", "SCENE"});
          break;
        case TCommand::kSet:
          AddWords(list, {"CHARACTERTOOBJECT", "CHARACTERTOSCENE", "CHARACTERTOSCENEOBJECT", "CONDITION",
                          "CONSOLEALPHA", "CONSOLEBGCOLOR", "CONSOLEBGALPHA", "CONSOLECOMMANDBGCOLOR",
                          "CONSOLECOMMANDBGALPHA", "CONSOLEFONT", "CONSOLETEXTWRAP", "OUTFIT", "TRACE", "VALUE"});
          break;
        case TCommand::kPrint:
          AddWords(list, {"ANIMATIONS", "ACTIONS", "CACHE", "CHARACTERS", "CONDITIONS", "LOG", "PRELOADEDANIMATIONS",
                          "SCENES", "SOUNDS", "TEXTURES", "VALUES"});
          break;
        case TCommand::kShow:
          AddWords(list, {"ANIMATIONDETAILS"});
          // The other views only switch back.
          if (m_view == TConsoleView::kOutput) {
            AddWords(list, {"CHARACTER", "CHARACTERANIMATION", "OBJECTANIMATION", "SCENE"});
          }
          AddWords(list, {"TEXTURES"});
          break;
        case TCommand::kClear:
          AddWords(list, {"LOG", "TRACE"});
          break;
        case TCommand::kAdd:
          AddWords(list, {"ITEM"});
          break;
        case TCommand::kRemove:
          AddWords(list, {"ACTION", "ANIMATION", "ITEM"});
          break;
        default:
          break;
      }
      return true;
    case kNoYes:
      AddWords(list, {"NO", "YES"});
      return true;
    case kFalseTrue:
      AddWords(list, {"FALSE", "TRUE"});
      return true;
    case kOffOn:
      AddWords(list, {"OFF", "ON"});
      return true;
    case kActionOrAnimation:
      AddWords(list, {"ACTION", "ANIMATION"});
      return true;
    case kLogOrTrace:
      AddWords(list, {"LOG", "TRACE"});
      return true;
    case kPercentages:
      AddWords(list, {"0", "20", "40", "60", "80", "100"});
      return true;
    case kColours:
      AddWords(list, {"BLACK", "BLUE", "CYAN", "GRAY", "GREEN", "DARKBLUE", "DARKGREEN", "DARKRED", "PURPLE", "RED",
                      "WHITE", "YELLOW"});
      return true;
    default:
      return false;
  }
}

// Fills objects with the records behind a kind and returns false for a kind that has none. A
// missing game, an unknown name or an empty scene still returns true with nothing added by the
// table and name lookups, so the popup just has no rows from them.
bool TConsole::CollectCandidateRecords(int32_t kind, TObjectList& objects) const {
  const TNarravelleGame* game = m_control.GetGame();
  const auto table = [&](int32_t tableId) {
    if (game != nullptr) {
      game->GetObjects(tableId, objects, false);
    }
  };
  // Looks up the record named by the first argument after the sub-command. Without a game or a
  // match the record should be tested with IsEmpty before its links are read.
  const auto named = [&](int32_t tableId) {
    TNarravelleObject record;
    if (game != nullptr) {
      game->GetObjectByName(m_parse.arguments[0], tableId, record);
    }
    return record;
  };
  const TNarravelleObject currentScene =
      game != nullptr ? game->GetGameObject().GetLinkedObject(kGameFieldCurrentScene) : TNarravelleObject();
  switch (kind) {
    case kCharacters:
      table(kTableCharacters);
      break;
    case kScenes:
      table(kTableScenes);
      break;
    case kObjects:
      table(kTableObjects);
      break;
    case kSceneObjects: {
      TNarravelleObject scene = currentScene;
      // The index is checked before it is used on m_parse.arguments; -1, set by
      // BuildCandidateKinds, means that no argument names a scene and the current one stays.
      if (m_sceneArgument >= 0 && m_sceneArgument <= 2) {
        // Dropping the current scene first means a mistyped scene name does not offer the objects
        // of the scene now running.
        scene = TNarravelleObject();
        if (game != nullptr) {
          game->GetObjectByName(m_parse.arguments[m_sceneArgument], kTableScenes, scene);
        }
      }
      if (!scene.IsEmpty()) {
        scene.GetSortedLinkedObjects(kSceneFieldObjects, objects);
      }
      break;
    }
    // Uses the current scene because kObjectAnimations, the next word of SHOW OBJECTANIMATION,
    // looks the chosen object up there too.
    case kAnimatedSceneObjects:
      if (!currentScene.IsEmpty()) {
        currentScene.GetSortedLinkedObjects(kSceneFieldObjects, objects);
      }
      break;
    case kConditions:
      table(kTableConditions);
      break;
    case kValues:
      table(kTableValues);
      break;
    case kAnimations:
      table(kTableAnimations);
      break;
    // Walks two levels, from the character to its outfits and from each outfit to its four
    // animation fields. The order of gathering does not matter, since BuildCandidates sorts the
    // names.
    case kCharacterAnimations: {
      const TNarravelleObject character = named(kTableCharacters);
      TObjectList outfits;
      if (!character.IsEmpty()) {
        character.GetSortedLinkedObjects(kCharacterFieldOutfits, outfits);
      }
      for (const auto& outfit : outfits) {
        for (const int32_t field : {kOutfitFieldRandomAnimations, kOutfitFieldStandingAnimations,
                                    kOutfitFieldTalkAnimations, kOutfitFieldWalkAnimations}) {
          TObjectList animations;
          outfit->GetSortedLinkedObjects(field, animations);
          for (const auto& animation : animations) {
            objects.Append(*animation);
          }
        }
      }
      break;
    }
    case kObjectAnimations:
      if (!currentScene.IsEmpty()) {
        const TNarravelleObject object = FindObjectInScene(currentScene, m_parse.arguments[0]);
        if (!object.IsEmpty()) {
          object.GetSortedLinkedObjects(kObjectFieldAnimations, objects);
        }
      }
      break;
    case kActions:
      table(kTableActions);
      break;
    case kItems:
      table(kTableObjects);
      break;
    case kRunningActions:
      ListRunningActions(objects);
      break;
    case kRunningAnimations:
      ListRunningAnimations(objects);
      break;
    case kOutfits: {
      const TNarravelleObject character = named(kTableCharacters);
      if (!character.IsEmpty()) {
        character.GetSortedLinkedObjects(kCharacterFieldOutfits, objects);
      }
      break;
    }
    default:
      return false;
  }
  return true;
}

// Lays out the kind of candidate for each word position: index 0 is the command, 1 the
// sub-command, and 2 onwards the arguments, so m_parse.arguments[0] belongs to index 2. For CHANGE
// SCENE the result is command words, sub-commands, scenes, scene objects. A position past the end
// offers nothing. Needs m_parse to be current.
void TConsole::BuildCandidateKinds() {
  // Reset on each call, so a scene argument from an earlier command cannot steer the next one.
  m_sceneArgument = -1;
  std::vector<int32_t> kinds{kCommandWords};
  const auto then = [&kinds](std::initializer_list<int32_t> more) { kinds.insert(kinds.end(), more); };
  const TSub sub = m_parse.subCommand;
  switch (m_parse.command) {
    case TCommand::kChange:
      then({kSubCommands});
      if (sub == TSub::kCharacter) {
        then({kCharacters});
      } else if (sub == TSub::kScene) {
        then({kScenes, kSceneObjects});
        // CHANGE SCENE has the scene as its first argument; SET CHARACTERTOSCENEOBJECT has the
        // character first, so its scene is argument 1.
        m_sceneArgument = 0;
      }
      break;
    case TCommand::kSet:
      then({kSubCommands});
      switch (sub) {
        case TSub::kCondition:
          then({kConditions, kFalseTrue});
          break;
        case TSub::kValue:
          then({kValues, kPercentages});
          break;
        case TSub::kConsoleAlpha:
        case TSub::kConsoleBgAlpha:
        case TSub::kConsoleCommandBgAlpha:
          then({kPercentages});
          break;
        case TSub::kCharacterToObject:
          then({kCharacters, kObjects});
          break;
        case TSub::kCharacterToScene:
          then({kCharacters, kScenes});
          break;
        case TSub::kCharacterToSceneObject:
          then({kCharacters, kScenes, kSceneObjects});
          m_sceneArgument = 1;
          break;
        case TSub::kOutfit:
          then({kCharacters, kOutfits});
          break;
        case TSub::kTrace:
          then({kActionOrAnimation, kOffOn});
          break;
        case TSub::kConsoleTextWrap:
          then({kOffOn});
          break;
        case TSub::kConsoleFont:
          then({kFontNumber});
          break;
        case TSub::kConsoleBgColor:
        case TSub::kConsoleCommandBgColor:
          then({kColours});
          break;
        default:
          break;
      }
      break;
    case TCommand::kPrint:
      then({kSubCommands});
      break;
    case TCommand::kShow:
      then({kSubCommands});
      switch (sub) {
        case TSub::kCharacterAnimation:
          then({kCharacters, kCharacterAnimations});
          break;
        case TSub::kObjectAnimation:
          then({kAnimatedSceneObjects, kObjectAnimations});
          break;
        case TSub::kScene:
          then({kScenes});
          break;
        case TSub::kCharacter:
          then({kCharacters});
          break;
        case TSub::kTextures:
        case TSub::kAnimationDetails:
          then({kOffOn});
          break;
        default:
          break;
      }
      break;
    case TCommand::kClear:
      // CLEAR has no sub-command list of its own: LOG or TRACE, and after
      // TRACE what to stop tracing.
      then({kLogOrTrace});
      if (sub == TSub::kTrace) {
        then({kActionOrAnimation});
      }
      break;
    case TCommand::kAdd:
      then({kSubCommands, kItems});
      break;
    case TCommand::kRemove:
      then({kSubCommands});
      if (sub == TSub::kItem) {
        then({kItems});
      } else if (sub == TSub::kAction) {
        then({kRunningActions});
      } else if (sub == TSub::kAnimation) {
        then({kRunningAnimations});
      }
      break;
    default:
      break;
  }
  m_candidateKinds = std::move(kinds);
}

// Finds the word the cursor stands in or directly behind, with its position, its text without
// quotes and the range to replace. In SET VALUE "Old key" 20 with the cursor after Old, at 14, the
// result is position 2, start 10, end 19 and text Old key: the blank at 14 follows a d, so it does
// not close the quoted word.
TConsole::TWord TConsole::FindArgumentAtCursor() const {
  TWord word;
  const wxString& line = m_commandLine;
  const int32_t length = int32_t(line.length());
  // Clamped so that the scan below cannot read outside the line.
  const int32_t cursor = std::clamp(m_cursor, 0, length);
  // A quoted word is closed by a quote after its opening one, and only when
  // a blank or the line's end follows that quote.
  const auto closesQuote = [&line, length](int32_t start, int32_t at) {
    return at > start && at < length && line[size_t(at)] == '"' && (at + 1 == length || line[size_t(at + 1)] == ' ');
  };
  bool quoted = false;
  // Looks only at characters before the cursor. A cursor right in front of a word therefore counts
  // as being outside it, and a chosen candidate is inserted there rather than replacing that word.
  for (int32_t i = 0; i < cursor; ++i) {
    const wxUniChar c = line[size_t(i)];
    if (!word.inside) {
      if (c != ' ') {
        word.inside = true;
        word.start = i;
        quoted = c == '"';
      }
    } else if (c == ' ' && (!quoted || closesQuote(word.start, i - 1))) {
      word.inside = false;
      // Counted on leaving a word, so several blanks in a row advance the position once.
      ++word.position;
    }
  }
  if (!word.inside) {
    // A new word begins at the cursor; the blanks around it stay.
    word.start = word.end = cursor;
    return word;
  }
  // The word runs on to its closing blank, or for a quoted word to its
  // closing quote, which may be the character just before the cursor.
  int32_t close = quoted ? std::max(cursor - 1, word.start + 1) : cursor;
  while (close < length && (quoted ? !closesQuote(word.start, close) : line[size_t(close)] != ' ')) {
    ++close;
  }
  const int32_t textStart = word.start + (quoted ? 1 : 0);
  word.text = line.Mid(size_t(textStart), size_t(std::max(close - textStart, 0)));
  // The text after the word, from its closing blank on, is kept as it is
  // when a candidate replaces the word.
  word.end = quoted ? std::min(close + 1, length) : close;
  return word;
}

// Makes the whole list the match range and selects its first row; called after BuildCandidates.
void TConsole::ShowAllCandidates() {
  m_matchCount = int32_t(m_candidates.size());
  m_firstMatch = 0;
  m_selectedRow = 0;
}

void TConsole::DropCandidates() {
  m_candidates.clear();
  m_matchCount = 0;
  m_firstMatch = 0;
}

void TConsole::OfferCommandWords() {
  m_candidateArgument = 0;
  BuildCandidates(kCommandWords);
  ShowAllCandidates();
}

// Runs after a key was handled. A blank that ends a word, or deleting the last character, builds a
// new list for the word position; other edits just filter the list already there. A blank typed
// inside quotes does not start a word, so it filters too.
void TConsole::UpdateCompletion(int32_t key, bool changed, bool insertedBlank, bool accept) {
  const TWord word = FindArgumentAtCursor();
  const bool newWord = !word.inside && insertedBlank;
  if (newWord) {
    m_takePopupX = true;
  } else if (changed && word.position != m_candidateArgument) {
    // The edit moved to another word, so the old list no longer fits it. This comes before
    // accepting, which then finds no match and leaves the line as it is.
    DropCandidates();
  }
  if (accept) {
    AcceptCandidate(word);
    return;
  }
  const bool emptied = changed && m_commandLine.empty() && (key == SDLK_BACKSPACE || key == SDLK_DELETE);
  if (newWord || emptied) {
    if (emptied) {
      m_takePopupX = true;
    }
    // The order matters: the kinds are chosen from the parsed command, and the list is chosen from
    // the kinds.
    ParseCommandWord();
    BuildCandidateKinds();
    m_candidateArgument = word.position;
    // After PRINT LOG and a blank the position is 2 but there are just two kinds, so the popup has
    // nothing to offer.
    if (size_t(word.position) < m_candidateKinds.size()) {
      BuildCandidates(m_candidateKinds[size_t(word.position)]);
      ShowAllCandidates();
    } else {
      DropCandidates();
    }
  } else if (changed) {
    FilterCandidates(word.text);
  }
}

// Narrows the view by moving m_firstMatch and m_matchCount and leaves m_candidates whole, so
// deleting a letter can widen the matches again. With the output view's command words, C gives
// first match 1 and count 2, CHANGE and CLEAR.
void TConsole::FilterCandidates(const wxString& text) {
  m_firstMatch = 0;
  const int32_t count = int32_t(m_candidates.size());
  if (text.empty()) {
    m_matchCount = count;
    return;
  }
  int32_t first = 0;
  while (first < count && !StartsWithNoCase(m_candidates[size_t(first)], text)) {
    ++first;
  }
  int32_t end = first;
  while (end < count && StartsWithNoCase(m_candidates[size_t(end)], text)) {
    ++end;
  }
  m_firstMatch = first < count ? first : 0;
  m_matchCount = end - first;
  m_selectedRow = 0;
  // Nothing is left to complete.
  if (m_matchCount == 1 && m_candidates[size_t(first)].IsSameAs(text, false)) {
    m_matchCount = 0;
  }
}

// Replaces the range found by FindArgumentAtCursor with the selected candidate, so word must
// describe the line as it is now. Without a match the popup closes and the line stays unchanged.
void TConsole::AcceptCandidate(const TWord& word) {
  // The selected row counts from the first match, not from the start of the list: with C typed,
  // row 1 is index 2, CLEAR.
  const size_t index = size_t(m_firstMatch + m_selectedRow);
  if (m_matchCount == 0 || index >= m_candidates.size()) {
    ClosePopup();
    return;
  }
  wxString candidate = m_candidates[index];
  // A name with a blank needs quotes, or FindArgumentAtCursor would read it as several words.
  if (candidate.Find(' ') != wxNOT_FOUND) {
    candidate = "\"" + candidate + "\"";
  }
  m_commandLine = m_commandLine.Left(size_t(word.start)) + candidate + m_commandLine.Mid(size_t(word.end));
  // Puts the cursor right behind the inserted text. For SET VALUE ol, accepting Old key replaces
  // 10 to 12 with nine characters, quotes included, and the cursor lands at 19. No blank is added;
  // typing one brings up the next list.
  m_cursor = word.start + int32_t(candidate.length());
  ClosePopup();
}
