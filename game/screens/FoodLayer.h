#pragma once
// The food shop: the foods of the food catalogue, two pages of the
// catalogue shop (CatalogueShopLayer.h). "Yes" checks the limit of six
// bowls (placed or not) before the price, records one new, not yet placed
// bowl and raises "isNewFood" for the yard.
#include "engine/Ref.h"
#include "screens/CatalogueShopLayer.h"

class FoodLayer : public CatalogueShopLayer {
public:
    static FoodLayer* create() { return engine::makeRef<FoodLayer>(); }
    const char* className() const override { return "FoodLayer"; }

    void pushFoodBtn(engine::Ref* sender) { pushItemBtn(sender); }
    void buyFood(engine::Ref* sender) { buyItem(sender); }

protected:
    FoodLayer() = default;
    bool init();
    Deal deal(int i) override;

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);
};
