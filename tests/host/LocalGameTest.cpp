// A local game is recognised by what its folder or zip holds, and a folder
// becomes a package the runtime reads back through its own zip reader.
#include "host/LocalGame.h"
#include "rt2/resources/ZipArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeFile;

namespace {

// Stores the entries in the order given, each under its name exactly as written, so a name such as
// js/main.js needs no folder entry. The parent folder of the path must already exist. A failed
// ASSERT leaves only this helper: the test is marked failed, but the caller carries on.
void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info {};
        // Method 0 and level 0 store the bytes uncompressed.
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, content.data(), unsigned(content.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
    }
    // Closing writes the central directory, without which a zip reader finds no entries.
    ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
}

} // namespace

TEST(LocalGame, TellsPagesFromPackagesAndRefusesTheRest)
{
    TempDir dir;
    const auto& d = dir.path();
    writeFile(d / "page" / "index.html", "<p>");
    writeFile(d / "tablet" / "indexiPad.html", "<p>");
    writeFile(d / "mini" / "game.json", "{}");
    // This folder qualifies both ways, and the table expects Package: game.json wins over
    // index.html.
    writeFile(d / "both" / "index.html", "<p>");
    writeFile(d / "both" / "game.json", "{}");
    writeFile(d / "empty" / "readme.txt", "");
    writeFile(d / "notes.txt", "");
    // The name ends in .zip but the content does not match, so it must fail on reading, not on its
    // name as notes.txt does.
    writeFile(d / "fake.zip", "not a zip");
    writeZip(d / "mini.zip", { { "game.json", "{}" }, { "game.js", "" } });
    // The same content as the folder "page", yet refused below: a zip counts only with a
    // game.json.
    writeZip(d / "page.zip", { { "index.html", "<p>" } });
    // An empty kind means the path must be refused, and error is then a part of the expected
    // message. The entry page decides too: "tablet" is a page when asked for indexiPad.html and
    // refused when asked for index.html.
    struct {
        std::filesystem::path path;
        const char* entryPage;
        std::optional<LocalGame::Kind> kind;
        const char* error;
    } cases[] = {
        { d / "page", "index.html", LocalGame::Kind::Page, "" },
        { d / "tablet", "indexiPad.html", LocalGame::Kind::Page, "" },
        { d / "tablet", "index.html", std::nullopt, "holds neither index.html nor game.json" },
        { d / "mini", "index.html", LocalGame::Kind::Package, "" },
        { d / "both", "index.html", LocalGame::Kind::Package, "" },
        { d / "mini.zip", "index.html", LocalGame::Kind::Package, "" },
        { d / "page" / ".." / "mini", "index.html", LocalGame::Kind::Package, "" },
        { d / "missing", "index.html", std::nullopt, "no such folder or file" },
        { d / "empty", "index.html", std::nullopt, "holds neither index.html nor game.json" },
        { d / "notes.txt", "index.html", std::nullopt, "not a folder or a .zip file" },
        { d / "fake.zip", "index.html", std::nullopt, "not a readable zip archive" },
        { d / "page.zip", "index.html", std::nullopt, "the zip holds no game.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        auto game = LocalGame::find(c.path.string(), c.entryPage, error);
        // This has to be an ASSERT: past it, game and c.kind are both set or both empty, so the
        // dereferences below hold.
        ASSERT_EQ(game.has_value(), c.kind.has_value()) << error;
        if (!game) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(game->kind(), *c.kind);
        // The root is the resolved path, so page/../mini comes out as the folder mini itself.
        // canonical() throws for a missing path, but refused rows have left the loop by now.
        EXPECT_EQ(game->root(), std::filesystem::canonical(c.path));
    }
    for (const char* entry : { "http://127.0.0.1/", "https://example.invalid/index.html" }) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(LocalGame::isLocalPath(entry));
    }
    EXPECT_TRUE(LocalGame::isLocalPath("game/"));
    // A scheme's characters inside a path do not make it a URL; this one begins with a slash.
    EXPECT_TRUE(LocalGame::isLocalPath("/srv/http:/game.zip"));
}

// The folder's files, links to files inside it among them, go into the zip
// under their paths; a link that leads out of the folder does not, so the
// package holds nothing the folder does not.
TEST(LocalGame, PacksAFolderIntoAZipOfItsOwnFilesOnly)
{
    TempDir dir;
    const auto root = dir.path() / "mini";
    writeFile(root / "game.json", R"({"deviceOrientation": "landscape"})");
    writeFile(root / "js" / "main.js", "main();");
    writeFile(dir.path() / "secret.txt", "private");
    // Three kinds of link: to a file outside the folder, to the folder's own parent, and to a file
    // inside. Following the second would bring in secret.txt and lead back into mini without end.
    std::filesystem::create_symlink(dir.path() / "secret.txt", root / "secret.txt");
    std::filesystem::create_symlink(dir.path(), root / "parent");
    std::filesystem::create_symlink(root / "js" / "main.js", root / "alias.js");
    // The scratch folder lies beside mini, not in it, so the package being written is not among
    // the files being packed.
    const auto scratch = dir.path() / "tmp";
    std::filesystem::create_directories(scratch);

    std::string error;
    auto game = LocalGame::find(root.string(), "index.html", error);
    ASSERT_TRUE(game) << error;
    auto packed = game->packageFile(scratch, error);
    ASSERT_TRUE(packed) << error;
    EXPECT_EQ(packed->parent_path(), scratch);
    ZipArchive archive;
    ASSERT_TRUE(archive.openFile(packed->string()));
    auto names = archive.entryNames();
    // The order of entries is not part of the check, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    // alias.js is present under the link's own name, js has no entry for the folder itself, and
    // neither secret.txt nor anything under parent/ appears.
    EXPECT_EQ(names, (std::vector<std::string> { "alias.js", "game.json", "js/main.js" }));
    auto main = archive.read("js/main.js");
    ASSERT_TRUE(main);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(main->getBytes()), main->getSize()), "main();");
    // No partly written file may stay next to the finished package.
    EXPECT_FALSE(std::filesystem::exists(packed->string() + ".part"));

    // A zip is mounted as it is: nothing is packed or written.
    writeZip(dir.path() / "mini.zip", { { "game.json", "{}" } });
    auto zipGame = LocalGame::find((dir.path() / "mini.zip").string(), "index.html", error);
    ASSERT_TRUE(zipGame) << error;
    EXPECT_EQ(
        zipGame->packageFile(dir.path() / "elsewhere", error), std::filesystem::canonical(dir.path() / "mini.zip"));
    // The scratch folder passed for a zip is not even created.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
}
