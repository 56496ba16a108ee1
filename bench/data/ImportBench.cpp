// Catalogue import at boot: all six catalogue files, (a) through Util on its
// one connection with one transaction per file, against (b) the literal
// per-row pattern: open the file, prepare, bind, step, finalise and close for
// every data line. Both write the same rows with the same durability
// (rollback journal, synchronous FULL). BM_ImportSideBySide runs both in each
// iteration and reports their times and the ratio b / a.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/CatalogueCsv.h"
#include "data/Database.h"
#include "data/Util.h"
#include "engine/FileUtils.h"

namespace {

using catalogue::Catalogue;

// The texts stay in memory in the order of catalogue::all(), so both import patterns work from
// identical input. The line count is the total over all of them.
struct Files {
    std::vector<std::pair<Catalogue, std::string>> texts;
    std::string origin;
    std::size_t lines = 0;
};

// An unreadable file and an empty one both come back as an empty string, which files() takes as
// missing. Binary mode leaves the line endings as they are on disk.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fixture of the shipped shape when the real files are not there.
std::string generated(Catalogue which) {
    // The field count includes the three leading columns, and extra follows them all. For example,
    // line(1, 6, ",説明") gives 1,code1,名前1,11,12,13,説明: field 3 is (7 + 3) % 50 + 1 = 11. The
    // numbers stay within 1 to 50.
    auto line = [](int n, int fields, const std::string& extra) {
        std::string s = std::to_string(n) + ",code" + std::to_string(n) + ",名前" + std::to_string(n);
        for (int f = 3; f < fields; ++f) s += "," + std::to_string((n * 7 + f) % 50 + 1);
        return s + extra + "\r\n";
    };
    std::string text = "header\r\n";
    switch (which) {
    case Catalogue::CatKinds:
        // Eleven fields here plus the six in extra make 17 columns.
        for (int i = 1; i <= 63; ++i) text += line(i, 11, ",1 2,3 4,0,1 2,1,これはコメントです");
        break;
    case Catalogue::Catnip:
        for (int i = 1; i <= 4; ++i) text += line(i, 6, ",説明");
        break;
    case Catalogue::Food:
        for (int i = 1; i <= 8; ++i) text += line(i, 6, ",説明");
        break;
    case Catalogue::Item:
        for (int i = 1; i <= 39; ++i) text += line(i, 11, ",説明");
        break;
    case Catalogue::Facility:
        for (int i = 1; i <= 10; ++i) text += line(i, 5, ",説明");
        break;
    case Catalogue::Job:
        for (int i = 1; i <= 4; ++i) text += line(i, 5, ",説明");
        break;
    }
    return text;
}

const Files& files() {
    // Built on the first call, then shared by every benchmark in the process.
    static Files f = [] {
        Files out;
        bool real = true;
        for (const auto& info : catalogue::all()) {
            std::string text = readFile(std::string(QB_BENCH_RESOURCES) + "/" + info.fileName);
            // One missing file is enough to replace all the texts, so a run never mixes shipped
            // and generated data.
            if (text.empty()) real = false;
            out.texts.emplace_back(info.id, text);
        }
        if (!real)
            for (auto& [which, text] : out.texts) text = generated(which);
        out.origin = real ? "resources" : "generated";
        // Counted after any replacement and with the parser importPerRow uses, so the label
        // matches what is imported.
        for (auto& [which, text] : out.texts) out.lines += catalogue::rows(text).size();
        return out;
    }();
    return f;
}

class Dir {
public:
    Dir() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/qb_bench_XXXXXX";
        if (mkdtemp(tmpl)) path_ = tmpl;
        engine::FileUtils::getInstance().setWritablePath(path_ + "/");
    }
    ~Dir() {
        dbdetail::closeConnection();
        // With an error code remove_all reports failure without throwing, as a destructor needs.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A fresh database with the schema, as right before the boot's import.
    void reset() {
        // Closed before the delete: a connection left open would go on using the unlinked file
        // instead of a new one.
        dbdetail::closeConnection();
        std::remove(db().c_str());
        Util::resetKindAndItemTables();
    }
    // importPerRow finds its tables here only if this is the file Util creates under the writable
    // path.
    std::string db() const { return path_ + "/Quillbrook.db"; }

private:
    std::string path_;
};

void importOneConnection() {
    for (const auto& [which, text] : files().texts) Util::importCatalogueText(which, text);
}

// The literal pattern: every data line opens and closes the file itself.
void importPerRow(const std::string& path) {
    for (const auto& [which, text] : files().texts) {
        const auto& info = catalogue::info(which);
        for (const auto& row : catalogue::rows(text)) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
                auto values = catalogue::insertValues(which, row);
                sqlite3_stmt* st = nullptr;
                // A row that yields no values inserts nothing but still pays for the open and
                // close. The statement then stays null, which sqlite3_finalize accepts.
                if (!values.empty() && sqlite3_prepare_v2(db, info.insertSql, -1, &st, nullptr) == SQLITE_OK) {
                    // SQLite numbers parameters from 1, so the order of the values has to match
                    // the placeholders in insertSql.
                    int i = 1;
                    for (const auto& v : values) {
                        if (const auto* n = std::get_if<std::int32_t>(&v)) sqlite3_bind_int(st, i, *n);
                        else sqlite3_bind_text(st, i, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
                        ++i;
                    }
                    // No BEGIN was issued, so each step commits on its own: the generated set
                    // makes 63 + 4 + 8 + 39 + 10 + 4 = 128 commits.
                    sqlite3_step(st);
                    sqlite3_reset(st);
                }
                // Finalised before the close, because sqlite3_close refuses a connection that
                // still has statements.
                sqlite3_finalize(st);
            }
            // Outside the success branch, since a failed open can also leave a handle to release.
            sqlite3_close(db);
        }
    }
}

