#pragma once
// The cats staying in the yard, one per slot: slot i holds the cat whose
// node tag is i + 1. A departed cat's slot stays free (and is filled by the
// next arrival) unless it was the last one, which is dropped.
//
// The roster is the only keeper of the records in memory. Its write-through
// operations change the database and the record together; when the
// database refuses, nothing changes and they say so.
#include <optional>
#include <string>
#include <vector>

#include "yard/CatRecord.h"

class CatRoster {
public:
    // The staying cats, in arrival order.
    void load();

    int slots() const { return static_cast<int>(slots_.size()); }
    // The record of the cat with that tag; nullptr for a freed slot or a tag
    // beyond the slots.
    const CatRecord* at(int tag) const;
    // The slot's record, freed or not (its kind reads 1 when freed).
    const CatRecord* slot(int tag) const;
    // The tag of the cat with that record number; 0 when it is not here.
    int tagOf(int no) const;
    int occupied() const;
    // The kind of every slot, freed ones included.
    std::vector<int> kindsInSlots() const;

    // ---- write-through
    // A new visit of the kind from `when`, with the catnip charge it takes
    // (stored together): its record number, 0 when it could not be stored.
    // It takes no slot until seat().
    int arrive(const std::string& when, int kind, const std::optional<Util::CatnipState>& catnip);
    // The record as stored now, when the cat still stays.
    static std::optional<CatRecord> stored(int no);
    // Puts a stored record into the first freed slot (or a new last one);
    // its tag.
    int seat(const CatRecord& record);
    // A meal of food kind `food` from bowl `bowlNo`: the bowl is used up and
    // the cat's record gains, in one write.
    bool meal(int tag, int bowlNo, int food, int gain);
    bool stroke(int tag, int gain);
    bool play(int tag, int gain);
    // The satisfaction of every cat as the records hold it (a job paid the
    // cats in the records).
    void reloadSatisfaction();
    // The last meal, stroke and play as stored (after stamps later than now
    // were taken as now).
    void reloadStamps();
    // The visit ends with its result; the slot is freed.
    bool depart(int no, int percent);

private:
    CatRecord* mutableAt(int tag);
    std::vector<CatRecord> slots_;
};
