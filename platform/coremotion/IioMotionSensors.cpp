// Reading IIO sysfs attributes: each is a small text file holding one number
// (or, for the mount matrix, nine). The files belong to the kernel; what they
// hold is checked before use, and a value that is not a finite number is no
// reading.
#include "platform/coremotion/IioMotionSensors.h"

#include "rt2/base/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vorel {

namespace {

using Matrix = std::array<double, 9>;
constexpr Matrix identity { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
constexpr const char* axes[] = { "x", "y", "z" };

// The channel group of each kind, and its conversion to the platform's units.
struct ChannelKind {
    MotionSensor sensor;
    const char* channel;
    double toPlatformUnits;
};
constexpr ChannelKind channelKinds[] = {
    // m/s², positive away from the ground, to g towards it.
    { MotionSensor::Accelerometer, "accel", -1 / standardGravity },
    { MotionSensor::Gyroscope, "anglvel", 1 },
    // Gauss to microtesla.
    { MotionSensor::Magnetometer, "magn", 100 },
};

bool fileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The text of a sysfs attribute; none when it cannot be opened (gone). A read
// that fails (a busy sensor) gives an empty text, which is no number.
std::optional<std::string> readText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::string text;
    std::getline(file, text);
    if (file.bad())
        return std::string();
    return text;
}

std::optional<double> parseNumber(const std::string& text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0;
    if (!(stream >> value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "a, b, c; d, e, f; g, h, i": the rows of the matrix.
std::optional<Matrix> parseMatrix(const std::string& text)
{
    Matrix matrix {};
    std::string cleaned = text;
    std::replace(cleaned.begin(), cleaned.end(), ';', ',');
    std::istringstream stream(cleaned);
    stream.imbue(std::locale::classic());
    std::string item;
    size_t count = 0;
    while (std::getline(stream, item, ',')) {
        const auto value = parseNumber(item);
        if (!value || count == matrix.size())
            return std::nullopt;
        matrix[count++] = *value;
    }
    if (count != matrix.size())
        return std::nullopt;
    return matrix;
}

class IioMotionSensor final : public MotionSensorDevice {
public:
    IioMotionSensor(const ChannelKind& kind, std::filesystem::path folder, std::string name,
        std::array<double, 3> scale, std::array<double, 3> offset, Matrix mount)
        : m_kind(kind)
        , m_folder(std::move(folder))
        , m_name(std::move(name))
        , m_scale(scale)
        , m_offset(offset)
        , m_mount(mount)
    {
    }

    MotionSensor kind() const override { return m_kind.sensor; }
    std::string description() const override
    {
        return "IIO " + m_folder.filename().string() + " (" + (m_name.empty() ? "unnamed" : m_name) + ", "
            + m_kind.channel + ")";
    }
    bool isGone() const override { return m_gone; }

    std::optional<MotionVector> read() override
    {
        if (m_gone)
            return std::nullopt;
        std::array<double, 3> sensor {};
        bool complete = true;
        for (size_t axis = 0; axis < 3; ++axis) {
            const auto text = readText(m_folder / ("in_" + std::string(m_kind.channel) + "_" + axes[axis] + "_raw"));
            if (!text) {
                m_gone = true;
                return std::nullopt;
            }
            const auto raw = parseNumber(*text);
            complete = complete && raw;
            sensor[axis] = raw ? (*raw + m_offset[axis]) * m_scale[axis] * m_kind.toPlatformUnits : 0;
        }
        if (!complete)
            return std::nullopt;
        const auto row = [&](size_t r) {
            return m_mount[r * 3] * sensor[0] + m_mount[r * 3 + 1] * sensor[1] + m_mount[r * 3 + 2] * sensor[2];
        };
        return MotionVector { row(0), row(1), row(2) };
    }

private:
    const ChannelKind& m_kind;
    std::filesystem::path m_folder;
    std::string m_name;
    std::array<double, 3> m_scale;
    std::array<double, 3> m_offset;
    Matrix m_mount;
    bool m_gone { false };
};

// The group's attribute, else the axis' own, else `fallback`; none when a file
// exists but does not hold a number.
std::optional<double> axisAttribute(const std::filesystem::path& folder, const std::string& channel, const char* axis,
    const char* what, double fallback)
{
    for (const std::string& name :
        { "in_" + channel + "_" + what, "in_" + channel + "_" + std::string(axis) + "_" + what }) {
        if (!fileExists(folder / name))
            continue;
        const auto text = readText(folder / name);
        return text ? parseNumber(*text) : std::nullopt;
    }
    return fallback;
}

std::unique_ptr<MotionSensorDevice> openChannelGroup(
    const ChannelKind& kind, const std::filesystem::path& folder, const std::string& name)
{
    const std::string channel = kind.channel;
    for (const char* axis : axes) {
        if (!fileExists(folder / ("in_" + channel + "_" + axis + "_raw")))
            return nullptr;
    }
    std::array<double, 3> scale {};
    std::array<double, 3> offset {};
    for (size_t i = 0; i < 3; ++i) {
        const auto axisScale = axisAttribute(folder, channel, axes[i], "scale", 1);
        const auto axisOffset = axisAttribute(folder, channel, axes[i], "offset", 0);
        if (!axisScale || !axisOffset) {
            log(LogLevel::Error, "Motion sensors: %s has an unreadable %s scale or offset; not used",
                folder.filename().c_str(), channel.c_str());
            return nullptr;
        }
        scale[i] = *axisScale;
        offset[i] = *axisOffset;
    }
    Matrix mount = identity;
    for (const std::string& file : { "in_" + channel + "_mount_matrix", std::string("mount_matrix") }) {
        if (!fileExists(folder / file))
            continue;
        const auto text = readText(folder / file);
        const auto matrix = text ? parseMatrix(*text) : std::nullopt;
        if (!matrix) {
            log(LogLevel::Error, "Motion sensors: %s has an unreadable %s; not used", folder.filename().c_str(),
                file.c_str());
            return nullptr;
        }
        mount = *matrix;
        break;
    }
    return std::make_unique<IioMotionSensor>(kind, folder, name, scale, offset, mount);
}

} // namespace

std::vector<std::unique_ptr<MotionSensorDevice>> findIioMotionSensors(const std::filesystem::path& root)
{
    std::vector<std::unique_ptr<MotionSensorDevice>> found;
    std::error_code error;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        std::error_code ignored;
        if (entry.is_directory(ignored))
            folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        const std::string name = readText(folder / "name").value_or("");
        for (const ChannelKind& kind : channelKinds) {
            if (auto device = openChannelGroup(kind, folder, name))
                found.push_back(std::move(device));
        }
    }
    return found;
}

} // namespace vorel
