/*
 * Turns the account API's reply dictionaries into typed models. Each responseWithDic first has
 * withStatus create the model with its code and message, then adds the fields of its own
 * operation; login and the real-name check share readRealName. The short keys have no fixed
 * meaning across operations: "d" is the sign in a login reply but the message in a registration
 * reply.
 */
#include "plsdk/core/AccountResponses.h"

#include "plsdk/core/PLReplyFields.h"

namespace vorel {

namespace {

// A model with the status and message every reply has, each under the key
// its operation uses.
template <typename Model>
std::unique_ptr<Model> withStatus(const JsonValue& reply, const char* codeKey, const char* messageKey)
{
    // Model must be default-constructible and have the text fields code and mesage; the caller
    // owns the result.
    auto result = std::make_unique<Model>();
    result->code = replyTextOrEmpty(reply, codeKey);
    result->mesage = replyTextOrEmpty(reply, messageKey);
    return result;
}

// The real-name state, which a login and the real-name check both report.
template <typename Model> void readRealName(Model& model, const JsonValue& reply)
{
    // The only field here read as a flag; the other two keep the server's text.
    model.isMustRZ = replyFlag(reply, "frz");
    model.rzStatus = replyTextOrEmpty(reply, "nrz");
    model.lmitTime = replyTextOrEmpty(reply, "lmit");
}

} // namespace

std::unique_ptr<LoginResult> LoginResult::responseWithDic(const JsonValue& reply)
{
    auto result = withStatus<LoginResult>(reply, "z", "x");
    result->userName = replyTextOrEmpty(reply, "b");
    result->urserPwd = replyTextOrEmpty(reply, "c");
    result->sign = replyTextOrEmpty(reply, "d");
    result->sinceTime = replyTextOrEmpty(reply, "e");
    result->sid = replyTextOrEmpty(reply, "sid");
    // Separate from rzStatus, which readRealName takes from "nrz"; the two keys must not be
    // exchanged.
    result->rz = replyTextOrEmpty(reply, "rz");
    result->isCancel = replyTextOrEmpty(reply, "ic");
    result->isck = replyTextOrEmpty(reply, "isck");
    readRealName(*result, reply);
    return result;
}

std::unique_ptr<RegisterResult> RegisterResult::responseWithDic(const JsonValue& reply)
{
    auto result = withStatus<RegisterResult>(reply, "z", "d");
    result->userName = replyTextOrEmpty(reply, "b");
    result->userPwd = replyTextOrEmpty(reply, "c");
    return result;
}

std::unique_ptr<rzResult> rzResult::responseWithDic(const JsonValue& reply)
{
    // Here "b" is the message, while in login and registration replies it is the user name.
    auto result = withStatus<rzResult>(reply, "z", "b");
    readRealName(*result, reply);
    return result;
}

std::unique_ptr<GetNotice> GetNotice::responseWithDic(const JsonValue& reply)
{
    auto result = withStatus<GetNotice>(reply, "code", "msg");
    // FindMember may only be called on an object, hence the checks on the reply and on "data". If
    // either fails, the model is still returned, with the three notice fields empty.
    if (reply.IsObject()) {
        auto data = reply.FindMember("data");
        if (data != reply.MemberEnd() && data->value.IsObject()) {
            result->content = replyTextOrEmpty(data->value, "content");
            result->status = replyTextOrEmpty(data->value, "status");
            result->noticeId = replyTextOrEmpty(data->value, "id");
        }
    }
    return result;
}

} // namespace vorel
