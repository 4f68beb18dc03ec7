// Names opened beneath a root never cross a symbolic link, whether the kernel
// resolves them (openat2) or the walk does it one name at a time.
#include "rt2/resources/BeneathRoot.h"
#include "rt2/resources/SafePath.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary tree: a root holding ordinary entries and four symbolic links,
// and beside it an outside folder that no lookup may reach. The tests then start from rootFd or
// from the root's path.
class BeneathRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "d" / "e");
        writeFile(root / "d" / "f.txt", "inside");
        fs::create_directories(outside);
        writeFile(outside / "secret.txt", "outside");
        fs::create_directory_symlink(outside, root / "ln");
        // This link points back to a folder within the root, so a resolver that merely checks
        // where a link ends would accept it. It separates refusing links from refusing escapes.
        fs::create_directory_symlink(root / "d", root / "d" / "e" / "back");
        fs::create_symlink(outside / "secret.txt", root / "d" / "lnfile");
        // The target does not exist. An open with O_CREAT that followed this link would make
        // new.txt in the outside folder, which leaves a trace to look for.
        fs::create_symlink(outside / "new.txt", root / "dangling");
        rootFd = UniqueFd(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(rootFd.isValid());
    }

    // Declaration order matters: root and outside are computed from dir, so dir must be built
    // first. Destruction runs in reverse, closing rootFd before the tree goes.
    TempDir dir;
    const fs::path root = dir.path() / "root";
    const fs::path outside = dir.path() / "outside";
    UniqueFd rootFd;
};

using Opener = UniqueFd (*)(int, std::string_view, int, mode_t, int&);

TEST_F(BeneathRootTest, LinksOnTheWayOrAtTheEndAreRefusedByBothResolvers)
{
    const struct {
        const char* name;
        int flags;
        int error; // 0: opens
    } rows[] = {
        { "d/f.txt", O_RDONLY, 0 },
        { "", O_PATH | O_DIRECTORY, 0 },
        { "d/e/", O_RDONLY | O_DIRECTORY, 0 },
        { "./d//f.txt", O_RDONLY, 0 },
        { "ln/secret.txt", O_RDONLY, ELOOP },
        { "ln", O_RDONLY | O_DIRECTORY, ELOOP },
        { "ln", O_PATH, ELOOP },
        { "d/lnfile", O_RDONLY, ELOOP },
        { "d/lnfile", O_WRONLY | O_TRUNC, ELOOP },
        { "d/e/back/f.txt", O_RDONLY, ELOOP }, // a link that stays inside is refused too
        { "ln/new.txt", O_WRONLY | O_CREAT, ELOOP },
        { "dangling", O_WRONLY | O_CREAT, ELOOP },
        { "../outside/secret.txt", O_RDONLY, EXDEV },
        { "d/f.txt/x", O_RDONLY, ENOTDIR },
        { "d/none", O_RDONLY, ENOENT },
    };
    const std::pair<const char*, Opener> resolvers[] = { { "openat2", openBeneathAt }, { "walk", openBeneathByWalk } };
    for (const auto& [resolverName, opener] : resolvers) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(resolverName) + " " + row.name);
            // Starting at -1 makes an opener that forgets to set the error fail on the rows
            // expecting 0 as well.
            int error = -1;
            const UniqueFd fd = opener(rootFd.get(), row.name, row.flags, 0666, error);
            EXPECT_EQ(row.error, error);
            EXPECT_EQ(row.error == 0, fd.isValid());
            // Both ELOOP and EXDEV must count as link errors, while success, ENOTDIR and ENOENT
            // must not.
            EXPECT_EQ(row.error == ELOOP || row.error == EXDEV, isLinkError(error));
        }
    }
    EXPECT_FALSE(fs::exists(outside / "new.txt")) << "a create went through a link";
    // The O_TRUNC row would have emptied this file had its link been followed, even if the call
    // then reported an error.
    EXPECT_EQ("outside", readFile(outside / "secret.txt"));
}

TEST_F(BeneathRootTest, ParentsAndDirectoriesStopAtLinks)
{
    // x.txt does not exist: the parent opens all the same, and the last name comes back unopened.
    const BeneathParent parent = openParentBeneath(root.string(), "d/e/x.txt");
    EXPECT_TRUE(parent.directory.isValid());
    EXPECT_EQ("x.txt", parent.leaf);
    const BeneathParent ofRoot = openParentBeneath(root.string(), "/");
    EXPECT_TRUE(ofRoot.directory.isValid());
    EXPECT_EQ("", ofRoot.leaf);
    // The link itself is the last name: its folder opens, so it can be removed.
    const BeneathParent ofLink = openParentBeneath(root.string(), "ln");
    EXPECT_TRUE(ofLink.directory.isValid());
    EXPECT_EQ("ln", ofLink.leaf);
    const BeneathParent through = openParentBeneath(root.string(), "ln/secret.txt");
    EXPECT_FALSE(through.directory.isValid());
    EXPECT_EQ(ELOOP, through.error);

    int error = 0;
    std::vector<std::string> created;
    // New folders are reported outermost first, relative to the root and without the trailing
    // slash. The existing "d" is left out.
    EXPECT_TRUE(makeDirectoriesBeneath(root.string(), "d/n1/n2/", error, &created));
    EXPECT_EQ((std::vector<std::string> { "d/n1", "d/n1/n2" }), created);
    EXPECT_TRUE(fs::is_directory(root / "d" / "n1" / "n2"));
    EXPECT_FALSE(makeDirectoriesBeneath(root.string(), "ln/made", error));
    EXPECT_EQ(ELOOP, error);
    EXPECT_FALSE(fs::exists(outside / "made"));
    EXPECT_FALSE(makeDirectoriesBeneath(root.string(), "d/f.txt/x", error));
    EXPECT_EQ(ENOTDIR, error);
}

TEST(SafePathTest, EscapedNamesKeepEveryByteVisible)
{
    EXPECT_EQ("a/b.txt", escapedName("a/b.txt"));
    // The explicit length of 12 keeps the zero byte in the view; without it the name would end at
    // "../x". A backslash is doubled so it can't be mistaken for the start of an escape.
    EXPECT_EQ("../x\\x00.png\\x0a\\\\\\xff", escapedName(std::string_view("../x\0.png\n\\\xff", 12)));
}

} // namespace
} // namespace vorel::test