// Covers two of the six catalogues, so it stays below the line count in the label: the generated
// set has 63 + 39 = 102 such lines out of 128.
int catalogueRows() { return static_cast<int>(Util::catalogueKinds().size() + Util::catalogueItems().size()); }

void BM_ImportOneTransaction(benchmark::State& state) {
    Dir dir;
    for (auto _ : state) {
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
        importOneConnection();
    }
    state.counters["rows"] = catalogueRows();
    state.SetLabel(files().origin + ", " + std::to_string(files().lines) + " lines");
}

void BM_ImportOpenClosePerRow(benchmark::State& state) {
    Dir dir;
    for (auto _ : state) {
        state.PauseTiming();
        dir.reset();
        // Util's connection is closed while timing is paused, so the per-row handles are the only
        // ones on the file.
        dbdetail::closeConnection();
        state.ResumeTiming();
        importPerRow(dir.db());
    }
    state.counters["rows"] = catalogueRows();
    state.SetLabel(files().origin + ", " + std::to_string(files().lines) + " lines");
}

// The resets run inside the benchmark's own timing here, so compare the counters and not the
// reported time.
void BM_ImportSideBySide(benchmark::State& state) {
    Dir dir;
    using clock = std::chrono::steady_clock;
    double a = 0, b = 0;
    for (auto _ : state) {
        dir.reset();
        auto t0 = clock::now();
        importOneConnection();
        auto t1 = clock::now();
        dir.reset();
        dbdetail::closeConnection();
        auto t2 = clock::now();
        importPerRow(dir.db());
        auto t3 = clock::now();
        a += std::chrono::duration<double, std::milli>(t1 - t0).count();
        b += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["a_one_txn_ms"] = a / n;
    state.counters["b_per_row_ms"] = b / n;
    // Both sums cover the same iterations, so their ratio equals that of the averages: 500 ms over
    // 20 ms gives 25.
    state.counters["ratio_b_over_a"] = a > 0 ? b / a : 0;
    state.SetLabel(files().origin + ", " + std::to_string(files().lines) + " lines");
}

// One durable play-record write (a stroke) on the shared connection.
void BM_RecordWrite(benchmark::State& state) {
    Dir dir;
    dir.reset();
    // Inserted once before the loop, so only the stroke writes are timed.
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    for (auto _ : state) Util::recordStroke(1, 1);
}

} // namespace

BENCHMARK(BM_RecordWrite)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_ImportOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(20);
// Fixed at five because each pass commits once per row, 640 commits in all on the generated set.
BENCHMARK(BM_ImportOpenClosePerRow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportSideBySide)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
