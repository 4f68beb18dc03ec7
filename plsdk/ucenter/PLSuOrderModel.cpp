/*
 * Makes a model from one reply row by giving the mapper each key with the address of the field it
 * fills, then returns the filled local by value.
 */
#include "plsdk/ucenter/PLSuOrderModel.h"

#include "plsdk/ucenter/PLModelMapper.h"

namespace vorel {

PLSuOrderModel PLSuOrderModel::fromDictionary(const JsonValue& row)
{
    PLSuOrderModel model;
    mapDictionaryToModel(row,
        { { "id", &model.gid }, { "pic1", &model.pic1 }, { "welfare", &model.welfare }, { "booking", &model.booking },
            { "box_discount", &model.box_discount }, { "downloadnum", &model.downloadnum },
            { "gamesize", &model.gamesize }, { "gamename", &model.gamename }, { "fuli", &model.fuli } });
    return model;
}

} // namespace vorel
