#include "demo_speech.h"

#include "common/audio_encoder.h"
#include "data/narravelle_object.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <wx/log.h>

namespace {

constexpr int32_t kRate = 44100;
// Words of a line that name its speech file.
constexpr size_t kWordsInName = 6;

// The voices: the Wanderer's is higher than the Gardener's; anyone else
// speaks between them.
struct TDemoVoice {
  const char* speaker;
  double pitch;
};
constexpr TDemoVoice kVoices[] = {{"Wanderer", 150.0}, {"Gardener", 105.0}};
constexpr double kOtherPitch = 128.0;

// The pace of the murmur, in seconds.
constexpr double kSyllableSeconds = 0.15;
constexpr double kWordGapSeconds = 0.04;
constexpr double kCommaSeconds = 0.15;
constexpr double kSentenceSeconds = 0.3;
constexpr double kAmplitude = 0.4;

struct TFoundLine {
  TNarravelleObject entry;
  TDemoSpokenLine line;
};

// The text without its tags (line breaks, pauses, values), which are not
// spoken.
wxString WithoutTags(const wxString& text) {
  wxString spoken;
  bool inTag = false;
  for (wxUniChar c : text) {
    if (c == '<') {
      inTag = true;
      spoken += ' ';
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag) {
      spoken += c;
    }
  }
  return spoken;
}

// The name of the character that owns the record, found up its parents.
wxString OwningCharacter(const TNarravelleObject& record) {
  for (TNarravelleObject parent = record.GetParent(); !parent.IsEmpty(); parent = parent.GetParent()) {
    if (parent.GetId().tableId == kTableCharacters) {
      return parent.GetName();
    }
  }
  return wxString();
}

// The file name of a line: the speaker and the line's first words, in
// lower-case letters and digits.
wxString SpeechName(const wxString& speaker, const wxString& text) {
  wxString name = speaker.Lower();
  size_t words = 0;
  bool inWord = false;
  for (wxUniChar c : WithoutTags(text)) {
    if (c == '\'') {
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter && !inWord) {
      if (++words > kWordsInName) {
        break;
      }
      name += '_';
    }
    inWord = letter;
    if (letter) {
      name += wxString(c).Lower();
    }
  }
  return name;
}

// Adds the text's entry in the language when it has no speech there.
void AddLine(const TNarravelleObject& text, const wxString& speaker, const TNarravelleObject& language,
             std::vector<TFoundLine>& found) {
  if (text.IsEmpty()) {
    return;
  }
  TObjectList entries;
  text.GetLinkedObjects(kTextFieldTextLanguages, kSortStored, entries);
  for (const auto& entry : entries) {
    if (entry->GetLinkedObject(kTextLanguageFieldLanguage) == language &&
        entry->GetPath(kTextLanguageFieldSpeech).GetFullName().empty() &&
        !entry->GetString(kTextLanguageFieldText).empty()) {
      found.push_back({*entry, {entry->GetString(kTextLanguageFieldText), speaker, wxString()}});
    }
  }
}

std::vector<TFoundLine> FindLines(const TNarravelleGame& game, const TNarravelleObject& language) {
  std::vector<TFoundLine> found;
  const wxString firstCharacter = game.GetGameObject().GetLinkedObject(kGameFieldFirstCharacter).GetName();
  TObjectList records;
  game.GetObjects(kTableActionParts, records, false);
  for (const auto& part : records) {
    if (part->GetInt(kActionPartFieldCommand) == kPartCharacterText) {
      const TNarravelleObject speaker = part->GetLinkedObject(kActionPartFieldObject2);
      AddLine(part->GetLinkedObject(kActionPartFieldObject1), speaker.IsEmpty() ? firstCharacter : speaker.GetName(),
              language, found);
    }
  }
  // The player's character says the dialog's lines, the dialog's owner the
  // answers.
  game.GetObjects(kTableDialogParts, records, false);
  for (const auto& part : records) {
    AddLine(part->GetLinkedObject(kDialogPartFieldText), firstCharacter, language, found);
    AddLine(part->GetLinkedObject(kDialogPartFieldAlternativeText), firstCharacter, language, found);
    AddLine(part->GetLinkedObject(kDialogPartFieldAnswerText), OwningCharacter(*part), language, found);
  }
  game.GetObjects(kTableCommentSetEntries, records, false);
  for (const auto& entry : records) {
    AddLine(entry->GetLinkedObject(kCommentSetEntryFieldText), OwningCharacter(*entry), language, found);
  }
  // The same words of the same speaker share a file; other lines that
  // start alike are numbered.
  std::map<std::pair<wxString, wxString>, wxString> paths;
  std::set<wxString> taken;
  for (TFoundLine& line : found) {
    wxString& path = paths[{line.line.speaker, line.line.text}];
    if (path.empty()) {
      const wxString name = SpeechName(line.line.speaker, line.line.text);
      wxString unique = name;
      for (int32_t n = 2; taken.count(unique) != 0; ++n) {
        unique = wxString::Format("%s_%d", name, n);
      }
      taken.insert(unique);
      path = "speech/" + unique + ".ogg";
    }
    line.line.speechPath = path;
  }
  return found;
}

double PitchOf(const wxString& speaker) {
  for (const TDemoVoice& voice : kVoices) {
    if (speaker == voice.speaker) {
      return voice.pitch;
    }
  }
  return kOtherPitch;
}

bool IsVowel(wxUniChar c) {
  const wxString vowels = "aeiouyAEIOUY";
  return vowels.Find(c) != wxNOT_FOUND;
}

// One spoken syllable: a voiced tone with a few overtones, their mix set by
// the vowel, swelling and fading; the pitch glides by the factor.
void AddSyllable(std::vector<int16_t>& samples, double pitch, double glide, wxUniChar vowel) {
  const size_t count = size_t(kSyllableSeconds * kRate);
  // Open vowels carry more of the second and third harmonic.
  const double second = (vowel == 'a' || vowel == 'o') ? 0.6 : 0.35;
  const double third = (vowel == 'e' || vowel == 'i') ? 0.45 : 0.2;
  const double scale = kAmplitude / (1.0 + second + third);
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double u = double(i) / double(count);
    phase += 2.0 * M_PI * pitch * (1.0 + (glide - 1.0) * u) / kRate;
    const double voice = std::sin(phase) + second * std::sin(2.0 * phase) + third * std::sin(3.0 * phase);
    const double envelope = std::sin(M_PI * u);
    samples.push_back(int16_t(std::lround(scale * envelope * voice * 32767.0)));
  }
}

