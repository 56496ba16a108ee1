#pragma once
// The coin exchange: 100 silver koban for 1 gold koban, either way, in whole
// steps of 1 gold. A direction button opens the question (refused with error
// 7 or 8 when not even one step is held); the arrows choose n between 1 and
// what the balance allows; "yes" pays through the Wallet and raises
// "isCoinUpdate" for the yard. The screen stays open for more.
#include "engine/Ref.h"
#include "screens/ShopLayer.h"

class ExchangeLayer : public ShopLayer {
public:
    static constexpr int kBoard = 40;  // the panel under the rate and the direction buttons
    static constexpr int kDirectionMenu = 50, kToGold = 64, kToSilver = 65;
    static constexpr int kQuestion = 1000, kResult = 1001, kPanel = 2000;
    static constexpr int kDown = 4000, kDownMenu = 4010, kUp = 4001, kUpMenu = 4011;
    static constexpr int kSilverLabel = 200, kGoldLabel = 201;
    static constexpr int kYes = 300, kNo = 301, kAnswerMenu = 310;
    static constexpr int kResultOk = kMessageOk;

    static ExchangeLayer* create() { return engine::makeRef<ExchangeLayer>(); }
    const char* className() const override { return "ExchangeLayer"; }

    int silverAmount() const { return silverAmount_; }
    int goldCount() const { return goldCount_; }
    bool goldToSilver() const { return goldToSilver_; }

    void pushDirectionBtn(engine::Ref* sender);
    void pushUpDownBtn(engine::Ref* sender);
    void doExchange(engine::Ref* sender);
    void endExchange(engine::Ref* sender);

protected:
    ExchangeLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    void resetAmount();
    // The exchange the question shows.
    Deal exchange() const;

    int silverAmount_ = 100;
    int goldCount_ = 1;
    bool goldToSilver_ = false;
};
