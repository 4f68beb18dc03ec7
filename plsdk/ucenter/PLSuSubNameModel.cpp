/*
 * Turns a row of the list reply into a model.
 */
#include "plsdk/ucenter/PLSuSubNameModel.h"

#include "plsdk/ucenter/PLModelMapper.h"

namespace vorel {

// An empty `lasttime`, as when the row lacked it, goes through the same text test.
bool PLSuSubNameModel::isLast() const
{
    return textBoolValue(lasttime);
}

PLSuSubNameModel PLSuSubNameModel::fromDictionary(const JsonValue& row)
{
    PLSuSubNameModel model;
    // Keys are reply names, values point into `model`.
    mapDictionaryToModel(row,
        { { "username", &model.username }, { "nickname", &model.nickname }, { "rolename", &model.rolename },
            { "rolelevel", &model.rolelevel }, { "zonename", &model.zonename }, { "lasttime", &model.lasttime } });
    return model;
}

} // namespace vorel
