// The callback that forwards FFmpeg's messages to the log at debug level.
#include "mmedialib/ffmpeg_log.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

#include <wx/log.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

// Passes FFmpeg's warnings and errors to wxLogDebug, cut to 511 bytes and stripped of line ends.
// SetUpFfmpeg installs this callback and the block size limit once per process, also when several
// threads call it.
void ForwardFfmpegLog(void* avcl, int level, const char* format, va_list args) {
  // FFmpeg's levels rise with verbosity, so a larger number is less serious.
  if (level > AV_LOG_WARNING) {
    return;
  }
  char line[512];
  int prefix = 1;
  av_log_format_line2(avcl, level, format, args, line, sizeof(line), &prefix);
  size_t length = strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
    line[--length] = '\0';
  }
  wxLogDebug("FFmpeg: %s", wxString::FromUTF8(line));
}

}  // namespace

void SetUpFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_callback(&ForwardFfmpegLog);
    av_max_alloc(kMaxFfmpegBlockBytes);
  });
}
