#include "plsdk/core/AccountResponses.h"

#include "plsdk/core/PLReplyFields.h"

namespace vorel {

std::unique_ptr<LoginResult> LoginResult::responseWithDic(const JsonValue& reply)
{
    auto result = std::make_unique<LoginResult>();
    result->code = replyTextOrEmpty(reply, "z");
    result->userName = replyTextOrEmpty(reply, "b");
    result->urserPwd = replyTextOrEmpty(reply, "c");
    result->sign = replyTextOrEmpty(reply, "d");
    result->sinceTime = replyTextOrEmpty(reply, "e");
    result->mesage = replyTextOrEmpty(reply, "x");
    result->sid = replyTextOrEmpty(reply, "sid");
    result->rz = replyTextOrEmpty(reply, "rz");
    result->isCancel = replyTextOrEmpty(reply, "ic");
    result->isck = replyTextOrEmpty(reply, "isck");
    result->isMustRZ = replyFlag(reply, "frz");
    result->rzStatus = replyTextOrEmpty(reply, "nrz");
    result->lmitTime = replyTextOrEmpty(reply, "lmit");
    return result;
}

std::unique_ptr<RegisterResult> RegisterResult::responseWithDic(const JsonValue& reply)
{
    auto result = std::make_unique<RegisterResult>();
    result->code = replyTextOrEmpty(reply, "z");
    result->userName = replyTextOrEmpty(reply, "b");
    result->userPwd = replyTextOrEmpty(reply, "c");
    result->mesage = replyTextOrEmpty(reply, "d");
    return result;
}

std::unique_ptr<rzResult> rzResult::responseWithDic(const JsonValue& reply)
{
    auto result = std::make_unique<rzResult>();
    result->code = replyTextOrEmpty(reply, "z");
    result->mesage = replyTextOrEmpty(reply, "b");
    result->isMustRZ = replyFlag(reply, "frz");
    result->rzStatus = replyTextOrEmpty(reply, "nrz");
    result->lmitTime = replyTextOrEmpty(reply, "lmit");
    return result;
}

std::unique_ptr<GetNotice> GetNotice::responseWithDic(const JsonValue& reply)
{
    auto result = std::make_unique<GetNotice>();
    result->code = replyTextOrEmpty(reply, "code");
    result->mesage = replyTextOrEmpty(reply, "msg");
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