void AddSilence(std::vector<int16_t>& samples, double seconds) {
  samples.insert(samples.end(), size_t(seconds * kRate), int16_t(0));
}

// The murmur of a line: a syllable for each group of vowels of each word,
// a short gap between words, longer pauses at commas and sentence ends. The
// pitch wavers from syllable to syllable, falls at a full stop and rises at
// a question mark.
std::vector<int16_t> MakeSpeech(const wxString& text, double pitch) {
  const wxString spoken = WithoutTags(text);
  std::vector<int16_t> samples;
  int32_t syllable = 0;
  size_t i = 0;
  while (i < spoken.length()) {
    if (!wxIsalnum(spoken[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < spoken.length() && (wxIsalnum(spoken[end]) || spoken[end] == '\'')) {
      ++end;
    }
    std::vector<wxUniChar> vowels;
    for (size_t j = i; j < end; ++j) {
      if (IsVowel(spoken[j]) && (j == i || !IsVowel(spoken[j - 1]))) {
        vowels.push_back(wxUniChar(wxTolower(spoken[j])));
      }
    }
    if (vowels.empty()) {
      vowels.push_back('a');
    }
    const wxUniChar after = end < spoken.length() ? spoken[end] : wxUniChar(' ');
    for (size_t v = 0; v < vowels.size(); ++v) {
      const double waver = 1.0 + 0.08 * std::sin(1.7 * syllable++);
      double glide = 1.0;
      if (v + 1 == vowels.size() && after == '.') {
        glide = 0.85;
      } else if (v + 1 == vowels.size() && after == '?') {
        glide = 1.25;
      }
      AddSyllable(samples, pitch * waver, glide, vowels[v]);
    }
    if (after == ',') {
      AddSilence(samples, kCommaSeconds);
    } else if (after == '.' || after == '?' || after == '!') {
      AddSilence(samples, kSentenceSeconds);
    } else {
      AddSilence(samples, kWordGapSeconds);
    }
    i = end;
  }
  return samples;
}

bool WriteSpeechFile(const wxFileName& directory, const TDemoSpokenLine& line) {
  const std::vector<uint8_t> bytes =
      EncodeSound(MakeSpeech(line.text, PitchOf(line.speaker)), kRate, TEncodedSoundFormat::eOggVorbis);
  wxFileName target(line.speechPath);
  target.MakeAbsolute(directory.GetFullPath());
  if (bytes.empty() || !target.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    wxLogError("Cannot make the speech '%s'.", line.speechPath);
    return false;
  }
  std::ofstream out(target.GetFullPath().fn_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    wxLogError("Cannot write the speech '%s'.", target.GetFullPath());
    return false;
  }
  return true;
}

}  // namespace

std::vector<TDemoSpokenLine> FindDemoLinesWithoutSpeech(const TNarravelleGame& game,
                                                        const TNarravelleObject& language) {
  std::vector<TDemoSpokenLine> lines;
  for (const TFoundLine& found : FindLines(game, language)) {
    lines.push_back(found.line);
  }
  return lines;
}

bool WriteDemoSpeech(const wxFileName& directory, const TDemoFont& font, std::vector<wxString>& written) {
  // The lines are those of the game as the project builds it, before any
  // has speech.
  TNarravelleGame game;
  BuildDemoProject(game, font, [](const wxString& path) { return wxFileName(path); });
  const TNarravelleObject language = game.GetGameObject().GetLinkedObject(kGameFieldLanguage);
  std::set<wxString> done;
  for (const TDemoSpokenLine& line : FindDemoLinesWithoutSpeech(game, language)) {
    if (!done.insert(line.speechPath).second) {
      continue;
    }
    if (!WriteSpeechFile(directory, line)) {
      return false;
    }
    written.push_back(line.speechPath);
  }
  return true;
}

void AddDemoSpeech(TNarravelleGame& game, const TNarravelleObject& language, const TDemoPathMap& pathOf) {
  for (TFoundLine& found : FindLines(game, language)) {
    found.entry.SetPath(kTextLanguageFieldSpeech, pathOf(found.line.speechPath), kSetModeChanged);
  }
}
