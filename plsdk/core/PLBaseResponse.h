// PLBaseResponse: the base of the platform API's reply models, with the
// reply's status code and message (spelled "mesage" as the models spell it).
// Each reply model builds itself from a reply dictionary; the base ignores
// the dictionary and is empty.
#pragma once

#include "rt2/base/Json.h"

#include <memory>
#include <string>

namespace vorel {

// What the platform screens and API calls report for a request that failed or
// gave no value, and the code that goes with it where one is passed.
inline constexpr const char* platformServerErrorMessage = "服务器错误";
inline constexpr const char* platformServerErrorCode = "501";

class PLBaseResponse {
public:
    virtual ~PLBaseResponse() = default;

    static std::unique_ptr<PLBaseResponse> responseWithDic(const JsonValue&)
    {
        return std::make_unique<PLBaseResponse>();
    }

    std::string code;
    std::string mesage;
};

} // namespace vorel
