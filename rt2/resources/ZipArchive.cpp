// ZipArchive wraps minizip. Archives in memory are read through our own
// callbacks handed to unzOpen2_64, so a deciphered package never goes back to
// disk. Entries are inflated into a buffer that grows as data arrives: the size
// in a header is outside input, and a lying or hostile archive must not make us
// allocate what it claims.
#include "rt2/resources/ZipArchive.h"

#include "rt2/base/Log.h"
#include "rt2/resources/SafePath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unzip.h>

namespace vorel {

namespace {

using MemorySource = ZipArchive::MemorySource;

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode)
{
    // Archives are only ever read.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    static_cast<MemorySource*>(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* source = static_cast<MemorySource*>(stream);
    const uint64_t available = source->size - source->position;
    const uint64_t n = std::min<uint64_t>(size, available);
    if (n)
        std::memcpy(buffer, source->bytes + source->position, n);
    source->position += n;
    return uLong(n);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream)
{
    return static_cast<MemorySource*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* source = static_cast<MemorySource*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = source->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = source->size;
        break;
    default:
        return -1;
    }
    // Offsets come from the archive's own headers: stay inside the bytes.
    if (offset > source->size - base)
        return -1;
    source->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryTestError(voidpf, voidpf)
{
    return 0;
}

constexpr size_t firstReadChunk = 64 * 1024;

} // namespace

void ZipArchive::CloseArchive::operator()(void* handle) const
{
    unzClose(handle);
}

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    close();
}

bool ZipArchive::openFile(const std::string& path)
{
    close();
    m_handle.reset(unzOpen64(path.c_str()));
    if (!m_handle)
        return false;
    if (!buildIndex()) {
        close();
        return false;
    }
    return true;
}

bool ZipArchive::openMemory(const void* bytes, uint64_t size)
{
    close();
    if (!bytes || !size)
        return false;
    m_memory = { static_cast<const uint8_t*>(bytes), size, 0 };
    zlib_filefunc64_def functions {};
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryTestError;
    functions.opaque = &m_memory;
    // minizip passes the "path" to our open callback only; any non-null value does.
    m_handle.reset(unzOpen2_64(&m_memory, &functions));
    if (!m_handle || !buildIndex()) {
        close();
        return false;
    }
    return true;
}

bool ZipArchive::openMemory(DataBuffer&& bytes)
{
    DataBuffer owned(std::move(bytes));
    if (!openMemory(owned.getBytes(), owned.getSize()))
        return false;
    m_ownedBytes = std::move(owned);
    return true;
}

void ZipArchive::close()
{
    m_index.clear();
    m_entries.clear();
    m_handle.reset();
    m_memory = {};
    m_ownedBytes.clear();
}

