#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/Keys.h"
#include "data/Util.h"
#include "yard/BonusLayer.h"
#include "yard/Gifts.h"

namespace {

// YYYYMMDD of a date-time text; 0 when it has no date.
int dayNumber(const std::string& dateTime) {
    if (dateTime.size() < 10) return 0;
    std::string digits;
    for (char c : dateTime.substr(0, 10))
        if (c != '-') digits += c;
    return std::atoi(digits.c_str());
}

} // namespace

BonusLayer* Gifts::addBonusLayer() {
    // One gift at a time. A login bonus left waiting stays due, and an event
    // gift is offered again at the next departure in its range.
    if (yard_.layer().getChildByTag(YardTags::kBonus)) return nullptr;
    auto* layer = BonusLayer::create();
    if (layer) yard_.layer().addChild(layer, 2000, YardTags::kBonus);
    return layer;
}

bool Gifts::loginBonusDue() {
    if (keys::get(keys::isLoginBonus)) return true;
    const std::string last = keys::get(keys::loginBonusDate);
    const std::string now = Util::nowText();
    if (last.empty()) {
        keys::set(keys::loginBonusDate, now);
        keys::flush();
        return false;
    }
    // A later calendar day; a clock set back gives nothing.
    if (now.substr(0, 10) != last.substr(0, 10) && dayNumber(last) < dayNumber(now)) {
        keys::set(keys::isLoginBonus, true);
        keys::flush();
        return true;
    }
    return false;
}

void Gifts::showLoginBonus() {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(Util::nowText().c_str(), "%04d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour,
                    &minute, &second) != 6)
        return;
    // Gifts arrive with the morning: before 05:00 the bonus stays due.
    if (hour <= 4) return;
    if (auto* layer = addBonusLayer()) layer->showLoginBonus();
}

bool Gifts::newYearBonusDue() {
    const std::string last = keys::get(keys::lastLogin);
    if (last.empty()) return false;
    const std::string now = Util::nowText();
    const std::string monthDay = now.size() >= 10 ? now.substr(5, 5) : std::string();
    if (monthDay != "01-01" && monthDay != "01-02" && monthDay != "01-03") {
        if (keys::get(keys::isNewYearBonus)) {
            keys::set(keys::isNewYearBonus, false);  // ready for next year
            keys::flush();
        }
        return false;
    }
    if (keys::get(keys::isNewYearBonus)) return false;
    // Taken this year already (the clock went back into its first days), or
    // in a later year the clock has left.
    if (keys::get(keys::newYearBonusYear) >= dayNumber(now) / 10000) return false;
    return dayNumber(now) >= dayNumber(last);
}

void Gifts::showNewYearBonus() {
    if (auto* layer = addBonusLayer()) layer->showNewYearBonus();
}

void Gifts::showEventBonus(int milestone) {
    if (milestone != 3 && milestone != 5 && milestone != 10) return;
    if (auto* layer = addBonusLayer()) layer->showEventBonus(milestone);
}
