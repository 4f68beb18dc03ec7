// A navigation delegate for the web view's tests: it records every call as a
// line ("decide <url> <type>", "start", "finish", "fail") and answers each
// policy question as the test says (allow, cancel, or keep the handler).
#pragma once

#include "platform/webkit/WKWebView.h"

#include <functional>
#include <string>
#include <vector>

namespace vorel::test {

class WebViewTestDelegate final : public WKNavigationDelegate {
public:
    enum class Answer { Allow, Cancel, Keep };

    static const char* typeName(WKNavigationType type)
    {
        switch (type) {
        case WKNavigationType::LinkActivated:
            return "link";
        case WKNavigationType::FormSubmitted:
            return "form";
        case WKNavigationType::BackForward:
            return "back";
        case WKNavigationType::Reload:
            return "reload";
        case WKNavigationType::Other:
            return "other";
        }
        return "?";
    }

    void webViewDecidePolicyForNavigationActionDecisionHandler(WKWebView&, const WKNavigationAction& action,
        std::function<void(WKNavigationActionPolicy)> decisionHandler) override
    {
        events.push_back("decide " + action.request.url() + " " + typeName(action.navigationType));
        if (answer == Answer::Keep)
            kept.push_back(std::move(decisionHandler));
        else
            decisionHandler(
                answer == Answer::Allow ? WKNavigationActionPolicy::Allow : WKNavigationActionPolicy::Cancel);
    }
    void webViewDidStartProvisionalNavigation(WKWebView&) override { events.push_back("start"); }
    void webViewDidFinishNavigation(WKWebView&) override
    {
        events.push_back("finish");
        ++finished;
    }
    void webViewDidFailNavigationWithError(WKWebView&, const std::string& error) override
    {
        events.push_back("fail");
        lastError = error;
        ++failed;
    }

    Answer answer { Answer::Allow };
    std::vector<std::string> events;
    std::vector<std::function<void(WKNavigationActionPolicy)>> kept;
    std::string lastError;
    int finished { 0 };
    int failed { 0 };
};

} // namespace vorel::test
