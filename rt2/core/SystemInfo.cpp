// The user agent and the system description. Member names, their order and
// the fixed texts are what games parse, so they are written exactly as the
// mobile runtime writes them, whatever platform fills in the facts.
#include "rt2/core/SystemInfo.h"

#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed explicitly because a view need not end in a zero byte; a zero byte inside
// the text is also kept, written as an escape.
void writeString(JsonWriter& writer, std::string_view text)
{
    writer.String(text.data(), rapidjson::SizeType(text.size()));
}

// Whole numbers without a fraction, as the platform's JSON writer prints them.
void writeNumber(JsonWriter& writer, double value)
{
    // Below 2^53 each whole double converts to int64_t exactly: 375.0 prints as 375, while 812.5
    // takes the Double branch. NaN and infinities become 0, since the writer refuses them and the
    // key would be left without a value.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        writer.Int64(int64_t(value));
    else if (std::isfinite(value))
        writer.Double(value);
    else
        writer.Int(0);
}

const char* orientationName(ScreenOrientation orientation)
{
    // Both portrait cases, and a value outside the enumerators, reach the return after the switch,
    // so "portrait" is also the fallback.
    switch (orientation) {
    case ScreenOrientation::LandscapeLeft:
        return "landscapeLeft";
    case ScreenOrientation::LandscapeRight:
        return "landscapeRight";
    case ScreenOrientation::Portrait:
    case ScreenOrientation::PortraitUpsideDown:
        break;
    }
    return "portrait";
}

} // namespace

std::string makeUserAgent(const DeviceFacts& device)
{
    // Works on a copy, since makeSystemInfo needs the dotted form: "10.3.2" becomes "10_3_2" here
    // only.
    std::string version = device.systemVersion;
    for (char& c : version) {
        if (c == '.')
            c = '_';
    }
    std::string agent = "Mozilla/5.0 (";
    agent += device.model;
    agent += "; CPU ";
    agent += device.isPhone ? "iPhone OS" : "OS";
    agent += ' ';
    agent += version;
    agent += " like Mac OS X";
    agent += ") AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile Safari/537.36 VorelNative";
    return agent;
}

std::string makeSystemInfo(const DeviceFacts& device, const ScreenFacts& screen, std::string_view language)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("brand");
    writer.String("Apple");
    writer.Key("model");
    // "model" carries the hardware identifier; the generic device.model goes only into the user
    // agent.
    writeString(writer, device.machine);
    writer.Key("platform");
    writer.String("ios");
    writer.Key("system");
    writeString(writer, device.systemName + " " + device.systemVersion);
    writer.Key("orientation");
    writer.String(orientationName(screen.orientation));
    writer.Key("language");
    writeString(writer, language.empty() ? std::string_view("zh") : language);
    writer.Key("physicalScreen");
    writer.StartObject();
    writer.Key("width");
    writeNumber(writer, screen.width);
    writer.Key("height");
    writeNumber(writer, screen.height);
    writer.EndObject();
    // Presence decides, not the value: a cut-out height of 0 still writes the member, and its
    // width is 0 in either case.
    if (screen.cutoutHeight) {
        writer.Key("cutout");
        writer.StartObject();
        writer.Key("width");
        writer.Int(0);
        writer.Key("height");
        writeNumber(writer, *screen.cutoutHeight);
        writer.EndObject();
    }
    writer.Key("idfv");
    writeString(writer, device.vendorId);
    writer.EndObject();
    // Copies the text out, because the buffer dies with this call.
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace vorel
