// DisplayListServices: the native display list behind vorel_native's nr*
// functions. RuntimeServices::displayListServices() hands it out.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/bindings/TypedArrayView.h"

#include <cstdint>
#include <string>

namespace vorel {

class DisplayListServices {
public:
    DisplayListServices() = default;
    virtual ~DisplayListServices() = default;
    DisplayListServices(const DisplayListServices&) = delete;
    DisplayListServices& operator=(const DisplayListServices&) = delete;

    virtual void nrInit() = 0;
    virtual void nrSetRenderMode(int32_t mode) = 0;
    virtual void nrResize(float width, float height) = 0;
    // `commands` is borrowed for the call.
    virtual void nrUpdate(const TypedArrayView& commands) = 0;
    virtual void nrUpdateCallbackList(float deltaTime) = 0;
    virtual void nrRender() = 0;
    // `values` are the five float arguments in call order.
    virtual void nrRenderDisplayObject(int32_t objectId, bool flag, const float (&values)[5]) = 0;
    virtual void nrRenderDisplayObject2(int32_t objectId, float x, float y, bool flag) = 0;
    virtual void nrSendTextFieldData(int32_t objectId, const std::string& text) = 0;
    // The point as JSON text.
    virtual std::string nrLocalToGlobal(int32_t objectId, float x, float y) = 0;
    virtual std::string nrGlobalToLocal(int32_t objectId, float x, float y) = 0;
    virtual void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, MutableTypedArrayView& destination)
        = 0;
    virtual void nrActiveBuffer(int32_t bufferId, int32_t width, int32_t height) = 0;
    virtual void nrSetCustomFont(const std::string& name, const std::string& path) = 0;
    virtual double nrGetTextFieldWidth(int32_t objectId) = 0;
    virtual double nrGetTextFieldHeight(int32_t objectId) = 0;
    virtual double nrGetTextWidth(int32_t objectId) = 0;
    virtual double nrGetTextHeight(int32_t objectId) = 0;
};

} // namespace vorel
