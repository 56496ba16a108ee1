#include "boot/IntroLayer.h"

#include <cstring>

#include "boot/BackKeyClaim.h"
#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "boot/ModalLayer.h"
#include "boot/SaveCheck.h"
#include "boot/TutorialLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "data/Wallet.h"
#include "engine/Action.h"
#include "engine/AudioEngine.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"
#include "platform/AppPlatform.h"
#include "qbserver/NameRule.h"
#include "ui/BackKey.h"
#include "ui/SceneFlow.h"
#include "ui/Ui.h"

namespace {

const char* const kSounds[] = {"asobu_01.mp3",     "asobu_02.mp3",      "button.mp3",         "cancel.mp3",
                               "cat_tsuujou.mp3",  "cat_unari.mp3",     "dooropen.mp3",       "eat.mp3",
                               "mofumofu.mp3",     "register.mp3",      "result_failure.mp3", "result_succeed.mp3",
                               "toujou.mp3"};

bool imported(catalogue::Catalogue which) { return Util::importCatalogueFile(which) >= 0; }

// The error popup code of a failed exchange: the refusal is 102, everything
// else (no reply, an error status, a reply that is no answer) is 100.
int failureCode(online::Outcome outcome) { return outcome == online::Outcome::Refused ? 102 : 100; }

}  // namespace

engine::Scene* IntroLayer::createScene() {
    auto* scene = engine::Scene::create();
    if (auto* layer = IntroLayer::create()) scene->addChild(layer);
    return scene;
}

bool IntroLayer::init() {
    // The atlases are loaded by the scene factory the app installs (they stay
    // loaded for the rest of the run); the sounds are preloaded here.
    auto& audio = engine::AudioEngine::get();
    for (const char* s : kSounds) audio.preloadEffect(s);

    const engine::Size vs = ui::visibleSize();
    const engine::Vec2 origin = ui::visibleOrigin();
    if (auto* title = engine::Sprite::create("tittle01.png")) {
        title->setPosition(origin.x + vs.width / 2, origin.y + vs.height / 2);
        addChild(title, -100, kTitle);
    }

    // Damaged saves are dealt with before anything reads them; the player
    // reads what was lost before the boot goes on.
    notices_ = SaveCheck::run();
    showNextNotice();
    // The back key answers a notice or a refusal as its OK would; on the
    // terms, the guide or the loading popup it does nothing.
    ui::claimBackKey(this);
    return true;
}

void IntroLayer::showNextNotice() {
    if (notices_.empty()) {
        proceed();
        return;
    }
    const int code = notices_.front();
    notices_.erase(notices_.begin());
    if (auto* popup = ErrorLayer::show(this, code, 0)) popup->setOnClose([this] { showNextNotice(); });
}

void IntroLayer::proceed() {
    if (!keys::get(keys::isPolicyOk)) showTerms();
    else if (keys::get(keys::ownerNo) != 0) bootReturningOwner();
    else showNameForm();
}

bool IntroLayer::stored() {
    if (keys::flush()) return true;
    // The device refused the save: the player is told so, and starting over
    // tries it again.
    ErrorLayer::show(this, ErrorLayer::kStorageError, 1);
    return false;
}

engine::EditBox* IntroLayer::nameBox() const { return getChildByTag<engine::EditBox>(kNameBox); }

void IntroLayer::showLoading() {
    if (getChildByTag(kLoading)) return;
    if (auto* loading = LoadingLayer::create()) {
        addChild(loading, kLoading, kLoading);
        loading->showPopup();
    }
}

// ---- terms of use

void IntroLayer::showTerms() {
    if (getChildByTag(kPolicy)) return;
    auto* modal = ModalLayer::create();
    if (!modal) return;
    addChild(modal, kPolicy, kPolicy);
    // The terms must be answered before the game can start.
    ui::backIgnored(modal);
    const engine::Size vs = ui::visibleSize();
    auto* frame = ui::sprite("popup004.png");
    if (!frame) return;
    frame->setPosition(vs.width / 2, vs.height / 2);
    modal->addChild(frame, 0, kPolicyFrame);
    // Everything else is placed relative to the frame, in its own space.
    const engine::Size f = frame->getContentSize();
    if (auto* title = ui::sprite("kiyaku1.png")) {
        title->setPosition(f.width / 2, f.height - 20);
        frame->addChild(title, 1);
    }
    auto link = [this](engine::Ref* s) { pushTermsLink(s); };
    auto* rule = ui::button("kiyaku2.png", link, kRuleLink);
    auto* privacy = ui::button("kiyaku3.png", link, kPrivacyLink);
    if (rule && privacy) {
        auto* links = engine::Menu::create(rule, privacy);
        links->alignItemsVertically();
        links->setPosition(f.width / 2, f.height / 2 + 30);
        frame->addChild(links, 1);
    }
    auto* text = engine::Label::createWithSystemFont("开始游戏前，\n请阅读并同意\n以上使用条款。", "Helvetica", 10,
                                                     engine::Size(0, 0), engine::TextHAlignment::Center);
    text->setColor(engine::Color3B(0, 0, 0));
    text->setPosition(f.width / 2, f.height / 2 - 48);
    frame->addChild(text, 1);
    auto answer = [this](engine::Ref* s) { answerTerms(s); };
    auto* no = ui::button("kiyaku5.png", answer, kDisagree);
    auto* yes = ui::button("kiyaku4.png", answer, kAgree);
    if (no && yes) {
        auto* answers = engine::Menu::create(no, yes);
        answers->alignItemsHorizontally();
        answers->setPosition(f.width / 2, 30);
        frame->addChild(answers, 1);
    }
}

