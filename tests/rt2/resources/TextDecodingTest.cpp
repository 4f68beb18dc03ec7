/*
 * Checks how FileUtils turns a file's bytes into UTF-8 text, guided by a byte order mark or a
 * named charset. Each table row is written to a temporary folder and read as text by its full path
 * and by its bare name, which is found through the resource path; each time a binary read follows.
 * A log capture around the text read shows whether a failed conversion was reported. The resource
 * path must be set before the loop and is cleared after it.
 */
#include "rt2/base/Log.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;

namespace {

std::string text(const DataBuffer& buffer)
{
    return buffer.getBytes() ? std::string(reinterpret_cast<const char*>(buffer.getBytes()), buffer.getSize()) : "";
}

} // namespace

// A mark decides first and is dropped; the charset counts only without one. Surrogate pairs are
// joined: D83D DE00 is U+1F600, four bytes in UTF-8. An odd last byte or an unpaired surrogate
// goes without a log line, while an unknown charset or undecodable bytes leave the text as it was
// and log an error.
TEST(TextDecoding, DiskAndBundleTextBecomesUtf8)
{
    TempDir dir;
    setLogLevel(2);
    setResourcePath(dir.path().string());
    struct {
        const char* label;
        std::string bytes;
        const char* charset;
        std::string expected;
        bool logsError;
    } cases[] = {
        { "UTF-8 mark dropped",
            "\xEF\xBB\xBF"
            "A\xC3\xA9",
            nullptr, "A\xC3\xA9", false },
        { "UTF-8 mark wins over the charset",
            "\xEF\xBB\xBF"
            "\xC3\xA9",
            "GBK", "\xC3\xA9", false },
        { "UTF-8 mark alone", "\xEF\xBB\xBF", nullptr, "", false },
        { "UTF-16LE mark alone", "\xFF\xFE", nullptr, "", false },
        { "UTF-16BE mark alone", "\xFE\xFF", nullptr, "", false },
        { "UTF-16BE letter", std::string("\xFE\xFF\x00\x41", 4), nullptr, "A", false },
        { "UTF-16LE with a pair", std::string("\xFF\xFE\x41\x00\xE9\x00\x3D\xD8\x00\xDE", 10), nullptr,
            "A\xC3\xA9\xF0\x9F\x98\x80", false },
        { "UTF-16BE with a pair", std::string("\xFE\xFF\x4E\x2D\xD8\x3D\xDE\x00", 8), "ISO-8859-1",
            "\xE4\xB8\xAD\xF0\x9F\x98\x80", false },
        { "UTF-16LE odd length", std::string("\xFF\xFE\x41\x00\x42", 5), nullptr, "A", false },
        { "UTF-16LE unpaired high surrogate dropped", std::string("\xFF\xFE\x41\x00\x3D\xD8\x42\x00", 8), nullptr, "AB",
            false },
        { "no charset", "plain \xC3\xA9", nullptr, "plain \xC3\xA9", false },
        { "empty charset", "plain", "", "plain", false },
        { "UTF8 untouched", "\xE9 raw", "UTF8", "\xE9 raw", false },
        { "utf-8 untouched", "\xE9 raw", "Utf-8", "\xE9 raw", false },
        { "Latin-1", "caf\xE9", "ISO-8859-1", "caf\xC3\xA9", false },
        { "GBK", "\xD6\xD0\xCE\xC4", "gbk", "\xE4\xB8\xAD\xE6\x96\x87", false },
        { "GB2312 name", "\xD6\xD0\xCE\xC4", "GB2312", "\xE4\xB8\xAD\xE6\x96\x87", false },
        { "unknown charset keeps the bytes", "caf\xE9", "x-no-such-charset", "caf\xE9", true },
        { "undecodable bytes are kept", "\xFF\xFF\xFF", "Shift_JIS", "\xFF\xFF\xFF", true },
        { "empty file", "", "GBK", "", false },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "t" + std::to_string(index++) + ".txt";
        vorel::test::writeFile(dir.path() / name, c.bytes);
        for (const std::string& path : { (dir.path() / name).string(), name }) {
            SCOPED_TRACE(path);
            FileUtils files;
            // Starts before the text read and is taken before the binary one, so the log checked
            // below belongs to the text read.
            vorel::test::LogCapture capture;
            DataBuffer data = files.getFileData(path, false, c.charset);
            const std::string logged = capture.take();
            EXPECT_EQ(c.expected, text(data));
            if (data.getBytes()) {
                EXPECT_EQ(0, data.getBytes()[data.getSize()]) << "text stays NUL-terminated";
            }
            // Empty text comes back as a null buffer, also when the file held nothing but a mark.
            if (c.expected.empty()) {
                EXPECT_TRUE(data.isNull());
            }
            // Matches the message exactly as it is logged, so a change to its wording must be made
            // here too.
            EXPECT_EQ(c.logsError, logged.find("Covert to charset") != std::string::npos) << logged;
            if (c.logsError) {
                EXPECT_NE(std::string::npos, logged.find(c.charset)) << logged;
            }
            EXPECT_EQ(c.bytes, text(files.getFileData(path, true, c.charset))) << "binary reads are untouched";
        }
    }
    setResourcePath({});
}
