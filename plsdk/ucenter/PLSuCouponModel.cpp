/*
 * Turns one JSON coupon row into a plain struct and reads its claimed flag from text.
 */
#include "plsdk/ucenter/PLSuCouponModel.h"

#include "plsdk/ucenter/PLModelMapper.h"

namespace vorel {

bool PLSuCouponModel::isClaimed() const
{
    return textBoolValue(is_get);
}

PLSuCouponModel PLSuCouponModel::fromDictionary(const JsonValue& row)
{
    PLSuCouponModel model;
    // The map holds addresses of the local model's fields, so the mapping has to finish before the
    // model is returned.
    mapDictionaryToModel(row,
        { { "cid", &model.cid }, { "gamename", &model.gamename }, { "coupon_money", &model.coupon_money },
            { "pay_money", &model.pay_money }, { "time", &model.time }, { "end_time", &model.end_time },
            { "is_get", &model.is_get } });
    return model;
}

} // namespace vorel
