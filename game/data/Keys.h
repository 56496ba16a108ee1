#pragma once
// Every key of the persistent key-value store, with its type. Screens use
// these constants (never spelled-out names) and the typed accessors below,
// so a key can only ever be read and written as the type it holds. A
// constant is named for what the key means; the name in its braces is the
// one stored in saves, and stays as it is.
//
// An absent key reads false, 0 or "". Every writer calls keys::flush() after
// its writes (one flush may follow several writes).
//
//   bool b = keys::get(keys::isSound);
//   keys::set(keys::isNewFood, true);
//   keys::set(keys::kindViewed, cNo, true);  // "vergin_%d"
//   keys::flush();
#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

namespace keys {

template <typename T>
struct Key {
    std::string_view name;
};
// A key built from a number with a "%d" format.
template <typename T>
struct KeyFamily {
    const char* format;
    std::string name(int n) const {
        char buf[64];
        std::snprintf(buf, sizeof buf, format, n);
        return buf;
    }
};

using BoolKey = Key<bool>;
using IntKey = Key<std::int32_t>;
using StringKey = Key<std::string>;

// ---- Owner, economy and content (int / string) -----------------------------
inline constexpr IntKey ownerNo{"ownerNo"};                 // 0 = not registered
inline constexpr StringKey owner{"owner"};                  // display name
inline constexpr IntKey silverCoin{"silverCoin"};           // silver koban balance
inline constexpr IntKey goldCoin{"goldCoin"};               // gold koban balance
inline constexpr IntKey login_count{"login_count"};
inline constexpr IntKey version{"version"};                 // catalogue version; < 5 re-imports
inline constexpr IntKey weather_no{"weather_no"};           // today's weather, 1 … 4
inline constexpr IntKey totalSatisfaction{"totalSatisfaction"};
inline constexpr IntKey cat_501_sum{"cat_501_sum"};
inline constexpr IntKey step_no{"step_no"};                 // current tutorial step

// ---- Settings and consent (bool) ----------------------------------------------
inline constexpr BoolKey isPolicyOk{"isPolicyOk"};
inline constexpr BoolKey isSound{"isSound"};
inline constexpr BoolKey isPush{"isPush"};

// ---- Time stamps (string, Util::nowText form) ---------------------------------
inline constexpr StringKey lastLogin{"lastLogin"};
inline constexpr StringKey lastArrival{"lastArrival"};      // "" = no cat yet
inline constexpr StringKey lastTvCatArrival{"lastTvCatArrival"};
inline constexpr StringKey lastSalesCatArrival{"lastSalesCatArrival"};
inline constexpr StringKey loginBonusDate{"loginBonusDate"};
// The year whose new-year gift was taken: a clock set back into the first
// days of that year (or an earlier one) brings no second gift.
inline constexpr IntKey newYearBonusYear{"newYearBonusYear"};
// A departure's koban noted before its record is closed ("no silver gold");
// settled when the yard starts if the game stopped between the two writes.
inline constexpr StringKey pendingPayment{"pendingPayment"};
// The last purchase price taken from the balances ("no date" of its note in
// the database): notes after it were stored but not yet paid.
inline constexpr StringKey appliedCharge{"appliedCharge"};

// ---- Flag bus (bool): set by a screen, handled and cleared by the yard -------------
inline constexpr BoolKey isNewFood{"isNewFood"};
inline constexpr BoolKey isNewItem{"isNewItem"};
inline constexpr BoolKey isFacilityUpdate{"isFacilityUpdate"};
inline constexpr BoolKey isCoinUpdate{"isCoinUpdate"};
inline constexpr BoolKey isJobUpdate{"isByteUpdate"};
inline constexpr BoolKey isJobEnd{"isByteEnd"};
inline constexpr BoolKey isCatShareUpdate{"isCatShareUpdate"};
inline constexpr BoolKey isNewYearUpdate{"isNewYearUpdate"};
inline constexpr BoolKey isNewTutorial{"isNewTutorial"};
// The order in which the yard checks the flags each frame.
inline constexpr std::array<BoolKey, 9> flagBusOrder{isNewFood,    isNewItem,        isFacilityUpdate,
                                                     isCoinUpdate, isJobUpdate,      isJobEnd,
                                                     isCatShareUpdate, isNewYearUpdate, isNewTutorial};

// ---- Share results (bool, written by the platform callbacks) -----------------------
inline constexpr BoolKey salesCatMode{"salesCatMode"};
inline constexpr BoolKey isShareSuccess{"isShareSuccess"};
inline constexpr BoolKey isShareCompleted{"isSnsSuccess"};

// ---- Other state (bool) ---------------------------------------------------------------
inline constexpr BoolKey isLoginBonus{"isLoginBonus"};
inline constexpr BoolKey isNewYearBonus{"isNewYearBonus"};
inline constexpr BoolKey isGradeA{"isArank"};
inline constexpr BoolKey isGradeB{"isBrank"};
inline constexpr BoolKey isReview{"isReview"};
inline constexpr BoolKey isFacilityPriceUpdate{"isFacilityPriceUpdate"};
inline constexpr BoolKey isGPIDSend{"isGPIDSend"};
inline constexpr BoolKey rewardcheck{"rewardcheck"};

// ---- One-time tutorial and hint flags (bool) ---------------------------------------------
inline constexpr BoolKey isFirstEat{"isFirstEat"};
inline constexpr BoolKey isFirstPlay{"isFirstPlay"};
inline constexpr BoolKey isFirstStroke{"isFirstMofu2"};
inline constexpr BoolKey isFirstStrokeSuccess{"isFirstMofu2Success"};
inline constexpr BoolKey isFirstDepartureWaiting{"isFirstBye2Waiting"};
inline constexpr BoolKey isFirstDepartureSuccess{"isFirstBye2Success"};
inline constexpr BoolKey isFirstDepartureFailed{"isFirstBye2Failed"};
inline constexpr BoolKey isSecondDepartureFailed{"isSecondBye2Failed"};
inline constexpr BoolKey isFirstPlayHateCat{"isFirstPlayHateCat"};
inline constexpr BoolKey isFirstJob{"isFirstByte"};
inline constexpr BoolKey isFirstList{"isFirstList"};
inline constexpr BoolKey isFirstItem{"isFirstItem"};
inline constexpr BoolKey isFirstExchange{"isFirstKakin"};
inline constexpr BoolKey isFirstExchange_{"isFirstKakin_"};
inline constexpr BoolKey isFirstCatnip{"isFirstMatatabi"};
inline constexpr BoolKey isFirstRain{"isFirstRain"};
inline constexpr BoolKey isFirstTouch{"isFirstTouch"};
inline constexpr BoolKey isCameraTutorial{"isCameraTutorial"};
inline constexpr BoolKey isCameraTutorial_{"isCameraTutorial_"};

// ---- Per-number families (bool) ---------------------------------------------------------
inline constexpr KeyFamily<bool> page{"page_%d"};                    // catalogue page bonus collected
inline constexpr KeyFamily<bool> kindViewed{"vergin_%d"};            // cat kind entry viewed
inline constexpr KeyFamily<bool> itemViewed{"vergin_item_%d"};       // item entry viewed

// ---- Typed access to engine::UserDefault ----------------------------------------------------
bool get(BoolKey key);
std::int32_t get(IntKey key);
std::string get(StringKey key);
void set(BoolKey key, bool value);
void set(IntKey key, std::int32_t value);
void set(StringKey key, const std::string& value);

bool get(const KeyFamily<bool>& family, int n);
void set(const KeyFamily<bool>& family, int n, bool value);

// Makes every write durable; true when it is.
bool flush();

// The time stamps above that lie later than now (an earlier run's clock ran
// ahead, or the device clock went back) are taken as now and stored so: the
// time since them then counts from this moment instead of waiting for the
// clock to catch up. The day of the last login bonus is left alone. False
// when the change could not be stored.
bool pullBackFutureStamps();

} // namespace keys
