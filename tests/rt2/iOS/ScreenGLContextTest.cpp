#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/iOS/iOSRuntimeServices.h"

#include <gtest/gtest.h>

using namespace vorel;

// The runtime context only knows the screen context by name; the platform
// services make the real one and hand over how to destroy it.
TEST(ScreenGLContext, PlatformServicesMakeACurrentScreenContext)
{
    iOSRuntimeServices services;
    ScreenGLContextPtr screen = services.createScreenGLContext();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(nullptr, screen->parent());

    GLStateCache::clearColor(0, 1, 0, 1);
    EXPECT_EQ(1.0f, screen->stateCache().record().clearColor[1]);
    screen.reset(); // through the handed-over deleter
}
