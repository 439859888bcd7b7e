#pragma once
#include <string>

#include "scripts/platform/Script.h"

namespace sky {

// The animated loading scene: a bus drives across, the caption spells out LOADING..., and after 4 s the
// game goes on to the scene named in Levelname ("Menu" when it is empty). The caption's box shows from
// the first letter on: an empty box looks broken.
class Loading : public ScriptOf<Loading, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    // Where this loading scene leads: one per game, kept across scene loads and never cleared.
    static std::string& Levelname(GameSlots& game);

    ObjectId Bus;
    ObjectId endpoint;
    ObjectId LoadingText;
    ObjectId CaptionBox; // hidden until the caption has a letter

    void start() override;
    void LoadText();
    void LoadLevel();
};

// The instant loading scene: goes on to its Levelname ("Menu" when empty) on its first frame.
class Loading1 : public ScriptOf<Loading1, Script> {
  public:
    static const ScriptType& scriptTypeInfo();
    static std::string& Levelname(GameSlots& game);

    void start() override;
};

} // namespace sky
