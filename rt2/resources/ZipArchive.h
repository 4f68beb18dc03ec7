// ZipArchive: a reader of one zip archive, opened on a file or over bytes in
// memory, with a name index built once at open so that a lookup never scans the
// central directory. Game packages, the fs object's unzip and the plug-in loader
// read through it.
// Not thread-safe: a mounted archive is only used under its package list's mutex.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/base/Status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel {

// What the index knows of one entry; all zeros for an absent one.
struct ZipEntryInfo {
    // Where the entry lies in the central directory (minizip's file position).
    uint64_t directoryPosition { 0 };
    uint64_t fileNumber { 0 };
    uint64_t uncompressedSize { 0 };
    // The packed DOS date and time of the entry, zero-extended.
    uint64_t dosDateTime { 0 };
};

// One file entry in the archive's order.
struct ZipEntry {
    std::string name;
    ZipEntryInfo info;
};

class ZipArchive {
public:
    // The largest entry read() inflates. Entries are read whole into memory, so
    // this bounds what one read may allocate whatever the headers claim.
    static constexpr uint64_t maxEntrySize = uint64_t(1) << 30;

    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Closes what was open, then opens the zip file at `path` (kept open until
    // close()) and builds the index. False when it is no readable archive.
    [[nodiscard]] bool openFile(const std::string& path);
    // Closes what was open, then opens the archive over `size` bytes at `bytes`.
    // The bytes are borrowed: REQUIRES they stay valid until close() or destruction.
    [[nodiscard]] bool openMemory(const void* bytes, uint64_t size);
    // As above, but the archive takes ownership of `bytes` (also when it fails).
    [[nodiscard]] bool openMemory(DataBuffer&& bytes);
    // Clears the index, closes the archive and drops the memory source.
    void close();

    bool isOpen() const { return m_handle != nullptr; }
    bool contains(std::string_view name) const;
    ZipEntryInfo getEntryInfo(std::string_view name) const;
    // The names in the index, in no particular order.
    std::vector<std::string> entryNames() const;
    // Every file entry with a safe name in the archive's order, duplicates
    // included (lookups by name find the first of them).
    const std::vector<ZipEntry>& entries() const { return m_entries; }

    // The uncompressed bytes of the entry `name`, followed by a NUL that the size
    // does not count (an empty entry gives a size of 0 with that NUL allocated).
    // Fails with FailedPrecondition when the archive is closed, NotFound when the
    // name is absent, ResourceExhausted when the entry is larger than
    // maxEntrySize or memory runs out, and DataLoss when the entry cannot be
    // opened, holds fewer or more bytes than its header says, or fails its CRC check.
    [[nodiscard]] Result<DataBuffer> read(std::string_view name);

    // Inflates `entry` (one of entries()) in pieces of at most extractChunkSize
    // bytes, handing each to `sink` in order, so that no more than one piece is
    // held whatever the entry's size. Stops at the first failure of `sink` and
    // returns it; else fails as read() does (without the size limit).
    using ExtractSink = std::function<Status(const uint8_t* bytes, size_t size)>;
    static constexpr size_t extractChunkSize = 64 * 1024;
    [[nodiscard]] Status extract(const ZipEntry& entry, const ExtractSink& sink);

    // The bytes an archive opened from memory reads, and the read position of
    // minizip's memory callbacks.
    struct MemorySource {
        const uint8_t* bytes { nullptr };
        uint64_t size { 0 };
        uint64_t position { 0 };
    };

private:
    struct CloseArchive {
        void operator()(void* handle) const;
    };

    bool buildIndex();

    DataBuffer m_ownedBytes;
    MemorySource m_memory;
    std::unique_ptr<void, CloseArchive> m_handle;
    std::vector<ZipEntry> m_entries;
    // Name -> the first of m_entries with that name.
    std::unordered_map<std::string, size_t> m_index;
};

} // namespace vorel
