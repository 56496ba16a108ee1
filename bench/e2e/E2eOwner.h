#pragma once
// A registered owner in a fresh data directory, for the benchmarks that run
// the real yard in-process: the catalogue imported, the guide behind them,
// both grades and the extension (six cats admitted), coins to spare, noon
// of 2026-01-01 on the game clock. The atlases are loaded: install the
// backend first (installing one empties the caches).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/UserDefault.h"

namespace e2ebench {

inline std::filesystem::path prepareOwner(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::FileUtils::getInstance().setWritablePath(dir.string() + "/");
    engine::UserDefault::getInstance().reload();
    App::configureView();
    App::loadAtlases();
    engine::GameClock::instance().set(1767225600.0 + 12 * 3600);

    Util::resetKindAndItemTables();
    for (auto which : {catalogue::Catalogue::CatKinds, catalogue::Catalogue::Catnip, catalogue::Catalogue::Food,
                       catalogue::Catalogue::Item, catalogue::Catalogue::Facility, catalogue::Catalogue::Job})
        Util::importCatalogueFile(which);
    Util::updateFacility(5, true, false);  // the extension: one more cat, twelve bowls
    keys::set(keys::ownerNo, 1);
    keys::set(keys::silverCoin, 123456);
    keys::set(keys::goldCoin, 789);
    keys::set(keys::isGradeB, true);
    keys::set(keys::isGradeA, true);
    keys::set(keys::step_no, 40);
    for (auto k : {keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstStrokeSuccess,
                   keys::isFirstTouch, keys::isFirstItem, keys::isFirstDepartureWaiting, keys::isFirstPlayHateCat,
                   keys::isFirstRain, keys::isCameraTutorial, keys::isCameraTutorial_})
        keys::set(k, true);
    keys::flush();
    return dir;
}

} // namespace e2ebench
