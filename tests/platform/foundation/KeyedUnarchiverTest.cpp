// Keyed archives read back: archives written the keyed archiver's way (XML
// and binary) give their dictionaries, arrays, strings and numbers; data,
// dates and nulls among them are left out with one warning; damaged ones
// (bad references, cycles, a root of another class, wrong kinds) give
// nothing.
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/support/KeyedArchiveWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// A reference to an entry of the "$objects" table, in the form XML archives give it: a dictionary
// whose one key, CF$UID, holds the entry's index.
std::string uid(int index)
{
    return "<dict><key>CF$UID</key><integer>" + std::to_string(index) + "</integer></dict>";
}

// An XML archive around `objects` (the entries after "$null").
std::string archive(const std::string& objects, const std::string& root = uid(1),
    const std::string& archiver = "<string>NSKeyedArchiver</string>")
{
    // "$null" takes entry 0, so the first of `objects` is entry 1, which the default root refers
    // to. `root` and `archiver` are pasted in as raw XML, so a case can put a value of the wrong
    // kind in either place.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>$archiver</key>)"
        + archiver + "<key>$objects</key><array><string>$null</string>" + objects
        + "</array><key>$top</key><dict><key>root</key>" + root
        + "</dict><key>$version</key><integer>100000</integer></dict></plist>";
}

// The table entry that an instance's $class reference points at: the class's own name, then the
// chain of classes up to NSObject.
std::string classEntry(const char* name)
{
    return std::string("<dict><key>$classname</key><string>") + name + "</string><key>$classes</key><array><string>"
        + name + "</string><string>NSObject</string></array></dict>";
}

// A dictionary instance with these key and value references, class at `classIndex`.
std::string dictionaryEntry(const std::vector<int>& keys, const std::vector<int>& values, int classIndex)
{
    // Keys and values are two parallel arrays, paired by position. Their lengths are not compared
    // here, so a damaged case can make them differ. For example, keys {2}, values {3} and class 4
    // describe one pair: entry 2 as the key, entry 3 as its value.
    std::string text = "<dict><key>NS.keys</key><array>";
    for (int key : keys)
        text += uid(key);
    text += "</array><key>NS.objects</key><array>";
    for (int value : values)
        text += uid(value);
    return text + "</array><key>$class</key>" + uid(classIndex) + "</dict>";
}

