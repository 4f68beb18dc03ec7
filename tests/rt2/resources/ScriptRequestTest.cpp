// How a script's request arguments become a RequestInfo: method texts, header
// JSON and bodies.
#include "rt2/resources/ScriptRequest.h"

#include <gtest/gtest.h>

using namespace vorel;

namespace {

// Uses the stored size, not the first NUL, so bodies with zero bytes compare whole. A body with no
// bytes gives an empty text.
std::string bodyText(const RequestInfo& request)
{
    const DataBuffer& body = request.body;
    return body.getBytes() ? std::string(reinterpret_cast<const char*>(body.getBytes()), body.getSize()) : "";
}

// The whole text must match: "ge" and "gets" fall to Other, as does the empty text. GET gives
// CachedGet here in any letter case; turning it into MemoryGet is left to makeScriptRequestInfo.
TEST(ParseHttpMethod, ComparesWithoutCase)
{
    const struct {
        const char* text;
        int32_t code;
    } rows[] = {
        { "get", HttpMethodCode::CachedGet },
        { "GET", HttpMethodCode::CachedGet },
        { "gEt", HttpMethodCode::CachedGet },
        { "post", HttpMethodCode::Post },
        { "POST", HttpMethodCode::Post },
        { "head", HttpMethodCode::Head },
        { "Put", HttpMethodCode::Put },
        { "delete", HttpMethodCode::Other },
        { "gets", HttpMethodCode::Other },
        { "ge", HttpMethodCode::Other },
        { "", HttpMethodCode::Other },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseHttpMethod(row.text), row.code);
    }
}

// Only string members of a top-level object become lines, in the order written; members of other
// types are left out one by one. JSON that cannot be read whole gives no lines at all: {"X":"1"
// lacks its closing brace, so even its complete member is lost.
TEST(SetHeadersFromJson, StringMembersBecomeHeaderLinesInOrder)
{
    const struct {
        const char* json;
        std::vector<std::string> lines;
    } rows[] = {
        { "", {} },
        { "{}", {} },
        { "{\"X-B\":\"2\",\"Content-Type\":\"text/plain\",\"X-A\":\"1\"}",
            { "X-B: 2", "Content-Type: text/plain", "X-A: 1" } },
        { "{\"n\":1,\"b\":true,\"o\":{},\"a\":[\"x\"],\"z\":null,\"s\":\"kept\"}", { "s: kept" } },
        { "{\"Empty\":\"\"}", { "Empty: " } },
        { "[\"X: 1\"]", {} },
        { "\"X: 1\"", {} },
        { "{\"X\":\"1\"", {} },
        { "not json", {} },
        // A ':' in the name would make the transport read another header.
        { "{\"Host: evil\":\"x\",\"\":\"y\",\"Ok\":\"z\"}", { "Ok: z" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        RequestInfo request;
        RequestInfo::setHeadersFromJson(request, row.json);
        EXPECT_EQ(request.headers, row.lines);
    }
}

// The request kind splits GET: a Resource request gets CachedGet and an Http request gets
// MemoryGet, whatever the letter case.
TEST(MakeScriptRequestInfo, MethodCodesForResourceAndHttpRequests)
{
    const struct {
        const char* method;
        ScriptRequestKind kind;
        int32_t code;
        // Filled only for Other, with the text as the script spelled it. An empty method is the
        // exception: its code is Other but its name becomes GET.
        const char* methodName;
    } rows[] = {
        { "GET", ScriptRequestKind::Resource, HttpMethodCode::CachedGet, "" },
        { "get", ScriptRequestKind::Http, HttpMethodCode::MemoryGet, "" },
        { "GeT", ScriptRequestKind::Http, HttpMethodCode::MemoryGet, "" },
        { "POST", ScriptRequestKind::Http, HttpMethodCode::Post, "" },
        { "head", ScriptRequestKind::Resource, HttpMethodCode::Head, "" },
        { "put", ScriptRequestKind::Http, HttpMethodCode::Put, "" },
        { "delete", ScriptRequestKind::Http, HttpMethodCode::Other, "delete" },
        { "PATCH", ScriptRequestKind::Resource, HttpMethodCode::Other, "PATCH" },
        { "", ScriptRequestKind::Http, HttpMethodCode::Other, "GET" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        auto request = makeScriptRequestInfo({ "a.json", row.method, "", nullptr, false, 0 }, row.kind);
        EXPECT_EQ(request->method, row.code);
        EXPECT_EQ(request->methodName, row.methodName);
        EXPECT_EQ(request->url, "a.json");
    }
}

// Text is sent as UTF-8 and ends at its first NUL, so "ab\0cd" gives 2 bytes though its length is
// 5. Typed data goes by its byte size: four floats make 16 bytes. A number, null or missing value
// gives an empty body, and the rest of the request is still filled in.
TEST(MakeScriptRequestInfo, BodiesFromTextsAndTypedData)
{
    const float floats[4] = { 1, 2, 3, 4 };
    // The first byte is 0 on purpose: treated as text, this body would come out empty.
    const uint8_t bytes[3] = { 0, 255, 7 };
    ScriptValue text;
    text.setString("héllo", false);
    ScriptValue textWithNul;
    textWithNul.setString("ab\0cd", 5, false);
    ScriptValue float32;
    float32.setTypedArray(ScriptValueType::Float32, const_cast<float*>(floats), sizeof floats, false);
    ScriptValue buffer;
    buffer.setBorrowedTypedArray(ScriptValueType::ArrayBuffer, const_cast<uint8_t*>(bytes), sizeof bytes);
    ScriptValue emptyArray;
    emptyArray.setTypedArray(ScriptValueType::Uint8, nullptr, 0, false);
    ScriptValue number = ScriptValue::number(42);
    ScriptValue null;
    null.setObject(nullptr, false);

    const struct {
        const char* name;
        const ScriptValue* body;
        std::string expected;
    } rows[] = {
        { "text as UTF-8", &text, "h\xC3\xA9llo" },
        { "text up to its NUL", &textWithNul, "ab" },
        { "Float32Array of four", &float32, std::string(reinterpret_cast<const char*>(floats), 16) },
        { "ArrayBuffer", &buffer, std::string("\0\xFF\x07", 3) },
        { "empty typed array", &emptyArray, "" },
        { "number", &number, "" },
        { "null", &null, "" },
        { "no value", nullptr, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto request = makeScriptRequestInfo(
            { "u", "POST", "{\"X\":\"y\"}", row.body, true, 2500 }, ScriptRequestKind::Resource);
        EXPECT_EQ(bodyText(*request), row.expected);
        // Checked apart from the text, because bodyText returns an empty text for null bytes
        // whatever the size says.
        EXPECT_EQ(request->body.getSize(), row.expected.size());
        EXPECT_TRUE(request->binary);
        EXPECT_EQ(request->timeout, 2500u);
        EXPECT_EQ(request->headers, std::vector<std::string> { "X: y" });
    }
}

} // namespace
