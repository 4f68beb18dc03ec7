// Built on the C library's iconv, which knows the IANA names and the Chinese
// charsets through glibc's conversion modules. Nothing is skipped or replaced:
// a text that does not convert is returned as null so that the caller keeps
// the original bytes rather than a damaged text.
#include "rt2/base/Charset.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>

namespace vorel {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from)
        : m_handle(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (isOpen())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return m_handle != iconv_t(-1); }
    iconv_t handle() const { return m_handle; }

private:
    iconv_t m_handle;
};

struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
};
using Block = std::unique_ptr<char, FreeBlock>;

// Grows `block` to at least `capacity` bytes; false when memory runs out.
bool grow(Block& block, size_t capacity)
{
    auto* grown = static_cast<char*>(std::realloc(block.get(), capacity));
    if (!grown)
        return false;
    (void)block.release();
    block.reset(grown);
    return true;
}

} // namespace

char* convertCharsetToUtf8(const void* bytes, size_t n, size_t* outLength, const char* charset)
{
    if (!bytes || !charset)
        return nullptr;
    Converter converter("UTF-8", charset);
    if (!converter.isOpen())
        return nullptr;

    // Most texts need at most twice their size (GBK's two bytes become three).
    size_t capacity = n * 2 + 16;
    Block block(static_cast<char*>(std::malloc(capacity)));
    if (!block)
        return nullptr;
    auto* in = static_cast<char*>(const_cast<void*>(bytes));
    size_t inLeft = n;
    size_t used = 0;
    bool flushing = false;
    for (;;) {
        char* out = block.get() + used;
        size_t outLeft = capacity - used - 1; // keep room for the NUL
        // Once the input is used up, a null input flushes a stateful encoding's shift state.
        const size_t result = flushing ? iconv(converter.handle(), nullptr, nullptr, &out, &outLeft)
                                       : iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
        used = size_t(out - block.get());
        if (result != size_t(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        if (errno != E2BIG)
            return nullptr; // EILSEQ or EINVAL: the bytes do not convert
        if (capacity > (SIZE_MAX - 16) / 2 || !grow(block, capacity * 2 + 16))
            return nullptr;
        capacity = capacity * 2 + 16;
    }
    block.get()[used] = '\0';
    if (outLength)
        *outLength = used;
    return block.release();
}

} // namespace vorel
