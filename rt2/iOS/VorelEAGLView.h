// VorelEAGLView: the GL view. Its layer is the drawable the screen GL context
// takes its colour storage from; a frame change that alters both sides resizes
// the screen metrics and tells the game ("onResize"); touches on it become the
// touch tracker's batches in screen pixels.
//
// The layer is the view's own headless drawable, sized to the view in pixels,
// unless setLayer() gives another (the window's).
// REQUIRES: main thread only. The scope and a given layer outlive the view;
// the context outlives the view or is taken away with setCtx(nullptr).
#pragma once

#include "platform/eagl/HeadlessDrawable.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <vector>

namespace vorel {

class EAGLContextScope;
class NativeContext;
class TouchBatch;

// Adds each touch, in order: its identity, its location times `scale` (the
// view's content scale, so pixels) and its time stamp.
void convertTouches(TouchBatch& batch, const std::vector<UITouch>& touches, float scale);

class VorelEAGLView final : public UIView {
public:
    VorelEAGLView(CGRect frame, EAGLContextScope& scope);

    // An opaque layer without retained backing, RGBA8.
    bool setupSurface();
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }

    void setCtx(NativeContext* context) { m_nctx = context; }
    NativeContext* getCtx() const { return m_nctx; }
    float contentScaleFactor() const { return m_contentScale; }
    // Pixels: integer content scale x integer width (resp. height) of the bounds.
    int32_t getWidth() const;
    int32_t getHeight() const;

    EAGLDrawable& layer() { return m_layer ? *m_layer : m_headlessLayer; }
    // `layer` null: the view's own headless layer again.
    void setLayer(EAGLDrawable* layer) { m_layer = layer; }
    // The view's own layer, for reading back what was presented headless.
    const HeadlessDrawable& headlessLayer() const { return m_headlessLayer; }

    void setFrame(CGRect frame) override;
    // Gives the screen GL context storage from the layer.
    void layoutSubviews() override;
    // No more storage is attached; the context is forgotten.
    void destroy();

    void touchesBegan(const std::vector<UITouch>& touches);
    void touchesMoved(const std::vector<UITouch>& touches);
    void touchesEnded(const std::vector<UITouch>& touches);
    void touchesCancelled(const std::vector<UITouch>& touches);

private:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void handleTouches(TouchPhase phase, const std::vector<UITouch>& touches);

    EAGLContextScope& m_scope;
    NativeContext* m_nctx { nullptr };
    bool m_available { false };
    bool m_opaque { false };
    float m_contentScale { 1 };
    EAGLDrawable* m_layer { nullptr };
    HeadlessDrawable m_headlessLayer { 1, 1 };
};

} // namespace vorel
