// Lookup + Brotli decode of every entry of the asset table compiled into the
// host, as the in-app origin does for each request.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "assets/asset_table.hpp"

namespace {

using lumora::assets::embedded_table;

void BM_ServeEntry(benchmark::State& state, const std::string& key) {
    const auto& table = embedded_table();
    std::size_t plain = 0;
    for (auto _ : state) {
        const auto* entry = table.find(key);
        if (entry == nullptr) {
            state.SkipWithError("missing entry");
            return;
        }
        auto body = lumora::assets::decompress(*entry);
        if (!body) {
            state.SkipWithError("corrupt entry");
            return;
        }
        plain = body->size();
        benchmark::DoNotOptimize(body->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain));
    state.counters["plain_bytes"] = static_cast<double>(plain);
}

void BM_ResolveMiss(benchmark::State& state) {
    // An unknown path walks all fallbacks and ends at the boot document.
    for (auto _ : state) {
        auto served = lumora::assets::resolve(embedded_table(), "/no/such/page/");
        benchmark::DoNotOptimize(served);
    }
}
BENCHMARK(BM_ResolveMiss);

}  // namespace

int main(int argc, char** argv) {
    // Serve under the same allocator settings as the host.
    lumora::assets::tune_allocator_for_serving();
    const auto& table = embedded_table();
    std::size_t plain = 0, compressed = 0;
    for (const auto& entry : table.entries) {
        plain += entry.plain_size;
        compressed += entry.compressed_size;
        benchmark::RegisterBenchmark(("BM_ServeEntry" + std::string(entry.key)).c_str(),
                                     BM_ServeEntry, std::string(entry.key));
    }
    std::printf("table: %zu entries, %zu plain bytes, %zu compressed bytes, ratio %.3f\n",
                table.entries.size(), plain, compressed,
                plain ? static_cast<double>(compressed) / static_cast<double>(plain) : 0.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
