// The video player: opening the video's source, the modal event loop, showing pictures at their time, subtitles, focus
// and pause, and the quit that arrives meanwhile.
#include "mmedialib/movie_ffmpeg.h"

#include "data/composed_file_manager.h"
#include "data/player_settings.h"
#include "data/signal_slot.h"
#include "graphics/graphics_interface.h"
#include "mmedialib/ffmpeg_log.h"
#include "mmedialib/video_byte_source.h"
#include "mmedialib/video_languages.h"
#include "mmedialib/video_state.h"
#include "mmedialib/video_subtitle_text.h"
#include "platform/game_path.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <wx/filename.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// A picture this late past the time the next one is due is not shown.
constexpr double kDropLateness = 0.5;
// The default subtitle position lies this far above the bottom.
constexpr int32_t kSubtitleBottomMargin = 100;

TVideoPlayerSettings g_settings;
std::function<bool()> g_focusQuery;
// A quit (the window closed, the process told to end) arrived while a video
// played; main thread only.
bool g_quitSeen = false;

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

bool HasInputFocus() {
  if (g_focusQuery) {
    return g_focusQuery();
  }
  return (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0;
}

// Where the video is read from: the numbered video file of a game with
// scrambled videos, unscrambled as it is read; else a container entry in
// place; else (a null source) the disk file of a video path code, or the
// name itself. Disk files are looked up as every game file is, so a name in
// another letter case than the file's still finds it. `name` is what
// messages call the file.
std::unique_ptr<TVideoByteSource> OpenVideoSource(const wxFileName& file, bool scrambled, std::string& name) {
  wxFileName diskFile;
  if (scrambled && TComposedFileManager::GetVideoFileName(file, diskFile)) {
    auto source = std::make_unique<TVideoUnscramblingSource>();
    name = ToUtf8(ResolveGamePath(diskFile).GetFullPath());
    if (source->Open(name, kDefaultVideoPassword)) {
      return source;
    }
  }
  auto entry = std::make_unique<TVideoFileWindowSource>();
  if (entry->Open(file)) {
    name = ToUtf8(file.GetFullPath());
    return entry;
  }
  name =
      ToUtf8(ResolveGamePath(TComposedFileManager::GetVideoFileName(file, diskFile) ? diskFile : file).GetFullPath());
  return nullptr;
}

// The text a subtitle rectangle shows: its plain text, else its converted
// ASS text; empty for a picture.
std::string GetSubtitleText(const AVSubtitleRect& rect) {
  if (rect.text != nullptr && rect.text[0] != '\0') {
    return rect.text;
  }
  std::string text;
  if (rect.ass != nullptr) {
    ConvertAssSubtitle(rect.ass, text);
  }
  return text;
}

double StartTime(const TVideoSubpicture& subpicture) {
  return subpicture.timeStamp + subpicture.subtitle->start_display_time / 1000.0;
}

double EndTime(const TVideoSubpicture& subpicture) {
  return subpicture.timeStamp + subpicture.subtitle->end_display_time / 1000.0;
}

// The main thread's side of one playback: its event loop, the allocation of
// pictures, the refresh and display. Borrows the state and the renderer.
class TVideoPlayback {
 public:
  TVideoPlayback(TVideoState& state, TGraphicsInterface* graphics) : m_state(state), m_graphics(graphics) {}

  // Until the end of the video, Escape or a quit.
  void Run();

 private:
  bool IsOurs(const SDL_Event& event) const { return event.user.data1 == &m_state; }
  void Allocate();
  void FollowFocus();
  void Refresh();
  void RetireSubtitles(double pictureTime);
  void Display(double pictureTime);
  void DrawSubtitles(double pictureTime);

  TVideoState& m_state;
  TGraphicsInterface* m_graphics;
  bool m_shownPicture = false;
};

void TVideoPlayback::Run() {
  SDL_Event event;
  while (m_state.WaitEvent(event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) {
          return;
        }
        if (event.key.keysym.sym == SDLK_SPACE) {
          m_state.TogglePause();
        }
        break;
      case SDL_QUIT:
        g_quitSeen = true;
        return;
      case kVideoQuitEvent:
        if (IsOurs(event)) {
          return;
        }
        break;
      case kVideoAllocateEvent:
        if (IsOurs(event)) {
          Allocate();
        }
        break;
      case kVideoRefreshEvent:
        if (IsOurs(event)) {
          FollowFocus();
          Refresh();
          m_state.ClearRefreshPending();
        }
        break;
      default:
        break;
    }
  }
}

void TVideoPlayback::Allocate() {
  int32_t width = 0;
  int32_t height = 0;
  if (m_state.AllocatePicture(width, height) && m_graphics != nullptr) {
    m_graphics->CreateVideoTexture(width, height, true);
  }
}

