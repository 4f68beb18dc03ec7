/*
 * Checks that an identifier is made once for a data folder, kept there and replaced when the
 * stored text is unusable. Agreement is tested with a second manager on the same folder, so it has
 * to outlive the first object.
 */
#include "platform/adsupport/ASIdentifierManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <regex>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeFile;

TEST(ASIdentifierManager, OneRandomUuidPerDataFolder)
{
    TempDir first;
    TempDir second;
    const std::string id = ASIdentifierManager(first.path()).advertisingIdentifier();
    // The fixed 4 and the [89AB] are the version and variant digits of a random UUID; lower-case
    // hex fails.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << id;
    // The same folder gives the same identifier in a later run; another folder another.
    EXPECT_EQ(ASIdentifierManager(first.path()).advertisingIdentifier(), id);
    EXPECT_NE(ASIdentifierManager(second.path()).advertisingIdentifier(), id);
}

TEST(ASIdentifierManager, AStoredTextThatIsNoUuidIsReplaced)
{
    TempDir folder;
    writeFile(folder.path() / "advertisingIdentifier", "not-a-uuid");
    ASIdentifierManager manager(folder.path());
    const std::string id = manager.advertisingIdentifier();
    EXPECT_EQ(id.size(), 36u);
    // A replacement made up anew for each manager would pass the length check but fail here.
    EXPECT_EQ(ASIdentifierManager(folder.path()).advertisingIdentifier(), id);
}
