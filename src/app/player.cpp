// The player's process: the log, the user directory and "config.ini", the window and the renderer, start-up, the main
// loop with its frames, and shut-down.
#include "app/player.h"

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/game_control.h"
#include "app/game_script_host.h"
#include "app/instance_guard.h"
#include "app/quit_signal.h"
#include "app/startup_options.h"
#include "app/version_line.h"
#include "data/stopwatch.h"
#include "data/utilities.h"
#include "graphics/graphics_ogl.h"
#include "mmedialib/sound_interface.h"
#include "platform/crash_handler.h"
#include "platform/display_loss.h"
#include "platform/instance_lock.h"
#include "platform/user_directory.h"
#include "platform/user_environment.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/lua_limits.h"
#include "script/player_commands.h"
#include "world/savegame_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <SDL.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>

TRect GameViewport;
int32_t HoldTime = 0;
wxString StartDirectory;
wxString UserDirectory;
wxString LogFileName;
TGraphicsOGL* g_Graphics = nullptr;

namespace {

// The video-mode flags: hardware surface and OpenGL, plus full screen.
constexpr Uint32 kVideoFlags = SDL_HWSURFACE | SDL_OPENGL;
// Buffers a game may ask the renderer for, in KB. Far above any real game's
// wish; a larger value is damaged data and would fail the allocation.
constexpr int32_t kMaxGameBufferKB = 1024 * 1024;
// A game resolution beyond this is damaged data.
constexpr int32_t kMaxGameSide = 16384;

Uint32 g_videoFlags = kVideoFlags;
TSwapFunction g_swap = nullptr;
SDL_Surface* g_screen = nullptr;
// The game control and the log file end at shut-down and never at the exit
// of the process: a library that calls exit() while the game runs (Xlib's
// default handler of a failed request) would otherwise destroy
// the game after the libraries it uses and the logging have gone.
std::unique_ptr<THGameControl>& g_control = *new std::unique_ptr<THGameControl>;
std::unique_ptr<FILE, TFileCloser>& g_logFile = *new std::unique_ptr<FILE, TFileCloser>;

// Writes each message as one line to the standard error stream until the log
// file is open, then to the log file.
class TPlayerLog : public wxLog {
 public:
  void SetFile(FILE* file) { m_file = file != nullptr ? file : stderr; }

 protected:
  void DoLogText(const wxString& message) override {
    fprintf(m_file, "%s\n", static_cast<const char*>(message.utf8_str()));
    fflush(m_file);
  }

