#pragma once

#include "common/video_encoder.h"
#include "support/test_environment.h"

#include <cstdint>
#include <string>
#include <vector>

// The test videos of the video pipeline and player tests, made once per
// test program with the encoding helper.

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
// A guard against a hang, never a measure: no playback here takes near it.
constexpr double kGuardSeconds = 15.0;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// 2 s at 10 fps, 64x48: red for 1 s, then blue.
TVideoDescription RedThenBlue();

struct TVideoFiles {
  TTempDir dir;
  // RedThenBlue with a German SubRip cue "Hello <i>big</i> world\nline two"
  // from 0.2 to 1.5 s and sound tracks of 440 Hz ("eng") and 880 Hz ("ger").
  std::string main = dir.File("main.mkv");
  // main without sound.
  std::string silent = dir.File("silent.mkv");
  std::string twoGerman = dir.File("two_german.mkv");
  // MJPEG, 64x48 for 1 s, then 32x24.
  std::string resizing = dir.File("resizing.mkv");
  std::string random = dir.File("random.mkv");
  std::string truncated = dir.File("truncated.mkv");
  std::string noDecoder = dir.File("no_decoder.nut");
  std::string unconvertible = dir.File("unconvertible.nut");
  // 10 s of RedThenBlue's colours with main's sound tracks.
  std::string long10s = dir.File("long.mkv");
  std::vector<uint8_t> mainBytes;

  TVideoFiles();
};

const TVideoFiles& Files();

// SDL's video without a window and its dummy sound driver (unless the
// environment names others), with FFmpeg's log in ours: what every video test
// suite starts with. False when SDL could not start (SDL_GetError says why).
bool StartSdlForVideoTests();

// Nearly exact colours (0xRRGGBB): the codecs round.
bool NearColour(uint32_t colour, uint32_t expected);
double Median(std::vector<double> values);
