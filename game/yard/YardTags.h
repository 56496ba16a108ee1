#pragma once
// The node tags of the yard: children of the yard layer unless a note says
// "yard node" (children of the background sprite, tag 10000). Every part of
// the yard names its nodes from here; GameLayer inherits them, so
// GameLayer::kYardNode and friends read as before.
struct YardTags {
    enum Tag : int {
        kYardNode = 10000,
        kNewCat = 20,            // yard node: a newly arrived cat before its slot is known
        kDoorCat = 110,          // yard node: silhouette / jump / seated picture
        kCard = 111,             // arrival or result card
        kStatusPopup = 995,
        kFarWeather = 10002,     // yard node
        kNearWeather = 10003,    // yard node
        kDoorWing = 10004,       // yard node
        kSlidingDoor = 10005,    // yard node
        kWindow = 10006,         // yard node
        kTelevision = 10007,     // yard node
        kItemBase = 10020,       // yard node: item k
        kFoodBase = 10300,       // yard node: bowl of slot k
        kBubbleBase = 10500,     // yard node: first bubble of cat t
        kSecondBubbleBase = 10600,
        kModal = 994,
        kLoading = 900,
        kError = 40000,
        kQuitZ = 40001,          // z of the quit question: above everything
        kBonus = 989,
        kTutorialPage = 15000,
        kTutorialArrow = 15100,
        kFoodShop = 997,
        kItemShop = 998,
        kCatalogue = 999,
        kOptions = 993,
        kFacilityShop = 992,
        kJobs = 991,
    };

    // ---- the HUD, the menu bar and the screens it opens
    enum MenuTag : int {
        kHudSatisfactionMenu = 50,   // menu of the satisfaction button (item 61)
        kHudCatnipMenu = 51,         // menu of the catnip object (item 60)
        kHudExchangeMenu = 54,       // menu of the exchange button (item 62)
        kHudCatnipButton = 60,
        kHudSatisfactionButton = 61,
        kHudExchangeButton = 62,
        kHudCoinPanel = 100,
        kHudSilverIcon = 101,
        kHudGoldIcon = 102,
        kCatnipGaugeBack = 105,
        kCatnipGaugeFill = 106,
        kCatnipGaugeCover = 107,
        kHudSilverLabel = 150,
        kHudGoldLabel = 151,
        kHudSilverUnit = 152,
        kHudGoldUnit = 153,
        kHudSatisfactionLabel = 155,
        kMenuBarBg = 1100,
        kMenuBar = 1050,             // the five menu buttons 1060 … 1064
        kMenuFood = 1060,
        kMenuShops = 1061,
        kMenuCatalogue = 1062,
        kMenuCamera = 1063,
        kMenuOptions = 1064,
        kMenuBackToYard = 1065,
        kMenuClose = 1066,
        kMenuAlbum = 1069,
        kCoinExchange = 987,
        kRankingChoice = 988,
        kRankingScreen = 10988,
        kCameraContainer = 30000,    // camera mode or album
        kCameraMenuBg = 31000,
        kCameraMenu = 32000,
        kResultUpSilver = 888,       // "+N%" (the rise above the price) over the paid coins on the result card
        kResultUpGold = 889,
    };

    // ---- the catnip shop (layer)
    enum CatnipTag : int {
        kCatnipShop = 10994,
        kCatnipConfirm = 20994,
        kCatnipNotice = 30994,
        kCatnipUsedUpNote = 108,   // under the catnip object: its last charge is used
    };

    // ---- the visitors (yard node unless noted)
    enum VisitorTag : int {
        kTvCatWindow = 10110,      // silhouette at the window
        kTvCatNode = 10008,        // the TV cat in the yard
        kVisitorPicture = 10009,   // panel: the picture behind the panel's top edge
        kCryingPopup = 10994,      // layer: crying popup
        kVisitorPanel = 2100,      // popup 994 / result popup: its panel
        kCryingPanel = 12100,      // crying popup: its panel
        kVisitorMenu = 2050,       // panel: the yes / no menu (buttons 2060, 2061)
        kVisitorYes = 2060,
        kVisitorNo = 2061,
        kSalesCatWindow = 20110,
        kSalesCatNode = 20008,
        kSalesSign = 20009,
        kSalesText = 2130,         // panel: the request's text
        kSalesQuestion = 2131,     // panel: the request's question
    };

    // ---- the part-time job seen from the yard (layer)
    enum JobTag : int {
        kAbsenceNotice = 990,   // the notice while the owner works (z 1900)
        kJobText = 2099,        // the notice's texts, and the clock on the layer
        kJobMenu = 53,          // on the notice: the menu of the job picture
        kJobButton = 63,
    };

    // ---- the storage drawer (layer) and the bowls' discard question
    enum ObjectTag : int {
        kStorageTab = 10010,
        kStoragePanel = 10011,
        kStorageStrip = 10012,
        kDragGhost = 11000,
        kDiscardPanel = 2100,
    };

    // ---- items: the first 80 keep 10020 + k; later ones get a range of
    // their own so they never meet the TV cat silhouette (10110), the bowls
    // (10300 + k) or the bubbles (10500 + t).
    static constexpr int kItemDirectCount = 80;
    static constexpr int kLateItemBase = 50000;
    static int itemTag(int k) { return k < kItemDirectCount ? kItemBase + k : kLateItemBase + (k - kItemDirectCount); }
    // The k of itemTag(k); -1 for a tag of no item.
    static int itemIndex(int tag) {
        if (tag >= kItemBase && tag < kItemBase + kItemDirectCount) return tag - kItemBase;
        return tag >= kLateItemBase ? kItemDirectCount + (tag - kLateItemBase) : -1;
    }

    // ---- the guide's arrows (layer, z 1300) and what they point at
    static constexpr int kTutorialArrowZ = 1300;
    static constexpr int kTutorialSatisfactionMenu = 50;
    static constexpr int kTutorialCatnipMenu = 51;
    static constexpr int kTutorialExchangeMenu = 54;
    static constexpr int kTutorialMenuBar = 1100;

    // ---- the item catalogue: event items (types 501 …) follow the 36
    // ordinary ones, at catalogue index type − 464.
    static constexpr int kFirstEventItemIndex = 37;
    static constexpr int kEventItemOffset = 464;

    // The arrival and result cards: above the HUD, the menu bar and the
    // drawer (they hold every touch until answered), below the screens.
    static constexpr int kCardZ = 500;

    // The sliding door lets someone through when released left of this x.
    static constexpr float kDoorThreshold = 157;
};
