#include "demo_sounds.h"

#include "common/audio_encoder.h"

#include <cmath>
#include <fstream>

#include <wx/log.h>

namespace {

constexpr int32_t kRate = 44100;

void AddTone(std::vector<int16_t>& samples, double frequency, double seconds, double amplitude) {
  std::vector<int16_t> tone = MakeSineSamples(frequency, seconds, kRate, amplitude);
  // A short fade at both ends keeps the notes from clicking.
  const size_t ramp = std::min(tone.size() / 2, size_t(kRate / 100));
  for (size_t i = 0; i < ramp; ++i) {
    double gain = double(i) / double(ramp);
    tone[i] = int16_t(tone[i] * gain);
    tone[tone.size() - 1 - i] = int16_t(tone[tone.size() - 1 - i] * gain);
  }
  samples.insert(samples.end(), tone.begin(), tone.end());
}

// A calm eight-note tune of four seconds that loops without a seam.
std::vector<int16_t> MakeTune() {
  const double notes[] = {261.63, 329.63, 392.00, 329.63, 293.66, 349.23, 440.00, 349.23};
  std::vector<int16_t> samples;
  for (double note : notes) {
    AddTone(samples, note, 0.5, 0.3);
  }
  return samples;
}

// The garden's lighter tune: six notes rising and falling, three seconds.
std::vector<int16_t> MakeGardenTune() {
  const double notes[] = {392.00, 493.88, 587.33, 659.25, 587.33, 493.88};
  std::vector<int16_t> samples;
  for (double note : notes) {
    AddTone(samples, note, 0.5, 0.25);
  }
  return samples;
}

// Two soft thumps of a footstep pair.
std::vector<int16_t> MakeSteps() {
  std::vector<int16_t> samples;
  for (int step = 0; step < 2; ++step) {
    const size_t count = kRate / 4;
    for (size_t i = 0; i < count; ++i) {
      double t = double(i) / kRate;
      double value = std::exp(-t * 30.0) * std::sin(2.0 * M_PI * 110.0 * t) * 0.6;
      samples.push_back(int16_t(std::lround(value * 32767.0)));
    }
  }
  return samples;
}

// A voice-like murmur: a low tone with a slight vibrato in four syllables.
std::vector<int16_t> MakeMurmur() {
  const double seconds = 2.0;
  std::vector<int16_t> samples(size_t(seconds * kRate));
  double phase = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    double t = double(i) / kRate;
    double frequency = 170.0 + 15.0 * std::sin(2.0 * M_PI * 5.0 * t);
    phase += 2.0 * M_PI * frequency / kRate;
    double syllables = std::pow(std::sin(M_PI * 2.0 * t), 2.0);
    samples[i] = int16_t(std::lround(0.4 * syllables * std::sin(phase) * 32767.0));
  }
  return samples;
}

// A wooden creak: a rough tone sliding down, rising and falling in strength.
std::vector<int16_t> MakeCreak() {
  const double seconds = 0.6;
  std::vector<int16_t> samples(size_t(seconds * kRate));
  double phase = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = double(i) / kRate;
    const double frequency = 320.0 - 180.0 * t / seconds;
    phase += 2.0 * M_PI * frequency / kRate;
    // A square-ish wave sounds like wood rubbing on wood.
    const double wave = std::tanh(4.0 * std::sin(phase));
    const double envelope = std::sin(M_PI * t / seconds);
    samples[i] = int16_t(std::lround(0.35 * envelope * wave * 32767.0));
  }
  return samples;
}

// A small bell: two struck notes a fifth apart, each ringing out.
std::vector<int16_t> MakeChime() {
  const double strikeSeconds = 0.35;
  const double notes[] = {880.0, 1318.5};
  std::vector<int16_t> samples;
  for (double note : notes) {
    const size_t count = size_t(strikeSeconds * kRate);
    for (size_t i = 0; i < count; ++i) {
      const double t = double(i) / kRate;
      // The fundamental with a quiet overtone, fading fast as a bell does.
      const double ring = std::sin(2.0 * M_PI * note * t) + 0.3 * std::sin(2.0 * M_PI * note * 2.76 * t);
      samples.push_back(int16_t(std::lround(0.3 * std::exp(-t * 8.0) * ring * 32767.0)));
    }
  }
  return samples;
}

bool WriteBytes(const wxFileName& directory, const char* relativePath, const std::vector<uint8_t>& bytes,
                std::vector<wxString>& written) {
  wxFileName target(directory.GetFullPath() + relativePath);
  if (bytes.empty() || !target.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    wxLogError("Cannot make the sound '%s'.", relativePath);
    return false;
  }
  std::ofstream out(target.GetFullPath().fn_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    wxLogError("Cannot write the sound '%s'.", target.GetFullPath());
    return false;
  }
  written.push_back(relativePath);
  return true;
}

}  // namespace

bool WriteDemoSounds(const wxFileName& directory, std::vector<wxString>& written) {
  return WriteBytes(directory, kDemoMusicPath, EncodeSound(MakeTune(), kRate, TEncodedSoundFormat::eOggVorbis),
                    written) &&
         WriteBytes(directory, kDemoGardenMusicPath,
                    EncodeSound(MakeGardenTune(), kRate, TEncodedSoundFormat::eOggVorbis), written) &&
         WriteBytes(directory, kDemoWalkSoundPath, EncodeSound(MakeSteps(), kRate, TEncodedSoundFormat::eWav),
                    written) &&
         WriteBytes(directory, kDemoLampSpeechPath, EncodeSound(MakeMurmur(), kRate, TEncodedSoundFormat::eMp3),
                    written) &&
         WriteBytes(directory, kDemoLoadingMusicPath, MakeTrackerModule(64), written) &&
         WriteBytes(directory, kDemoCreakPath, EncodeSound(MakeCreak(), kRate, TEncodedSoundFormat::eWav), written) &&
         WriteBytes(directory, kDemoChimePath, EncodeSound(MakeChime(), kRate, TEncodedSoundFormat::eWav), written);
}
