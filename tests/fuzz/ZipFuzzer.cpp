// Fuzz target: the zip reader over any bytes in memory: open, list, read
// every entry (CRC and size checks included).
#include "rt2/resources/ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vorel::ZipArchive archive;
    if (!archive.openMemory(data, size))
        return 0;
    for (const std::string& name : archive.entryNames()) {
        (void)archive.getEntryInfo(name);
        (void)archive.read(name);
    }
    (void)archive.read("missing/entry");
    return 0;
}
