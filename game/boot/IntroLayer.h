#pragma once
// The boot scene: the first scene after launch and the scene the game starts
// over at. A new player agrees to the terms and registers an owner name with
// the game server, after which the catalogue is imported and the app-list
// scene follows; a returning player gets the catalogue update when it is due
// and the server time check, after which the yard follows.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "online/Online.h"

namespace engine {
class EditBox;
class Ref;
}

class IntroLayer : public engine::Layer {
public:
    // Node tags of the scene.
    static constexpr int kTitle = 10000;      // z -100
    static constexpr int kLoading = 900;      // z 900
    static constexpr int kPolicy = 994;       // terms popup, z 994
    static constexpr int kFormError = 996;    // name refusals, z 996
    static constexpr int kTutorial = 11000;   // z 11000
    static constexpr int kFormFrame = 100;
    static constexpr int kNameBox = 200;
    // Inside the terms popup.
    static constexpr int kPolicyFrame = 1100;
    static constexpr int kRuleLink = 2000;
    static constexpr int kPrivacyLink = 2001;
    static constexpr int kDisagree = 60;
    static constexpr int kAgree = 61;

    // Name limits of the registration form.
    static constexpr int kNameMaxChars = 20;
    // The catalogue version a returning owner is brought up to.
    static constexpr int kCatalogueVersion = 5;
    // Device clock and server time may differ by less than this (seconds).
    static constexpr double kClockTolerance = 1800;

    static engine::Scene* createScene();
    static IntroLayer* create() { return engine::makeRef<IntroLayer>(); }
    const char* className() const override { return "IntroLayer"; }

    // Terms popup and its buttons.
    void showTerms();
    void pushTermsLink(engine::Ref* sender);
    void answerTerms(engine::Ref* sender);

    // Registration form and its button.
    void showNameForm();
    void pushEnterBtn(engine::Ref* sender);
    // 0 for a name the form accepts, else the refusal's error code:
    // 80 empty, 81 more than 20 characters (UTF-8 count), 82 a forbidden character.
    static int nameErrorCode(const std::string& name);

    // Network steps.
    void requestRegistration(const std::string& name);
    void onRegistration(const online::RegistrationResult& result, const std::string& name);
    void requestTimeCheck();
    void onTimeCheck(const online::TimeCheckResult& result);

    // Catalogue imports (true when the database took the file).
    static bool importCatKinds();
    static bool importCatnips();
    static bool importFoods();
    static bool importItems();
    static bool importFacilities();
    static bool importJobs();
    // Whether each of the six files is there with at least one data line and
    // none malformed (catalogue::fileProblem); what is not is logged.
    static bool catalogueFilesSound();
    // A fresh schema and all six catalogues, in order.
    static bool importCatalogue();
    // A returning owner's update when "version" is below 5: the cat kinds
    // and items again; "version" becomes 5 only when both imports worked.
    static bool updateCatalogue();
    // A returning owner's catalogue table found empty or short is imported
    // again, keeping every row and number there (Util::restoreCatalogueFile).
    // False when a table could not be put back.
    static bool restoreCatalogue();

    engine::EditBox* nameBox() const;

protected:
    IntroLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    // The notices of the save check, one popup after the other, then proceed().
    void showNextNotice();
    // Terms, registration form or the road of a returning owner.
    void proceed();
    // Flushes the key-value store; when the device refuses, shows the
    // storage error (OK starts over) and answers false.
    bool stored();
    // The road of a returning owner: loading popup, update, time check.
    void bootReturningOwner();
    void showLoading();
    void handOver(bool toYard);

    std::vector<int> notices_;
};
