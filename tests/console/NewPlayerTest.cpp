#include <gtest/gtest.h>

#include <filesystem>

#include "../TestFolder.h"
#include "RunProcess.h"

namespace sky::test {
namespace {

// A console command and the game's answer to it.
struct Step {
    std::string command, answer;
};

// Feeds the steps to a headless game on `dataDir` and checks every answer, in order.
void play(const std::filesystem::path& dataDir, const std::vector<Step>& steps) {
    std::string input;
    for (const Step& s : steps)
        input += s.command + "\n";
    ProcessResult r = runGame({"--headless", "--data-dir", dataDir.string()}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = r.outLines();
    ASSERT_EQ(lines.size(), steps.size()) << r.out;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(lines[i], steps[i].answer) << "step " << i + 1 << ": " << steps[i].command;
}

// Buttons fly in over up to 1.5 s; a player presses them once they rest.
Step settle() {
    return {"frames 120", "ok"};
}
// A press and the frames in which the screen leaves and the instant loading scene goes on.
std::vector<Step> pressThroughInstantLoading(const std::string& button, const std::string& arrives) {
    return {settle(), {"press " + button, "ok"}, {"frames 2", "ok"}, {"scene", arrives}};
}
// Bus selection's play: four seconds of the animated loading scene, then the level's one-second set-up.
std::vector<Step> playFromBusSelection() {
    return {settle(),
            {"press PlayBtn", "ok"},
            {"frames 1", "ok"},
            {"scene", "Loading"},
            {"frames 241", "ok"},
            {"scene", "MainGameScene"},
            {"frames 70", "ok"}};
}
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A new player's first session, from the first start on a fresh device to the settings, and the game
// started again afterwards: every screen reached by its buttons, the progress keys checked on the way.
TEST(NewPlayer, PlaysTwoLevelsFailsTheThirdChangesSettingsAndFindsProgressKeptAfterARestart) {
    std::filesystem::path dataDir = freshTestFolder("new-player");
    std::vector<Step> first =
        std::vector<Step>{{"scene", "Startup"},
                          {"frames 70", "ok"},
                          {"scene", "Menu"},
                          {"get isFirstTime", "1"},
                          {"get TotalLevelsUnlocked", "(absent)"},
                          {"get CurrentLevel", "(absent)"},
                          {"get CurrentBus", "(absent)"}} +
        pressThroughInstantLoading("PlayBtn", "LevelSelection") +
        std::vector<Step>{{"get TotalLevelsUnlocked", "1"}, {"active Lock2", "yes"}} +
        pressThroughInstantLoading("Level1", "BusSelection") +
        std::vector<Step>{
            {"get CurrentLevel", "1"}, {"get CurrentBus", "(absent)"}, settle(), {"press NextBtn", "ok"},
            {"frames 60", "ok"},       {"get CurrentBus", "2"}} +
        playFromBusSelection() +
        std::vector<Step>{{"active Bus2", "yes"},          {"active Bus1", "no"},
                          {"autopilot on", "ok"},          {"wait 200", "ok"},
                          {"autopilot off", "ok"},         {"scene", "LevelComplete"},
                          {"text LevelNumber", "LEVEL 1"}, {"get TotalLevelsUnlocked", "2"}} +
        pressThroughInstantLoading("Nextbtn", "BusSelection") +
        // Bus 1 this time: the screen opens on bus 2, the one stored, and a step back chooses bus 1.
        std::vector<Step>{{"get CurrentLevel", "2"}, {"get CurrentBus", "2"}, settle(),
                          {"press PrevBtn", "ok"},   {"frames 60", "ok"},     {"get CurrentBus", "1"}} +
        playFromBusSelection() +
        std::vector<Step>{{"autopilot on", "ok"},
                          {"wait 200", "ok"},
                          {"autopilot off", "ok"},
                          {"scene", "LevelComplete"},
                          {"get TotalLevelsUnlocked", "3"}} +
        pressThroughInstantLoading("Nextbtn", "BusSelection") + std::vector<Step>{{"get CurrentLevel", "3"}} +
        playFromBusSelection() +
        // Level 3 left standing: the longest countdown is 419 s.
        std::vector<Step>{{"get FailedReason", "(absent)"},
                          {"wait 425", "ok"},
                          {"scene", "LevelFail"},
                          {"get FailedReason", "TIME UP..."},
                          {"text FailedReason", "TIME UP..."},
                          {"get TotalLevelsUnlocked", "3"}} +
        pressThroughInstantLoading("Homebtn", "Menu") +
        pressThroughInstantLoading("SettingsBtn", "Settings") +
        std::vector<Step>{{"text SoundText", "MUSIC ON"}, {"lpos tick", "235.000 -150.000 0.000"},
                          {"press SoundBtn", "ok"},       {"text SoundText", "MUSIC OFF"},
                          {"active officon", "yes"},      {"active onicon", "no"},
                          {"press ArrowBtn", "ok"},       {"lpos tick", "610.000 -150.000 0.000"}} +
        pressThroughInstantLoading("HomeBtn", "Menu") +
        pressThroughInstantLoading("SettingsBtn", "Settings") +
        // Both settings hold for the rest of the run; the arrows drive the next level.
        std::vector<Step>{{"text SoundText", "MUSIC OFF"}, {"lpos tick", "610.000 -150.000 0.000"}} +
        pressThroughInstantLoading("HomeBtn", "Menu") +
        pressThroughInstantLoading("PlayBtn", "LevelSelection") +
        std::vector<Step>{{"active Lock3", "no"}, {"active Lock4", "yes"}} +
        pressThroughInstantLoading("Level3", "BusSelection") + playFromBusSelection() +
        std::vector<Step>{{"active LeftArrow", "yes"}, {"active SteeringWheel", "no"}, {"quit", "ok"}};
    play(dataDir, first);
    if (HasFatalFailure()) return;

    // The game started again on the same device keeps every key as it was left.
    std::vector<Step> again =
        std::vector<Step>{{"frames 70", "ok"},
                          {"scene", "Menu"},
                          {"get isFirstTime", "1"},
                          {"get TotalLevelsUnlocked", "3"},
                          {"get CurrentLevel", "3"},
                          {"get CurrentBus", "1"},
                          {"get FailedReason", "TIME UP..."}} +
        pressThroughInstantLoading("PlayBtn", "LevelSelection") +
        std::vector<Step>{{"active Lock3", "no"}, {"active Lock4", "yes"}, {"quit", "ok"}};
    play(dataDir, again);
    std::filesystem::remove_all(dataDir);
}

} // namespace
} // namespace sky::test
