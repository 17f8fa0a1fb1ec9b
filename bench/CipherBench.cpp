// SPDX-License-Identifier: GPL-3.0-or-later
// EncryptBuffer / DecryptBuffer over the 8192-byte working buffer beside OpenSSL's Blowfish
// (16 rounds, ECB) on the same buffer. The runs of all four alternate in random order so
// that a noisy machine slows each side alike; at the end the medians of bytes per second
// and the ratios ours / OpenSSL are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

// The low-level BF_* interface is deprecated in OpenSSL 3 but is the plain ECB cipher that
// is compared here; its warnings are silenced for this file only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#pragma GCC diagnostic pop

#include "cipher/Blowfish.h"

namespace {

constexpr std::size_t kBufferBytes = 8192;
constexpr int kHighIndex = 2047;
const std::string kKey = "a folder password";

std::vector<std::uint8_t> RandomBuffer() {
    std::mt19937 rng(8192);
    std::vector<std::uint8_t> buffer(kBufferBytes);
    for (auto& b : buffer)
        b = static_cast<std::uint8_t>(rng());
    return buffer;
}

void BM_EncryptBuffer(benchmark::State& state) {
    const bs::TBlowfish cipher(kKey);
    auto buffer = RandomBuffer();
    for (auto _ : state) {
        cipher.EncryptBuffer(buffer.data(), kHighIndex);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
}

void BM_DecryptBuffer(benchmark::State& state) {
    const bs::TBlowfish cipher(kKey);
    auto buffer = RandomBuffer();
    for (auto _ : state) {
        cipher.DecryptBuffer(buffer.data(), kHighIndex);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void OpenSslEcb(benchmark::State& state, int direction) {
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(kKey.size()),
               reinterpret_cast<const unsigned char*>(kKey.data()));
    auto buffer = RandomBuffer();
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < kBufferBytes; offset += BF_BLOCK)
            BF_ecb_encrypt(buffer.data() + offset, buffer.data() + offset, &key, direction);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferBytes));
}

void BM_OpenSSL_BF_ecb_encrypt(benchmark::State& state) {
    OpenSslEcb(state, BF_ENCRYPT);
}
void BM_OpenSSL_BF_ecb_decrypt(benchmark::State& state) {
    OpenSslEcb(state, BF_DECRYPT);
}
#pragma GCC diagnostic pop

BENCHMARK(BM_EncryptBuffer);
BENCHMARK(BM_DecryptBuffer);
BENCHMARK(BM_OpenSSL_BF_ecb_encrypt);
BENCHMARK(BM_OpenSSL_BF_ecb_decrypt);

// Shows every run as the console reporter does and keeps its bytes per second.
class RateCollector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that piped output stays plain text.
    RateCollector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                rates_[run.run_name.function_name].push_back(rate->second.value);
        }
        ConsoleReporter::ReportRuns(reports);
    }

    // Median bytes per second of a benchmark, 0 when it did not run.
    double Median(const std::string& name) const {
        const auto found = rates_.find(name);
        if (found == rates_.end() || found->second.empty())
            return 0;
        auto values = found->second;
        std::sort(values.begin(), values.end());
        const std::size_t mid = values.size() / 2;
        return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> rates_;
};

void PrintRatio(const RateCollector& rates, const char* ours, const char* theirs) {
    const double a = rates.Median(ours), b = rates.Median(theirs);
    if (a <= 0 || b <= 0)
        return;
    std::printf("%-18s %9.1f MB/s   %-27s %9.1f MB/s   ratio ours/OpenSSL %.2f\n", ours, a / 1e6,
                theirs, b / 1e6, a / b);
}

} // namespace

int main(int argc, char** argv) {
    // Defaults first so that flags given on the command line override them.
    std::vector<char*> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    RateCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nMedian bytes per second over %zu-byte buffers:\n", kBufferBytes);
    PrintRatio(collector, "BM_EncryptBuffer", "BM_OpenSSL_BF_ecb_encrypt");
    PrintRatio(collector, "BM_DecryptBuffer", "BM_OpenSSL_BF_ecb_decrypt");
    return 0;
}
