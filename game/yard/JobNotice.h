#pragma once
// The part-time job seen from the yard: while a job runs the owner is away,
// so a dimmed notice covers the whole yard (HUD and menu bar included) with
// only the job picture responding, and a clock above it counts the time
// worked. A job whose booked time is over is settled by the job screen as
// soon as the yard sees it: when the yard opens, or on the clock's tick
// while it is open.
#include <string>

#include "data/Util.h"
#include "yard/YardContext.h"

class JobNotice {
public:
    explicit JobNotice(YardContext& yard) : yard_(yard) {}

    // The notice and its clock for the running job, or its settlement when
    // its booked time is over.
    void show();
    // The job was settled: the notice goes and the cats' satisfaction is
    // read again (the settlement paid them in the records).
    void hide();
    // Refreshes the clock label (2099 on the layer): the time worked so far,
    // at most the booked time; past it the job is settled.
    void tick(float dt);
    // The job picture on the notice: the job screen's view of the running job.
    void openJob(engine::Ref* sender);

private:
    // The booked and the worked seconds of a job row.
    static double bookedOf(const Util::Row& job);
    static double workedOf(const Util::Row& job);
    // The job screen settles the job (once).
    void settle(int no);

    YardContext& yard_;
};
