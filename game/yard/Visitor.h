#pragma once
// A special visitor of the yard: it shows up at the window now and then, is
// let in through the sliding door, waits somewhere in the yard and, touched,
// makes an offer in a popup. Taking the offer earns a reward when it leaves
// through the door again; refusing makes it cry (a second question) and
// leave with nothing. The TV cat (a rewarded video) and the sales cat (a
// share of the yard's picture) are two descriptions of this one visitor
// (VisitorDescriptions.h).
#include <functional>
#include <string>
#include <vector>

#include "data/Keys.h"
#include "yard/YardContext.h"

namespace engine {
class Action;
class Sprite;
}
class Visitor;

// What makes one visitor itself: its pictures, texts and places, and the few
// steps that differ. Points are offsets from the visible area's centre; the
// yard's dy is added where the visitor stands in the yard.
struct VisitorDescription {
    std::string name;                  // "tvCat" / "salesCat": the names of its timers
    std::string walk1, walk2, walkAnimation;
    int windowTag = 0, nodeTag = 0;    // the silhouette, and the visitor in the yard (yard node)
    std::string windowFrame;           // the silhouette's picture
    keys::StringKey arrivalKey;        // when it last came in
    // Stamps of the visitors before it: one that came in less than 10 s ago
    // keeps this one out.
    std::vector<keys::StringKey> blockedBy;

    // Walking in: to where it waits (offset, + dy), its scale there, flipped.
    engine::Vec2 waitOffset;
    float waitScale = 0.6f;
    bool walksInFlipped = false;

    // The offer: its walk to the middle, the popup's picture (by the yard's
    // TV model), text and question.
    float offerScale = 0.6f;
    bool offerFlipped = false;
    bool panelAfterWalk = false;       // the panel shows only once the walk is under way
    float pictureDrop = 6;             // below the panel's top edge
    int signTag = -1;                  // a sign it carries in the yard (yard node), or −1
    std::function<std::string(int tvModel)> offerPicture, cryingPicture;
    std::string offerText;
    engine::Vec2 offerTextOffset;      // from the popup origin
    int offerTextTag = -1;
    std::string offerQuestion;
    int offerQuestionTag = -1;
    std::string cryingText;
    engine::Vec2 cryingTextOffset;

    // Going back to the door when it leaves: where it waits, at what scale,
    // its z-order on the way and its picture there.
    engine::Vec2 leaveOffset;
    float leaveScale = 0.64f;
    int leaveZ = 37;
    std::string leaveFrame;

    // Whether it may come to the window now.
    std::function<bool(const Visitor&)> mayCome;
    // Once it has walked in: how it waits (seated, standing with a sign).
    std::function<void(Visitor&, engine::Vec2 spot)> settle;
    // "Yes" on the offer.
    std::function<void(Visitor&)> accept;
    // Through the door: the walk out, calling done when it is gone.
    std::function<void(Visitor&, engine::Sprite* visitor, engine::Node* door, std::function<void()> done)> walkOut;
    // The thank-you popup and the coins, when the offer was taken.
    std::function<void(Visitor&)> reward;
};

class Visitor {
public:
    struct Hooks {
        std::function<void(engine::Ref*)> close;   // the yard's close logic (the reward's OK)
        std::function<void(int silver, int gold)> pay;
    };

    Visitor(YardContext& yard, VisitorDescription description) : yard_(yard), d_(std::move(description)) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // ---- the arrival timer and the door
    bool mayCome() const { return d_.mayCome(*this); }
    // Its silhouette at the window; from now on it waits outside.
    void appearAtWindow();
    // The door opened while it waits outside: it walks in.
    void comeIn();
    // The door opened while it waits to leave: it walks out (and pays).
    void leaveThroughDoor();
    bool atDoor() const { return atDoor_; }
    bool leavingAtDoor() const { return leavingAtDoor_; }

    // ---- in the yard
    // A touch on it while it waits in the yard: the offer.
    void showOffer();
    void answerOffer(engine::Ref* sender);  // the offer's yes / no
    void crying();
    void closeCrying(engine::Ref* sender);
    // It gives up and walks back to the door.
    void giveUp();
    void showReward();                       // the reward
    // The offer was taken (a video watched, a share completed): it pays
    // when it leaves.
    void markRewardDue() { rewardDue_ = true; }
    bool rewardDue() const { return rewardDue_; }
    // The offer's popup (or the visitor itself) is in the yard.
    bool inYard() const;
    // A step of the host that the visitor waits for (the video): checked
    // every frame.
    void update();

    // ---- for the descriptions' own steps
    YardContext& yard() const { return yard_; }
    engine::Sprite* node() const;
    void setReadyForOffer(bool ready) { readyForOffer_ = ready; }
    void setAtDoor(bool atDoor) { atDoor_ = atDoor; }
    void setLeavingAtDoor(bool leaving) { leavingAtDoor_ = leaving; }
    void setWaitingForHost(bool waiting) { waitingForHost_ = waiting; }
    bool waitingForHost() const { return waitingForHost_; }
    // The video is over (or the host never said): the music comes back.
    void stopWaitingForHost();
    void setBusy(bool busy) { busy_ = busy; }
    bool busy() const { return busy_; }
    // A modal layer under `tag` (z = tag) with "popup002.png" at the popup
    // place (w/2 + 10, h/2), z 60, tag panelTag; returns the panel or null.
    engine::Node* popup(int tag, int panelTag);
    // Half the popup place: the origin of texts and pictures in a panel.
    engine::Vec2 origin() const;
    // Yes / no buttons ("buttonA_01.png" / "buttonA_02.png") in menu 2050 at
    // `at` of the panel, z 61.
    void buttons(engine::Node* panel, engine::Vec2 at, std::function<void(engine::Ref*)> callback);
    // The endlessly repeated two-frame walk (cached under the description's name).
    engine::Action* walkLoop() const;
    static engine::Action* loop(const std::string& name, const std::string& f1, const std::string& f2, float delay);
    const Hooks& hooks() const { return hooks_; }

private:
    YardContext& yard_;
    VisitorDescription d_;
    Hooks hooks_;
    bool atDoor_ = false;          // its silhouette waits outside the window
    bool leavingAtDoor_ = false;   // it waits at the door to leave
    bool readyForOffer_ = false;   // waiting in the yard: a touch opens the offer
    bool walkingOut_ = false;      // the door has sent it out
    bool rewardDue_ = false;
    bool waitingForHost_ = false;  // a video plays
    bool busy_ = false;            // a share picture is being taken
};
