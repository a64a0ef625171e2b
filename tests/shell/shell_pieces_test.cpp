#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/app_paths.h"
#include "shell/embedded_ui.h"
#include "shell/invoke_bridge.h"
#include "shell/link_opener.h"

namespace morvo {

TEST(EmbeddedUi, ServesFilesAndRoutesFallBackToTheDocument) {
    const auto index = find_ui_file("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->content_type, "text/html");
    EXPECT_NE(index->bytes.find("<title>Morvo</title>"), std::string::npos);
    const auto route = find_ui_file("/journal");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->bytes, index->bytes);
    EXPECT_FALSE(find_ui_file("/missing.js"));
    EXPECT_FALSE(find_ui_file("/../etc/passwd.txt"));
}

TEST(EmbeddedUi, ContentTypes) {
    EXPECT_EQ(content_type_for("/main-ABC.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/styles.css"), "text/css");
    EXPECT_EQ(content_type_for("/assets/soft-bell.mp3"), "audio/mpeg");
    EXPECT_EQ(content_type_for("/assets/logo.png"), "image/png");
    EXPECT_EQ(content_type_for("/media/inter.woff2"), "font/woff2");
}

TEST(AppPaths, LaunchAtLoginUsesTheInstalledCommand) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("morvo-launch-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path exe = root / "usr/lib/morvo/morvo";
    fs::create_directories(exe.parent_path());
    fs::create_directories(root / "usr/bin");
    std::ofstream(exe) << "#!/bin/sh\n";
    // A build tree, or an installed tree without the command: the executable.
    EXPECT_EQ(launch_command(exe), exe);
    // The command is a link to the executable.
    fs::create_symlink("../lib/morvo/morvo", root / "usr/bin/morvo");
    EXPECT_EQ(launch_command(exe), root / "usr/bin/morvo");
    // A command of the same name that is another program is not ours.
    fs::remove(root / "usr/bin/morvo");
    std::ofstream(root / "usr/bin/morvo") << "other";
    EXPECT_EQ(launch_command(exe), exe);
    fs::remove_all(root);
}

TEST(Origins, OnlyTheAppOriginItself) {
    EXPECT_TRUE(is_same_origin("morvo://localhost/", "morvo://localhost"));
    EXPECT_TRUE(is_same_origin("morvo://localhost/journal?x=1", "morvo://localhost"));
    EXPECT_TRUE(is_same_origin("morvo://localhost", "morvo://localhost"));
    EXPECT_FALSE(is_same_origin("morvo://localhost.evil/", "morvo://localhost"));
    EXPECT_FALSE(is_same_origin("morvo://localhost@evil/", "morvo://localhost"));
    EXPECT_FALSE(is_same_origin("https://example.com/", "morvo://localhost"));
}

TEST(Links, OnlyWebMailAndPhoneLinksGoToTheSystem) {
    for (const char* uri : {"https://example.com", "HTTP://x", "mailto:a@b.c", "tel:+123"})
        EXPECT_TRUE(is_openable_link(uri)) << uri;
    for (const char* uri : {"file:///etc/passwd", "javascript:alert(1)", "morvo://localhost/", "ftp://x", "relative"})
        EXPECT_FALSE(is_openable_link(uri)) << uri;
    EXPECT_FALSE(open_with_system("file:///etc/passwd"));
}

}  // namespace morvo
