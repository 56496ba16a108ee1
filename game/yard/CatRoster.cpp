/*
 * Holds the visits of the staying cats in a vector of slots and carries changes between it and the
 * database. Rows become records by column position, and a cat is found either by its tag, which is
 * its slot index plus one, or by its record number. A write goes to the database first and reaches
 * the record in memory after it succeeded, so a refusal leaves both as they were. An arrival takes
 * three calls: arrive() stores the visit, stored() reads it back and seat() gives it a tag.
 */
#include "yard/CatRoster.h"

#include <algorithm>
#include <cstdio>

#include "data/Row.h"

// The column order here has to match the rows of Util::catRecords(); the reload functions below
// read columns 0 and 9 by the same numbering.
CatRecord CatRecord::fromRow(const Util::Row& r) {
    CatRecord c;
    c.no = row::integer(r, 0);
    c.date = row::text(r, 1);
    c.arrival = row::text(r, 2);
    c.shipment = row::text(r, 3);
    c.lastEat = row::text(r, 4);
    c.kind = row::integer(r, 5);
    c.age = row::integer(r, 6);
    c.food = row::text(r, 7);
    c.isAlive = row::integer(r, 8);
    c.satisfaction = row::integer(r, 9);
    c.strokeDate = row::text(r, 10);
    c.playDate = row::text(r, 11);
    c.resultPercent = row::integer(r, 12);
    return c;
}

CatRecord CatRecord::freedSlot() {
    CatRecord c;
    c.kind = 1;
    c.isAlive = 1;
    c.satisfaction = 1;
    return c;
}

// Rebuilding from the rows closes the gaps of freed slots, so a cat may get another tag than
// before.
void CatRoster::load() {
    slots_.clear();
    for (const auto& r : Util::catRecords(true)) slots_.push_back(CatRecord::fromRow(r));
}

const CatRecord* CatRoster::slot(int tag) const {
    if (tag < 1 || tag > slots()) return nullptr;
    return &slots_[static_cast<std::size_t>(tag - 1)];
}

const CatRecord* CatRoster::at(int tag) const {
    const CatRecord* c = slot(tag);
    return c && !c->freed() ? c : nullptr;
}

CatRecord* CatRoster::mutableAt(int tag) { return const_cast<CatRecord*>(at(tag)); }

// Goes through at(), so asking for number 0 gives 0 instead of a freed slot.
int CatRoster::tagOf(int no) const {
    for (int t = 1; t <= slots(); ++t)
        if (const CatRecord* c = at(t); c && c->no == no) return t;
    return 0;
}

int CatRoster::occupied() const {
    int n = 0;
    for (const auto& c : slots_) n += c.freed() ? 0 : 1;
    return n;
}

std::vector<int> CatRoster::kindsInSlots() const {
    std::vector<int> kinds;
    for (const auto& c : slots_) kinds.push_back(c.kind);
    return kinds;
}

int CatRoster::arrive(const std::string& when, int kind, const std::optional<Util::CatnipState>& catnip) {
    if (!Util::recordArrival(when, kind, catnip)) return 0;
    // Record numbers only grow: the newest staying record is the one just written.
    int no = 0;
    for (const auto& r : Util::catRecords(true)) no = std::max(no, row::integer(r, 0));
    return no;
}

std::optional<CatRecord> CatRoster::stored(int no) {
    for (const auto& r : Util::catRecords(true))
        if (row::integer(r, 0) == no) return CatRecord::fromRow(r);
    return std::nullopt;
}

// With three slots and the second freed, the record goes to index 1 and the tag is 2. Appending
// may move the records, so a pointer from at() must not be kept across this call.
int CatRoster::seat(const CatRecord& record) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].freed()) {
            slots_[i] = record;
            return i + 1;
        }
    slots_.push_back(record);
    return slots();
}

bool CatRoster::meal(int tag, int bowlNo, int food, int gain) {
    CatRecord* c = mutableAt(tag);
    if (!c) return false;
    char kind[16];
    std::snprintf(kind, sizeof kind, "%d", food);
    // Kinds are appended without a check for repeats: "1 2" after a meal of kind 1 becomes "1 2
    // 1".
    const std::string eaten = c->food.empty() ? std::string(kind) : c->food + " " + kind;
    if (!Util::recordMealFromBowl(c->no, eaten, gain, bowlNo)) return false;
    c->lastEat = Util::nowText();
    c->food = eaten;
    c->satisfaction += gain;
    return true;
}

bool CatRoster::stroke(int tag, int gain) {
    CatRecord* c = mutableAt(tag);
    if (!c || !Util::recordStroke(c->no, gain)) return false;
    c->satisfaction += gain;
    c->strokeDate = Util::nowText();
    return true;
}

bool CatRoster::play(int tag, int gain) {
    CatRecord* c = mutableAt(tag);
    if (!c || !Util::recordPlay(c->no, gain)) return false;
    c->satisfaction += gain;
    c->playDate = Util::nowText();
    return true;
}

void CatRoster::reloadSatisfaction() {
    const Util::Rows fresh = Util::catRecords(true);
    for (auto& c : slots_) {
        if (c.freed()) continue;
        for (const auto& r : fresh)
            if (row::integer(r, 0) == c.no) c.satisfaction = row::integer(r, 9);
    }
}

void CatRoster::reloadStamps() {
    const Util::Rows fresh = Util::catRecords(true);
    for (auto& c : slots_) {
        if (c.freed()) continue;
        for (const auto& r : fresh) {
            if (row::integer(r, 0) != c.no) continue;
            const CatRecord stored = CatRecord::fromRow(r);
            c.lastEat = stored.lastEat;
            c.strokeDate = stored.strokeDate;
            c.playDate = stored.playDate;
        }
    }
}

bool CatRoster::depart(int no, int percent) {
    if (!Util::closeCatRecord(no, percent)) return false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].no != no) continue;
        // Erasing a slot before the last would shift the tags behind it, so it is marked free
        // instead. When tag 2 of three leaves, tag 3 stays tag 3.
        if (i + 1 == slots_.size()) slots_.pop_back();
        else slots_[i] = CatRecord::freedSlot();
        break;
    }
    return true;
}