bool ZipArchive::buildIndex()
{
    unzFile handle = m_handle.get();
    int status = unzGoToFirstFile(handle);
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return true;
    std::string name;
    while (status == UNZ_OK) {
        unz_file_info64 info;
        char shortName[256];
        if (unzGetCurrentFileInfo64(handle, &info, shortName, sizeof(shortName), nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (info.size_filename < sizeof(shortName))
            name.assign(shortName, info.size_filename);
        else {
            // Names are read whole, however long, so two long names never collide.
            name.assign(info.size_filename + 1, '\0');
            if (unzGetCurrentFileInfo64(handle, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0)
                != UNZ_OK)
                return false;
            name.resize(info.size_filename);
        }

        const bool isDirectory = name.empty() || name.back() == '/';
        if (!isDirectory) {
            // A name that climbs out of its folder, is absolute or hides a NUL
            // could make whoever extracts the entry write outside its target.
            if (!isContainedRelativePath(name))
                log(LogLevel::Error, "zip entry with unsafe name ignored: %s", escapedName(name).c_str());
            else {
                unz64_file_pos position;
                if (unzGetFilePos64(handle, &position) != UNZ_OK)
                    return false;
                m_index.try_emplace(name, m_entries.size());
                m_entries.push_back({ name,
                    ZipEntryInfo { position.pos_in_zip_directory, position.num_of_file, info.uncompressed_size,
                        uint64_t(uint32_t(info.dosDate)) } });
            }
        }
        status = unzGoToNextFile(handle);
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipArchive::contains(std::string_view name) const
{
    return m_handle && m_index.contains(std::string(name));
}

ZipEntryInfo ZipArchive::getEntryInfo(std::string_view name) const
{
    if (!m_handle)
        return {};
    auto found = m_index.find(std::string(name));
    return found == m_index.end() ? ZipEntryInfo {} : m_entries[found->second].info;
}

std::vector<std::string> ZipArchive::entryNames() const
{
    std::vector<std::string> names;
    names.reserve(m_index.size());
    for (const auto& entry : m_index)
        names.push_back(entry.first);
    return names;
}

Result<DataBuffer> ZipArchive::read(std::string_view name)
{
    if (!m_handle)
        return Status::failedPrecondition("zip archive is closed");
    auto found = m_index.find(std::string(name));
    if (found == m_index.end())
        return Status::notFound(std::string(name));
    const ZipEntryInfo& info = m_entries[found->second].info;
    if (info.uncompressedSize > maxEntrySize) {
        log(LogLevel::Error, "zip entry %s too large (%llu bytes)", found->first.c_str(),
            static_cast<unsigned long long>(info.uncompressedSize));
        return Status::resourceExhausted(found->first + " is larger than a zip entry may be");
    }

    unzFile handle = m_handle.get();
    unz64_file_pos position { info.directoryPosition, info.fileNumber };
    if (unzGoToFilePos64(handle, &position) != UNZ_OK || unzOpenCurrentFile(handle) != UNZ_OK)
        return Status::dataLoss(found->first + ": the entry cannot be opened");

    // Grow with the data actually inflated, never beyond the declared size: minizip
    // stops at that size, and the CRC check at close catches what was cut off.
    const uint64_t expected = info.uncompressedSize;
    uint64_t capacity = std::min<uint64_t>(expected, firstReadChunk);
    auto* bytes = static_cast<uint8_t*>(std::malloc(capacity + 1));
    uint64_t size = 0;
    Status failure;
    if (!bytes)
        failure = Status::resourceExhausted(found->first + ": out of memory");
    while (failure.ok() && size < expected) {
        if (size == capacity) {
            capacity = std::min<uint64_t>(expected, capacity * 2);
            auto* grown = static_cast<uint8_t*>(std::realloc(bytes, capacity + 1));
            if (!grown) {
                failure = Status::resourceExhausted(found->first + ": out of memory");
                break;
            }
            bytes = grown;
        }
        const uint64_t want = std::min<uint64_t>(capacity - size, 1u << 30);
        const int got = unzReadCurrentFile(handle, bytes + size, unsigned(want));
        if (got <= 0) {
            failure = Status::dataLoss(found->first + ": the entry ends before its declared size");
            break;
        }
        size += uint64_t(got);
    }
    // Closing checks the CRC once the whole entry has been read; minizip stops
    // at the declared size, so an entry longer than declared fails here too.
    if (unzCloseCurrentFile(handle) != UNZ_OK && failure.ok())
        failure = Status::dataLoss(found->first + ": the entry fails its CRC check");
    if (failure.ok() && size != expected)
        failure = Status::dataLoss(found->first + ": the entry is not as long as declared");
    if (!failure.ok()) {
        std::free(bytes);
        return failure;
    }
    bytes[size] = 0;
    DataBuffer result;
    result.adopt(bytes, size);
    return result;
}

Status ZipArchive::extract(const ZipEntry& entry, const ExtractSink& sink)
{
    if (!m_handle)
        return Status::failedPrecondition("zip archive is closed");
    unzFile handle = m_handle.get();
    unz64_file_pos position { entry.info.directoryPosition, entry.info.fileNumber };
    if (unzGoToFilePos64(handle, &position) != UNZ_OK || unzOpenCurrentFile(handle) != UNZ_OK)
        return Status::dataLoss("the entry cannot be opened");
    const std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[extractChunkSize]);
    Status failure = chunk ? Status() : Status::resourceExhausted("out of memory");
    uint64_t size = 0;
    while (failure.ok()) {
        const int got = unzReadCurrentFile(handle, chunk.get(), unsigned(extractChunkSize));
        if (got < 0)
            failure = Status::dataLoss("the entry's data is damaged");
        if (got <= 0)
            break;
        size += uint64_t(got);
        failure = sink(chunk.get(), size_t(got));
    }
    // As in read(): the CRC is checked at close, once the whole entry was read.
    if (unzCloseCurrentFile(handle) != UNZ_OK && failure.ok())
        failure = Status::dataLoss("the entry fails its CRC check");
    if (failure.ok() && size != entry.info.uncompressedSize)
        failure = Status::dataLoss("the entry is not as long as declared");
    return failure;
}

} // namespace vorel
