#pragma once
#include <array>

namespace sky {

// The game's short sound effects. Any number may sound at once.
enum class Sfx { Click, DoorOpen, DoorClose, Crash, Horn, Complete, Fail };

inline constexpr std::array<Sfx, 7> kAllSfx = {Sfx::Click, Sfx::DoorOpen, Sfx::DoorClose, Sfx::Crash,
                                               Sfx::Horn,  Sfx::Complete, Sfx::Fail};

const char* sfxName(Sfx sfx);

} // namespace sky
