// The list holds the archives themselves, not copies of their indexes: a lookup
// and the read that follows must see the same archive, hence one lock around both.
#include "rt2/resources/PackageList.h"

#include "rt2/base/Assert.h"

namespace vorel {

void PackageList::mount(std::unique_ptr<ZipArchive> archive)
{
    VOREL_ASSERT(archive && archive->isOpen() && "mount() takes an opened archive");
    std::lock_guard lock(m_mutex);
    m_archives.push_back(std::move(archive));
}

void PackageList::clear()
{
    std::vector<std::unique_ptr<ZipArchive>> archives;
    {
        std::lock_guard lock(m_mutex);
        archives.swap(m_archives);
    }
}

ZipArchive* PackageList::find(std::string_view name)
{
    for (auto& archive : m_archives) {
        if (archive->contains(name))
            return archive.get();
    }
    return nullptr;
}

bool PackageList::contains(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    return find(name);
}

Result<DataBuffer> PackageList::read(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    ZipArchive* archive = find(name);
    if (!archive)
        return Status::notFound(std::string(name));
    return archive->read(name);
}

ZipEntryInfo PackageList::stat(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    ZipArchive* archive = find(name);
    return archive ? archive->getEntryInfo(name) : ZipEntryInfo {};
}

size_t PackageList::size()
{
    std::lock_guard lock(m_mutex);
    return m_archives.size();
}

} // namespace vorel
