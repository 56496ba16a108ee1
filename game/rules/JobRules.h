#pragma once
// What a part-time job earns and costs: the satisfaction it gives the cats
// and the wage the owner pays, by the time worked.
namespace rules {

struct JobPay {
    int satisfaction = 0;  // S, shared out among the cats
    int price = 0;         // silver paid
    int hours = 0, minutes = 0;
};

// A job of hourly price and hourly satisfaction booked for `planned`
// seconds, `elapsed` seconds after its start: the whole booked hours once
// they are over, otherwise whole minutes so far (floored, a clock set back
// counting none).
JobPay jobPay(int hourlyPrice, int hourlySatisfaction, double planned, double elapsed);
// A cat's share of S by its kind's rarity (2 … 5) and the job (1 … 4);
// other cats get S itself.
int jobReward(int s, int rare, int job);

} // namespace rules
