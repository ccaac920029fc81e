/*
 * Runs the real player inside this process and drives it with pushed SDL events. Run sets up a
 * temporary home, starts the player and plays the steps in order; a step pushes input and then
 * runs frames. Each buffer swap comes back to OnSwap through g_run, and outside videos it is what
 * moves the game's clock and renders the sound, so waiting means running frames. Failed checks
 * collect in m_failures and end the run after the current step, but the shut-down and the writing
 * of the states still take place.
 */
#include "playthrough.h"

#include "app/game_control.h"
#include "app/input_translator.h"
#include "app/master_control.h"
#include "app/player.h"
#include "data/stopwatch.h"
#include "graphics/graphics_interface.h"
#include "graphics/graphics_ogl.h"
#include "graphics/picture_mem.h"
#include "graphics/preload_queue.h"
#include "mmedialib/movie_ffmpeg.h"
#include "mmedialib/sound_audiere.h"
#include "platform/game_path.h"
#include "script/lua_glue.h"
#include "support/manual_clock.h"
#include "support/test_environment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL.h>
#include <libxml/parser.h>
#include <lua.hpp>
#include <unistd.h>
#include <wx/filefn.h>

namespace fs = std::filesystem;

namespace {

// Every run draws the same random numbers.
constexpr unsigned kRandomSeed = 20240613;
// A sample this loud is heard (of 32767).
constexpr int kAudibleLevel = 200;
// The SDL event queue holds 128 events; typing pauses for a frame well before.
constexpr size_t kKeysPerFrame = 20;

// The swap function is a plain function without an object, so it finds the playthrough here. That
// allows one running playthrough at a time: Start sets the pointer, Run and the destructor clear
// it.
TPlaythrough* g_run = nullptr;

void SwapThroughPlaythrough() {
  if (g_run != nullptr) {
    g_run->OnSwap();
  } else {
    SDL_GL_SwapBuffers();
  }
}

// The X server's own input for the window: the pointer of the shared display
// entering or moving, the keyboard focus passing to another window (which
// pauses the game's sound). The game must see only the steps' input, so
// these are dropped; SDL filters only the window's events, never pushed ones.
int DropWindowInput(const SDL_Event* event) {
  switch (event->type) {
    case SDL_ACTIVEEVENT:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return 0;
    default:
      return 1;
  }
}

// An event that finds the queue full is lost and only reported on stderr, without failing the
// step, so callers that push many events must run frames in between.
void PushEvent(SDL_Event& event) {
  if (SDL_PushEvent(&event) != 0) {
    fprintf(stderr, "playthrough: SDL's event queue is full\n");
  }
}

bool IsErrorLine(const std::string& line) {
  // The log's lines start with the time, then the level for errors and
  // warnings.
  const size_t at = line.find("Error: ");
  // The level has to begin within the first 13 characters. In "12:34:56: Error: x" it is found at
  // 10 and counts; a message that merely quotes "Error: " further along does not.
  return at != std::string::npos && at <= 12;
}

// A file that cannot be opened gives an empty text, so CompareStates then meets "(nothing)" in
// place of the first earlier state.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string ToStdString(const wxString& text) { return std::string(text.utf8_str()); }

// Wrapping the main loop's state keeps its header out of playthrough.h. The unique_ptr needs the
// complete type to delete it, so the constructor and destructor are defined below this point.
struct TPlaythrough::TLoop {
  TMainLoop loop;
};

TPlaythrough::TPlaythrough(TPlaythroughOptions options) : m_options(std::move(options)) {}

TPlaythrough::~TPlaythrough() {
  if (g_run == this) {
    g_run = nullptr;
  }
}

TGameControl& TPlaythrough::Control() { return *GetGameControl(); }

// Valid only after PrepareEnvironment has made m_root. The path lies below the directory that
// XDG_DATA_HOME names.
std::string TPlaythrough::UserDirectory() const { return m_root->File("home/data/" + m_options.userDirectory) + "/"; }

std::string TPlaythrough::WorkingDirectory() const { return m_root->File("work"); }

// Has to run before SDL and the player start, because they take their directories and the audio
// driver from the environment set here.
void TPlaythrough::PrepareEnvironment() {
  m_root = std::make_unique<TTempDir>();
  const std::string home = m_root->File("home");
  for (const std::string& dir : {home + "/data", home + "/config", home + "/runtime", m_root->File("tmp"),
                                 WorkingDirectory(), UserDirectory()}) {
    fs::create_directories(dir);
  }
  // The XDG rules demand that the runtime directory be accessible to its owner alone.
  fs::permissions(home + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
  setenv("TMPDIR", m_root->File("tmp").c_str(), 1);
  // Videos play their sound through SDL, which must not reach a real device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // player starts.
  std::ofstream(UserDirectory() + "config.ini") << m_options.config;
  if (!m_options.steamLibrary.empty()) {
    std::error_code error;
    // The error_code form turns a failed copy into a failed check instead of an exception.
    fs::copy_file(m_options.steamLibrary, WorkingDirectory() + "/libsteam_api.so", error);
    if (error) {
      Check(false, "copying the Steam library " + m_options.steamLibrary + ": " + error.message());
    }
  }
  if (chdir(WorkingDirectory().c_str()) != 0) {
    Check(false, "entering the working directory " + WorkingDirectory());
  }
}

// The clock, g_run, the swap function and the sound maker must be in place before InitPlayer,
// because start-up already swaps buffers and OnSwap uses m_clock without testing it. A false
// result has always recorded its reason as a failure.
bool TPlaythrough::Start() {
  m_clock = std::make_unique<TManualClock>();
  g_run = this;
  SetSwapFunction(&SwapThroughPlaythrough);
  SetSoundSystemMaker([this]() -> std::unique_ptr<TSoundInterface> {
    auto sound = std::make_unique<TSoundAudiere>([] { return TAudioDevice::OpenLoopback(kSampleRate); });
    // The player owns the sound system; this pointer only borrows it, and Run clears it after the
    // shut-down.
    m_sound = sound.get();
    return sound;
  });
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    return Check(false, std::string("SDL could not start: ") + SDL_GetError());
  }
  // Set after SDL_Init, because SDL 1.2 starts its event loop without a filter.
  SDL_SetEventFilter(DropWindowInput);
  // The window keeps the focus a video asks for at each refresh (it would
  // pause the game's sound without), whichever window of the display has it.
  SetVideoFocusQuery([this] {
    ++m_videoRefreshes;
    return true;
  });
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 50);
  // The strings own the text that argv points into, so both vectors must live until InitPlayer
  // returns. The null pointer ends the list as it does for main.
  std::vector<std::string> args = {"nrplayer", "-w", "-ll", "info", m_options.game};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  TSize window(640, 480);
  TSize game(640, 480);
  m_loop = std::make_unique<TLoop>();
  // Set before InitPlayer, so that Run reads the log and shuts the player down even when the start
  // fails half-way.
  m_started = true;
  if (!InitPlayer(window, game, int(args.size()), argv.data())) {
    return Check(false, "the player did not start on " + m_options.game);
  }
  m_loop->loop.gameSize = game;
  if (m_sound == nullptr || m_sound->GetDevice() == nullptr) {
    return Check(false, "OpenAL Soft's loopback device did not open");
  }
  return true;
}

