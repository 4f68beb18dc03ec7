// Keyed archives for tests, written the way a keyed archiver lays them out:
// "$version" 100000, "$archiver" "NSKeyedArchiver", "$top" {"root": 1} and
// "$objects" opening with "$null", each dictionary or array an instance
// entry ("NS.keys", "NS.objects", "$class") followed by what it refers to,
// strings and class descriptions stored once. References are UIDs in the
// binary form and {"CF$UID": n} dictionaries in the XML form.
#pragma once

#include "rt2/base/Json.h"

#include <string>
#include <utility>
#include <vector>

namespace vorel::test {

enum class PlistForm { Xml, Binary };

// Values no JSON value carries, written as the archiver writes them: data in
// the table as it is, a date and a null as NSDate and NSNull instances.
enum class ArchivedValue { Data, Date, Null };

// `root` (objects, arrays, strings, numbers, booleans) as a keyed archive;
// `others` are added to the root dictionary after its own entries.
std::string keyedArchiveOf(
    const JsonValue& root, PlistForm form, const std::vector<std::pair<std::string, ArchivedValue>>& others = {});

} // namespace vorel::test
