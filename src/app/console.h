// The debug console for a game's authors (TConsole) and the words of a parsed console line.
#pragma once

#include "data/stopwatch.h"

#include <cstdint>
#include <deque>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class TFontManager;
class TGameControlInterface;
class TGraphicsInterface;
class TNarravelleObject;
class TObjectList;

// The words of a parsed console line. Unknown is 0 throughout, so a line
// that was not parsed names no command.
enum class TConsoleCommand : int32_t { kUnknown, kChange, kSet, kPrint, kShow, kClear, kAdd, kRemove, kExec, kHelp };

enum class TConsoleSubCommand : int32_t {
  kUnknown,
  kCharacter,
  kScene,
  kCondition,
  kValue,
  kCharacterToObject,
  kCharacterToScene,
  kCharacterToSceneObject,
  kOutfit,
  kTrace,
  kConsoleAlpha,
  kConsoleBgAlpha,
  kConsoleCommandBgAlpha,
  kConsoleFont,
  kConsoleBgColor,
  kConsoleCommandBgColor,
  kConsoleTextWrap,
  kAnimations,
  kPreloadedAnimations,
  kActions,
  kCache,
  kLog,
  kTextures,
  kSounds,
  kConditions,
  kValues,
  kScenes,
  kCharacters,
  kObjectAnimation,
  kCharacterAnimation,
  kAnimationDetails,
  kItem,
  kAction,
  kAnimation,
};

enum class TConsoleSwitch : int32_t { kUnknown, kTrue, kFalse, kOn, kOff };

enum class TConsoleTraceKind : int32_t { kUnknown, kAll, kPicture, kAnimation, kAction };

// What the area below the command line shows.
enum class TConsoleView : int32_t { kOutput = 0, kTextures = 1, kAnimationDetails = 2 };

// The parse of one command line: the words, up to three names, the value
// (a number, colour or alpha, or the Lua text of EXEC) and whether text was
// left over.
struct TConsoleParse {
  TConsoleCommand command = TConsoleCommand::kUnknown;
  TConsoleSubCommand subCommand = TConsoleSubCommand::kUnknown;
  TConsoleSwitch switchWord = TConsoleSwitch::kUnknown;
  TConsoleTraceKind traceKind = TConsoleTraceKind::kUnknown;
  wxString arguments[3];
  wxString value;
  bool tooManyArguments = false;
};

// The debug console for a game's authors: TAB opens it in a game that is not
// packed; while open it takes every key, edits one command line with a
// history, runs the line against the running game and keeps the result lines
// for drawing. It never logs and never stops the game: every failure is a
// result line. Embedded in the game control, which it reaches through its
// interface; main thread only.
class TConsole {
 public:
  // Most command lines the history keeps.
  static constexpr size_t kHistorySize = 25;

  explicit TConsole(TGameControlInterface& control);
  ~TConsole();
  TConsole(const TConsole&) = delete;
  TConsole& operator=(const TConsole&) = delete;

  // At every game start: wider games get wider margins (20 from a width of
  // 800, 30 from 1024); the popup rows follow.
  void InitLayout();
  // character: the key's character (raised by 10000 for a release when not
  // 0); key: the key symbol (raised by 10000 for a release); modifiers: the
  // window system's modifier bits. True when the console took the key: every
  // key while it is open, TAB to open it in a game that is not packed.
  bool HandleKey(int32_t character, int32_t key, int32_t modifiers);
  // Draws the open console over the game.
  void Draw();
  // Splits the command line into the parse, leaving the line itself as it is.
  void ParseCommandWord();
  // Runs the parse against the game; its result lines replace the output and
  // are wrapped to the screen while text wrap is on.
  void ExecuteCommand();
  // An empty command line with the cursor at its start and no parse.
  void Reset();
  // The most rows the completion popup shows below the command line in the
  // console font, at least 1.
  void UpdatePopupRows();

  bool IsOpen() const { return m_open; }
  const wxString& GetCommandLine() const { return m_commandLine; }
  // Replaces the line being edited, the cursor going to its end.
  void SetCommandLine(const wxString& line);
  int32_t GetCursor() const { return m_cursor; }
  const wxArrayString& GetOutput() const { return m_output; }
  int32_t GetOutputPage() const { return m_outputPage; }
  const std::deque<wxString>& GetHistory() const { return m_history; }
  const TConsoleParse& GetParse() const { return m_parse; }
  TConsoleView GetView() const { return m_view; }
  int32_t GetViewIndex() const { return m_viewIndex; }
  int32_t GetScroll() const { return m_scroll; }
  bool IsCursorShown() const { return m_cursorShown; }

  bool IsTextWrapped() const { return m_textWrap; }
  int32_t GetFont() const { return m_font; }
  float GetTextAlpha() const { return m_textAlpha; }
  float GetBackgroundAlpha() const { return m_backgroundAlpha; }
  float GetCommandBackgroundAlpha() const { return m_commandBackgroundAlpha; }
  // Colours as the renderer takes them: red in the low byte.
  uint32_t GetBackgroundColour() const { return m_backgroundColour; }
  uint32_t GetCommandBackgroundColour() const { return m_commandBackgroundColour; }
  int32_t GetLeftMargin() const { return m_leftMargin; }
  int32_t GetTopMargin() const { return m_topMargin; }
  int32_t GetPopupRows() const { return m_popupRows; }
  // The number of completion candidates that fit the word under the cursor;
  // the popup shows while it is not 0.
  int32_t GetMatchCount() const { return m_matchCount; }
  // The candidates the popup shows: those from the first match on, as many
  // as the match count says.
  const std::vector<wxString>& GetCandidates() const { return m_candidates; }
  int32_t GetFirstMatch() const { return m_firstMatch; }
  int32_t GetSelectedRow() const { return m_selectedRow; }
  // Screen x of the popup's left edge.
  int32_t GetPopupX() const { return m_popupX; }

