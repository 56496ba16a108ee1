#pragma once
// One visit of a cat as the play records keep it (a cat_data row), with
// every field named. Parsed once from the row the database gives.
#include <string>

#include "data/Util.h"

struct CatRecord {
    int no = 0;                 // record number; 0 for a freed slot
    std::string date;
    std::string arrival;        // when it came in
    std::string shipment;       // when it left ("" while it stays)
    std::string lastEat;        // "" until its first meal
    int kind = 0;
    int age = 0;
    std::string food;           // kinds of food eaten, separated by spaces
    int isAlive = 0;            // 1 while it stays
    int satisfaction = 0;
    std::string strokeDate;     // "" until its first stroke
    std::string playDate;       // "" until its first play
    int resultPercent = 0;

    static CatRecord fromRow(const Util::Row& row);
    // What a freed slot holds. It reads as kind 1, as a freed slot always
    // has, so the kind of the first cat is never drawn while a slot is free.
    static CatRecord freedSlot();
    bool freed() const { return no == 0; }
};
