// ad_data_rotator.h — the interstitial units the scheduler hands the ad controller: a list of
// mid-game units drawn at random, never the same index twice in a row, and one unit each for
// level start, win and loss.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class AdDataRotator : public engine::Component {
public:
    std::vector<std::string> interRotatedData;
    std::string levelStartInter;
    std::string levelWinInter;
    std::string levelLooseInter;
    int currentPlacementIndex = 0;

    // Draws the next mid-game unit: an index other than currentPlacementIndex, logged. With a
    // single entry that entry comes every time; with none the unit is empty and nothing is drawn.
    std::string getMiddleInterData();
    std::string _getLevelStartInter() { return levelStartInter; }
    std::string _getLevelWinInter() { return levelWinInter; }
    std::string _getLevelLooseInter() { return levelLooseInter; }
    // Uniform in [start, end).
    int randomIndex(int start, int end);

    static void Reflect(engine::TypeBuilder<AdDataRotator>& type);

private:
    void Start() override;
};
