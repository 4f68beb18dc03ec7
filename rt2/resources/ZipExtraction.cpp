// Entries are written to a temporary name in their folder and renamed into
// place, so an entry that fails half-way leaves whatever was there before (an
// earlier entry of the same name included). Every file call goes through
// BeneathRoot, so a link in the target stops the entry instead of leading it
// outside.
#include "rt2/resources/ZipExtraction.h"

#include "rt2/base/Log.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/resources/BeneathRoot.h"
#include "rt2/resources/SafePath.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vorel {

namespace {

// Shared by every extraction in the process and atomic, so unzips running at once on different
// threads never pick the same temporary name.
std::atomic<uint64_t> s_partialSerial { 0 };

// The first character must be a digit because strtoull would also take leading spaces or a sign,
// and "-1" would wrap to a huge bound. Parsing stops at the first non-digit, so "12x" gives 12,
// while "0" gives the fallback.
uint64_t positiveOption(const char* key, uint64_t fallback)
{
    const std::string text = RuntimeOptions::get(key);
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return fallback;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return value ? uint64_t(value) : fallback;
}

std::string reasonOf(int error)
{
    if (isLinkError(error))
        return "a symbolic link is in the way";
    return std::error_code(error, std::generic_category()).message();
}

// Removes `relative` beneath `root`: a file, or with `directory` an empty folder.
void removeBeneath(const std::string& root, const std::string& relative, bool directory)
{
    const BeneathParent parent = openParentBeneath(root, relative);
    if (parent.directory.isValid() && !parent.leaf.empty())
        unlinkat(parent.directory.get(), parent.leaf.c_str(), directory ? AT_REMOVEDIR : 0);
}

bool writeAll(int fd, const uint8_t* bytes, size_t size)
{
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped. A signal
    // only repeats the call; a return of 0 counts as failure, so the loop cannot spin.
    while (size) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

class Extraction {
public:
    Extraction(ZipArchive& archive, const ResolvedPath& target, const UnzipLimits& limits)
        : m_archive(archive)
        , m_root(target.root)
        , m_base(target.relative())
        , m_limits(limits)
    {
        // Entry names are appended directly, so "mods" must become "mods/". An empty base stays
        // empty, as a slash there would make the path absolute.
        if (!m_base.empty() && m_base.back() != '/')
            m_base += '/';
    }

    Status run()
    {
        const std::vector<ZipEntry>& entries = m_archive.entries();
        if (entries.size() > m_limits.maxEntries) {
            log(LogLevel::Error, "unzip: %zu entries, more than %llu (option \"maxUnzipEntries\")", entries.size(),
                static_cast<unsigned long long>(m_limits.maxEntries));
            return Status::resourceExhausted("too many entries");
        }
        for (const ZipEntry& entry : entries) {
            writeEntry(entry);
            // Only the byte bound ends the loop; an entry that failed for another reason was
            // already logged and the next one is tried.
            if (m_overBound) {
                log(LogLevel::Error,
                    "unzip: more than %llu bytes (option \"maxUnzipBytes\"); what was written is removed",
                    static_cast<unsigned long long>(m_limits.maxBytes));
                undo();
                return Status::resourceExhausted("too many bytes");
            }
        }
        return {};
    }

private:
    void skip(const ZipEntry& entry, const std::string& reason)
    {
        log(LogLevel::Error, "unzip: entry %s skipped: %s", escapedName(entry.name).c_str(), reason.c_str());
    }

    void writeEntry(const ZipEntry& entry)
    {
        const std::string relative = m_base + entry.name;
        const size_t slash = relative.rfind('/');
        // Keeps the trailing slash: "a/b/c.txt" gives "a/b/", and a name without a slash gives an
        // empty folder.
        const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
        int error = 0;
        if (!folder.empty() && !makeDirectoriesBeneath(m_root, folder, error, &m_createdDirectories)) {
            skip(entry, reasonOf(error));
            return;
        }
        // The temporary file shares the entry's folder, so the final rename stays within one
        // directory.
        const std::string partial = folder + ".unzip-" + std::to_string(++s_partialSerial);
        // O_EXCL makes the open fail if the name already exists, so a file already there is never
        // overwritten.
        UniqueFd file = openBeneath(m_root, partial, O_WRONLY | O_CREAT | O_EXCL, 0666, error);
        if (!file.isValid()) {
            skip(entry, reasonOf(error));
            return;
        }
        std::string writeFailure;
        Status status = m_archive.extract(entry, [&](const uint8_t* bytes, size_t size) {
            // Checked before the piece is written. m_bytes never exceeds maxBytes, so the
            // subtraction cannot wrap, whereas a sum could. With a bound of 100 and 70 bytes
            // counted, a piece of 30 passes and one of 31 stops the unzip.
            if (size > m_limits.maxBytes - m_bytes) {
                m_overBound = true;
                return Status::resourceExhausted("past the bound");
            }
            m_bytes += size;
            if (!writeAll(file.get(), bytes, size))
                return Status::ioError(reasonOf(errno));
            return Status();
        });
        // close() can report a write error that came late, so it must succeed before the rename.
        // release() gives up the descriptor first, so that `file` does not close it again; an
        // earlier failure keeps its own status.
        if (::close(file.release()) != 0 && status.ok())
            status = Status::ioError(reasonOf(errno));
        if (status.ok()) {
            const BeneathParent parent = openParentBeneath(m_root, relative);
            // The rename works relative to the open parent, so the folder is cut off:
            // "a/b/.unzip-7" becomes ".unzip-7".
            const std::string partialName = partial.substr(folder.size());
            if (!parent.directory.isValid())
                status = Status::ioError(reasonOf(parent.error));
            else if (renameat(parent.directory.get(), partialName.c_str(), parent.directory.get(), parent.leaf.c_str())
                != 0)
                status = Status::ioError(reasonOf(errno));
        }
        if (!status.ok()) {
            removeBeneath(m_root, partial, false);
            // run() logs the byte bound itself, so it is not also reported as a skipped entry.
            if (!m_overBound)
                skip(entry, status.message());
            return;
        }
        m_writtenFiles.push_back(relative);
    }

    // Files go before folders, since a folder can only be removed once empty. A name written twice
    // is listed twice, and its second removal finds nothing and is ignored.
    void undo()
    {
        for (auto file = m_writtenFiles.rbegin(); file != m_writtenFiles.rend(); ++file)
            removeBeneath(m_root, *file, false);
        // Backwards, so that the folders recorded last go first; one that still holds something
        // else stays, because AT_REMOVEDIR refuses it.
        for (auto folder = m_createdDirectories.rbegin(); folder != m_createdDirectories.rend(); ++folder)
            removeBeneath(m_root, *folder, true);
    }

    ZipArchive& m_archive;
    const std::string m_root;
    std::string m_base; // the target after the root, ending in '/' unless empty
    const UnzipLimits m_limits;
    // Running total over all entries, including pieces of entries that later failed.
    uint64_t m_bytes { 0 };
    bool m_overBound { false };
    std::vector<std::string> m_createdDirectories;
    std::vector<std::string> m_writtenFiles;
};

} // namespace

UnzipLimits UnzipLimits::fromOptions()
{
    return { positiveOption("maxUnzipBytes", defaultMaxBytes), positiveOption("maxUnzipEntries", defaultMaxEntries) };
}

Status extractArchive(ZipArchive& archive, const ResolvedPath& target, const UnzipLimits& limits)
{
    return Extraction(archive, target, limits).run();
}

} // namespace vorel