// The game's sound (the video's too) is paused exactly while the window
// lacks the input focus.
void TVideoPlayback::FollowFocus() {
  TSignalSlot* sound = g_settings.soundReceiver;
  if (sound == nullptr) {
    return;
  }
  TSignalMessage query(eSigSoundIsPaused);
  TSignalMessage answer;
  sound->HandleSignal(query, answer);
  const bool paused = answer.id == eSigSoundIsPaused && answer.param0 != 0;
  const bool unfocused = !HasInputFocus();
  if (paused != unfocused) {
    TSignalMessage message(eSigSoundSetPaused);
    message.param0 = unfocused ? 1 : 0;
    TSignalMessage reply;
    sound->HandleSignal(message, reply);
  }
}

void TVideoPlayback::Refresh() {
  if (!m_state.HasVideo()) {
    return;
  }
  while (true) {
    bool full = false;
    double targetClock = 0.0;
    double timeStamp = 0.0;
    double videoClock = 0.0;
    m_state.WithPicture([&](TVideoPicture& picture) {
      full = picture.full;
      targetClock = picture.targetClock;
      timeStamp = picture.timeStamp;
      videoClock = picture.videoClock;
    });
    const double now = TVideoState::Now();
    if (!full || now < targetClock) {
      return;
    }
    m_state.SetCurrentPicture(timeStamp, now);
    // When the next picture is due: a picture shown after that is late.
    const double nextTarget = targetClock + videoClock - timeStamp;
    if (now > nextTarget) {
      m_state.GrowSkipRatio();
      if (IsPictureDropped(now, nextTarget, m_shownPicture)) {
        m_state.ReleasePicture();
        continue;
      }
    }
    m_shownPicture = true;
    RetireSubtitles(timeStamp);
    Display(timeStamp);
    return;
  }
}

void TVideoPlayback::RetireSubtitles(double pictureTime) {
  int32_t retired = 0;
  m_state.WithSubpictures([&](TVideoSubpicture* ring, int32_t& readIndex, int32_t& count, bool& changed) {
    if (changed) {
      changed = false;
      retired = count;
      return;
    }
    if (count == 0) {
      return;
    }
    const TVideoSubpicture& oldest = ring[readIndex];
    const TVideoSubpicture& next = ring[(readIndex + 1) % TVideoState::kSubpictureCount];
    if (pictureTime > EndTime(oldest) || (count > 1 && pictureTime > StartTime(next))) {
      retired = 1;
    }
  });
  for (int32_t i = 0; i < retired; ++i) {
    m_state.PopSubpicture();
  }
}

void TVideoPlayback::Display(double pictureTime) {
  if (m_graphics != nullptr) {
    m_graphics->BeginFrame();
    m_state.WithPicture([&](TVideoPicture& picture) {
      if (picture.full && picture.pixels != nullptr) {
        m_graphics->DrawVideoFrame(picture.pixels);
      }
    });
    DrawSubtitles(pictureTime);
    m_graphics->EndFrame();
  }
  m_state.ReleasePicture();
}

void TVideoPlayback::DrawSubtitles(double pictureTime) {
  TSignalSlot* font = g_settings.fontReceiver;
  if (font == nullptr) {
    return;
  }
  std::vector<std::string> texts;
  m_state.WithSubpictures([&](TVideoSubpicture* ring, int32_t& readIndex, int32_t& count, bool&) {
    if (count == 0 || StartTime(ring[readIndex]) > pictureTime) {
      return;
    }
    const AVSubtitle& subtitle = *ring[readIndex].subtitle;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
      std::string text = GetSubtitleText(*subtitle.rects[i]);
      if (!text.empty()) {
        texts.push_back(std::move(text));
      }
    }
  });
  int32_t x = g_settings.subtitleX;
  int32_t y = g_settings.subtitleY;
  if (x == -1 && y == -1) {
    const int32_t width = m_graphics->GetRenderWidth();
    x = int32_t(std::floor(width / 2.0));
    y = m_graphics->GetRenderHeight() - kSubtitleBottomMargin;
  }
  for (const std::string& text : texts) {
    TSignalMessage message(eSigDrawLines);
    message.text = wxString::FromUTF8(text.data(), text.size());
    message.param0 = x;
    message.param1 = y;
    TSignalMessage reply;
    font->HandleSignal(message, reply);
  }
}

// The events SDL drops while a video plays: the game's own must not pile up.
constexpr Uint8 kIgnoredEvents[] = {SDL_ACTIVEEVENT, SDL_SYSWMEVENT, SDL_USEREVENT};
constexpr size_t kIgnoredEventCount = sizeof(kIgnoredEvents) / sizeof(kIgnoredEvents[0]);

// The events that arrive from the window while the event states change are
// held back here. SDL's signal handler may add a quit in the middle of the
// main thread's own additions, so each takes its place atomically; no more
// are kept than SDL's own queue holds.
constexpr int32_t kArrivingEventCapacity = 128;
SDL_Event g_arrivingEvents[kArrivingEventCapacity];
std::atomic<int32_t> g_arrivingEventCount{0};
std::atomic<bool> g_holdingBack{false};
// The filter the game had before the video player put its own in front.
SDL_EventFilter g_gameFilter = nullptr;

