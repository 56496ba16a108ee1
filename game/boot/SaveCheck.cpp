#include "boot/SaveCheck.h"

#include "boot/ErrorLayer.h"
#include "boot/IntroLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

std::vector<int> SaveCheck::run() {
    std::vector<int> notices;
    if (engine::UserDefault::getInstance().takeLossReport()) notices.push_back(ErrorLayer::kOwnerLost);

    // A registered owner's database always holds its tables: an empty one
    // was cut to nothing, and a missing one was lost. Either is told as a
    // damaged one is (a new owner's missing database is simply made).
    const Util::DatabaseState state = Util::checkDatabase();
    const bool registered = keys::get(keys::ownerNo) != 0;
    const bool damaged = state == Util::DatabaseState::Damaged || (state == Util::DatabaseState::Empty && registered);
    const bool lost = state == Util::DatabaseState::Missing && registered;
    if (!damaged && !lost) return notices;
    // A new database needs the game's catalogue files; without them nothing
    // is moved or made, and the boot says which files are at fault.
    if (!IntroLayer::catalogueFilesSound()) return notices;
    // Without a copy kept the file stays as it is: nothing is thrown away.
    if ((damaged && Util::moveDatabaseAside().empty()) || !IntroLayer::importCatalogue()) {
        QB_LOGE("saves: the %s database could not be replaced", damaged ? "damaged" : "missing");
        notices.push_back(ErrorLayer::kStorageError);
        return notices;
    }
    notices.push_back(ErrorLayer::kRecordsLost);
    return notices;
}
