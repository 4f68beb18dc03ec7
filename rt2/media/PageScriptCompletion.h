// PageScriptCompletion: what the document hands its host with each external
// script it asks to load; the host calls exactly one operation when the
// download ends. It keeps the document alive, so that an answer arriving after
// the document closed finds it and is ignored.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/media/HtmlDocument.h"

namespace vorel {

class PageScriptCompletion final : public ScriptLoadCompletion {
public:
    explicit PageScriptCompletion(HtmlDocument& document)
        : m_document(&document)
    {
    }

    void onLoaded(const RequestInfo& request) override;
    void onFailed(const std::string& errorJson) override;
    void onTimeout(const std::string& errorJson) override;

private:
    ObjectRef<HtmlDocument> m_document;
};

} // namespace vorel
