// VorelNativeServices: what the vorel_native functions reach in subsystems
// outside the runtime core: the device, the alert queue, requests and files,
// storage, the canvas element, fonts, image encoding and the native display
// list. The base class accepts every call, does nothing and gives the empty
// result of its type (false, 0, the empty text, no value, a null object); each
// subsystem overrides its operations as it lands, and tests override them with
// recording fakes. RuntimeServices::vorelNativeServices() hands it out.
//
// Arguments arrive converted as the vorel_native table says; views and
// listeners are valid for the call (a subsystem that keeps a listener keeps
// its ObjectRef).
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptValue.h"
#include "rt2/bindings/TypedArrayView.h"
#include "rt2/core/HTMLCanvasElement.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

class NativeContext;

// The request of the seven-argument forms of loadResource, loadResourceSync
// and httpRequest.
struct NativeRequest {
    std::string url;
    std::string method;
    std::string headers; // JSON text
    ScriptValue body; // text or typed data, borrowed for the call
    bool arrayBuffer { false }; // the response as an ArrayBuffer instead of text
    ObjectRef<CoreObject> listener;
    uint32_t timeout { 0 }; // milliseconds; 0: the network's default
};

class VorelNativeServices {
public:
    VorelNativeServices() = default;
    virtual ~VorelNativeServices() = default;
    VorelNativeServices(const VorelNativeServices&) = delete;
    VorelNativeServices& operator=(const VorelNativeServices&) = delete;

    // Device functions of the platform (keep-screen-on, battery, clipboard,
    // brightness).
    virtual void setKeepScreenOn(bool) { }
    // Calls the listener's "onSuccess" with {"level", "isCharging"} before returning.
    virtual void getBatteryInfo(CoreObject*) { }
    virtual bool setClipboardData(const std::string&) { return false; }
    virtual std::string getClipboardData() { return {}; }
    virtual void setScreenBrightness(float) { }
    virtual float getScreenBrightness() { return 0; }

    // The alert queue: shows the text once the alerts before it are dismissed.
    virtual void alert(const std::string&) { }

    // Requests and files of the game.
    virtual bool loadArchive(const std::string&) { return false; }
    // A GET of `url`; the listener's handlers are called later.
    virtual void loadResource(const std::string&, ObjectRef<CoreObject>) { }
    // Starts the request; its task id.
    virtual int32_t startNativeRequest(NativeRequest&) { return 0; }
    virtual void loadResourceSync(NativeRequest&) { }
    virtual int32_t httpRequest(NativeRequest&) { return 0; }
    virtual void abortNetworkTask(int32_t) { }
    // Reads the file; later "onSuccess" with text (or an ArrayBuffer when
    // `arrayBuffer` is 1) or "onError" on the listener.
    virtual void readResource(const std::string&, ObjectRef<CoreObject>, uint32_t, bool) { }
    // A disk path of the game path (a packaged file is extracted first); empty
    // when there is no such file.
    virtual std::string getDiskPath(const std::string&) { return {}; }

    // The two stores of the game (set up by RuntimeServices::initStorage).
    virtual std::string localStorageGetItemKeyList() { return {}; }
    virtual void localStorageSetItem(const std::string&, const std::string&) { }
    // No value when the key is absent.
    virtual std::optional<std::string> localStorageGetItem(const std::string&) { return std::nullopt; }
    virtual void localStorageRemoveItem(const std::string&) { }
    virtual void localStorageClear() { }
    virtual void sessionStorageSetItem(const std::string&, const std::string&) { }
    virtual std::optional<std::string> sessionStorageGetItem(const std::string&) { return std::nullopt; }
    virtual void sessionStorageRemoveItem(const std::string&) { }
    virtual void sessionStorageClear() { }

    // A new canvas element of 300 x 150 with its creation reference; null
    // without the document support.
    virtual ObjectRef<HTMLCanvasElement> createCanvasElement(NativeContext&) { return {}; }

    // Fonts and text: registers a font file and gives its family name (empty
    // on failure); the height of a text in a font file or family.
    virtual std::string registerFontFile(const std::string&) { return {}; }
    virtual double getTextHeight(const std::string&, const std::string&, float, bool, bool) { return 0; }

    // Images: a PNG data URL of RGBA pixels; saving a data URL's image to the
    // photo album.
    virtual std::string toDataUrl(const TypedArrayView&, int32_t, int32_t) { return {}; }
    virtual void saveToFile(const std::string&, const std::string&) { }

    // The native display list.
    virtual void nrInit() { }
    virtual void nrSetRenderMode(int32_t) { }
    virtual void nrResize(float, float) { }
    virtual void nrUpdate(const TypedArrayView&) { }
    virtual void nrUpdateCallbackList(float) { }
    virtual void nrRender() { }
    // `values` are the five float arguments in call order, `flag` the boolean.
    virtual void nrRenderDisplayObject(int32_t, bool, const float (&)[5]) { }
    virtual void nrRenderDisplayObject2(int32_t, float, float, bool) { }
    virtual void nrSendTextFieldData(int32_t, const std::string&) { }
    virtual std::string nrLocalToGlobal(int32_t, float, float) { return {}; }
    virtual std::string nrGlobalToLocal(int32_t, float, float) { return {}; }
    virtual void nrGetPixels(int32_t, int32_t, int32_t, int32_t, MutableTypedArrayView&) { }
    virtual void nrActiveBuffer(int32_t, int32_t, int32_t) { }
    virtual void nrSetCustomFont(const std::string&, const std::string&) { }
    virtual double nrGetTextFieldWidth(int32_t) { return 0; }
    virtual double nrGetTextFieldHeight(int32_t) { return 0; }
    virtual double nrGetTextWidth(int32_t) { return 0; }
    virtual double nrGetTextHeight(int32_t) { return 0; }
};

} // namespace vorel
