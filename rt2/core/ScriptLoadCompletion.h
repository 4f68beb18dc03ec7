// ScriptLoadCompletion: what the page document hands the page host with each
// script it asks to load. Exactly one of the three operations is called; the
// page host owns the completion until then and deletes it with the listener of
// the download.
// REQUIRES: main thread only.
#pragma once

#include <string>

namespace vorel {

struct RequestInfo;

class ScriptLoadCompletion {
public:
    virtual ~ScriptLoadCompletion() = default;
    // The script arrived; `request`'s URL names it (valid for the call only).
    virtual void onLoaded(const RequestInfo& request) = 0;
    // The script could not be loaded; parsing resumes without it.
    virtual void onFailed(const std::string& errorJson) = 0;
    // The download timed out; parsing resumes without it.
    virtual void onTimeout(const std::string& errorJson) = 0;
};

} // namespace vorel
