// PLProgressDP: the dotted loading view: a ring of nine grey dots, each
// 40 degrees further round the view's centre, that shrink one after another
// (each 0.7 / 9 seconds after the last, 0.7 seconds from full size to
// nothing, for ever), with an optional title below whose dots cycle
// ("...", "..", ".") every 0.2 seconds. The dots are invisible until show().
// REQUIRES: main thread only; the run loop outlives the view.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <array>
#include <memory>
#include <string>

namespace vorel {

class PLProgressDP : public UIView {
public:
    static constexpr int dotCount = 9;
    static constexpr float dotSize = 13;
    static constexpr double cycle = 0.7;
    static constexpr double titleInterval = 0.2;

    explicit PLProgressDP(CGRect frame = {}, RunLoop& loop = RunLoop::main());
    ~PLProgressDP() override;

    // Starts the dots.
    void show();
    // show(), then the grey title "<title>..." centred 8 points below the ring.
    void showWithTitle(const std::string& title);
    // Stops the dots and the title's timer, and takes the ring and the label away.
    void dismiss();

    const std::string& title() const { return m_title; }
    UILabel* label() { return m_labelShown ? &m_label : nullptr; }
    const std::array<UIView, dotCount>& dots() const { return m_dots; }
    // The dot's scale now (0: invisible).
    float dotScale(int index) const;

    void setFrame(CGRect frame) override;

private:
    void placeDots();
    void stepDots();
    void cycleTitle();

    RunLoop& m_loop;
    UIView m_ring;
    std::array<UIView, dotCount> m_dots;
    std::array<float, dotCount> m_scales {};
    UILabel m_label;
    bool m_labelShown { false };
    std::string m_title;
    double m_start { 0 };
    std::unique_ptr<RunLoop::Timer> m_dotTimer;
    std::unique_ptr<RunLoop::Timer> m_titleTimer;
};

} // namespace vorel
