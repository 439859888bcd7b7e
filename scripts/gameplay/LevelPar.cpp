/*
 * Describes the par field to the script system, with the limits its value is held to.
 */
#include "scripts/gameplay/LevelPar.h"

namespace sky {

const ScriptType& LevelPar::scriptTypeInfo() {
    // The default par of 0 is below kShortest.
    static const ScriptType type = ScriptTypeBuilder<LevelPar>("LevelPar")
                                       .field("par", &LevelPar::par)
                                       .required()
                                       .inRange(kShortest, kLongest)
                                       .build();
    return type;
}

} // namespace sky
