/*
 * Works out what a leaving cat pays, and picks the delay, comment list and bonus that go with a
 * result. Prices pass unchanged up to 99 percent and are raised above that, then limited to the
 * int range. Delay and comments change at the same percentages: 20, 40, 60, 80 and 100.
 */
#include "rules/DepartureRules.h"

#include <algorithm>
#include <cstdint>

#include "data/Util.h"

namespace rules {

Payment departurePayment(int t, int s, bool favourites, int silverMoney, int goldMoney) {
    // A target of 0 gives 0 % (no payment), never a division by zero.
    long long p = Util::resultPercent(t, s, favourites);
    long long silver = silverMoney, gold = goldMoney;
    // A catalogue price near the limit, or below zero, must not make the
    // server refuse the departure for ever.
    if (p > 99) {
        // With p above 99, t = 140 and s = 100 give 40 / 4 + 100 = 110, so a price of 50 becomes
        // 55. Widening t first keeps the subtraction from overflowing.
        p = std::min<long long>((static_cast<long long>(t) - s) / 4 + 100, kMaxReportedPercent);
        auto raised = [p](long long price) { return static_cast<long long>(static_cast<double>(price * p) * 0.01); };
        silver = raised(silver);
        gold = raised(gold);
    }
    Payment out;
    out.percent = static_cast<int>(std::clamp<long long>(p, 0, kMaxReportedPercent));
    out.silver = static_cast<int>(std::clamp<long long>(silver, 0, INT32_MAX));
    out.gold = static_cast<int>(std::clamp<long long>(gold, 0, INT32_MAX));
    return out;
}

float resultDelay(int p) {
    if (p >= 100) return 1.5f;
    if (p < 20) return 0;
    if (p < 40) return 0.4f;
    if (p < 60) return 0.6f;
    if (p < 80) return 0.8f;
    return 1.0f;
}

const std::vector<std::string>& resultComments(int p) {
    // Built once and returned by reference, so the lists stay valid after the call.
    static const std::vector<std::string> success{
        "谢谢喵♪", "好满足喵～！", "下次还会再来喵", "玩得很开心喵", "不错喵，还会再来的", "呼……这里是乐园喵",
        "这里…是个好店喵～", "多谢照顾喵…", "谢了喵", "这是一点心意喵", "请收下喵", "还可以再来玩吗喵？",
        "打扰了喵…", "招待得太好了喵！", "骨头都酥了喵～", "神魂颠倒喵～", "看来要变成常客了喵～", "喵还会回来的！",
        "这里真治愈喵"};
    static const std::vector<std::string> bands[5] = {
        {"这是什么店喵！", "好好学学怎么招待喵", "一点都不开心喵…", "以前的店主更好喵"},
        {"看来是期待太高了喵…", "希望多～多\n招待一下喵", "一般喵！", "还不够喵！"},
        {"可有可无喵", "嗯，普普通通喵～", "一般一般喵", "再加把油吧喵！"},
        {"好像差了点什么喵", "希望再\n多招待一些喵", "离满足还差一段喵", "还差一点喵"},
        {"就差一步了喵…", "还不能给满分喵", "差一点就满分了喵", "还差一点，还差一点喵"},
    };
    if (p >= 100) return success;
    if (p < 20) return bands[0];
    if (p < 40) return bands[1];
    if (p < 60) return bands[2];
    if (p < 80) return bands[3];
    return bands[4];
}

// The bonus stops once shown reaches its own size: s = 7 gives 5 while shown is 4 and 0 when it is
// 5.
int eventBonusFor(int s, int shown) {
    if ((s == 3 || s == 4) && shown < 3) return 3;
    if (s >= 5 && s <= 9 && shown <= 4) return 5;
    if (s > 9 && shown <= 9) return 10;
    return 0;
}

} // namespace rules
