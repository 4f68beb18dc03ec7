// A token scanner rather than one format string per form: the forms differ
// only in the order of their parts and in the separators, and servers mix
// them. Words name weekdays (ignored), months, zones and am/pm; numbers are
// day, year, time and zone offset by their place and shape.
#include "rt2/resources/HttpDate.h"

#include <cctype>
#include <ctime>
#include <string>

namespace vorel {

namespace {

// Bounds the passes of the loop in scan(), where a single separator character counts as much as a
// whole word or time.
constexpr int maxTokens = 1000;

struct Zone {
    const char* name;
    int minutes;
};

// Daylight names count as their standard zone plus one hour (BST: GMT + 1).
constexpr Zone zones[] = {
    { "gmt", 0 },
    { "ut", 0 },
    { "utc", 0 },
    { "z", 0 },
    { "pst", -8 * 60 },
    { "pdt", -7 * 60 },
    { "mst", -7 * 60 },
    { "mdt", -6 * 60 },
    { "cst", -6 * 60 },
    { "cdt", -5 * 60 },
    { "est", -5 * 60 },
    { "edt", -4 * 60 },
    { "ast", -4 * 60 },
    { "nst", -(3 * 60 + 30) },
    { "met", 60 },
    { "bst", 60 },
    { "eet", 2 * 60 },
    { "jst", 9 * 60 },
};

constexpr const char* months[] = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
constexpr const char* weekdays[] = { "sun", "mon", "tue", "wed", "thu", "fri", "sat" };

// The parts as read, not yet checked for range. -1 marks a part not seen so far, which is also how
// a second month, year or time is detected. The month counts from 0, and zoneMinutes is positive
// east of Greenwich; it is optional because 0 is a real zone.
struct DateParts {
    int day { -1 };
    int month { -1 };
    int year { -1 };
    int hour { -1 };
    int minute { 0 };
    int second { 0 };
    int64_t microseconds { 0 };
    std::optional<int> zoneMinutes;
    int meridian { 0 }; // 0 none, 1 am, 2 pm
};

// A cursor over the text. peek() answers NUL at the end, so isDigit() and isLetter() turn false
// there and the loops built on them stop without a bounds check of their own.
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : m_text(text)
    {
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    void skip() { ++m_pos; }
    bool isDigit() const { return std::isdigit(static_cast<unsigned char>(peek())); }
    bool isLetter() const { return std::isalpha(static_cast<unsigned char>(peek())); }
    // A run of digits: its value (saturated) and its length.
    std::pair<int64_t, size_t> number()
    {
        int64_t value = 0;
        size_t length = 0;
        while (isDigit()) {
            // The value stops growing at nine digits, so it is at most 999999999 and fits the int
            // that callers narrow it to; the length goes on counting.
            if (value < 100000000)
                value = value * 10 + (peek() - '0');
            ++length;
            skip();
        }
        return { value, length };
    }
    std::string word()
    {
        std::string text;
        while (isLetter()) {
            text += char(std::tolower(static_cast<unsigned char>(peek())));
            skip();
        }
        return text;
    }

private:
    std::string_view m_text;
    size_t m_pos { 0 };
};

bool startsWithName(const std::string& word, const char* name)
{
    // Only the first three letters are compared, so "nov", "november" and "sept" all match their
    // month.
    return word.size() >= 3 && word.compare(0, 3, name) == 0;
}

bool readWord(const std::string& word, DateParts& parts)
{
    // Zone names must match as a whole word. A second zone name, am/pm or month makes the parse
    // fail, while weekdays may repeat because nothing is stored for them.
    for (const Zone& zone : zones) {
        if (word == zone.name) {
            if (parts.zoneMinutes)
                return false;
            parts.zoneMinutes = zone.minutes;
            return true;
        }
    }
    if (word == "am" || word == "pm") {
        if (parts.meridian)
            return false;
        parts.meridian = word == "am" ? 1 : 2;
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (startsWithName(word, months[i])) {
            if (parts.month >= 0)
                return false;
            parts.month = i;
            return true;
        }
    }
    for (const char* weekday : weekdays) {
        if (startsWithName(word, weekday))
            return true;
    }
    return false;
}

// hh:mm[:ss[.fraction]], the hour already read.
bool readTime(Scanner& scanner, int64_t hour, DateParts& parts)
{
    // A known hour means a time was already read, and a date may hold only one. Ranges are left to
    // parseHttpDate(); only the digit counts are checked here.
    if (parts.hour >= 0)
        return false;
    scanner.skip(); // ':'
    auto [minute, minuteDigits] = scanner.number();
    if (!minuteDigits || minuteDigits > 2)
        return false;
    parts.hour = int(hour);
    parts.minute = int(minute);
    if (scanner.peek() != ':')
        return true;
    scanner.skip();
    auto [second, secondDigits] = scanner.number();
    if (!secondDigits || secondDigits > 2)
        return false;
    parts.second = int(second);
    if (scanner.peek() == '.') {
        scanner.skip();
        // The first digit is worth 100000 microseconds, so ".25" gives 200000 + 50000 = 250000.
        // After six digits the scale is 0 and further digits are consumed without effect.
        int64_t scale = 100000;
        while (scanner.isDigit()) {
            parts.microseconds += (scanner.peek() - '0') * scale;
            scale /= 10;
            scanner.skip();
        }
    }
    return true;
}

// +hh, +hhmm or +hh:mm after the time (or after a zone name such as GMT).
bool readZoneOffset(Scanner& scanner, DateParts& parts)
{
    const int sign = scanner.peek() == '-' ? -1 : 1;
    scanner.skip();
    auto [value, digits] = scanner.number();
    int minutes = 0;
    if (digits == 2 && scanner.peek() == ':') {
        scanner.skip();
        auto [minute, minuteDigits] = scanner.number();
        if (minuteDigits != 2)
            return false;
        minutes = int(value) * 60 + int(minute);
    } else if (digits == 2) {
        minutes = int(value) * 60;
    } else if (digits == 4) {
        // "+0530" is read as 530, giving 5 * 60 + 30 = 330 minutes.
        minutes = int(value / 100) * 60 + int(value % 100);
    } else {
        return false;
    }
    if (minutes > 24 * 60)
        return false;
    // Added to a zone already named: "GMT+0800" gives 0 + 480. Without a name the sum starts from
    // 0.
    parts.zoneMinutes = parts.zoneMinutes.value_or(0) + sign * minutes;
    return true;
}

// Tells day from year by shape, then by order. Three digits or more, or a value above 31, can only
// be a year; a smaller number is the day first and the year second, so "06-Nov-08" is day 6, year
// 8. A third number fails.
bool readNumber(int64_t value, size_t digits, DateParts& parts)
{
    if (digits >= 3 || value > 31) {
        if (parts.year >= 0)
            return false;
        parts.year = int(value);
        return true;
    }
    if (parts.day < 0) {
        parts.day = int(value);
        return true;
    }
    if (parts.year < 0) {
        parts.year = int(value);
        return true;
    }
    return false;
}

// Takes one token per pass and files it in `parts`; the order of the parts is mostly free. A
// number directly followed by ':' is the hour of a time, any other a day or year. A character that
// fits no case ends the parse with false.
bool scan(std::string_view text, DateParts& parts)
{
    Scanner scanner(text);
    bool zoneNameLast = false;
    for (int tokens = 0; !scanner.atEnd(); ++tokens) {
        if (tokens > maxTokens)
            return false;
        const char c = scanner.peek();
        if (scanner.isLetter()) {
            const std::string word = scanner.word();
            if (!readWord(word, parts))
                return false;
            zoneNameLast = parts.zoneMinutes && word != "am" && word != "pm";
            continue;
        }
        if (scanner.isDigit()) {
            auto [value, digits] = scanner.number();
            if (scanner.peek() == ':') {
                if (!readTime(scanner, value, parts))
                    return false;
            } else if (!readNumber(value, digits, parts)) {
                return false;
            }
            zoneNameLast = false;
            continue;
        }
        // A sign after the time, or right after a zone name ("GMT+0800"), is a
        // zone offset; elsewhere '-' separates day, month and year ("06-Nov-94").
        if ((c == '+' || c == '-') && (parts.hour >= 0 || zoneNameLast) && (!parts.zoneMinutes || zoneNameLast)) {
            if (!readZoneOffset(scanner, parts))
                return false;
            zoneNameLast = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == ',' || c == '-' || c == '/' || c == '.' || c == '(' || c == ')') {
            scanner.skip();
            continue;
        }
        return false;
    }
    return true;
}

int daysInMonth(int year, int month)
{
    // The month counts from 0 here, whereas daysFromCivil() counts it from 1.
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 1 && leap ? 29 : days[month];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t year, int month, int day)
{
    // Years are counted from March, so that the leap day falls at the end; January and February
    // belong to the year before.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // For 1970-01-01 the year is 1969, era 4 and yearOfEra 369. dayOfYear is 1532 / 5 = 306 and
    // dayOfEra 135080; 4 * 146097 + 135080 - 719468 = 0.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<int64_t> parseHttpDate(std::string_view text)
{
    DateParts parts;
    // Day, month and year are required; a missing time becomes midnight below.
    if (!scan(text, parts) || parts.day < 1 || parts.month < 0 || parts.year < 0)
        return std::nullopt;
    // Two-digit years from 70 up fall in the 1900s and the rest in the 2000s: 94 is 1994, 69 is
    // 2069. This must precede the day check, since February's length depends on the full year.
    if (parts.year < 100)
        parts.year += parts.year >= 70 ? 1900 : 2000;
    if (parts.hour < 0)
        parts.hour = 0;
    if (parts.meridian) {
        // The hour must be on the 12-hour clock: 12 am becomes 0, 12 pm stays 12 and 3 pm becomes
        // 15. An am/pm without a time is refused, because the hour is 0 by now.
        if (parts.hour < 1 || parts.hour > 12)
            return std::nullopt;
        parts.hour = parts.hour % 12 + (parts.meridian == 2 ? 12 : 0);
    }
    // Second 60 admits a leap second, which the sums below carry into the next minute.
    if (parts.day > daysInMonth(parts.year, parts.month) || parts.hour > 23 || parts.minute > 59 || parts.second > 60)
        return std::nullopt;

    int64_t seconds = 0;
    if (parts.zoneMinutes) {
        // The offset is subtracted to reach UTC: 08:00 at +0800 is 00:00.
        seconds = daysFromCivil(parts.year, parts.month + 1, parts.day) * 86400 + parts.hour * 3600 + parts.minute * 60
            + parts.second - int64_t(*parts.zoneMinutes) * 60;
    } else {
        std::tm local {};
        local.tm_year = parts.year - 1900;
        local.tm_mon = parts.month;
        local.tm_mday = parts.day;
        local.tm_hour = parts.hour;
        local.tm_min = parts.minute;
        local.tm_sec = parts.second;
        // A negative value lets mktime() work out whether daylight saving time applies on that
        // date.
        local.tm_isdst = -1;
        const std::time_t time = std::mktime(&local);
        if (time == std::time_t(-1))
            return std::nullopt;
        seconds = time;
    }
    return seconds * 1000000 + parts.microseconds;
}

} // namespace vorel
