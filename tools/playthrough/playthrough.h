#pragma once

#include "data/geometry.h"
#include "picture_compare.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TGameControl;
class TManualClock;
class TSoundAudiere;
class TTempDir;
class wxString;

// What a run is given.
struct TPlaythroughOptions {
  std::string game;
  // The committed reference screenshots.
  std::string referenceDirectory;
  // Screenshots, difference pictures and the states of the steps go here.
  std::string outputDirectory;
  // A stand-in for the Steam client library, put beside the player; none
  // when empty.
  std::string steamLibrary;
  // The output directory of an earlier run: the states and screenshots of
  // this run must match it.
  std::string earlierRun;
  // Writes the screenshots as the new references instead of comparing.
  bool updateReferences = false;
  // The player's per-user directory below the data directory (company and
  // title of the game), where the run puts its own "config.ini".
  std::string userDirectory;
  // The lines of that "config.ini".
  std::string config;
};

class TPlaythrough;

// One step: it pushes a user's input, runs frames until its condition holds
// and checks what the game shows.
struct TPlaythroughStep {
  std::string name;
  std::function<void(TPlaythrough&)> run;
};

// The player in this process on a fixed clock: its real start-up, the main
// loop's frame without the sleep and its shut-down. Every buffer swap
// advances the clock by kFrameMs and renders as much sound on the loopback
// device, so that nested frame loops (transitions, the loading screen) go on
// as well. A step fails on its first failed check; the run stops there.
class TPlaythrough {
 public:
  static constexpr int32_t kFrameMs = 20;
  static constexpr int32_t kSampleRate = 44100;

  explicit TPlaythrough(TPlaythroughOptions options);
  ~TPlaythrough();
  TPlaythrough(const TPlaythrough&) = delete;
  TPlaythrough& operator=(const TPlaythrough&) = delete;

  // Starts the player, runs the steps, shuts it down and runs the checks
  // after the end; prints each step's outcome. True when all passed.
  bool Run(const std::vector<TPlaythroughStep>& steps, const std::function<void(TPlaythrough&)>& afterEnd);

  // --- For the steps ---
  TGameControl& Control();
  TSoundAudiere& Sound() { return *m_sound; }
  // The player's per-user directory, with a trailing "/".
  std::string UserDirectory() const;
  std::string WorkingDirectory() const;

  // Input as SDL delivers it to the main loop.
  void PushMove(const TPoint& point);
  // A left click comes later than a double click after the last one: frames
  // run until the double-click time has passed.
  void PushClick(const TPoint& point, int button = 1);
  void PushWheel(bool up, const TPoint& point);
  void PushKey(int key, uint16_t character = 0);
  // Types the text (ASCII) and presses Return.
  void TypeLine(const std::string& text);

  // Runs frames until the condition holds, at most limit; a failed check
  // when it does not. False also when the main loop left.
  bool RunUntil(const std::string& what, int32_t limit, const std::function<bool()>& condition);
  // Runs count frames, each checked with the condition when one is given
  // (frames stop at the first that breaks it).
  bool RunFrames(int32_t count, const std::function<bool()>& during = nullptr);
  // Runs one frame; true when the main loop leaves after it.
  bool RunFrameExpectingLeave();

  // A check of the step: false records the failure.
  bool Check(bool passed, const std::string& what);
  template <typename T>
  bool CheckEqual(const T& actual, const T& expected, const std::string& what);
  bool Failed() const { return !m_failures.empty(); }

  // A value the next run must see alike at this step.
  void Record(const std::string& key, const std::string& value);
  // An error-level log line this step expects (a part of its text).
  void ExpectError(const std::string& part) { m_expectedErrors.push_back(part); }
  // Lines of the player's log written during this step.
  const std::vector<std::string>& StepLog();
  bool StepLogContains(const std::string& part);

  // Takes the next complete frame (the preloader idle) and compares it with
  // the reference of that name.
  void Screenshot(const std::string& name);

  // The Lua value of the expression as tostring gives it; "error" when it
  // cannot be evaluated.
  std::string LuaValue(const std::string& expression);
  // Samples of the loopback device louder than a whisper, since the step
  // began.
  int64_t AudibleSamples() const { return m_audibleSamples; }
  // Frames of a video shown since the step began.
  int32_t VideoFrames() const { return m_videoFrames; }
  // Refreshes of a video since the step began: the video player's clock
  // asked for the next picture, shown or, when late, dropped.
  int32_t VideoRefreshes() const { return m_videoRefreshes; }
  // The frames the step has run.
  int32_t StepFrames() const { return m_stepFrames; }

  // Called by the player's swap.
  void OnSwap();

 private:
  bool Start();
  void PrepareEnvironment();
  void BeginStep();
  void EndStep(const std::string& name);
  void ReadLog();
  bool CompareStates();
  void CompareScreenshot(const std::string& name, const TRgbPicture& shot);

  TPlaythroughOptions m_options;
  std::unique_ptr<TTempDir> m_root;
  std::unique_ptr<TManualClock> m_clock;
  TSoundAudiere* m_sound = nullptr;
  struct TLoop;
  std::unique_ptr<TLoop> m_loop;
  bool m_started = false;
  bool m_left = false;
  bool m_swapped = false;
  // The game's time of the last left click pushed.
  bool m_leftClicked = false;
  int64_t m_lastLeftClick = 0;

  std::vector<std::string> m_failures;
  std::vector<std::string> m_expectedErrors;
  std::vector<std::string> m_states;
  std::vector<std::string> m_stepLog;
  size_t m_logOffset = 0;
  std::string m_logRest;
  int64_t m_audibleSamples = 0;
  int32_t m_stepFrames = 0;
  int32_t m_videoFrames = 0;
  int32_t m_videoRefreshes = 0;
  std::vector<int16_t> m_samples;
  bool m_screenshotWanted = false;
  TRgbPicture m_screenshot;
  std::string m_stepName;
};

std::string ToStdString(const wxString& text);

template <typename T>
bool TPlaythrough::CheckEqual(const T& actual, const T& expected, const std::string& what) {
  if (actual == expected) {
    return true;
  }
  std::string message = what + ": got ";
  if constexpr (std::is_convertible_v<T, std::string>) {
    message.append("\"").append(actual).append("\", expected \"").append(expected).append("\"");
  } else {
    message += std::to_string(actual) + ", expected " + std::to_string(expected);
  }
  return Check(false, message);
}