 private:
  // Executes the line (Return without popup): the output, the history, a
  // fresh line.
  void ExecuteLine();
  // Alt+Up (back) and Alt+Down: the history entry next to the position
  // becomes the line, wrapping round at either end.
  void StepHistory(bool back);
  // Ctrl+Home, Ctrl+End, Page Up and Page Down in the output or the view.
  void ShowFirstPage();
  void ShowLastPage();
  void ShowPreviousPage();
  void ShowNextPage();
  void ClosePopup() { m_matchCount = 0; }
  // The parts of the drawing: the command line, the area below it in the
  // current view, and the popup. h is the line height, at least 1.
  void DrawCommandLine(TFontManager& fonts, TGraphicsInterface& graphics, int32_t width, int32_t h);
  void DrawOutput(TFontManager& fonts, TGraphicsInterface& graphics, int32_t width, int32_t height, int32_t h);
  void DrawTextureView(TFontManager& fonts, TGraphicsInterface& graphics, int32_t h);
  void DrawAnimationView(TFontManager& fonts, int32_t h);
  void DrawPopup(TFontManager& fonts, TGraphicsInterface& graphics, int32_t h);
  // The word under the cursor: how many complete words come before it,
  // where it starts (at its opening quote) and where the text after it
  // begins, its text (without quotes), and whether the cursor is inside it.
  struct TWord {
    int32_t position = 0;
    int32_t start = 0;
    int32_t end = 0;
    wxString text;
    bool inside = false;
  };
  TWord FindArgumentAtCursor() const;
  // Fills the candidates of one kind.
  void BuildCandidates(int32_t kind);
  // The fixed words of a kind (command words, sub-commands, yes and no, ...);
  // false for a kind that offers names of records.
  bool AddFixedWords(int32_t kind);
  // The records whose names a kind offers; false for a kind without any.
  bool CollectCandidateRecords(int32_t kind, TObjectList& objects) const;
  // One candidate kind per word position of the parsed command.
  void BuildCandidateKinds();
  // The popup shows the command words at once.
  void OfferCommandWords();
  // After every key of the open console: which word the cursor is in, and
  // whether the popup closes, is filled anew, is filtered or its selected
  // candidate goes into the line.
  void UpdateCompletion(int32_t key, bool changed, bool insertedBlank, bool accept);
  // The run of candidates that begin with the text, case ignored.
  void FilterCandidates(const wxString& text);
  // Puts the selected candidate in place of the word and the cursor after
  // it. The text after the word stays exactly as it was, with no blank
  // added or taken away, so that a word completed in the middle of a line
  // does not join or split its neighbours.
  void AcceptCandidate(const TWord& word);
  void ShowAllCandidates();
  void DropCandidates();

  // The commands of ExecuteCommand, one per command word.
  void ExecuteChange();
  void ExecuteSet();
  void ExecuteSetCharacterPlace();
  void ExecuteConsoleSetting();
  void ExecutePrint();
  void ExecuteShow();
  void ExecuteClear();
  void ExecuteItem(bool add);
  void ExecuteRemoveRunning();
  void ExecuteScript();
  void ChangeTrace(bool add, TConsoleTraceKind kind);
  void PrintLog();
  void ClearLog();
  // Looks the name up in the table; "Object %s Not Found" when it is not
  // there.
  bool FindNamed(const wxString& name, int32_t tableId, TNarravelleObject& out);
  void NotFound(const wxString& name);

  TGameControlInterface& m_control;
  std::deque<wxString> m_history;
  // Index of the history entry the history keys step from; the size of the
  // history (after the newest) before any line was executed.
  size_t m_historyPosition = 0;
  int32_t m_outputPage = 0;
  wxArrayString m_output;
  bool m_open = false;
  wxString m_commandLine;
  TConsoleParse m_parse;
  int32_t m_cursor = 0;
  int32_t m_scroll = 0;
  TStopwatch m_blinkStopwatch;
  bool m_cursorShown = true;
  bool m_textWrap = true;
  int32_t m_font = 0;
  float m_textAlpha = 1.0f;
  float m_backgroundAlpha = 0.6f;
  float m_commandBackgroundAlpha = 0.7f;
  uint32_t m_backgroundColour = 0x00FF0000;
  uint32_t m_commandBackgroundColour = 0x00A00000;
  int32_t m_leftMargin = 10;
  int32_t m_topMargin = 10;
  TConsoleView m_view = TConsoleView::kOutput;
  int32_t m_viewIndex = 0;
  // The completion state: the word position the candidates were built for,
  // the argument naming the scene whose objects are offered (-1 the current
  // scene), one candidate kind per word position, the candidates, and the
  // run of them that fits the typed word.
  int32_t m_candidateArgument = 0;
  int32_t m_sceneArgument = -1;
  std::vector<int32_t> m_candidateKinds;
  std::vector<wxString> m_candidates;
  int32_t m_matchCount = 0;
  int32_t m_firstMatch = 0;
  int32_t m_selectedRow = 0;
  int32_t m_popupX = 0;
  bool m_takePopupX = true;
  int32_t m_popupRows = 1;
};

// The console's HELP text, one entry per output line.
const wxArrayString& GetConsoleHelpLines();
// The size of the running animations' textures as the console's memory line
// shows it: bytes up to 9999, MB (rounded down) from 10000000, KB between.
wxString FormatConsoleMemorySize(int64_t bytes);
// The line that ends the animation listings and the animation-details view.
wxString ConsoleAnimationMemoryLine();