TEST(KeyedUnarchiver, ReadsWhatAKeyedArchiverWrites)
{
    // Covers a string value that occurs twice ("31"), text outside ASCII, a negative and a
    // fractional number, a boolean, a dictionary inside an array, and an empty dictionary.
    const auto configuration = parseJson(R"({"channel_type":"31","name":"渠道","again":"31","count":-42,
        "ratio":0.5,"on":true,"nested":{"list":["a",7,{"deep":"yes"}],"empty":{}}})");
    ASSERT_TRUE(configuration);
    for (PlistForm form : { PlistForm::Xml, PlistForm::Binary }) {
        SCOPED_TRACE(form == PlistForm::Xml ? "XML" : "binary");
        const std::string bytes = keyedArchiveOf(*configuration, form);
        auto read = KeyedUnarchiver::unarchiveObjectWithData(bytes);
        ASSERT_TRUE(read);
        // Compared as JSON text, so the order of keys and the kind of each value must survive the
        // round trip as well.
        EXPECT_EQ(toJsonText(*read), toJsonText(*configuration));
    }
    // The XML form carries its references as the archiver writes them.
    const std::string xml = keyedArchiveOf(*configuration, PlistForm::Xml);
    EXPECT_NE(xml.find("<key>CF$UID</key>"), std::string::npos);
    EXPECT_NE(xml.find("<string>NSKeyedArchiver</string>"), std::string::npos);

    // Mutable strings and dictionaries are instances of their own classes.
    const std::string mutableObjects = dictionaryEntry({ 2 }, { 3 }, 5) + "<string>key</string>"
        + "<dict><key>NS.string</key><string>value</string><key>$class</key>" + uid(4) + "</dict>"
        + classEntry("NSMutableString") + classEntry("NSMutableDictionary");
    // Entries: 1 the root (class 5), 2 "key", 3 the string instance (class 4), 4 NSMutableString,
    // 5 NSMutableDictionary. The value is reached through the instance's NS.string, while the key
    // is a bare string in the table.
    auto read = KeyedUnarchiver::unarchiveObjectWithData(archive(mutableObjects));
    ASSERT_TRUE(read);
    EXPECT_EQ(toJsonText(*read), R"({"key":"value"})");
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(KeyedUnarchiver, ValuesOfOtherClassesAreLeftOutAndTheRestIsRead)
{
    const auto configuration = parseJson(R"({"channel_type":"31","nested":{"k":[1,"two"]}})");
    ASSERT_TRUE(configuration);
    // `others` are extra pairs the writer adds to the configuration, and `count` is the part of
    // the warning that tells how many values were dropped.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, ArchivedValue>> others;
        const char* count;
    } cases[] = {
        { "data", { { "icon", ArchivedValue::Data } }, "1 value(s)" },
        { "a date", { { "built", ArchivedValue::Date } }, "1 value(s)" },
        { "a null", { { "none", ArchivedValue::Null } }, "1 value(s)" },
        { "all three",
            { { "icon", ArchivedValue::Data }, { "built", ArchivedValue::Date }, { "none", ArchivedValue::Null } },
            "3 value(s)" },
    };
    for (const auto& c : cases) {
        for (PlistForm form : { PlistForm::Xml, PlistForm::Binary }) {
            SCOPED_TRACE(std::string(c.what) + (form == PlistForm::Xml ? ", XML" : ", binary"));
            // A fresh capture for each case and form, so that a warning from an earlier round
            // can't be counted in this one.
            LogCapture logs;
            auto read = KeyedUnarchiver::unarchiveObjectWithData(keyedArchiveOf(*configuration, form, c.others));
            ASSERT_TRUE(read);
            // The extra pairs vanish together with their keys, so the result equals the
            // configuration written without them.
            EXPECT_EQ(toJsonText(*read), toJsonText(*configuration));
            // One warning covers the whole archive: three dropped values still give a single "left
            // out" line, which then says "3 value(s)".
            EXPECT_EQ(countOf(logs.text(), "left out"), 1u) << logs.text();
            EXPECT_NE(logs.text().find(c.count), std::string::npos) << logs.text();
        }
    }
    // In an array, such an element is left out and the others keep their order.
    // Objects: 1 the root, 2 "list", 3 the array, 4 "a", 5 a date, 6 "b", 7 to 9 the classes.
    const std::string inArray = dictionaryEntry({ 2 }, { 3 }, 9) + "<string>list</string>"
        + "<dict><key>NS.objects</key><array>" + uid(4) + uid(5) + uid(6) + "</array><key>$class</key>" + uid(8)
        + "</dict><string>a</string><dict><key>NS.time</key><real>1.5</real><key>$class</key>" + uid(7)
        + "</dict><string>b</string>" + classEntry("NSDate") + classEntry("NSArray") + classEntry("NSDictionary");
    LogCapture logs;
    auto read = KeyedUnarchiver::unarchiveObjectWithData(archive(inArray));
    ASSERT_TRUE(read);
    EXPECT_EQ(toJsonText(*read), R"({"list":["a","b"]})");
    // The warning also names the class of the first value dropped, here found through entry 5's
    // reference to class entry 7.
    EXPECT_NE(logs.text().find("the first a NSDate"), std::string::npos) << logs.text();
}