void TPlaythrough::OnSwap() {
  // Making the running game's project seeds the C library's generator from
  // the wall clock's seconds; that happens during start-up before the first
  // frame is shown, and the game draws nothing random before it. From here
  // on every run draws the same numbers.
  if (!m_swapped) {
    m_swapped = true;
    std::srand(kRandomSeed);
  }
  // The frame is read before the swap, since the back buffer's contents are undefined after it.
  // While the preloader is busy or the picture has another format, the wish stays set and the next
  // swap tries again.
  if (m_screenshotWanted) {
    TGraphicsInterface* graphics = GetGraphicsInterface();
    TPictureMEM frame;
    if (graphics != nullptr && graphics->GetPreloadQueue()->IsIdle() && graphics->TakeScreenshot(frame) &&
        frame.GetBytesPerPixel() == 3) {
      m_screenshot.width = frame.GetBufferWidth();
      m_screenshot.height = frame.GetBufferHeight();
      m_screenshot.pixels.resize(size_t(m_screenshot.width) * size_t(m_screenshot.height) * 3);
      const size_t row = size_t(m_screenshot.width) * 3;
      for (int32_t y = 0; y < m_screenshot.height; ++y) {
        // Copying row by row packs the picture without gaps, as WriteRgbPng's size check demands.
        std::memcpy(&m_screenshot.pixels[row * size_t(y)], frame.GetRow(y), row);
      }
      m_screenshotWanted = false;
    }
  }
  // A video is paced by the wall clock and drops late pictures, so the
  // number of its swaps depends on the machine: they leave the game's clock
  // and its sound alone.
  if (g_Graphics != nullptr && g_Graphics->GetVideoTexture() != nullptr) {
    ++m_videoFrames;
    SDL_GL_SwapBuffers();
    return;
  }
  SDL_GL_SwapBuffers();
  m_clock->Advance(kFrameMs);
  if (m_sound != nullptr && m_sound->GetDevice() != nullptr) {
    // 44100 * 20 / 1000 = 882 frames without a remainder, so sound and clock do not drift apart.
    // Another kFrameMs or rate should divide as evenly.
    constexpr int32_t frames = kSampleRate * kFrameMs / 1000;
    m_samples.resize(size_t(frames) * TAudioDevice::kLoopbackChannels);
    m_sound->GetDevice()->Pump();
    if (m_sound->GetDevice()->RenderSamples(m_samples.data(), frames)) {
      m_audibleSamples +=
          std::count_if(m_samples.begin(), m_samples.end(), [](int16_t s) { return std::abs(int(s)) > kAudibleLevel; });
    }
  }
}

