/*
 * Keeps one label showing the control instructions that match the last input used, checking the
 * setting on each update and setting the text only when the choice changes.
 */
#include "scripts/gameplay/HelpControls.h"

namespace sky {

const ScriptType& HelpControls::scriptTypeInfo() {
    static const ScriptType type = ScriptTypeBuilder<HelpControls>("HelpControls")
                                       .field("Label", &HelpControls::Label)
                                       .required()
                                       .field("Touch", &HelpControls::Touch)
                                       .field("Keys", &HelpControls::Keys)
                                       .field("Pad", &HelpControls::Pad)
                                       .build();
    return type;
}

void HelpControls::start() {
    update();
}

void HelpControls::update() {
    InputKind kind = settings().lastInput;
    const std::string& words = kind == InputKind::Touch ? Touch : kind == InputKind::Pad ? Pad : Keys;
    // Compares addresses, not text: each string is a member, so its address tells which was
    // chosen. The null at the start makes the first call write.
    if (shown_ == &words) return;
    shown_ = &words;
    setText(Label, words);
}

} // namespace sky
