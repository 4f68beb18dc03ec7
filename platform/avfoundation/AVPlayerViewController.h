// AVPlayerViewController: shows a player's video with the system's playback
// controls. Presenting it puts its view over the whole window; the user's
// "Done" (dismiss()) tells viewWillDisappear() (with isBeingDismissed()
// true), takes it away and pauses the player. Headless, the presentation is recorded; in the
// window the host draws the presented player's frames (drawPresentedFrame).
// REQUIRES: main thread only. The player outlives the controller or is
// cleared first.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vorel {

class AVPlayer;

enum class UIModalPresentationStyle { Automatic, FullScreen };

class AVPlayerViewController {
public:
    AVPlayerViewController();
    virtual ~AVPlayerViewController();
    AVPlayerViewController(const AVPlayerViewController&) = delete;
    AVPlayerViewController& operator=(const AVPlayerViewController&) = delete;

    AVPlayer* player() const { return m_player; }
    void setPlayer(AVPlayer* player) { m_player = player; }
    UIView& view() { return m_view; }

    bool showsPlaybackControls() const { return m_showsPlaybackControls; }
    void setShowsPlaybackControls(bool shows) { m_showsPlaybackControls = shows; }
    bool updatesNowPlayingInfoCenter() const { return m_updatesNowPlayingInfoCenter; }
    void setUpdatesNowPlayingInfoCenter(bool updates) { m_updatesNowPlayingInfoCenter = updates; }
    // "AVLayerVideoGravityResizeAspect" and the like.
    const std::string& videoGravity() const { return m_videoGravity; }
    void setVideoGravity(std::string gravity) { m_videoGravity = std::move(gravity); }
    UIModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { m_modalPresentationStyle = style; }

    // Shows the controller over `window` (the root of the presenting view's
    // tree), sized to it. Nothing when it is already presented.
    void presentOver(UIView& window, bool animated);
    void dismiss(bool animated);
    bool isPresented() const { return m_presented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    // How many times it was presented (tests read it).
    int32_t presentationCount() const { return m_presentationCount; }

    // Draws the current frame of the player's item into `rgba` (`width` ×
    // `height`, 4 bytes a pixel) when presented; false when nothing was drawn.
    // A ready item whose frame cannot be decoded fails to play to its end.
    bool drawPresentedFrame(std::span<uint8_t> rgba, int32_t width, int32_t height);

    // The controller presented over `window`, if any.
    static AVPlayerViewController* presentedOver(UIView& window);

protected:
    virtual void viewWillDisappear(bool) { }

private:
    // The presented view: full window, over everything else.
    class PresentationView final : public UIView {
    public:
        explicit PresentationView(AVPlayerViewController& controller)
            : m_controller(controller)
        {
        }
        AVPlayerViewController& controller() { return m_controller; }

    private:
        AVPlayerViewController& m_controller;
    };

    AVPlayer* m_player { nullptr };
    UIView m_view;
    PresentationView m_presentation { *this };
    bool m_showsPlaybackControls { true };
    bool m_updatesNowPlayingInfoCenter { true };
    std::string m_videoGravity { "AVLayerVideoGravityResizeAspect" };
    UIModalPresentationStyle m_modalPresentationStyle { UIModalPresentationStyle::Automatic };
    bool m_presented { false };
    bool m_beingDismissed { false };
    int32_t m_presentationCount { 0 };
};

} // namespace vorel
