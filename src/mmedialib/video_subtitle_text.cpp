// Turning the ASS event lines of a subtitle into the text it shows.
#include "mmedialib/video_subtitle_text.h"

#include <vector>

namespace {

constexpr std::string_view kDialogueTag = "Dialogue:";
// Fields before the text: layer, start, end, style, name, three margins and
// effect in a file's event line; the decoder writes a read order in place of
// the times.
constexpr int kDialogueFieldCommas = 9;
constexpr int kDecoderFieldCommas = 8;

// The rest of the line after `commas` commas; false when the line has fewer.
bool SkipFields(std::string_view line, int commas, std::string_view& rest) {
  size_t position = 0;
  for (int i = 0; i < commas; ++i) {
    const size_t comma = line.find(',', position);
    if (comma == std::string_view::npos) {
      return false;
    }
    position = comma + 1;
  }
  rest = line.substr(position);
  return true;
}

std::string ConvertEventText(std::string_view source) {
  std::string text;
  int depth = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // A stray closing brace is dropped and closes nothing.
      if (depth > 0) {
        --depth;
      }
    } else if (depth > 0) {
      continue;
    } else if (c == '\\') {
      if (i + 1 < source.size()) {
        const char escaped = source[++i];
        if (escaped == 'N' || escaped == 'n') {
          text += '\n';
        } else if (escaped == 'h') {
          text += ' ';
        }
      }
    } else {
      text += c;
    }
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

// The line of `text` that holds `position`, from there to its end.
std::string_view RestOfLine(std::string_view text, size_t position) {
  const size_t end = text.find('\n', position);
  return text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
}

}  // namespace

bool ConvertAssSubtitle(std::string_view ass, std::string& text) {
  text.clear();
  std::vector<std::string_view> events;
  if (ass.find(kDialogueTag) != std::string_view::npos) {
    // One event per line: a second tag on the same line is part of the
    // first one's text, so damaged text cannot multiply its own length.
    for (size_t found = ass.find(kDialogueTag); found != std::string_view::npos;) {
      const std::string_view line = RestOfLine(ass, found + kDialogueTag.size());
      std::string_view rest;
      if (!SkipFields(line, kDialogueFieldCommas, rest)) {
        return false;
      }
      events.push_back(rest);
      found = ass.find(kDialogueTag, found + kDialogueTag.size() + line.size());
    }
  } else {
    for (size_t start = 0; start < ass.size();) {
      const std::string_view line = RestOfLine(ass, start);
      start += line.size() + 1;
      if (line.find_first_not_of("\r") == std::string_view::npos) {
        continue;
      }
      std::string_view rest;
      if (!SkipFields(line, kDecoderFieldCommas, rest)) {
        return false;
      }
      events.push_back(rest);
    }
  }
  for (std::string_view event : events) {
    const std::string line = ConvertEventText(event);
    if (!line.empty()) {
      text += text.empty() ? "" : "\n";
      text += line;
    }
  }
  return true;
}
