// What the owner's secret adds to a departure on the server, alone, pinned
// to a core (so that a busy machine blurs it less than a load test): the
// body's extra field decoded and checked, the secret hashed, and the owner's
// known hash compared — against the same departure of an owner registered
// before secrets, which sends none.
//   taskset -c 13 build/bench/server/qb_server_secret
#include <benchmark/benchmark.h>

#include "OwnerSecret.h"
#include "OwnerSecrets.h"
#include "Records.h"
#include "Validation.h"

namespace {

const std::string kDeparture =
    "&cat_no=123&arrival=2026-12-22%2006:10:00&type=17&priceA=40&priceB=3&percent=97&ownerNo=4242";
const std::string kSecret = "0123456789abcdef0123456789abcdef";

void check(benchmark::State& state, const std::string& body, std::int64_t owner, qbserver::OwnerSecrets& known) {
    for (auto _ : state) {
        qbserver::FormFields form;
        qbserver::decodeForm(body, form);
        std::string hash;
        if (auto it = form.find("secret"); it != form.end() && qbserver::isValidOwnerSecret(it->second))
            hash = qbserver::ownerSecretHash(it->second);
        const auto stored = known.find(owner);
        benchmark::DoNotOptimize(qbserver::checkSecret(stored.value_or(""), hash));
    }
}

void BM_DepartureWithItsSecret(benchmark::State& state) {
    qbserver::OwnerSecrets known;
    known.remember(4242, qbserver::ownerSecretHash(kSecret));
    check(state, kDeparture + "&secret=" + kSecret, 4242, known);
}

void BM_DepartureOfAnOwnerWithoutSecret(benchmark::State& state) {
    qbserver::OwnerSecrets known;
    known.remember(4242, "");
    check(state, kDeparture, 4242, known);
}

} // namespace

BENCHMARK(BM_DepartureWithItsSecret);
BENCHMARK(BM_DepartureOfAnOwnerWithoutSecret);
BENCHMARK_MAIN();
