/*
 * Packs and unpacks whole gzip streams in memory, with zlib state held by small guard structs so
 * that every early return releases it. Compression checks its input limit first, sizes one output
 * string for the worst case and finishes in a single deflate call. Decompression cannot know its
 * output size, so it inflates through a fixed stack chunk and tests the limit before each append.
 * Failures come back as a Status, never as partial output.
 */
#include "rt2/base/Gzip.h"

#include <zlib.h>

namespace vorel {

namespace {

// zlib's window bits for a gzip header and trailer instead of zlib's own.
constexpr int gzipWindowBits = 15 + 16;

// zlib's internal state points back to the z_stream, so an instance must stay where it was
// initialised. `ready` keeps the destructor from ending a stream whose init failed.
struct InflateStream {
    z_stream stream {};
    bool ready { false };
    InflateStream() { ready = inflateInit2(&stream, gzipWindowBits) == Z_OK; }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

struct DeflateStream {
    z_stream stream {};
    bool ready { false };
    DeflateStream()
    {
        ready = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~DeflateStream()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

} // namespace

Result<std::string> gzipCompress(std::string_view data, size_t maxInputBytes)
{
    // avail_in is a uInt, so a longer input would be cut short by the cast below.
    if (data.size() > maxInputBytes || data.size() > uInt(-1))
        return Status::resourceExhausted("gzip: " + std::to_string(data.size()) + " bytes exceed the bound");
    DeflateStream deflater;
    if (!deflater.ready)
        return Status::resourceExhausted("gzip: no compressor");
    std::string out(deflateBound(&deflater.stream, uLong(data.size())) + 32, '\0');
    deflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    deflater.stream.avail_in = uInt(data.size());
    deflater.stream.next_out = reinterpret_cast<Bytef*>(out.data());
    deflater.stream.avail_out = uInt(out.size());
    if (deflate(&deflater.stream, Z_FINISH) != Z_STREAM_END)
        return Status::resourceExhausted("gzip: compression did not finish");
    out.resize(deflater.stream.total_out);
    return out;
}

Result<std::string> gunzip(std::string_view stream, size_t maxOutputBytes)
{
    if (stream.size() > uInt(-1))
        return Status::resourceExhausted("gunzip: input too long");
    InflateStream inflater;
    if (!inflater.ready)
        return Status::resourceExhausted("gunzip: no decompressor");
    inflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    inflater.stream.avail_in = uInt(stream.size());
    std::string out;
    char chunk[16384];
    for (;;) {
        inflater.stream.next_out = reinterpret_cast<Bytef*>(chunk);
        inflater.stream.avail_out = sizeof chunk;
        const int result = inflate(&inflater.stream, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - inflater.stream.avail_out;
        // out never exceeds the limit, so the subtraction cannot wrap. With a limit of 20000, a
        // first full chunk leaves 3616, and a second one producing 5000 is refused before it is
        // appended.
        if (produced > maxOutputBytes - out.size())
            return Status::resourceExhausted("gunzip: content exceeds " + std::to_string(maxOutputBytes) + " bytes");
        out.append(chunk, produced);
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR means no progress was possible; with no input left, another round could not
        // help either.
        if (result == Z_BUF_ERROR && inflater.stream.avail_in == 0)
            return Status::dataLoss("gunzip: the stream ends early");
        if (result != Z_OK && result != Z_BUF_ERROR)
            return Status::dataLoss(std::string("gunzip: ") + (inflater.stream.msg ? inflater.stream.msg : "not gzip"));
    }
    if (inflater.stream.avail_in != 0)
        return Status::dataLoss("gunzip: bytes after the stream");
    return out;
}

} // namespace vorel
