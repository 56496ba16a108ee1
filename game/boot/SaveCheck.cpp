#include "SaveCheck.h"

#include "IntroLayer.h"
#include "Keys.h"
#include "MyErrorLayer.h"
#include "Util.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

std::vector<int> SaveCheck::run() {
    std::vector<int> notices;
    if (engine::UserDefault::getInstance().takeLossReport()) notices.push_back(MyErrorLayer::kOwnerLost);

    // A registered owner's database always holds its tables: an empty one
    // was cut to nothing. (A missing one is simply made again by the boot.)
    const Util::DatabaseState state = Util::checkDatabase();
    const bool registered = keys::get(keys::ownerNo) != 0;
    const bool damaged = state == Util::DatabaseState::Damaged || (state == Util::DatabaseState::Empty && registered);
    if (!damaged) return notices;
    // Without a copy kept the file stays as it is: nothing is thrown away.
    if (Util::moveDatabaseAside().empty() || !IntroLayer::importCatalogue()) {
        QB_LOGE("saves: the damaged database could not be replaced");
        notices.push_back(MyErrorLayer::kStorageError);
        return notices;
    }
    notices.push_back(MyErrorLayer::kRecordsLost);
    return notices;
}