void IntroLayer::pushTermsLink(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    ui::playSound("button.mp3");
    engine::messageBox("notice_url", online::pageUrl(node->getTag() == kRuleLink ? "rule.php" : "policy.php"));
}

void IntroLayer::answerTerms(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    ui::playSound("button.mp3");
    const int tag = node->getTag();
    removeChildByTag(kPolicy);
    if (tag == kDisagree) {
        scheduleOnce([this](float) { showTerms(); }, 1.0f, "policy-again");
        return;
    }
    keys::set(keys::isPolicyOk, true);
    if (!stored()) return;
    // A returning owner who agrees now boots like any returning owner.
    if (keys::get(keys::ownerNo) == 0) showNameForm();
    else bootReturningOwner();
}

// ---- registration form

void IntroLayer::showNameForm() {
    if (getChildByTag(kNameBox)) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;

    if (auto* tutorial = TutorialLayer::create()) {
        addChild(tutorial, kTutorial, kTutorial);
        tutorial->showStep(1);
    }
    if (auto* frame = ui::sprite("popup002.png")) {
        frame->setPosition(w / 2, h / 2 + 20);
        frame->setScale(1.4f, 1.3f);
        addChild(frame, 0, kFormFrame);
    }
    auto* label = engine::Label::createWithSystemFont("主人名", "Helvetica", 16);
    label->setColor(engine::Color3B(0, 0, 0));
    label->setPosition(w / 2, h / 2 + 55);
    addChild(label, 1);

    auto* box = engine::EditBox::create(engine::Size(210, 30), "nyuuryoku.png");
    box->setPosition(w / 2, h / 2 + 28);
    box->setPlaceHolder("请输入名字（" + std::to_string(kNameMaxChars) + "个字以内）");
    box->setFontSize(10);
    box->setPlaceholderFontSize(10);
    box->setFontColor(engine::Color3B(0, 0, 0));
    box->setMaxLength(kNameMaxChars);
    box->setReturnType(engine::EditBox::KeyboardReturnType::Done);
    box->setInputMode(engine::EditBox::InputMode::SingleLine);
    addChild(box, 1, kNameBox);

    if (auto* enter = ui::button("buttonA_04.png", [this](engine::Ref* s) { pushEnterBtn(s); })) {
        auto* menu = engine::Menu::create(enter);
        menu->setPosition(w / 2, h / 2 - 16);
        addChild(menu, 1);
    }
}

int IntroLayer::nameErrorCode(const std::string& name) {
    if (name.empty()) return 80;
    if (Util::utf8Length(name) > kNameMaxChars) return 81;
    // The server's own rule: what it would refuse is refused here first.
    if (!qbserver::nameCharactersAllowed(name)) return 82;
    return 0;
}

void IntroLayer::pushEnterBtn(engine::Ref*) {
    ui::playSoundAlways("button.mp3");
    // A registration already on its way (loading popup shown) is not sent twice.
    if (getChildByTag(kLoading)) return;
    auto* box = nameBox();
    const std::string name = box ? box->getText() : std::string();
    if (int code = nameErrorCode(name)) {
        removeChildByTag(kFormError);
        ErrorLayer::show(this, code, 0, kFormError, kFormError);
        return;
    }
    removeChildByTag(kFormError);
    if (box) box->closeKeyboard();
    showLoading();
    scheduleOnce([this, name](float) { requestRegistration(name); }, 0.5f, "regist-owner");
}

void IntroLayer::requestRegistration(const std::string& name) {
    online::sendRegistration(
        name, AppPlatform::deviceId(),
        [this, name](const online::RegistrationResult& r) { onRegistration(r, name); }, lifeToken());
}

