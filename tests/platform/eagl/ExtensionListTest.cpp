/*
 * Checks that hasExtension() finds a name in a space-separated extension list only as a whole
 * token.
 */
#include "platform/eagl/ExtensionList.h"

#include <gtest/gtest.h>

using namespace vorel;

TEST(ExtensionList, MatchesWholeTokensOnly)
{
    // A plain substring search would wrongly find GL_OES_depth and depth24 inside GL_OES_depth24.
    // An empty name or a null list finds nothing, and doubled or trailing spaces do no harm.
    const char* list = "GL_OES_depth24 GL_OES_packed_depth_stencil GL_EXT_blend_minmax";
    struct {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        { list, "GL_OES_depth24", true },
        { list, "GL_OES_packed_depth_stencil", true },
        { list, "GL_EXT_blend_minmax", true },
        { list, "GL_OES_depth", false },
        { list, "GL_EXT_blend_minmax2", false },
        { list, "depth24", false },
        { list, "", false },
        { "", "GL_OES_depth24", false },
        { nullptr, "GL_OES_depth24", false },
        { "GL_A  GL_B ", "GL_B", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << (c.list ? c.list : "(null)") << "\" has " << c.name);
        EXPECT_EQ(hasExtension(c.list, c.name), c.found);
    }
}
