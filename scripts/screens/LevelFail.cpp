/*
 * Shows the stored reason for a failed attempt and leads on to a retry or home, reading the store
 * without writing to it.
 */
#include "scripts/screens/LevelFail.h"

#include "scripts/flow/Routes.h"

namespace sky {

const ScriptType& LevelFail::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<LevelFail>("LevelFail")
                                       .field("Retrybtn", &LevelFail::Retrybtn)
                                       .required()
                                       .field("Homebtn", &LevelFail::Homebtn)
                                       .required()
                                       .field("FailedReason", &LevelFail::FailedReason)
                                       .required()
                                       .field("LevelText", &LevelFail::LevelText)
                                       .op("Retry", &LevelFail::Retry)
                                       .op("Home", &LevelFail::Home)
                                       .build();
    return type;
}

void LevelFail::start() {
    // The reason must be in the store before this screen starts, as it is read once, here.
    setText(FailedReason, store().getString("FailedReason"));
    if (LevelText)
        setText(LevelText, "LEVEL " + std::to_string(levels::played(store().getInt("CurrentLevel"))));
    buttonEntrance(Retrybtn, AxisX, 2000, 0.1);
    // The first button lands at 0.1 + 0.7 = 0.8 seconds, so it has settled before this one sets
    // off at 1.1.
    buttonEntrance(Homebtn, AxisX, 2000, 1.1);
}

void LevelFail::Retry() {
    go(*this, routes::failRetry());
}

void LevelFail::Home() {
    go(*this, routes::failHome());
}

} // namespace sky
