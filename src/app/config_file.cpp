// Reading "config.ini" (encoding, lines, values) into the player's settings and rewriting its volume lines.
#include "app/config_file.h"

#include "app/setting_choices.h"
#include "data/file.h"
#include "data/utilities.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

constexpr char kConfigFileName[] = "config.ini";

// Adds a slash only where one is needed: "game" gives "game/config.ini", "game/" gives the same,
// and an empty directory gives the bare name, relative to the working directory.
wxString ConfigPath(const wxString& directory) {
  if (!directory.empty() && !directory.EndsWith("/")) {
    return directory + "/" + kConfigFileName;
  }
  return directory + kConfigFileName;
}

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t'; }

// Reads a regular file whole; false when it is missing or unreadable.
bool ReadWholeFile(const wxString& path, std::vector<char>& bytes) {
  int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // Opening a directory for reading succeeds, so the type is checked on the open descriptor.
  // Asking the descriptor rather than the path makes sure the answer is about the file that is
  // read.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  bytes.clear();
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0) {
      // A signal interrupted the read before any data arrived; it is simply tried again.
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (n == 0) break;
    // A read may return less than a full chunk, so only n bytes are appended and only a result of
    // 0 counts as the end.
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

// The lines of a text whose encoding a byte-order mark decides, else UTF-8
// (with the usual fallback for bytes that are not UTF-8). LF, CR LF and a lone
// CR each end a line.
std::vector<wxString> SplitLines(const char* bytes, size_t size) {
  std::vector<wxString> lines;
  if (size == 0) {
    return lines;
  }
  wxConvAuto conversion;
  wxString text(bytes, conversion, size);
  wxString line;
  for (size_t i = 0; i < text.length(); ++i) {
    wxUniChar c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      // Skips the LF of a CR LF pair, which would otherwise add an empty line after each real one.
      if (c == '\r' && i + 1 < text.length() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end. A text that does end with one gets no extra empty
  // line: "a\nb" and "a\nb\n" both give two lines.
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

// A whole decimal integer with an optional sign; false for anything else.
bool ParseInteger(const wxString& text, long& value) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.length() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Reached by an empty text and by a lone sign; neither is a number.
  if (pos == text.length()) {
    return false;
  }
  long result = 0;
  for (; pos < text.length(); ++pos) {
    wxUniChar c = text[pos];
    if (c < '0' || c > '9') return false;
    // Tested before the multiplication, so result never exceeds 1000009 and cannot overflow a
    // long, however many digits follow. Leading zeros do no harm: "0050" is 50.
    if (result > 100000) return false;  // far outside every accepted range
    result = result * 10 + long(c.GetValue() - '0');
  }
  value = negative ? -result : result;
  return true;
}

// A value that is no number or lies outside 0 to 100 is dropped without a warning, and the earlier
// volume stays.
void SetVolume(const wxString& value, int32_t* target) {
  long volume = 0;
  if (target != nullptr && ParseInteger(value, volume) && volume >= 0 && volume <= 100) {
    *target = int32_t(volume);
  }
}

// A whole number in [minimum, maximum] or 0 (no limit); anything else warns.
void SetLimit(const wxString& key, const wxString& value, int32_t minimum, int32_t maximum, int32_t* target) {
  long limit = 0;
  // Zero passes whatever the minimum is. With the range 16 to 65536, 0 and 16 are accepted while 8
  // and -1 warn. The check runs before the null test, so a bad value warns even when its target is
  // absent.
  if (!ParseInteger(value, limit) || (limit != 0 && (limit < minimum || limit > maximum))) {
    wxLogWarning("Invalid value for parameter %s in config file.", key);
  } else if (target != nullptr) {
    *target = int32_t(limit);
  }
}

// "Yes" or "No", any case.
void SetYesNo(const wxString& value, bool* target) {
  if (target == nullptr) return;
  if (value.CmpNoCase("Yes") == 0) {
    *target = true;
  } else if (value.CmpNoCase("No") == 0) {
    *target = false;
  }
}

// The stored number is the mode and not the depth: "20" stores 1.
constexpr TSettingChoice kColourDepthChoices[] = {{"32", 0}, {"20", 1}, {"16", 2}};

// Matches into a local, so a null target is fine. An unknown word is ignored silently, unlike
// LogLevel, which warns.
template <size_t N>
void SetChoice(const wxString& value, const TSettingChoice (&choices)[N], int32_t* target) {
  int32_t result = 0;
  if (MatchChoice(value, choices, result) && target != nullptr) *target = result;
}

// Parses into locals first, so each target is written only after the value as a whole has been
// accepted, and any of them may be null. "800x600" gives mode 3, width 800 and height 600.
void ApplyResolution(const wxString& value, const TConfigTargets& targets) {
  int32_t mode = 0;
  int32_t width = 0;
  int32_t height = 0;
  if (MatchChoice(value, kResolutionChoices, mode)) {
    if (targets.resolutionMode != nullptr) *targets.resolutionMode = mode;
  } else if (ParseResolution(value, width, height)) {
    if (targets.resolutionMode != nullptr) *targets.resolutionMode = 3;
    if (targets.windowWidth != nullptr) *targets.windowWidth = width;
    if (targets.windowHeight != nullptr) *targets.windowHeight = height;
  } else {
    wxLogWarning("Invalid value for parameter Resolution in config file.");
  }
}

// The game file of a File line: a value that begins with a double quote runs
// to the next double quote of the line (or its end), so it may hold blanks.
wxString FileValue(const wxString& line, size_t valueStart, const wxString& value) {
  if (!value.StartsWith("\"")) {
    return value;
  }
  // ApplyLine has cut value at the first blank, so the name is taken from the line again, just
  // past the opening quote. For File = "a b.exe" the value is only "a, valueStart is 7, the
  // closing quote is at 15, and Mid(8, 7) yields a b.exe.
  size_t start = valueStart + 1;
  size_t close = line.find('"', start);
  return close == wxString::npos ? line.Mid(start) : line.Mid(start, close - start);
}

// Applies one line; false when it is not understood.
bool ApplyLine(const wxString& line, const TConfigTargets& targets) {
  // The first equals sign divides the line; later ones belong to the value.
  size_t equals = line.find('=');
  if (equals == wxString::npos) {
    return false;
  }
  // The key ends at the first blank or at the equals sign. A line that begins with a blank
  // therefore has an empty key, matches no name and counts as not understood.
  size_t keyEnd = 0;
  while (keyEnd < equals && !IsBlank(line[keyEnd])) ++keyEnd;
  wxString key = line.Left(keyEnd);

  size_t valueStart = equals + 1;
  while (valueStart < line.length() && IsBlank(line[valueStart])) ++valueStart;
  if (valueStart == line.length()) valueStart = equals + 1;
  // The value ends at the next blank and the rest of the line is ignored. In "Language = de" the
  // equals sign is at 9, valueStart is 11 and valueEnd is 13, which gives "de". With nothing but
  // blanks after the sign the value is empty.
  size_t valueEnd = valueStart;
  while (valueEnd < line.length() && !IsBlank(line[valueEnd])) ++valueEnd;
  wxString value = line.Mid(valueStart, valueEnd - valueStart);

  if (key.CmpNoCase("Language") == 0) {
    if (targets.language != nullptr) *targets.language = value;
  } else if (key.CmpNoCase("File") == 0) {
    if (targets.gameFile != nullptr) *targets.gameFile = FileValue(line, valueStart, value);
  } else if (key.CmpNoCase("MusicVolume") == 0) {
    SetVolume(value, targets.musicVolume);
  } else if (key.CmpNoCase("SoundVolume") == 0) {
    SetVolume(value, targets.soundVolume);
  } else if (key.CmpNoCase("SpeechVolume") == 0) {
    SetVolume(value, targets.speechVolume);
  } else if (key.CmpNoCase("Fullscreen") == 0) {
    SetYesNo(value, targets.fullScreen);
  } else if (key.CmpNoCase("Intro") == 0) {
    SetYesNo(value, targets.intro);
  } else if (key.CmpNoCase("Resolution") == 0) {
    ApplyResolution(value, targets);
  } else if (key.CmpNoCase("UseTextureForWidescreen") == 0) {
    SetYesNo(value, targets.textureForWideScreen);
  } else if (key.CmpNoCase("UseTextureCompression") == 0) {
    int32_t enabled = 0;
    if (MatchChoice(value, kCompressionChoices, enabled) && targets.textureCompression != nullptr) {
      *targets.textureCompression = enabled != 0;
    }
  } else if (key.CmpNoCase("TextureCompressionQuality") == 0) {
    SetChoice(value, kQualityChoices, targets.compressionQuality);
  } else if (key.CmpNoCase("MaxColorDepth") == 0) {
    SetChoice(value, kColourDepthChoices, targets.colourDepthMode);
  } else if (key.CmpNoCase("ScriptTimeLimit") == 0) {
    SetLimit("ScriptTimeLimit", value, 1, 3600, targets.scriptTimeLimit);
  } else if (key.CmpNoCase("ScriptMemoryLimit") == 0) {
    SetLimit("ScriptMemoryLimit", value, 16, 65536, targets.scriptMemoryLimit);
  } else if (key.CmpNoCase("LogLevel") == 0) {
    int32_t level = 0;
    if (!MatchChoice(value, kLogLevelChoices, level)) {
      wxLogWarning("Invalid value for parameter LogLevel in config file.");
    } else if (targets.logLevel != nullptr) {
      *targets.logLevel = level;
    }
  } else {
    // Only an unknown key or a missing equals sign makes a line not understood. A known key with
    // an invalid value still returns true.
    return false;
  }
  return true;
}

// Compares only the start of the line, so a volume line is found whatever its value. A
// commented-out one begins with its comment sign and does not match.
bool IsVolumeLine(const wxString& line) {
  wxString lower = line.Lower();
  return lower.StartsWith("musicvolume") || lower.StartsWith("soundvolume") || lower.StartsWith("speechvolume");
}

}  // namespace

// The pointers lead into options itself, so options must outlive the targets, and each applied
// line changes it directly.
TConfigTargets TConfigTargets::All(StartupOptions& options) {
  TConfigTargets targets;
  targets.gameFile = &options.gameFile;
  targets.fullScreen = &options.fullScreen;
  targets.intro = &options.intro;
  targets.resolutionMode = &options.resolutionMode;
  targets.textureForWideScreen = &options.textureForWideScreen;
  targets.textureCompression = &options.textureCompression;
  targets.compressionQuality = &options.compressionQuality;
  targets.colourDepthMode = &options.colourDepthMode;
  targets.windowWidth = &options.windowWidth;
  targets.windowHeight = &options.windowHeight;
  targets.logLevel = &options.logLevel;
  targets.savegame = &options.savegame;
  targets.language = &options.language;
  targets.musicVolume = &options.musicVolume;
  targets.soundVolume = &options.soundVolume;
  targets.speechVolume = &options.speechVolume;
  targets.scriptTimeLimit = &options.scriptTimeLimit;
  targets.scriptMemoryLimit = &options.scriptMemoryLimit;
  return targets;
}

// Returns true when at least one line was not understood. Such a line does not stop the reading,
// and values are written as they come, so the last valid line for a key wins.
bool ReadConfigText(const char* bytes, size_t size, const TConfigTargets& targets) {
  bool notUnderstood = false;
  for (const wxString& line : SplitLines(bytes, size)) {
    // A comment sign counts only as the first character. A line holding nothing but blanks is not
    // skipped; it has no equals sign and is reported as not understood.
    if (line.empty() || line[0] == '\'' || line[0] == '#') {
      continue;
    }
    if (!ApplyLine(line, targets)) {
      notUnderstood = true;
    }
  }
  return notUnderstood;
}

bool ReadConfigFile(const wxString& directory, const TConfigTargets& targets) {
  std::vector<char> bytes;
  // A missing or unreadable file is no complaint: it returns false, just like a file whose lines
  // were all understood, and the targets keep their values.
  if (!ReadWholeFile(ConfigPath(directory), bytes)) {
    return false;
  }
  return ReadConfigText(bytes.data(), bytes.size(), targets);
}

// Copies the lines other than the volume ones in their order and puts the three volumes at the
// end, so repeated saves do not pile up duplicates.
void WriteConfigVolumes(const wxString& directory, int32_t music, int32_t sound, int32_t speech) {
  wxString path = ConfigPath(directory);
  std::vector<char> bytes;
  // Without a readable "config.ini" nothing is written, so saving volumes does not create one.
  if (!ReadWholeFile(path, bytes)) {
    return;
  }
  wxString text;
  for (const wxString& line : SplitLines(bytes.data(), bytes.size())) {
    if (!IsVolumeLine(line)) {
      // Each kept line ends in a single LF, whatever ended it before; comments and empty lines are
      // kept too.
      text += line + "\n";
    }
  }
  text += wxString::Format("MusicVolume = %d\n", music);
  text += wxString::Format("SoundVolume = %d\n", sound);
  text += wxString::Format("SpeechVolume = %d\n", speech);

  // Holds the encoded text for the write below. Its length counts bytes, which can exceed the
  // number of characters in text, so it is the one to compare with the result of Write.
  wxScopedCharBuffer utf8 = text.utf8_str();
  wxFileName target(path);
  TFile file;
  if (!file.CreateBeside(target)) {
    return;
  }
  if (file.Write(utf8.data(), utf8.length()) != utf8.length()) {
    return;  // the new file goes with the TFile; config.ini is untouched
  }
  // Comes last, after the whole text has been written, so that a short write cannot replace the
  // player's settings with a part of them.
  file.CommitTo(target);
}
