// The entry page of a web-page game: downloadEntryPage() requests it and its
// EntryPageListener starts the game once it arrived with status 200 (the
// script launch, the game URL, the document parse), or reports the load error
// (state 1, "@onError", and the context's loadFailure) otherwise. Nothing retries.
// REQUIRES: main thread only (the network manager calls the listener inside a tick).
#pragma once

#include "rt2/core/PageLoadFailure.h"
#include "rt2/resources/RequestListener.h"

namespace vorel {

class NativeContext;

// Requests option "Entry" through the context's network manager, with the
// time-out of option "loadingTimeout" (milliseconds, 0 for the default).
void downloadEntryPage(NativeContext& context);

class EntryPageListener final : public RequestListener {
public:
    // `context` is borrowed; its network manager, which owns this listener,
    // goes before it.
    explicit EntryPageListener(NativeContext& context)
        : m_context(context)
    {
    }

    void onSuccess(const RequestInfo& request, const std::string& localPath) override;
    void onData(const RequestInfo&, const uint8_t*, uint64_t, bool) override { }
    void onError(const std::string& json) override;
    void onTimeout(const std::string& json) override;
    void onHeader(const std::string&, int32_t status) override { m_status = status; }
    void onProgress(int64_t, int64_t) override { }
    void onAbort() override { }

private:
    // Hands the failure to the context, logging it unless it is a time-out.
    void fail(PageLoadFailure::Cause cause, const std::string& json);

    NativeContext& m_context;
    int32_t m_status { 0 };
};

} // namespace vorel
