#pragma once
// The part-time job screen: four jobs, one of which the owner may book for 1
// to 8 hours (a slider). While a job runs the yard shows the owner as away;
// the job is settled either early from the running-job popup (prorated by
// whole minutes) or, once the booked time is over, by the yard opening this
// screen for its end view (full hours). Settling takes the pay in silver and
// gives every cat in the yard still below its kind's target a share of the
// job's satisfaction. Talks back to the yard only through "isByteUpdate"
// (booked) and "isByteEnd" (settled), and the coin operation.
#include <array>
#include <string>

#include "data/Util.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class JobLayer : public engine::LayerColor {
public:
    // Node tags on the screen. Job i (1-based) gives the tile's nodes i
    // (picture), i + 500 (button), i + 600 (its menu), i + 700 (running mark),
    // i + 350 (name), i + 310 (coin icon), i + 360 (price).
    static constexpr int kButton = 500, kTileMenu = 600, kRunningMark = 700, kName = 350, kCoinIcon = 310,
                         kPrice = 360;
    // The request popup.
    static constexpr int kPanel = 1000, kBar = 99, kKnob = 100, kFill = 101, kPicture = 102, kCoin = 103,
                         kTotal = 120, kHoursText = 121, kPopupName = 122, kAbout = 123, kQuestion = 124;
    static constexpr int kPopupMenu = 450, kYesBase = 460, kNo = 470;
    static constexpr int kJobPopup = 994, kError = 996;
    static constexpr int kDefaultHours = 4;

    static JobLayer* create() { return engine::makeRef<JobLayer>(); }
    const char* className() const override { return "JobLayer"; }

    // The job list (page 1: jobs 1–4).
    void showJobs(int page);
    // Tile tapped: the request popup, or the running-job popup while a job runs.
    void pushJobBtn(engine::Ref* sender);
    // "Yes" in the request popup: books job (sender tag − 460).
    void startJob(engine::Ref* sender);
    // {satisfaction, price, hours, minutes} of job j so far.
    std::array<int, 4> paymentSoFar(int j) const;
    // The running-job popup: time and price so far, and an offer to end now.
    void showRunningJob();
    // "Yes" in the running-job popup: settles the job now.
    void pushEndJobBtn(engine::Ref* sender);
    // Settles job j: pays, rewards the cats, shows the job-end popup.
    void endJob(int j);
    // "No" buttons and the job-end button.
    void closePopup(engine::Ref* sender);

    // Hours of a knob at x (already clamped to 92 … 228).
    static int hoursAt(int x);
    // The share of a job's satisfaction s that a cat of rarity rare gets
    // from job j.

    // The running job: the first row in table order marked in use (the
    // screen, the yard's notice and the settlement all mean this one).
    static const Util::Row* runningRow(const Util::Rows& rows);
    // Moves the knob (and the fill, the hours and the total) to a touch at x.
    void moveSlider(float x);

    int hours() const { return hours_; }
    int runningJob() const { return runningJob_; }
    int page() const { return page_; }
    const Util::Rows& rows() const { return rows_; }

protected:
    JobLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    const Util::Row* row(int i) const;
    void addJobPopup(int j, const std::array<int, 4>& pay, bool ended);
    void removeRequestPopup();
    void setTileMenusEnabled(bool enabled);

    Util::Rows rows_;
    int page_ = 0;
    int runningJob_ = 0;
    int hours_ = kDefaultHours;
    int hourlyPrice_ = 0;
    bool dragging_ = false;
    double touchStartX_ = 0, touchStartY_ = 0;
};