// SDL's event holds unsigned 16-bit coordinates, so the point must not be negative: -1 would
// arrive as 65535.
void TPlaythrough::PushMove(const TPoint& point) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = Uint16(point.x);
  event.motion.y = Uint16(point.y);
  PushEvent(event);
}

void TPlaythrough::PushClick(const TPoint& point, int button) {
  // A user's separate left clicks lie further apart than a double click;
  // the game's clock moves on until they do.
  if (button == SDL_BUTTON_LEFT) {
    if (m_leftClicked) {
      // The two extra frames cover the rounding of the division and the strict comparison. If the
      // time were 500 ms, 25 frames would reach exactly 500, which is not enough; the 26th gives
      // 520, within the limit of 27.
      RunUntil("the double-click time after the last click", TInputTranslator::kDoubleClickMs / kFrameMs + 2,
               [this] { return TStopwatch::Now() - m_lastLeftClick > TInputTranslator::kDoubleClickMs; });
    }
    m_leftClicked = true;
    m_lastLeftClick = TStopwatch::Now();
  }
  PushMove(point);
  for (Uint8 type : {Uint8(SDL_MOUSEBUTTONDOWN), Uint8(SDL_MOUSEBUTTONUP)}) {
    SDL_Event event{};
    event.type = type;
    event.button.button = Uint8(button);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = Uint16(point.x);
    event.button.y = Uint16(point.y);
    PushEvent(event);
  }
}

void TPlaythrough::PushWheel(bool up, const TPoint& point) {
  // SDL 1.2 reports the wheel as a button pressed and released. It is not the left button, so no
  // double-click wait applies.
  PushClick(point, up ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN);
}

void TPlaythrough::PushKey(int key, uint16_t character) {
  // strchr also finds the terminating null, so a key without a character comes out as shifted
  // here; the test for character != 0 below undoes that.
  const bool shifted = (character >= 'A' && character <= 'Z') || std::strchr("()=\"_+:<>?!", character) != nullptr;
  for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLKey(key);
    event.key.keysym.mod = shifted && character != 0 ? KMOD_LSHIFT : KMOD_NONE;
    // SDL 1.2 supplies the character only with the press, so the release carries 0.
    event.key.keysym.unicode = type == SDL_KEYDOWN ? character : 0;
    PushEvent(event);
  }
}

