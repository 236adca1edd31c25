// Seal + open of catalogue-like documents (about 1 KB, 100 KB and 1 MB of
// TypedJson text), with parsing and re-writing the same text with
// nlohmann::json in the same run as the baseline. Throughput is bytes of
// TypedJson text per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "wire/seal.hpp"
#include "wire_vector_cases.hpp"

namespace {

using namespace lumora::wire;

const Key kKey = parse_key("366cb921c6afabb497064d287f72b4e184e73eca2f99dde60e4b8bb661ea86a3");

// A catalogue whose TypedJson text is about `target` bytes.
const Value& catalogue_of(std::size_t target) {
    static std::map<std::size_t, Value> cache;
    auto it = cache.find(target);
    if (it != cache.end()) return it->second;
    const std::size_t per_product = serialize(vectors::catalogue(100)).size() / 100;
    const std::size_t products = std::max<std::size_t>(1, target / per_product);
    return cache.emplace(target, vectors::catalogue(products)).first->second;
}

void report(benchmark::State& state, std::size_t text_bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text_bytes));
    state.counters["text_bytes"] = static_cast<double>(text_bytes);
}

// The whole path of one RPC value: serialise, seal, open, deserialise.
void BM_SealOpen(benchmark::State& state) {
    const Value& value = catalogue_of(static_cast<std::size_t>(state.range(0)));
    const std::size_t bytes = serialize(value).size();
    for (auto _ : state) {
        const std::string sealed = seal_value(value, kKey);
        Value back = open_value(sealed, kKey);
        benchmark::DoNotOptimize(back);
    }
    report(state, bytes);
}

// The two layers separately: TypedJson alone and the seal alone.
void BM_TypedJson(benchmark::State& state) {
    const Value& value = catalogue_of(static_cast<std::size_t>(state.range(0)));
    const std::size_t bytes = serialize(value).size();
    for (auto _ : state) {
        Value back = deserialize(serialize(value));
        benchmark::DoNotOptimize(back);
    }
    report(state, bytes);
}

void BM_SealTextOnly(benchmark::State& state) {
    const std::string text = serialize(catalogue_of(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        std::string opened = open_text(seal_text(text, kKey), kKey);
        benchmark::DoNotOptimize(opened);
    }
    report(state, text.size());
}

// Baseline: generic JSON handling of the same text.
void BM_NlohmannParseDump(benchmark::State& state) {
    const std::string text = serialize(catalogue_of(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        std::string again = nlohmann::json::parse(text).dump();
        benchmark::DoNotOptimize(again);
    }
    report(state, text.size());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_SealOpen)->Apply(sizes);
BENCHMARK(BM_TypedJson)->Apply(sizes);
BENCHMARK(BM_SealTextOnly)->Apply(sizes);
BENCHMARK(BM_NlohmannParseDump)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
