// CanvasElement: the wrapper of a canvas element. It has a size (the width
// and height attributes of its markup, else 300 x 150, until set), owns the
// drawing context that scripts ask for, and can become the runtime's main
// canvas, the one shown on screen: when it is added to the tree, or when it
// asks for a context while in the tree, unless the runtime has a main canvas
// already.
//
// The context lives as long as the page can reach it. A script's reference
// to the canvas reaches it through the script side (which keeps each canvas's
// context), one to the context through itself; a canvas's script object lives
// as long as the page can reach its node (NodeScriptLinks), through the
// document or through its tree. The main canvas, which the screen shows,
// keeps its context here too.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/media/Node.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class DocumentEnvironment;

class CanvasElement final : public HTMLCanvasElement, public Node {
public:
    static constexpr int32_t defaultWidth = 300;
    static constexpr int32_t defaultHeight = 150;
    // The largest transparent image toDataURL makes without a context (RGBA bytes).
    static constexpr size_t maxDataUrlBytes = size_t(256) << 20;

    // A wrapper of `node` with its creation reference.
    static ObjectRef<CanvasElement> create(
        HtmlDocument& document, GumboNode& node, std::shared_ptr<DocumentEnvironment> environment);

    CoreObject& coreObject() override { return *this; }
    // Binds a new script object, linked under its parent's.
    void createScriptObject(JSContextRef ctx) override;
    void scriptObjectUnbound() override;
    bool pinsOnHandOver() const override { return false; }
    // Calls the script method "onAddToDocument", then tries to become the main canvas.
    void onAddToDocument() override;

    // The context of `kind` (0 2D, 1 WebGL), made on first use; null when the
    // canvas has a context of the other kind or the kind is unknown.
    ObjectRef<CoreObject> getContext(int32_t kind, uint32_t attributeBits) override;

    uint32_t width() const override { return m_width; }
    uint32_t height() const override { return m_height; }
    // A size above INT32_MAX (a negative script value) or an unchanged size
    // is ignored.
    void setWidth(uint32_t width) override;
    void setHeight(uint32_t height) override;
    void contextDestroyed(RenderingContextBase& context) override;
    RenderingContextBase* renderingContext() const override;
    void onDetach() override;
    // The context's drawing as a PNG data URL; without a context, a fully
    // transparent image of the canvas's size ("data:," when that is empty or
    // larger than maxDataUrlBytes).
    std::string toDataURL();

private:
    CanvasElement(HtmlDocument& document, GumboNode& node, std::shared_ptr<DocumentEnvironment> environment);

    bool isInTree() const;
    void sizeChanged();
    void mainCanvasChanged() override;
    // Keeps the context while this is the main canvas.
    void keepMainCanvasContext();

    std::shared_ptr<DocumentEnvironment> m_environment;
    uint32_t m_width { defaultWidth };
    uint32_t m_height { defaultHeight };
    // A rendering context counts this canvas and says when it goes
    // (contextDestroyed), so it is not counted here: that would keep both
    // alive for ever. Other context objects are kept counted in m_heldContext.
    CoreObject* m_context { nullptr };
    ObjectRef<CoreObject> m_heldContext;
    // The context and its JS object, while this is the main canvas.
    ScriptRef<CoreObject> m_mainContext;
    int32_t m_contextKind { -1 };
};

} // namespace vorel
