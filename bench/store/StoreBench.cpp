// Cost of the store calls the game makes while driving: a durable write (one synced commit) and a read.
#include "engine/store/SqliteStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace sky {
namespace {

// A store in its own temp folder, removed afterwards.
class BenchStore {
  public:
    BenchStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skyport-store-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        store_ = SqliteStore::open((dir_ / "progress.db").string());
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    SqliteStore* get() const { return store_.get(); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<SqliteStore> store_;
};

void storeSetIntDurable(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) {
        state.SkipWithError("could not open the store");
        return;
    }
    int64_t value = 0;
    for (auto _ : state)
        bench.get()->setInt("route.harbour.best", ++value);
    if (bench.get()->getInt("route.harbour.best") != value) state.SkipWithError("the last write was lost");
}
BENCHMARK(storeSetIntDurable)->Name("StoreSetIntDurable");

void storeGetInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.get()) {
        state.SkipWithError("could not open the store");
        return;
    }
    // A store about the size a long career leaves behind.
    for (int i = 0; i < 1000; ++i)
        bench.get()->setInt("stop." + std::to_string(i) + ".visits", i);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.get()->getInt("stop.500.visits"));
}
BENCHMARK(storeGetInt)->Name("StoreGetInt");

} // namespace
} // namespace sky
