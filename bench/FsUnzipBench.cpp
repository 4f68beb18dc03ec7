// The fs object's unzip of one large entry: the bytes go to disk in pieces,
// so the process's peak resident memory grows by about one piece, not by the
// entry's size. Reports the entry's size and the peak's growth while it was
// written (peakGrowthMiB); a growth near the entry's size fails the run.
#include "rt2/resources/ZipArchive.h"
#include "rt2/resources/ZipExtraction.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zip.h>

using namespace vorel;

namespace {

constexpr size_t entryMiB = 256;

// VmHWM of /proc/self/status in KiB, after resetting it when `reset`.
long peakResidentKiB(bool reset)
{
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

std::string writeLargeArchive(const std::string& directory)
{
    const std::string path = directory + "/large.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info {};
    zipOpenNewFileInZip64(zip, "large.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
    const std::vector<char> mebibyte(size_t(1) << 20, 'Z');
    for (size_t i = 0; i < entryMiB; ++i)
        zipWriteInFileInZip(zip, mebibyte.data(), unsigned(mebibyte.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    return path;
}

void unzipLargeEntry(benchmark::State& state)
{
    char pattern[] = "/tmp/vorel-unzip-bench-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string root = directory + "/user/";
    std::filesystem::create_directories(root + "out");
    const std::string archivePath = writeLargeArchive(directory);
    const ResolvedPath target { PathKind::User, "user://user/out/", root + "out/", root };
    double growthMiB = 0;
    for (auto _ : state) {
        ZipArchive archive;
        if (!archive.openFile(archivePath)) {
            state.SkipWithError("the archive cannot be opened");
            break;
        }
        const long before = peakResidentKiB(true);
        const Status status = extractArchive(archive, target, UnzipLimits {});
        growthMiB = double(peakResidentKiB(false) - before) / 1024;
        if (!status.ok() || std::filesystem::file_size(root + "out/large.bin") != entryMiB << 20) {
            state.SkipWithError("the entry was not written whole");
            break;
        }
        if (growthMiB > double(entryMiB) / 4) {
            state.SkipWithError("the unzip held the entry in memory");
            break;
        }
    }
    state.counters["entryMiB"] = double(entryMiB);
    state.counters["peakGrowthMiB"] = growthMiB;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entryMiB << 20));
    std::filesystem::remove_all(directory);
}

BENCHMARK(unzipLargeEntry)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