void TPlaythrough::TypeLine(const std::string& text) {
  size_t typed = 0;
  for (char c : text) {
    // SDL names letter keys by their lower-case code: 'Q' is sent as key 'q' with shift and the
    // character 'Q'. Other ASCII characters serve as their own key code.
    const int key = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    PushKey(key, uint16_t(uint8_t(c)));
    // Twenty keys are 40 events, and the frame lets the main loop take them before more follow.
    if (++typed % kKeysPerFrame == 0) {
      RunFrames(1);
    }
  }
  PushKey(SDLK_RETURN, '\r');
  RunFrames(1);
}

bool TPlaythrough::RunFrameExpectingLeave() {
  // Once the loop has left, no further frame may run; later calls just report the leave again.
  if (m_left) {
    return true;
  }
  int32_t sleepMs = 0;
  // The sleep the frame asks for is ignored, since the clock moves with the swaps and not with
  // real time.
  const TFrameEnd end = ::RunFrame(m_loop->loop, sleepMs);
  ++m_stepFrames;
  m_left = end == TFrameEnd::kLeave;
  return m_left;
}

bool TPlaythrough::RunFrames(int32_t count, const std::function<bool()>& during) {
  for (int32_t i = 0; i < count; ++i) {
    // The condition is tested before each frame, so the state after the last one is not covered. A
    // broken condition returns false without recording a failure; that is left to the condition or
    // the caller.
    if (during && !during()) {
      return false;
    }
    if (RunFrameExpectingLeave()) {
      return Check(false, "the main loop left unasked");
    }
  }
  return true;
}

bool TPlaythrough::RunUntil(const std::string& what, int32_t limit, const std::function<bool()>& condition) {
  for (int32_t i = 0; i < limit; ++i) {
    if (condition()) {
      return true;
    }
    if (RunFrameExpectingLeave()) {
      return Check(false, "the main loop left while waiting for " + what);
    }
  }
  // The condition gets one more test after the last frame: a limit of 3 means at most 3 frames and
  // 4 tests.
  return Check(condition(), what + " (not within " + std::to_string(limit) + " frames)");
}

// A failure does not interrupt the step; a step that cannot sensibly go on has to return on the
// result itself.
bool TPlaythrough::Check(bool passed, const std::string& what) {
  if (!passed) {
    m_failures.push_back(what);
  }
  return passed;
}

// CompareStates matches the entries by position, so steps must record in the same order in every
// run.
void TPlaythrough::Record(const std::string& key, const std::string& value) {
  m_states.push_back(m_stepName + ": " + key + " = " + value);
}

std::string TPlaythrough::LuaValue(const std::string& expression) {
  lua_State* L = GetLuaState();
  if (L == nullptr) {
    return "error";
  }
  // A failed load or call leaves its message on the stack, so the old height is restored whatever
  // happened. For "1 + 2" the chunk is "return tostring(1 + 2)" and the result "3".
  const int top = lua_gettop(L);
  const std::string code = "return tostring(" + expression + ")";
  std::string value = "error";
  if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0 && lua_isstring(L, -1)) {
    value = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return value;
}