 private:
  FILE* m_file = stderr;
};

TPlayerLog* g_log = nullptr;
// The target the player's replaced; it comes back at shut-down.
wxLog* g_previousLog = nullptr;

int32_t BoundBufferKB(int32_t kb, const char* what) {
  if (kb > kMaxGameBufferKB) {
    wxLogWarning("The game's %s of %d KB is too large; %d KB are used.", what, kb, kMaxGameBufferKB);
    return kMaxGameBufferKB;
  }
  return kb;
}

std::string ToUTF8(const wxString& text) { return std::string(text.utf8_str()); }

// The player's log target stands in for the caller's until shut-down.
void StartLog() {
  g_log = new TPlayerLog;
  g_previousLog = wxLog::SetActiveTarget(g_log);
}

// From here on every message goes to the log file, when it could be opened.
void InstallLogFile() {
  if (g_logFile == nullptr || g_log == nullptr) {
    return;
  }
  SetCrashLogDescriptor(fileno(g_logFile.get()));
  g_log->SetFile(g_logFile.get());
}

void EndLog() {
  if (g_log != nullptr) {
    if (wxLog::GetActiveTarget() == g_log) {
      wxLog::SetActiveTarget(g_previousLog);
    }
    delete g_log;
    g_log = nullptr;
    g_previousLog = nullptr;
  }
  if (g_logFile != nullptr) {
    SetCrashLogDescriptor(STDERR_FILENO);
    g_logFile.reset();
  }
}

// The per-user directory of a game with a title, created when missing; the
// start directory otherwise or when it cannot be made.
void SettleUserDirectory(const TNarravelleObject& settings) {
  const wxString& company = settings.GetString(kGameFieldSavegameDirectoryFirst);
  const wxString& title = settings.GetString(kGameFieldSavegameDirectorySecond);
  if (title.empty()) {
    return;
  }
  const std::string directory = BuildUserDirectory(TUserEnvironment::FromProcess(), ToUTF8(company), ToUTF8(title));
  if (!directory.empty() && MakeUserDirectory(directory)) {
    UserDirectory = wxString::FromUTF8(directory.c_str());
  }
}

// "config.ini" of the per-user directory, read once the game is known. The
// game is loaded already, so a File line there cannot change it.
void ReadUserConfig(StartupOptions& options, const TCommandLine& commandLine) {
  TConfigTargets targets = commandLine.ConfigTargets(options);
  wxString configGame;
  targets.gameFile = &configGame;
  ReadConfigFile(UserDirectory, targets);
  if (!configGame.empty() && configGame != options.gameFile) {
    wxLogWarning("The game file '%s' of \"config.ini\" is ignored: the game '%s' is loaded already.", configGame,
                 options.gameFile);
  }
  wxLog::SetLogLevel(options.logLevel);
}

bool IsGermanLanguage(int language) {
  switch (language) {
    case wxLANGUAGE_GERMAN:
    case wxLANGUAGE_GERMAN_AUSTRIAN:
    case wxLANGUAGE_GERMAN_BELGIUM:
    case wxLANGUAGE_GERMAN_LIECHTENSTEIN:
    case wxLANGUAGE_GERMAN_LUXEMBOURG:
    case wxLANGUAGE_GERMAN_SWISS:
      return true;
    default:
      return false;
  }
}

// The window's events for the translator, and its answers to the game.
class TPlayerInput : public TInputTarget {
 public:
  void HandleKey(int32_t character, int32_t key, int32_t modifiers) override {
    GetGameControl()->HandleKey(character, key, modifiers);
  }
  void HandleKeyRelease(int32_t character, int32_t key, int32_t modifiers) override {
    GetGameControl()->HandleKeyRelease(character, key, modifiers);
  }
  void SetPaused(bool paused) override {
    if (GetGameControl()->GetSoundInterface() != nullptr) {
      GetGameControl()->GetSoundInterface()->SetPaused(paused);
    }
  }
  void WarpMouse(const TPoint& windowPoint) override {
    SDL_WarpMouse(Uint16(std::clamp(windowPoint.x, 0, 0xFFFF)), Uint16(std::clamp(windowPoint.y, 0, 0xFFFF)));
  }
  void HandleMouseEvent(int32_t code, const TPoint& point) override { GetGameControl()->HandleMouseEvent(code, point); }
  bool TakeDiscardMouseEvent() override { return GetGameControl()->TakeDiscardMouseEvent(); }
};

bool ToInputEvent(const SDL_Event& event, TInputEvent& out) {
  switch (event.type) {
    case SDL_ACTIVEEVENT:
      out.type = TInputEvent::kAppState;
      out.state = event.active.state;
      out.gained = event.active.gain != 0;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = event.type == SDL_KEYDOWN ? TInputEvent::kKeyDown : TInputEvent::kKeyUp;
      out.character = event.key.keysym.unicode;
      out.key = event.key.keysym.sym;
      out.modifiers = event.key.keysym.mod;
      return true;
    case SDL_MOUSEMOTION:
      out.type = TInputEvent::kMotion;
      out.x = event.motion.x;
      out.y = event.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = event.type == SDL_MOUSEBUTTONDOWN ? TInputEvent::kButtonDown : TInputEvent::kButtonUp;
      out.button = event.button.button;
      return true;
    case SDL_QUIT:
      out.type = TInputEvent::kQuit;
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetSwapFunction(TSwapFunction swap) { g_swap = swap; }

FILE* OpenLogFile(const wxString& path) {
  const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return nullptr;
  }
  FILE* file = fdopen(fd, "a");
  if (file == nullptr) {
    close(fd);
  }
  return file;
}

TSize ChooseWindowSize(const StartupOptions& options, const TSize& gameSize, const TSize* desktop) {
  TSize size = options.resolutionMode == 3 ? TSize(options.windowWidth, options.windowHeight) : gameSize;
  if (options.fullScreen && desktop != nullptr && desktop->height > 0) {
    const bool wide = double(desktop->width) / double(desktop->height) > 1.5;
    if ((options.resolutionMode == 1 && wide) || options.resolutionMode == 2) {
      size = *desktop;
    }
  }
  return size;
}

wxString GetWindowCaption() {
  return IsGermanLanguage(wxLocale::GetSystemLanguage()) ? "Hollowmere: Sieben Laternen" : "Hollowmere: Seven Lanterns";
}

namespace {

// Opens the window at the size the options choose for the game, or at the
// game's own size when the window system cannot give that one, and hides the
// system's cursor; false when no window opens.
bool OpenGameWindow(const StartupOptions& options, const TSize& gameSize, TSize& windowSize) {
  TSize desktop;
  const TSize* desktopSize = nullptr;
  if (options.fullScreen) {
    g_videoFlags |= SDL_FULLSCREEN;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info != nullptr && info->current_w > 0 && info->current_h > 0) {
      desktop = TSize(info->current_w, info->current_h);
      desktopSize = &desktop;
    }
  }
  windowSize = ChooseWindowSize(options, gameSize, desktopSize);
  // A size the window system cannot give (a Resolution the screen or the
  // driver does not have) falls back to the game's own.
  bool windowOpen = false;
  if (!(windowSize == gameSize)) {
    windowOpen = CreateGameWindow(windowSize, gameSize, wxLOG_Warning);
    if (!windowOpen) {
      wxLogWarning("The window size %dx%d could not be opened; the game's size %dx%d is used.", windowSize.width,
                   windowSize.height, gameSize.width, gameSize.height);
      windowSize = gameSize;
    }
  }
  if (!windowOpen && !CreateGameWindow(windowSize, gameSize)) {
    wxLogError("Unable to open screen surface.");
    return false;
  }
  // The game draws its own cursor.
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

}  // namespace

bool InitPlayer(TSize& windowSize, TSize& gameSize, int argc, char** argv) {
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 50);
  g_videoFlags = kVideoFlags;
  // Messages go to the standard error stream until the log file is open.
  EndLog();
  StartLog();
  wxLog::SetLogLevel(wxLOG_Warning);
  StartDirectory = wxGetCwd() + "/";
  UserDirectory = StartDirectory;

  StartupOptions options;
  options.windowWidth = windowSize.width;
  options.windowHeight = windowSize.height;
  TCommandLine commandLine;
  if (!ParseCommandLine(argc, argv, options, commandLine)) {
    wxLogError("Invalid command line parameters. See stderr.txt for usage.");
    return false;
  }
  if (commandLine.logFileGiven) {
    LogFileName = commandLine.logFileName;
    g_logFile = std::move(commandLine.logFile);
  }
  const bool configRead = !commandLine.gameFileGiven;
  if (configRead) {
    ReadConfigFile(UserDirectory, commandLine.ConfigTargets(options));
  }
  wxLog::SetLogLevel(options.logLevel);
  SetPrepareTables(true);

  g_control = std::make_unique<THGameControl>();
  TStopwatch watch;
  const wxString givenGameFile = options.gameFile;
  if (!g_control->PreLoad(options.gameFile, options.password, options.useLocalDirectory)) {
    if (!IsQuitSignalled()) {
      wxLogError("%s", "Error loading game from file '" + givenGameFile + "'!");
    }
    return false;
  }
  const int64_t preloadTime = watch.GetElapsed();
  watch.Restart();

  TNarravelleGame& game = *g_control->GetGame();
  TNarravelleObject settings = game.GetGameObject();
  SettleUserDirectory(settings);
  SetDumpDirectory(ToUTF8(UserDirectory).c_str());
  if (!commandLine.logFileGiven) {
    LogFileName = UserDirectory + "messages.log";
    g_logFile.reset(OpenLogFile(LogFileName));
  }
  InstallLogFile();
  wxLogMessage("%s", GetVersionLine());
  wxLogMessage("Time needed for preloading game: %lld msec", static_cast<long long>(preloadTime));
  // This copy is the only one of the user's (the instance guard): a hidden
  // savegame copy now is what a save killed before its rename left.
  RemoveStaleSavegameCopies();
  // The per-user "config.ini" is read whenever that directory is in use:
  // shut-down writes the volumes there, for a game with only a title too.
  if (!configRead || UserDirectory != StartDirectory) {
    ReadUserConfig(options, commandLine);
  }
  if (!options.fullScreen && commandLine.resolutionGiven && options.resolutionMode != 3) {
    wxLogWarning("The command line parameter 'resolution' can only be used in fullscreen mode. Parameter is ignored.");
  }
  // A quit that came while the game was pre-loaded opens no window.
  if (IsQuitSignalled()) {
    return false;
  }

  auto graphics =
      std::make_unique<TGraphicsOGL>(g_swap != nullptr ? g_swap : SDL_GL_SwapBuffers, options.textureForWideScreen,
                                     options.textureCompression, options.compressionQuality, options.colourDepthMode,
                                     BoundBufferKB(settings.GetInt(kGameFieldPictureBufferSize), "picture buffer"), 1,
                                     BoundBufferKB(settings.GetInt(kGameFieldPreloadBufferSize), "preload buffer"));
  g_Graphics = graphics.release();
  SetGraphicsInterface(g_Graphics);

  if (TSoundInterface* sound = g_control->GetSoundInterface()) {
    sound->SetVolumes(options.musicVolume, options.soundVolume, options.speechVolume);
    if (options.soundsDisabled) {
      sound->SetDisabled(true);
    }
  }
  if (options.videosDisabled) {
    g_control->SetVideosEnabled(false);
  }
  // The script system starts on the game with the player's own commands,
  // which reach the game through the host.
  InstallGameScriptHost();
  TLuaLimits limits;
  limits.timeLimitMs = int64_t(options.scriptTimeLimit) * 1000;
  limits.memoryLimit = uint64_t(options.scriptMemoryLimit) * 1024 * 1024;
  SetLuaLimits(limits);
  RegisterPlayerCommands(&game, UserDirectory);

  const TPoint resolution = settings.GetPoint(kGameFieldResolution);
  if (resolution.x <= 0 || resolution.y <= 0 || resolution.x > kMaxGameSide || resolution.y > kMaxGameSide) {
    wxLogError("The game's resolution %dx%d is invalid.", resolution.x, resolution.y);
    return false;
  }
  gameSize = TSize(resolution.x, resolution.y);
  GameViewport = TRect(0, 0, gameSize.width, gameSize.height);
  HoldTime = settings.GetInt(kGameFieldHoldTime);
  if (!OpenGameWindow(options, gameSize, windowSize)) {
    return false;
  }

  if (!g_control->LoadGame(options.gameFile, options.password, options.language) || IsQuitSignalled()) {
    return false;
  }
  wxLogMessage("Time needed for loading game: %lld msec", static_cast<long long>(watch.GetElapsed()));
  // Only now: the changes made while the game was built must reach no
  // handler.
  g_control->RegisterFieldHandler();
  if (options.intro) {
    settings = game.GetGameObject();
    g_control->TMasterControl::PlayVideo(settings.GetPath(kGameFieldIntroVideo),
                                         settings.GetBool(kGameFieldIntroVideoFlag), 2);
  }
  // A quit during the intro starts no game.
  if (IsQuitSignalled()) {
    return false;
  }
  // The savegame the option names, or a new game when there is none or it
  // does not load.
  g_control->StartGame(options.savegame);
  return true;
}

bool CreateGameWindow(const TSize& windowSize, const TSize& gameSize, wxLogLevel failureLevel) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
  SDL_WM_SetCaption(GetWindowCaption().utf8_str(), nullptr);
  setenv("SDL_VIDEO_WINDOW_POS", "center", 1);
  setenv("SDL_VIDEO_CENTERED", "1", 1);
  g_screen = SDL_SetVideoMode(windowSize.width, windowSize.height, 32, g_videoFlags);
  if (g_screen == nullptr) {
    wxLogGeneric(failureLevel, "problem with SDL_SetVideoMode (%d, %d): %s", windowSize.width, windowSize.height,
                 wxString::FromUTF8(SDL_GetError()));
    return false;
  }
  // The values the window got, which only an open context can tell.
  int values[7] = {};
  const SDL_GLattr attributes[7] = {SDL_GL_RED_SIZE,   SDL_GL_GREEN_SIZE,   SDL_GL_BLUE_SIZE,         SDL_GL_ALPHA_SIZE,
                                    SDL_GL_DEPTH_SIZE, SDL_GL_DOUBLEBUFFER, SDL_GL_ACCELERATED_VISUAL};
  for (int i = 0; i < 7; ++i) {
    SDL_GL_GetAttribute(attributes[i], &values[i]);
  }
  wxLogMessage("red, green, blue, alpha, depth size: <%d, %d, %d, %d, %d>, doublebuffer <%d>, acclerated <%d>",
               values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
  // An OpenGL surface has no pixels to fill; the renderer clears the frame.
  if (g_screen->pixels != nullptr) {
    SDL_FillRect(g_screen, nullptr, 0);
  }
  if (g_Graphics == nullptr || !g_Graphics->Initialize(windowSize, gameSize, GameViewport)) {
    wxLogGeneric(failureLevel, "problem with initialization of graphics interface: %s",
                 wxString::FromUTF8(SDL_GetError()));
    if (!(windowSize == gameSize)) {
      wxLogGeneric(
          failureLevel,
          "Make sure graphics driver is up-to-date. If this does not work disabling wide-screen support could help.");
    }
    return false;
  }
  return true;
}

void ShutdownPlayer() {
  std::unique_ptr<TNarravelleGame> game;
  if (g_control != nullptr) {
    if (TSoundInterface* sound = g_control->GetSoundInterface()) {
      WriteConfigVolumes(UserDirectory, sound->GetMusicVolume(), sound->GetSoundVolume(), sound->GetSpeechVolume());
    }
    game = g_control->ReleaseGame();
    g_control.reset();
    g_GameControl = nullptr;
  }
  // Before the project goes: closing the state detaches the scripts'
  // handles from the project's objects.
  ShutdownScriptSystem();
  RemoveGameScriptHost();
  FreeDataModelGlobals();
  game.reset();
  if (g_Graphics != nullptr) {
    g_Graphics->ClearSpriteCache();
    delete g_Graphics;
    g_Graphics = nullptr;
    SetGraphicsInterface(nullptr);
  }
  g_screen = nullptr;
  EndLog();
}

TFrameEnd RunFrame(TMainLoop& loop, int32_t& sleepMs) {
  sleepMs = 0;
  TPlayerInput target;
  loop.input.SetGeometry(GameViewport, loop.gameSize);
  loop.input.SetHoldTime(HoldTime);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    TInputEvent input;
    if (ToInputEvent(event, input)) {
      loop.input.HandleEvent(input, target);
    }
  }
  if (!loop.input.IsActive()) {
    return TFrameEnd::kWaitForEvent;
  }
  loop.frameWatch.Restart();
  loop.input.DeliverMouseEvents(target);
  GetGameControl()->Update();
  GetGameControl()->Paint(true);
  if (GetGameControl()->IsQuitRequested()) {
    return TFrameEnd::kLeave;
  }
  sleepMs = loop.input.HasInputFocus() ? int32_t(std::clamp<int64_t>(5 - loop.frameWatch.GetElapsed(), 0, 5)) : 50;
  return TFrameEnd::kSleep;
}

