// The subtitle text of a video's ASS events on arbitrary bytes, as the video
// player shows a subtitle track's text. What it gives must be what the font
// manager can draw without surprises: no override block left, no trailing
// line break, nothing at all when the events are refused.
#include "mmedialib/video_subtitle_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Subtitle events are lines; far longer ones are no subtitle anyone shows.
constexpr size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const std::string_view ass(reinterpret_cast<const char*>(data), size);
  std::string text = "left over";
  const bool shown = ConvertAssSubtitle(ass, text);
  if (!shown && !text.empty()) {
    std::abort();
  }
  if (text.find_first_of("{}") != std::string::npos) {
    std::abort();
  }
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    std::abort();
  }
  if (text.size() > size) {
    std::abort();
  }
  return 0;
}
