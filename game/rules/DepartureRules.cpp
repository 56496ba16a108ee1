#include "rules/DepartureRules.h"

#include <algorithm>
#include <cstdint>

#include "Util.h"

namespace rules {

Payment departurePayment(int t, int s, bool favourites, int silverMoney, int goldMoney) {
    // A target of 0 gives 0 % (no payment), never a division by zero.
    long long p = Util::resultPercent(t, s, favourites);
    long long silver = silverMoney, gold = goldMoney;
    // A catalogue price near the limit, or below zero, must not make the
    // server refuse the departure for ever.
    if (p > 99) {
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
    static const std::vector<std::string> success{
        "谢谢喵♪", "满足了喵―！", "也可以再来喵", "度过了愉快的时间喵", "不错，会再来喵", "呼……这里是乐园喵",
        "这里…是个好店喵～", "多谢照顾喵…", "谢了喵", "这是一点心意喵", "希望你收下喵", "可以再来玩么喵？",
        "打扰了喵…", "多谢神对应喵！", "骨头都酥了喵～", "神魂颠倒喵～", "看来要变成常客了喵～", "喵 Will Be Back",
        "真是治愈的空间喵"};
    static const std::vector<std::string> bands[5] = {
        {"这家店是什么喵！", "要学好如何招待喵", "不快乐喵…", "之前的主人更好喵"},
        {"看来是期待太高了喵…", "希望多～多\n招待些啊喵", "一般喵！", "还不够喵！"},
        {"可有可无喵", "嗯。普通喵～", "一般一般喵", "再加把油吧喵！"},
        {"好像有点不对喵", "希望再\n多招待一些喵", "到满足为止只有努力喵", "还差一点喵"},
        {"还有一步…了喵", "还不能给满分喵", "就要超越主人了喵", "还差一点，还差一点喵"},
    };
    if (p >= 100) return success;
    if (p < 20) return bands[0];
    if (p < 40) return bands[1];
    if (p < 60) return bands[2];
    if (p < 80) return bands[3];
    return bands[4];
}

int eventBonusFor(int s, int shown) {
    if ((s == 3 || s == 4) && shown < 3) return 3;
    if (s >= 5 && s <= 9 && shown <= 4) return 5;
    if (s > 9 && shown <= 9) return 10;
    return 0;
}

} // namespace rules
