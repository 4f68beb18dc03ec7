/*
 * Fills a message from a JSON row by pairing keys with member addresses, and works out the read
 * state from `status` at each call.
 */
#include "plsdk/ucenter/PLUserMsgModel.h"

#include "plsdk/ucenter/PLModelMapper.h"

namespace vorel {

bool PLUserMsgModel::isRead() const
{
    return textBoolValue(status);
}

PLUserMsgModel PLUserMsgModel::fromDictionary(const JsonValue& row)
{
    PLUserMsgModel model;
    mapDictionaryToModel(row,
        { { "id", &model.msgId }, { "status", &model.status }, { "title", &model.title }, { "content", &model.content },
            { "addtime", &model.addtime }, { "url", &model.url } });
    return model;
}

} // namespace vorel
