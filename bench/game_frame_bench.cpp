// The cost of one frame of the running game: the demo's start scene, loaded
// and started as the player does, updated and painted by the game control
// (the scene, its objects, characters and particles, the texts, the cursor
// and the action text), beside drawing the same pictures and particles
// straight through the renderer, as the game frame drew them. The two
// alternate which goes first; the counter "ratio" is game-frame time over
// direct-drawing time. Both draw into the same window without swapping and
// wait for the drawing to finish (glFinish), and the frames are timed only
// while the preloader has nothing to decode or upload, so that both draw the
// same pictures.
#include "app/game_control.h"
#include "bench_window.h"
#include "graphics/graphics_ogl.h"
#include "graphics/preload_queue.h"
#include "mmedialib/audio_device.h"
#include "mmedialib/sound_audiere.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/log.h>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// The renderer, keeping what a frame drew while it records.
class TFrameRecorder : public TGraphicsOGL {
 public:
  TFrameRecorder() : TGraphicsOGL(nullptr, false, false, 0, 0, 16 * 1024, 1, 16 * 1024) {}

  struct TPictureDraw {
    const TPictureTextures* textures;
    TRect source, destination;
    float alpha;
    uint32_t colour;
  };

  void DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination, float alpha,
                   uint32_t colour) override {
    if (m_recording) {
      m_pictures.push_back({textures, source, destination, alpha, colour});
    }
    TGraphicsOGL::DrawPicture(textures, source, destination, alpha, colour);
  }
  bool DrawParticleSystem(TParticleSystem* system, int32_t reserved) override {
    if (m_recording) {
      m_particles.push_back(system);
    }
    return TGraphicsOGL::DrawParticleSystem(system, reserved);
  }

  void Record() {
    m_pictures.clear();
    m_particles.clear();
    m_recording = true;
  }
  void StopRecording() { m_recording = false; }
  // The recorded frame, drawn straight again.
  void Replay() {
    BeginFrame();
    for (const TPictureDraw& draw : m_pictures) {
      TGraphicsOGL::DrawPicture(draw.textures, draw.source, draw.destination, draw.alpha, draw.colour);
    }
    for (TParticleSystem* system : m_particles) {
      TGraphicsOGL::DrawParticleSystem(system, 0);
    }
    EndFrame();
  }
  size_t RecordedDraws() const { return m_pictures.size() + m_particles.size(); }

 private:
  bool m_recording = false;
  std::vector<TPictureDraw> m_pictures;
  std::vector<TParticleSystem*> m_particles;
};

void BM_StartSceneFrame(benchmark::State& state) {
  if (!OpenBenchWindow(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL window (no display)");
    return;
  }
  wxLog::EnableLogging(false);
  const wxString cwd = wxGetCwd();
  {
    TFrameRecorder renderer;
    TRect viewport;
    renderer.Initialize(TSize(kWidth, kHeight), TSize(kWidth, kHeight), viewport);
    SetGraphicsInterface(&renderer);
    {
      THGameControl control(std::make_unique<TSoundAudiere>([] { return std::unique_ptr<TAudioDevice>(); }));
      wxString gameFile = NAR_DEMO_DIR "/demo.ned";
      wxString password;
      if (!control.PreLoad(gameFile, password, true) || !control.LoadGame(gameFile, password, wxString())) {
        state.SkipWithError("the demo game does not load");
      } else {
        control.StopSoundsAndShowScene();
        control.StartGameAction();
        // The mouse over the scene, so that the cursor and the action text
        // are drawn.
        control.HandleMouseEvent(1, TPoint(kWidth / 2, kHeight / 2));
        const auto gameFrame = [&] {
          renderer.Record();
          control.Update();
          control.Paint(true);
          renderer.StopRecording();
          glFinish();
        };
        const auto directFrame = [&] {
          renderer.Replay();
          glFinish();
        };
        // Frames until the preloader has decoded and uploaded everything the
        // scene asked for; false when it does not settle.
        TPreloadQueue* preloader = renderer.GetPreloadQueue();
        const auto settle = [&] {
          for (int i = 0; i < 10000; ++i) {
            gameFrame();
            if (preloader == nullptr || preloader->IsIdle()) {
              return true;
            }
            std::this_thread::yield();
          }
          return false;
        };
        for (int i = 0; i < 10; ++i) {
          gameFrame();
        }
        double gameSeconds = 0.0;
        double directSeconds = 0.0;
        bool gameFirst = true;
        for (auto _ : state) {
          // The direct frame draws what the game frame before it drew.
          if (!settle()) {
            state.SkipWithError("the preloader does not become idle");
            break;
          }
          const auto start = std::chrono::steady_clock::now();
          gameFirst ? gameFrame() : directFrame();
          const auto middle = std::chrono::steady_clock::now();
          gameFirst ? directFrame() : gameFrame();
          const auto end = std::chrono::steady_clock::now();
          const double first = std::chrono::duration<double>(middle - start).count();
          const double second = std::chrono::duration<double>(end - middle).count();
          gameSeconds += gameFirst ? first : second;
          directSeconds += gameFirst ? second : first;
          gameFirst = !gameFirst;
        }
        const double frames = double(std::max<int64_t>(state.iterations(), 1));
        state.counters["ratio"] = directSeconds > 0.0 ? gameSeconds / directSeconds : 0.0;
        state.counters["game_us"] = gameSeconds * 1e6 / frames;
        state.counters["direct_us"] = directSeconds * 1e6 / frames;
        state.counters["draws"] = double(renderer.RecordedDraws());
      }
    }
    SetGraphicsInterface(nullptr);
  }
  wxSetWorkingDirectory(cwd);
}
BENCHMARK(BM_StartSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