// Reads only what was added since the last call. A line still without its end waits in m_logRest:
// after "ab\ncd" the step gets "ab", and "cd" is kept until its newline arrives.
void TPlaythrough::ReadLog() {
  const std::string path = ToStdString(LogFileName);
  if (path.empty()) {
    return;
  }
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  // A log that cannot be opened reports -1, which becomes size 0.
  const size_t size = size_t(std::max<std::streamoff>(0, in.tellg()));
  // The console may empty the log; it starts again from its beginning.
  if (size < m_logOffset) {
    m_logOffset = 0;
    m_logRest.clear();
  }
  in.seekg(std::streamoff(m_logOffset));
  std::string text(size - m_logOffset, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  m_logOffset = size;
  m_logRest += text;
  size_t start = 0;
  for (size_t end = m_logRest.find('\n'); end != std::string::npos; end = m_logRest.find('\n', start)) {
    const std::string line = m_logRest.substr(start, end - start);
    start = end + 1;
    m_stepLog.push_back(line);
    if (!IsErrorLine(line)) {
      continue;
    }
    // Errors are judged when they are read, so ExpectError must be called before the read that
    // meets the line.
    const bool expected =
        std::any_of(m_expectedErrors.begin(), m_expectedErrors.end(),
                    [&line](const std::string& part) { return line.find(part) != std::string::npos; });
    Check(expected, "an unexpected error in the log: " + line);
  }
  m_logRest.erase(0, start);
}

const std::vector<std::string>& TPlaythrough::StepLog() {
  // The reference is to the live list, which grows with later reads and is emptied by the next
  // BeginStep.
  ReadLog();
  return m_stepLog;
}

bool TPlaythrough::StepLogContains(const std::string& part) {
  const std::vector<std::string>& lines = StepLog();
  return std::any_of(lines.begin(), lines.end(),
                     [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}

void TPlaythrough::Screenshot(const std::string& name) {
  // The preloader's threads finish what is pending before the frame, so
  // that the frame on which the screenshot is taken does not depend on their
  // speed; the bound only keeps a stuck worker from hanging the run.
  TPreloadQueue* queue = GetGraphicsInterface() != nullptr ? GetGraphicsInterface()->GetPreloadQueue() : nullptr;
  // This waits in real time while the game's clock stands still, at most 12000 * 5 ms = 60 s.
  for (int i = 0; queue != nullptr && i < 12000 && !queue->IsIdle(); ++i) {
    queue->UploadDone();
    usleep(5000);
  }
  m_screenshotWanted = true;
  m_screenshot = TRgbPicture();
  if (!RunUntil("a complete frame for the screenshot " + name, 500, [this] { return !m_screenshotWanted; })) {
    // The wish is withdrawn, so that a later swap does not take a picture nobody waits for.
    m_screenshotWanted = false;
    return;
  }
  CompareScreenshot(name, m_screenshot);
}

void TPlaythrough::CompareScreenshot(const std::string& name, const TRgbPicture& shot) {
  const std::string shotPath = m_options.outputDirectory + "/" + name + ".png";
  // Written before any comparison, so the picture is there to look at when the comparison fails.
  Check(WriteRgbPng(shotPath, shot), "writing " + shotPath);
  printf("  screenshot %s: %s\n", name.c_str(), shotPath.c_str());
  const std::string referencePath = m_options.referenceDirectory + "/" + name + ".png";
  if (m_options.updateReferences) {
    Check(WriteRgbPng(referencePath, shot), "writing the reference " + referencePath);
    printf("  reference rewritten: %s (check it by eye before committing)\n", referencePath.c_str());
    return;
  }
  auto compare = [&](const std::string& path, const std::string& differencePath) {
    TRgbPicture reference;
    if (!ReadRgbPng(path, reference)) {
      Check(false, "no readable picture " + path + " (NAR_UPDATE_REFERENCES=1 writes the references)");
      return;
    }
    const TPictureDifference difference = ComparePictures(shot, reference);
    // For 640 x 480, 5 per thousand of 307200 pixels allows 1536 differing ones; 1537 fail.
    if (difference.WithinTolerance()) {
      return;
    }
    WriteRgbPng(differencePath, difference.picture);
    Check(false, "the screenshot " + shotPath + " differs from " + path + " in " +
                     std::to_string(difference.differing) + " of " + std::to_string(difference.total) +
                     " pixels; the differences: " + differencePath);
  };
  compare(referencePath, m_options.outputDirectory + "/" + name + "-difference.png");
  if (!m_options.earlierRun.empty()) {
    compare(m_options.earlierRun + "/" + name + ".png", m_options.outputDirectory + "/" + name + "-run-difference.png");
  }
}

// m_states and the position in the log are left alone, because they run on across all steps.
void TPlaythrough::BeginStep() {
  m_failures.clear();
  m_expectedErrors.clear();
  m_stepLog.clear();
  m_audibleSamples = 0;
  m_stepFrames = 0;
  m_videoFrames = 0;
  m_videoRefreshes = 0;
}

void TPlaythrough::EndStep(const std::string& name) {
  if (m_started) {
    // Reading the log before the verdict lets an error logged in the step's last frames still fail
    // it.
    ReadLog();
  }
  if (m_failures.empty()) {
    printf("step %s: passed (%d frames)\n", name.c_str(), m_stepFrames);
  } else {
    printf("step %s: FAILED\n", name.c_str());
    for (const std::string& failure : m_failures) {
      printf("  %s\n", failure.c_str());
    }
  }
  fflush(stdout);
}

bool TPlaythrough::CompareStates() {
  // Written whatever the outcome, since a later run may name this directory as its earlier run.
  std::ofstream(m_options.outputDirectory + "/states.txt") << [this] {
    std::string text;
    for (const std::string& line : m_states) text += line + "\n";
    return text;
  }();
  if (m_options.earlierRun.empty()) {
    return true;
  }
  std::istringstream earlier(ReadFileText(m_options.earlierRun + "/states.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(earlier, line);) {
    lines.push_back(line);
  }
  // Going to the longer list's end makes a missing or additional state count as a difference.
  for (size_t i = 0; i < std::max(lines.size(), m_states.size()); ++i) {
    const std::string mine = i < m_states.size() ? m_states[i] : "(nothing)";
    const std::string theirs = i < lines.size() ? lines[i] : "(nothing)";
    if (mine != theirs) {
      printf("the states differ from the earlier run's: \"%s\" here, \"%s\" there\n", mine.c_str(), theirs.c_str());
      return false;
    }
  }
  printf("the states of all steps equal the earlier run's\n");
  return true;
}

bool TPlaythrough::Run(const std::vector<TPlaythroughStep>& steps, const std::function<void(TPlaythrough&)>& afterEnd) {
  fs::create_directories(m_options.outputDirectory);
  const wxString startDirectory = wxGetCwd();
  BeginStep();
  m_stepName = "start-up";
  PrepareEnvironment();
  bool passed = m_failures.empty() && Start();
  if (!passed) {
    EndStep(m_stepName);
  }
  size_t done = 0;
  for (const TPlaythroughStep& step : steps) {
    if (!passed) {
      break;
    }
    // The first step does not clear the record, so the log, sound and frames of start-up belong to
    // it.
    if (&step != &steps.front()) {
      BeginStep();
    }
    m_stepName = step.name;
    step.run(*this);
    EndStep(step.name);
    passed = m_failures.empty();
    done += passed ? 1 : 0;
  }
  // The player is shut down after a failure too, while the clock and the hooks it may still use
  // exist.
  if (m_started) {
    ReadLog();
    ShutdownPlayer();
    xmlCleanupParser();
  }
  SDL_SetEventFilter(nullptr);
  SetVideoFocusQuery(nullptr);
  // The swap function is removed before the clock is destroyed, because OnSwap advances that
  // clock.
  SetSwapFunction(nullptr);
  SetSoundSystemMaker(nullptr);
  m_sound = nullptr;
  m_clock.reset();
  g_run = nullptr;
  // The temporary directories still exist here, so these checks can look at the files the player
  // left behind.
  if (passed && afterEnd) {
    BeginStep();
    m_stepName = "after the end";
    afterEnd(*this);
    EndStep(m_stepName);
    passed = m_failures.empty();
  }
  // CompareStates stands on the left so that a failed run cannot skip it and the states are still
  // written.
  passed = CompareStates() && passed;
  wxSetWorkingDirectory(startDirectory);
  SetGameDirectory(wxString());
  printf("playthrough of %s: %s (%zu of %zu steps passed); screenshots in %s\n", m_options.game.c_str(),
         passed ? "passed" : "FAILED", done, steps.size(), m_options.outputDirectory.c_str());
  return passed;
}
