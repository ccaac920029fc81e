#pragma once

#include <cstdint>
#include <vector>

// Sound files for tests and the demo game, made in memory.
enum class TEncodedSoundFormat { eWav, eOggVorbis, eMp3 };

// Mono signed 16-bit samples of a sine wave.
std::vector<int16_t> MakeSineSamples(double frequency, double seconds, int32_t rate, double amplitude);

// Encodes mono samples with FFmpeg's encoders (PCM, libvorbis, libmp3lame)
// and muxers; empty on failure.
std::vector<uint8_t> EncodeSound(const std::vector<int16_t>& samples, int32_t rate, TEncodedSoundFormat format);

// A four-channel tracker module ("M.K.") with one looped sample of 40 sine
// cycles, played at period 428 on the first two channels: a tone of about
// 441 Hz in both ears. Its one pattern lasts the given number of rows (1 to
// 64) and is played orders times (1 to 128); at speed 6 and tempo 125 a row
// takes 0.12 s, at the slowest speed (31) 0.62 s.
std::vector<uint8_t> MakeTrackerModule(int32_t rows, int32_t orders = 1, int32_t speed = 6);