void IntroLayer::onRegistration(const online::RegistrationResult& result, const std::string& name) {
    // Failures leave the loading popup under the error popup, whose OK
    // button starts over.
    if (result.outcome != online::Outcome::Ok || result.ownerNo <= 0) {
        ErrorLayer::showRequestFailure(this, failureCode(result.outcome), 1);
        return;
    }
    // The owner exists for the game only once its catalogue is in place:
    // nothing is written when an import fails, so the next start registers
    // again instead of running on a half-filled database. A catalogue file
    // that is missing, empty or malformed fails before anything is written.
    if (!catalogueFilesSound()) {
        ErrorLayer::show(this, ErrorLayer::kGameFilesBroken, 1);
        return;
    }
    if (!importCatalogue()) {
        ErrorLayer::show(this, ErrorLayer::kStorageError, 1);
        return;
    }
    keys::set(keys::ownerNo, result.ownerNo);
    keys::set(keys::owner, name);
    keys::set(keys::login_count, 1);
    keys::set(keys::isSound, true);
    keys::set(keys::isPush, true);
    // The owner and the starting silver are saved together or not at all.
    if (!Wallet::instance().open(2000, 0)) {
        ErrorLayer::show(this, ErrorLayer::kStorageError, 1);
        return;
    }
    handOver(false);
}

// ---- catalogue

bool IntroLayer::importCatKinds() { return imported(catalogue::Catalogue::CatKinds); }
bool IntroLayer::importCatnips() { return imported(catalogue::Catalogue::Catnip); }
bool IntroLayer::importFoods() { return imported(catalogue::Catalogue::Food); }
bool IntroLayer::importItems() { return imported(catalogue::Catalogue::Item); }
bool IntroLayer::importFacilities() { return imported(catalogue::Catalogue::Facility); }
bool IntroLayer::importJobs() { return imported(catalogue::Catalogue::Job); }

bool IntroLayer::catalogueFilesSound() {
    for (const auto& info : catalogue::all()) {
        const std::string text = engine::FileUtils::getInstance().getStringFromFile(info.fileName);
        if (const std::string why = catalogue::fileProblem(info.id, text); !why.empty()) {
            QB_LOGE("catalogue: %s %s", info.fileName, why.c_str());
            return false;
        }
    }
    return true;
}

bool IntroLayer::importCatalogue() {
    Util::resetKindAndItemTables();
    // In order; the first failure stops the rest.
    return importCatKinds() && importCatnips() && importFoods() && importItems() && importFacilities() && importJobs();
}

bool IntroLayer::updateCatalogue() {
    Util::resetKindAndItemTables();
    if (!importCatKinds() || !importItems()) return false;  // tried again at the next start
    keys::set(keys::version, kCatalogueVersion);
    keys::flush();
    return true;
}

bool IntroLayer::restoreCatalogue() {
    Util::createTables();
    bool restored = true;
    for (const auto& info : catalogue::all()) restored = Util::restoreCatalogueFile(info.id) >= 0 && restored;
    return restored;
}

// ---- returning owner

void IntroLayer::bootReturningOwner() {
    // Without the game's own files nothing is made anew over the owner's
    // records: the player is told, and the next start looks again.
    if (!catalogueFilesSound()) {
        ErrorLayer::show(this, ErrorLayer::kGameFilesBroken, 1);
        return;
    }
    showLoading();
    if (keys::get(keys::version) < kCatalogueVersion) updateCatalogue();
    if (!restoreCatalogue()) {
        ErrorLayer::show(this, ErrorLayer::kStorageError, 1);
        return;
    }
    requestTimeCheck();
}

void IntroLayer::requestTimeCheck() {
    online::sendTimeCheck(
        keys::get(keys::ownerNo), [this](const online::TimeCheckResult& r) { onTimeCheck(r); }, lifeToken());
}

void IntroLayer::onTimeCheck(const online::TimeCheckResult& result) {
    if (result.outcome != online::Outcome::Ok) {
        LoadingLayer::closeIn(this);
        // Maintenance: the player waits on the title until the next start.
        const bool refused = result.outcome == online::Outcome::Refused;
        ErrorLayer::showRequestFailure(this, failureCode(result.outcome), refused ? 0 : 1);
        return;
    }
    keys::set(keys::weather_no, result.weather);
    if (!keys::get(keys::isGPIDSend)) {
        Analytics::sendUserId(keys::get(keys::ownerNo));
        keys::set(keys::isGPIDSend, true);
    }
    if (!keys::flush()) {
        LoadingLayer::closeIn(this);
        stored();
        return;
    }
    const double d = Util::secondsSinceUtc(result.serverTime);
    if (d >= kClockTolerance || d <= -kClockTolerance) {
        LoadingLayer::closeIn(this);
        ErrorLayer::show(this, 101, 1);
        return;
    }
    handOver(true);
}

void IntroLayer::handOver(bool toYard) {
    runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::CallFunc::create([this, toYard] {
                                           LoadingLayer::closeIn(this);
                                           if (toYard) SceneFlow::goToYard();
                                           else SceneFlow::goToAppList();
                                       })));
}
