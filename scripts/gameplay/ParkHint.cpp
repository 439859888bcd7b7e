/*
 * Shows or hides the hint panel by comparing the clock with the time of the last request, touching
 * the panel only when the outcome changes.
 */
#include "scripts/gameplay/ParkHint.h"

namespace sky {

const ScriptType& ParkHint::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<ParkHint>("ParkHint")
                                       .field("Panel", &ParkHint::Panel)
                                       .required()
                                       .field("Label", &ParkHint::Label)
                                       .required()
                                       .build();
    return type;
}

void ParkHint::start() {
    update();
}

void ParkHint::update() {
    bool on = !text_.empty() && time() - askedAt_ <= kShowFor;
    if (on == shown_) return;
    shown_ = on;
    setActive(Panel, on);
}

void ParkHint::show(const std::string& hint) {
    // Renewed even when the text is unchanged, or a hint repeated every step would vanish after
    // kShowFor.
    askedAt_ = time();
    if (hint == text_) return;
    text_ = hint;
    if (!hint.empty()) setText(Label, hint);
}

} // namespace sky