int RunPlayer(int argc, char** argv) {
  wxInitializer initializer;
  if (!initializer.IsOk()) {
    fprintf(stderr, "wxWidgets could not be initialised\n");
    return 1;
  }
  // Asked for the usage: it goes to the standard output, and nothing starts.
  if (wxString usage; IsHelpRequested(argc, argv, usage)) {
    fputs(usage.utf8_str(), stdout);
    return 0;
  }
  TInstanceLock guard;
  if (AcquireInstanceGuard(guard, TUserEnvironment::FromProcess()) == TInstanceLock::TResult::kHeldElsewhere) {
    // Nothing else starts, the log file of the running copy included: the
    // log is the standard error stream until then.
    wxLogError("The game is already running for this user; this copy ends.");
    return -1;
  }
  g_screen = nullptr;
  // Before SDL opens the display, which chains its own handler in front.
  InstallDisplayLossHandler();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    wxLogError("Unable to open SDL: %s", wxString::FromUTF8(SDL_GetError()));
    return 1;
  }
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 50);
  std::atexit(SDL_Quit);
  // A script that never returns keeps the main loop from the window's
  // events: a signal or the window's close must reach it another way.
  InstallQuitSignals();
  SetLuaQuitPoll(IsWindowCloseRequested);

  // Start-up stands in for the log target of its caller; the process has
  // none of its own before.
  delete wxLog::SetActiveTarget(nullptr);
  TSize windowSize(640, 480);
  TSize gameSize(640, 480);
  if (!InitPlayer(windowSize, gameSize, argc, argv)) {
    // A quit during the load ends the player as a quit in the game does.
    const bool quit = IsQuitSignalled();
    if (quit) {
      wxLogMessage("The player quits; the game's start was stopped.");
    } else {
      wxLogError("Init failed, could not load game");
    }
    ShutdownPlayer();
    xmlCleanupParser();
    return quit ? 0 : 1;
  }
  TMainLoop loop;
  loop.gameSize = gameSize;
  while (loop.input.IsRunning() && !IsQuitSignalled()) {
    int32_t sleepMs = 0;
    const TFrameEnd end = RunFrame(loop, sleepMs);
    if (end == TFrameEnd::kLeave) {
      break;
    }
    if (end == TFrameEnd::kWaitForEvent) {
      SDL_WaitEvent(nullptr);
    } else if (sleepMs > 0) {
      SDL_Delay(Uint32(sleepMs));
    }
  }
  guard.Release();
  ShutdownPlayer();
  xmlCleanupParser();
  SetLuaQuitPoll(nullptr);
  return 0;
}
