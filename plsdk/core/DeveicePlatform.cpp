/*
 * Maps the machine identifier that uname reports to a model name through a fixed chain of prefix
 * and exact tests, where the first match wins.
 */
#include "plsdk/core/DeveicePlatform.h"

#include <sys/utsname.h>

namespace vorel {

std::string DeveicePlatform::platformForMachine(std::string_view machine)
{
    if (machine.starts_with("iPhone3"))
        return "iPhone 4";
    if (machine == "iPhone4,1")
        return "iPhone 4S";
    if (machine == "iPhone5,1" || machine == "iPhone5,2")
        return "iPhone 5";
    if (machine == "iPhone5,3" || machine == "iPhone5,4")
        return "iPhone 5C";
    if (machine.starts_with("iPhone6"))
        return "iPhone 5S";
    if (machine == "iPhone7,1")
        return "iPhone 6 Plus";
    if (machine == "iPhone7,2")
        return "iPhone 6";
    if (machine == "i386" || machine == "x86_64")
        return "Simulator";
    return std::string(machine);
}

std::string DeveicePlatform::platform()
{
    utsname name {};
    // When uname fails the result is an empty text, which differs from an unknown identifier: that
    // one comes back as it is.
    if (uname(&name) != 0)
        return {};
    return platformForMachine(name.machine);
}

} // namespace vorel