int HoldBackArrivingEvents(const SDL_Event* event) {
  if (g_holdingBack.load()) {
    const int32_t index = g_arrivingEventCount.fetch_add(1);
    if (index < kArrivingEventCapacity) {
      g_arrivingEvents[index] = *event;
    }
    return 0;
  }
  return g_gameFilter == nullptr || g_gameFilter(event) != 0 ? 1 : 0;
}

// Sets the state of each ignored event type and hands back the old states.
// SDL empties its whole event queue whenever a state or a filter is set, and
// reads the window's new events to do so. So the waiting events are taken
// out first, those that arrive meanwhile are held back by a filter that
// stays in front of the game's, and all of a type still processed are put
// back in order: a quit that came before or while the video played must
// still end the game.
void SetIgnoredEventStates(const int (&states)[kIgnoredEventCount], int (&previous)[kIgnoredEventCount]) {
  // Held back from here on, a quit that a signal raises while the queue is
  // emptied included.
  g_arrivingEventCount.store(0);
  g_holdingBack.store(true);
  std::vector<SDL_Event> kept;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    kept.push_back(event);
  }
  if (SDL_GetEventFilter() != HoldBackArrivingEvents) {
    g_gameFilter = SDL_GetEventFilter();
    SDL_SetEventFilter(HoldBackArrivingEvents);
  }
  for (size_t i = 0; i < kIgnoredEventCount; ++i) {
    previous[i] = SDL_EventState(kIgnoredEvents[i], Uint8(states[i]));
  }
  g_holdingBack.store(false);
  const size_t firstArriving = kept.size();
  kept.insert(kept.end(), g_arrivingEvents,
              g_arrivingEvents + std::min(g_arrivingEventCount.load(), kArrivingEventCapacity));
  // The arriving ones have yet to pass the game's own filter.
  for (size_t i = 0; i < kept.size(); ++i) {
    if (SDL_EventState(kept[i].type, SDL_QUERY) == SDL_ENABLE &&
        (i < firstArriving || g_gameFilter == nullptr || g_gameFilter(&kept[i]) != 0)) {
      SDL_PushEvent(&kept[i]);
    }
  }
}

}  // namespace

void PrepareVideoPlayer() {
  // Each playback frees its pictures when it ends; only FFmpeg's messages
  // need a home.
  SetUpFfmpeg();
}

bool TakeVideoPlayerQuit() {
  const bool seen = g_quitSeen;
  g_quitSeen = false;
  return seen;
}

bool RunVideoPlayer(const wxFileName& file, TSignalSlot* soundReceiver, TSignalSlot* fontReceiver, int32_t subtitleX,
                    int32_t subtitleY, const wxString& subtitleLanguage, const wxString& audioLanguage, bool scrambled,
                    bool /*unused1*/, bool /*unused2*/) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (soundReceiver != nullptr) {
    TSignalMessage query(eSigSoundMusicVolume);
    TSignalMessage answer;
    soundReceiver->HandleSignal(query, answer);
    if (answer.id == eSigSoundMusicVolume) {
      g_settings.audioMixVolume = std::clamp(answer.param0, 0, 100) * SDL_MIX_MAXVOLUME / 100;
    }
  }
  g_settings.soundReceiver = soundReceiver;
  g_settings.fontReceiver = fontReceiver;
  g_settings.subtitleX = subtitleX;
  g_settings.subtitleY = subtitleY;
  g_settings.subtitleLanguage = subtitleLanguage;
  g_settings.audioLanguage = audioLanguage;

  std::string name;
  std::unique_ptr<TVideoByteSource> source = OpenVideoSource(file, scrambled, name);

  const int ignored[kIgnoredEventCount] = {SDL_IGNORE, SDL_IGNORE, SDL_IGNORE};
  int previousStates[kIgnoredEventCount] = {};
  SetIgnoredEventStates(ignored, previousStates);
  TVideoSettings settings;
  settings.audioLanguage = MakeLanguageName(ToUtf8(audioLanguage));
  settings.subtitleLanguage = MakeLanguageName(ToUtf8(subtitleLanguage));
  settings.audioMixVolume = g_settings.audioMixVolume;
  settings.soundReceiver = soundReceiver;
  {
    TVideoState state(name, std::move(source), std::move(settings));
    if (state.Start()) {
      TVideoPlayback(state, graphics).Run();
    }
    state.Stop();
  }
  // The states the game had, not SDL's defaults.
  int unused[kIgnoredEventCount] = {};
  SetIgnoredEventStates(previousStates, unused);

  if (graphics != nullptr) {
    graphics->DeleteVideoTexture();
    graphics->BeginFrame();
    graphics->EndFrame();
  }
  g_settings.soundReceiver = nullptr;
  g_settings.fontReceiver = nullptr;
  return true;
}

const TVideoPlayerSettings& GetVideoPlayerSettings() { return g_settings; }

bool IsPictureDropped(double now, double nextPictureDue, bool shownBefore) {
  return shownBefore && now > nextPictureDue + kDropLateness;
}

void SetVideoFocusQuery(std::function<bool()> query) { g_focusQuery = std::move(query); }
