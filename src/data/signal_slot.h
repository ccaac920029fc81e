// The message codes and records by which the player's services address each other, and the service interface that
// receives them.
#pragma once

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

// Message codes between the player's services. The receiver of each range:
// 256 the master control, 4096-4113 the sound system and frame update,
// 8193-8196 painting and text drawing.
enum TSignalCode : int32_t {
  eSigLoadingProgress = 256,
  eSigSoundIsPlaying = 4096,
  eSigSoundIsPaused = 4097,
  eSigSoundSetPaused = 4098,
  eSigSoundIsDisabled = 4099,
  eSigSoundMusicVolume = 4100,
  eSigSoundSpeechVolume = 4101,
  eSigSoundPlay = 4104,
  eSigSoundStop = 4111,
  eSigSoundUpdateFade = 4112,
  eSigUpdate = 4113,
  eSigPaintInterfaces = 8193,
  eSigPaintScene = 8194,
  eSigDrawText = 8195,
  eSigDrawLines = 8196,
};

// One message or reply record, built on the sender's stack for each call.
// A flag argument is true when its integer is not 0.
struct TSignalMessage {
  int32_t id = 0;
  wxString text;
  // Compared by receivers without the part from the first '#' on.
  wxFileName fileName;
  int32_t param0 = -1;
  int32_t param1 = -1;
  int32_t param2 = -1;
  int32_t param3 = -1;

  TSignalMessage() = default;
  explicit TSignalMessage(int32_t code) : id(code) {}
};

// A service addressed by messages. HandleSignal runs synchronously on the
// sender's thread; the receiver first sets reply.id to 0, answers a query by
// setting reply.id to the query's code and the value into reply.param0, and
// ignores codes it does not handle. Senders look at reply.id before param0.
// Objects are always destroyed through their own class.
class TSignalSlot {
 public:
  virtual void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) = 0;

 protected:
  ~TSignalSlot() = default;
};

// The file name of a message without its container coordinates (from the
// first '#' on), as receivers compare sound names.
wxString GetSignalFileKey(const wxFileName& fileName);