TEST(KeyedUnarchiver, DamagedArchivesGiveNothing)
{
    const std::string dictionaryClass = classEntry("NSDictionary");
    // Objects: 1 the root dictionary (class 4), 2 "key", 3 "value", 4 the class.
    const auto withRoot = [&](const std::string& root) {
        // Wraps a root entry in an otherwise sound table, so that the root is the one thing a case
        // varies.
        return archive(root + "<string>key</string><string>value</string>" + dictionaryClass);
    };
    // Objects: 1 to 80 dictionaries each holding the next, 81 "end", 82 the class, 83 the key.
    std::string deep;
    // Entry 1 holds entry 2, and so on until entry 80 holds the string "end". There is no cycle
    // and each reference is valid, so depth is what is wrong with it.
    for (int i = 1; i <= 80; ++i)
        deep += dictionaryEntry({ 83 }, { i + 1 }, 82);
    // Each array names the next twice: a small archive that would copy out 2^40 values.
    std::string doubling;
    // Entry 41 is the leaf and 42 the class. Three such arrays would already give 2 * 2 * 2 = 8
    // leaves, and each further one doubles that. There is no cycle here, so a check for cycles
    // alone would not stop it.
    for (int i = 1; i <= 40; ++i)
        doubling += "<dict><key>NS.objects</key><array>" + uid(i + 1) + uid(i + 1) + "</array><key>$class</key>"
            + uid(42) + "</dict>";
    // The cases go from the outside in: bytes that are no archive, then the archiver and root,
    // then the entries reached from the root. One fault anywhere refuses the whole archive. In the
    // date case, entry 3 alone would be left out with a warning, but the reference to 99 beside it
    // must still make the read fail. For "unknown class" the root itself is the NSDate, so nothing
    // remains to be read.
    struct {
        const char* how;
        std::string bytes;
    } cases[] = {
        { "not a property list", "channel_type=31" },
        { "nothing", "" },
        { "a plain property list", R"(<plist version="1.0"><dict><key>a</key><string>b</string></dict></plist>)" },
        { "another archiver", archive("<string>x</string>", uid(1), "<string>NSArchiver</string>") },
        { "no archiver", archive("<string>x</string>", uid(1), "<integer>1</integer>") },
        { "root is no reference", archive("<string>x</string>", "<integer>1</integer>") },
        { "root past the table", archive("<string>x</string>", uid(9)) },
        { "root is $null", archive("<string>x</string>", uid(0)) },
        { "negative reference", archive("<string>x</string>", uid(-1)) },
        { "key past the table", withRoot(dictionaryEntry({ 99 }, { 3 }, 4)) },
        { "value is $null", withRoot(dictionaryEntry({ 2 }, { 0 }, 4)) },
        { "key is no string", withRoot(dictionaryEntry({ 4 }, { 3 }, 4)) },
        { "keys and values differ in number", withRoot(dictionaryEntry({ 2, 3 }, { 3 }, 4)) },
        { "dictionary refers to itself", withRoot(dictionaryEntry({ 2 }, { 1 }, 4)) },
        { "class past the table", withRoot(dictionaryEntry({ 2 }, { 3 }, 40)) },
        { "class is a string", withRoot(dictionaryEntry({ 2 }, { 3 }, 2)) },
        { "unknown class",
            archive(dictionaryEntry({ 2 }, { 3 }, 4) + "<string>key</string><string>value</string>"
                + classEntry("NSDate")) },
        { "a date beside a reference past the table",
            archive(dictionaryEntry({ 2, 2 }, { 3, 99 }, 4)
                + "<string>key</string><dict><key>NS.time</key><real>1</real><key>$class</key>" + uid(5) + "</dict>"
                + dictionaryClass + classEntry("NSDate")) },
        { "instance without its class",
            archive("<dict><key>NS.keys</key><array/><key>NS.objects</key><array/></dict>") },
        { "dictionary without keys",
            withRoot(
                "<dict><key>NS.objects</key><array>" + uid(3) + "</array><key>$class</key>" + uid(4) + "</dict>") },
        { "keys not an array",
            withRoot("<dict><key>NS.keys</key>" + uid(2) + "<key>NS.objects</key>" + uid(3) + "<key>$class</key>"
                + uid(4) + "</dict>") },
        { "cycle through an array",
            archive(dictionaryEntry({ 2 }, { 3 }, 5) + "<string>key</string><dict><key>NS.objects</key><array>" + uid(1)
                + "</array><key>$class</key>" + uid(4) + "</dict>" + classEntry("NSArray") + dictionaryClass) },
        { "string instance without its text",
            archive("<dict><key>NS.string</key><integer>1</integer><key>$class</key>" + uid(2) + "</dict>"
                + classEntry("NSString")) },
        { "nested deeper than the limit",
            archive(deep + "<string>end</string>" + dictionaryClass + "<string>k</string>") },
        { "references that multiply", archive(doubling + "<string>leaf</string>" + classEntry("NSArray")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // An empty result is the whole demand: cycles and multiplying references must also end in
        // one, rather than run on.
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.bytes));
    }
    // The same frame with a sound root reads, so each case fails for its own fault.
    auto sound = KeyedUnarchiver::unarchiveObjectWithData(withRoot(dictionaryEntry({ 2 }, { 3 }, 4)));
    ASSERT_TRUE(sound);
    EXPECT_EQ(toJsonText(*sound), R"({"key":"value"})");
    std::string shallow;
    // The same chain with 30 links: 31 is "end", 32 the class, 33 the key. It reads, which shows
    // that the chain of 80 is refused for its depth and not for its shape.
    for (int i = 1; i <= 30; ++i)
        shallow += dictionaryEntry({ 33 }, { i + 1 }, 32);
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(
        archive(shallow + "<string>end</string>" + dictionaryClass + "<string>k</string>")));
}

} // namespace
} // namespace vorel::test
