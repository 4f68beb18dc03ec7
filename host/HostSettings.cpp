// Every value is checked when it is read, so that a wrong product code shows up
// at start with its name rather than as an init failure from the channel.
#include "host/HostSettings.h"

#include "rt2/base/Json.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace vorel {

namespace {

// Builds the host's settings in layers: the defaults of HostSettings, then the members of the JSON
// file, then the command line's overrides. Both sources go through one function that checks a
// value by its key and stores it, so the same rules and messages hold for each. The first bad key
// or value ends the load with no settings at all. The entry page address is put together
// separately, from a base URL the caller passes and the page names in the settings.
bool isDigits(const std::string& text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool isBaseUrl(const std::string& text)
{
    if (text.empty())
        return true;
    const bool http = text.rfind("http://", 0) == 0 && text.size() > 7;
    const bool https = text.rfind("https://", 0) == 0 && text.size() > 8;
    return (http || https) && text.back() == '/';
}

// A positive, finite number of seconds written out in full ("30", "1.5").
std::optional<double> parseSeconds(const std::string& text)
{
    double seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be used up, so "30s" is refused. "inf" and "nan" parse without an error,
    // which is why finiteness is tested too; zero and negative numbers fail the last test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds)
        || !(seconds > 0))
        return std::nullopt;
    return seconds;
}

// Stores the value only after its check has passed, so a refused one leaves settings as it was.
// The error names the key but not its source; load() adds the file name when the value came from
// there.
bool apply(HostSettings& settings, const std::string& key, const std::string& value, std::string& error)
{
    if (key == "entryBaseUrl") {
        if (!isBaseUrl(value)) {
            error = "entryBaseUrl must be an http or https URL ending in \"/\", not \"" + value + "\"";
            return false;
        }
        settings.entryBaseUrl = value;
    } else if (key == "platformBaseUrl") {
        if (!isBaseUrl(value)) {
            error = "platformBaseUrl must be an http or https URL ending in \"/\", not \"" + value + "\"";
            return false;
        }
        settings.platformBaseUrl = value;
    } else if (key == "platformRequestDeadline") {
        auto seconds = parseSeconds(value);
        if (!seconds) {
            error = "platformRequestDeadline must be a positive number of seconds, not \"" + value + "\"";
            return false;
        }
        settings.platformRequestDeadline = seconds;
    } else if (key == "productKey") {
        if (!isDigits(value, 8)) {
            error = "productKey must be 8 decimal digits";
            return false;
        }
        settings.productKey = value;
    } else if (key == "productCode") {
        if (!isDigits(value, 32)) {
            error = "productCode must be 32 decimal digits";
            return false;
        }
        settings.productCode = value;
    } else if (key == "showFPS" || key == "nativeGLBatch") {
        // Only these two exact words count; "1" or "True" is an error and not taken as false.
        if (value != "true" && value != "false") {
            error = key + " must be \"true\" or \"false\"";
            return false;
        }
        (key == "showFPS" ? settings.showFPS : settings.nativeGLBatch) = value == "true";
    } else if (key == "deviceIdiom") {
        if (value != "phone" && value != "tablet") {
            error = "deviceIdiom must be \"phone\" or \"tablet\"";
            return false;
        }
        settings.deviceIdiom = value == "tablet" ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
    } else if (key == "appName" || key == "appId" || key == "appVersionName" || key == "appVersionCode") {
        if (value.empty()) {
            error = key + " must not be empty";
            return false;
        }
        // The last arm takes whatever key is left, so a key added to the condition above needs its
        // own arm here, or its value would land in appVersionCode.
        std::string& field = key == "appName" ? settings.appName
            : key == "appId"                  ? settings.appId
            : key == "appVersionName"         ? settings.appVersionName
                                              : settings.appVersionCode;
        field = value;
    } else {
        // The entry page names and the loading image name have no key, so trying to set them ends
        // here as well.
        error = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

} // namespace

std::optional<HostSettings> HostSettings::load(const std::filesystem::path& file,
    const std::vector<std::pair<std::string, std::string>>& overrides, std::string& error)
{
    HostSettings settings;
    std::error_code ignored;
    // With an error code passed, a failed lookup does not throw; it returns false, and the file is
    // then skipped as if it did not exist.
    if (std::filesystem::exists(file, ignored)) {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        auto document = parseJson(text.str());
        // The stream test catches a file that exists but cannot be opened.
        if (!stream || !document || !document->IsObject()) {
            error = file.string() + ": not a JSON object";
            return std::nullopt;
        }
        for (const auto& member : document->GetObject()) {
            // Numbers and booleans must be quoted too: "showFPS": false is refused, "showFPS":
            // "false" is taken.
            if (!member.value.IsString()) {
                error = file.string() + ": \"" + member.name.GetString() + "\" must be text";
                return std::nullopt;
            }
            if (!apply(settings, member.name.GetString(), member.value.GetString(), error)) {
                error = file.string() + ": " + error;
                return std::nullopt;
            }
        }
    }
    // Applied after the file so that an override wins, and a later one wins over an earlier one
    // for the same key. A bad value in the file has already failed the load by now, even if an
    // override would have replaced it.
    for (const auto& [key, value] : overrides) {
        if (!apply(settings, key, value, error))
            return std::nullopt;
    }
    return settings;
}

std::string entryUrlFor(
    const HostSettings& settings, const std::string& baseUrl, std::optional<UserInterfaceIdiom> idiom)
{
    if (idiom == UserInterfaceIdiom::Pad)
        return baseUrl + settings.tabletEntryPage;
    return baseUrl + settings.phoneEntryPage;
}

} // namespace vorel
