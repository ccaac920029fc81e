// Making the player's sound system, with a maker that tests may replace.
#include "app/master_control.h"
#include "mmedialib/sound_audiere.h"

namespace {
std::function<std::unique_ptr<TSoundInterface>()> g_maker;
}  // namespace

void SetSoundSystemMaker(std::function<std::unique_ptr<TSoundInterface>()> maker) { g_maker = std::move(maker); }

std::unique_ptr<TSoundInterface> CreateSoundSystem() { return g_maker ? g_maker() : std::make_unique<TSoundAudiere>(); }
