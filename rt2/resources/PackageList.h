// PackageList: the mounted game packages, searched in mount order. One mutex
// guards every operation for its whole length, the inflating of an entry
// included, so workers and the main thread may share a list.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/base/Status.h"
#include "rt2/resources/ZipArchive.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace vorel {

class PackageList {
public:
    PackageList() = default;
    ~PackageList() { clear(); }
    PackageList(const PackageList&) = delete;
    PackageList& operator=(const PackageList&) = delete;

    // Appends an opened archive; later lookups see it after the earlier ones.
    // REQUIRES: archive is open.
    void mount(std::unique_ptr<ZipArchive> archive);
    // Destroys every archive (and the bytes it holds) and empties the list.
    void clear();

    bool contains(std::string_view name);
    // The entry's bytes (NUL-terminated) from the first package that holds
    // `name`; NotFound when none does, else ZipArchive::read's failure.
    [[nodiscard]] Result<DataBuffer> read(std::string_view name);
    // The entry's index record from the first package that holds it; zeros when none does.
    ZipEntryInfo stat(std::string_view name);
    size_t size();

private:
    ZipArchive* find(std::string_view name);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<ZipArchive>> m_archives;
};

} // namespace vorel
