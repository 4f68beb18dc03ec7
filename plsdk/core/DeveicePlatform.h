// DeveicePlatform: the device's machine identifier as a model name.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

class DeveicePlatform {
public:
    // The model name of this machine.
    static std::string platform();
    // The model name of `machine` ("iPhone7,2" is "iPhone 6"); an identifier
    // without a name is returned unchanged.
    static std::string platformForMachine(std::string_view machine);
};

} // namespace vorel
