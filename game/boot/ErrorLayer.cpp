#include "boot/ErrorLayer.h"

#include <algorithm>

#include "boot/IntroLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "ui/BackKey.h"
#include "ui/SceneFlow.h"
#include "ui/Ui.h"

namespace {

// The owner name's limit as the form and the settings screen tell it.
std::string nameLimit() { return "主人名请在" + std::to_string(IntroLayer::kNameMaxChars) + "个字以内。"; }

} // namespace

std::array<std::string, 2> ErrorLayer::errorTexts(int code) {
    switch (code) {
    case 1: return {"无法购买", "食物最多只能放" + std::to_string(Util::bowlLimit()) + "份，\n吃完后再来买吧。"};
    case 2: return {"无法购买", "银小判不足。"};
    case 3: return {"无法购买", "金小判不足。"};
    case 4: return {"无法购买", "猫薄荷A需要20种猫满意而归，\n且平均满足度达到80%以上。"};
    case 5: return {"无法购买", "成功招待10只猫以后，\n才能购买猫薄荷B。"};
    case 6: return {"无法购买", "这个道具需要扩建后的庭院，\n请先在设施商店扩建庭院。"};
    // A coin exchange or a job that costs more than is held.
    case 7: return {"小判不足", "银小判不够，\n请在持有的数量以内选择。"};
    case 8: return {"小判不足", "金小判不够，\n请在持有的数量以内选择。"};
    case 9: return {"现在还不能选", "请先按照前任店主的说明\n一步一步来吧。"};
    case 80: return {"请输入主人名", nameLimit()};
    case 81: return {"主人名太长", nameLimit()};
    case 82: return {"无法使用这个名字", "名字里有不能使用的符号。"};
    case 100: return {"连接失败", "请在网络通畅的地方\n再试一次。"};
    case 101: return {"时间设置有误", "请检查设备的日期和时间\n设置是否正确。"};
    case 102: return {"维护中", "非常抱歉，\n请等维护结束后再来。"};
    // The device refused a write (full storage, a folder that cannot be
    // written, a database held by another program): nothing was changed.
    case 103: return {"无法保存", "游戏数据无法保存，操作已取消。\n请确认存储空间是否充足。"};
    // Notices of the start: a damaged save was kept under another name and
    // the game goes on with a fresh one.
    case 104: return {"记录已损坏", "庭院里的猫、来访记录、食物道具\n和相册已丢失，损坏的文件已保留。"};
    case 105: return {"主人资料已损坏", "主人名、小判和设置已丢失，\n请重新注册。损坏的文件已保留。"};
    case 106: return {"无法保存", "照片无法保存。\n请确认存储空间是否充足。"};
    // A departure's koban could not be saved: noted, they follow at the next start.
    case 107: return {"无法保存", "小判暂未保存，下次启动时补发。\n请确认存储空间是否充足。"};
    // Retrying cannot mend a file the installation lacks: the player is told to reinstall.
    case 108: return {"游戏文件不完整", "游戏的数据文件缺失或损坏，\n请重新安装游戏。"};
    default: return {"出错了", "如果问题没有解决，\n请联系客服。"};
    }
}

bool ErrorLayer::init() {
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(0);
    setContentSize(ui::visibleSize());
    ui::swallowTouches(this);
    return true;
}

void ErrorLayer::showPopup(int code, int flag) {
    auto texts = errorTexts(code);
    engine::Size s = ui::visibleSize();
    const float w = s.width, h = s.height;
    auto* frame = ui::sprite("popup002.png");
    if (frame) {
        frame->setPosition(w / 2, h / 2 + 20);
        frame->setScale(1.5f);
        addChild(frame, 50, 700);
    }
    auto* title = ui::label(texts[0], 16, engine::Color3B(255, 0, 0));
    title->setPosition(w / 2, h / 2 + 60);
    addChild(title, 51, 750);
    auto* message = ui::label(texts[1], 14);
    message->setPosition(w / 2, h / 2 + 25);
    addChild(message, 51, 750);
    auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* sender) { closePopup(sender); }, flag);
    if (ok) {
        auto* menu = engine::Menu::create(ok);
        menu->setPosition(w / 2, h / 2 - 30);
        addChild(menu, 51, 650);
        ui::backPresses(this, ok);
    }
    const float okHalf = ok ? ok->getContentSize().height / 2 : 0;
    const float frameWidth = frame ? frame->getBoundingBox().size.width : w;
    fitMessage(message, title->getPositionY() - title->getContentSize().height / 2,
               h / 2 - 30 + okHalf, frameWidth - 2 * kTextMargin);
}

void ErrorLayer::fitMessage(engine::Label* message, float titleBottom, float buttonTop, float width) {
    const float top = titleBottom - kTextGap, bottom = buttonTop + kTextGap;
    const engine::Size size = message->getContentSize();
    if (size.height <= 0 || size.width <= 0) return;
    const float scale = std::min({1.0f, (top - bottom) / size.height, width / size.width});
    message->setScale(scale);
    const float half = size.height * scale / 2;
    const float y = message->getPositionY();
    if (y + half > top || y - half < bottom) message->setPositionY((top + bottom) / 2);
}

void ErrorLayer::closePopup(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    const bool restart = node && node->getTag() != 0;
    ui::playSound("button.mp3");
    // Removing the popup may end it: what runs afterwards is held here.
    const std::function<void()> onClose = std::move(onClose_);
    removeFromParent();
    if (restart) SceneFlow::goToBoot();
    if (onClose) onClose();
}

ErrorLayer* ErrorLayer::show(engine::Node* parent, int code, int flag, int z, int tag) {
    if (!parent) return nullptr;
    auto* layer = create();
    if (!layer) return nullptr;
    parent->addChild(layer, z, tag);
    layer->showPopup(code, flag);
    return layer;
}

ErrorLayer* ErrorLayer::showRequestFailure(engine::Node* parent, int code, int flag) {
    if (code == kNetworkError && !keys::flush()) code = kStorageError;
    return show(parent, code, flag);
}
