// The account API's reply models, each made from a reply dictionary with
// responseWithDic(). Fields keep the server's text; a missing field is "".
#pragma once

#include "plsdk/core/PLBaseResponse.h"

namespace vorel {

// Password and phone login ("z" status, "x" message).
class LoginResult : public PLBaseResponse {
public:
    static std::unique_ptr<LoginResult> responseWithDic(const JsonValue& reply);

    std::string userName; // "b"
    std::string urserPwd; // "c"
    std::string sign; // "d"
    std::string sinceTime; // "e"
    std::string sid; // "sid"
    std::string rz; // "rz": "1" when the real-name form follows
    std::string isCancel; // "ic"
    std::string isck; // "isck"
    bool isMustRZ { false }; // "frz"
    std::string rzStatus; // "nrz"
    std::string lmitTime; // "lmit"
};

// Registration ("z" status, "d" message).
class RegisterResult : public PLBaseResponse {
public:
    static std::unique_ptr<RegisterResult> responseWithDic(const JsonValue& reply);

    std::string userName; // "b"
    std::string userPwd; // "c"
    // Declared by the model; the reply does not fill them.
    std::string sign;
    std::string sinceTime;
};

// The real-name check ("z" status, "b" message).
class rzResult : public PLBaseResponse {
public:
    static std::unique_ptr<rzResult> responseWithDic(const JsonValue& reply);

    bool isMustRZ { false }; // "frz"
    std::string rzStatus; // "nrz"
    std::string lmitTime; // "lmit"
};

// The login notice ("code", "msg", and "data" with "content", "status", "id").
class GetNotice : public PLBaseResponse {
public:
    static std::unique_ptr<GetNotice> responseWithDic(const JsonValue& reply);

    std::string content;
    std::string status;
    std::string noticeId;
};

} // namespace vorel
