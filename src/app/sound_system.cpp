#include "app/master_control.h"

#include "mmedialib/sound_audiere.h"

std::unique_ptr<TSoundInterface> CreateSoundSystem() { return std::make_unique<TSoundAudiere>(); }
