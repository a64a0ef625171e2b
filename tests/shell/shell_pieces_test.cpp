/*
 * Tests the desktop shell's smaller parts: the embedded UI lookup and its content types, the
 * file-change watch driven by the GLib main context, the launch-at-login command, the size limit
 * on replies passed to the page through JavaScriptCore, origin matching, and which links go to the
 * system. Each filesystem test works in a directory named after the process id and removes it at
 * the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/app_paths.h"
#include "desktop/file_change_watch.h"
#include "desktop/link_opener.h"
#include "host/same_origin.h"
#include "shell/embedded_ui.h"
#include "shell/invoke_bridge.h"

namespace morvo {

TEST(EmbeddedUi, ServesFilesAndRoutesFallBackToTheDocument) {
    const auto index = find_ui_file("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->content_type, "text/html");
    EXPECT_NE(index->bytes.find("<title>Morvo</title>"), std::string::npos);
    // A route without a matching file falls back to the document, while a missing path with an
    // extension gives nothing.
    const auto route = find_ui_file("/journal");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->bytes, index->bytes);
    EXPECT_FALSE(find_ui_file("/missing.js"));
    // A path that climbs out of the root is refused.
    EXPECT_FALSE(find_ui_file("/../etc/passwd.txt"));
}

TEST(EmbeddedUi, ContentTypes) {
    EXPECT_EQ(content_type_for("/main-ABC.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/styles.css"), "text/css");
    EXPECT_EQ(content_type_for("/assets/soft-bell.mp3"), "audio/mpeg");
    EXPECT_EQ(content_type_for("/assets/logo.png"), "image/png");
    EXPECT_EQ(content_type_for("/media/inter.woff2"), "font/woff2");
}

TEST(FileChangeWatch, TellsEachFinishedWriteOnceAndAReplacedFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("morvo-watch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "morvo_detections.log";
    std::ofstream(log) << "# Morvo Detection Log\n";
    int told = 0;
    // The callback runs on the main context, so nothing is counted until settle iterates it.
    ASSERT_TRUE(watch_file_changes(log, [&told] { ++told; }));
    // Runs the main context until told reaches want, or 3 s pass; then a little longer for extra calls.
    auto settle = [&told](int want) {
        const gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
        while (told < want && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
        // The extra half second catches further calls for the same write.
        const gint64 extra = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
        while (g_get_monotonic_time() < extra) g_main_context_iteration(nullptr, FALSE);
        return told;
    };
    std::ofstream(log, std::ios::app) << "2025-03-14 09:00:00 Nail biting detected\n";
    EXPECT_EQ(settle(1), 1);
    std::ofstream(dir / "other.txt") << "not the log\n";
    // A write to another file in the same directory must not count.
    EXPECT_EQ(settle(1), 1);
    std::ofstream(dir / "next.log") << "# Morvo Detection Log\n";
    fs::rename(dir / "next.log", log);  // as a clear replaces it
    // At least two, since the rename may be reported more than once.
    EXPECT_GE(settle(2), 2);
    fs::remove_all(dir);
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
    // A symlink that resolves to the executable makes the command the path to use.
    EXPECT_EQ(launch_command(exe), root / "usr/bin/morvo");
    // A command of the same name that is another program is not ours.
    fs::remove(root / "usr/bin/morvo");
    std::ofstream(root / "usr/bin/morvo") << "other";
    // A plain file of the same name is not a link to the executable, so the executable is used.
    EXPECT_EQ(launch_command(exe), exe);
    fs::remove_all(root);
}

// The reply's one property as "value: ..." or "error: ...".
std::string reply_text(const CommandResult& result, size_t max_bytes) {
    JSCContext* context = jsc_context_new();
    JSCValue* reply = reply_object(context, result, max_bytes);
    std::string text;
    for (const char* name : {"value", "error"}) {
        if (!jsc_value_object_has_property(reply, name)) continue;
        JSCValue* field = jsc_value_object_get_property(reply, name);
        // Strings are taken as they are, and anything else as JSON text.
        gchar* s = jsc_value_is_string(field) ? jsc_value_to_string(field) : jsc_value_to_json(field, 0);
        text = std::string(name) + ": " + s;
        g_free(s);
        // Each reference taken here is released: the field, then the reply and the context.
        g_object_unref(field);
    }
    g_object_unref(reply);
    g_object_unref(context);
    return text;
}

TEST(InvokeBridge, RepliesPastTheLimitBecomeAnErrorText) {
    const struct {
        CommandResult result;
        std::string expected;
    } cases[] = {
        {nlohmann::json("0123456789"), "value: 0123456789"},
        {nlohmann::json("0123456789a"), "error: The result is too large to pass to the page (11 bytes, at most 10)"},
        {nlohmann::json({1, 2}), "value: [1,2]"},
        {nlohmann::json({1, 22, 3333}), "error: The result is too large to pass to the page (11 bytes, at most 10)"},
        {Error{"short"}, "error: short"},
        {Error{"a long error text"}, "error: The result is too large to pass to the page (17 bytes, at most 10)"},
    };
    // The limit is 10 bytes. "0123456789" counts 10 and fits, [1,22,3333] as JSON counts 11, and
    // an error text of 17 bytes is itself replaced.
    for (const auto& c : cases) EXPECT_EQ(reply_text(c.result, 10), c.expected);
}

TEST(Origins, OnlyTheAppOriginItself) {
    EXPECT_TRUE(is_same_origin("morvo://localhost/", "morvo://localhost"));
    EXPECT_TRUE(is_same_origin("morvo://localhost/journal?x=1", "morvo://localhost"));
    EXPECT_TRUE(is_same_origin("morvo://localhost", "morvo://localhost"));
    // A longer host that starts with the app's host is another origin.
    EXPECT_FALSE(is_same_origin("morvo://localhost.evil/", "morvo://localhost"));
    // Text before @ is userinfo, so the host here is evil.
    EXPECT_FALSE(is_same_origin("morvo://localhost@evil/", "morvo://localhost"));
    EXPECT_FALSE(is_same_origin("https://example.com/", "morvo://localhost"));
}

TEST(Links, OnlyWebMailAndPhoneLinksGoToTheSystem) {
    // The scheme is matched regardless of case.
    for (const char* uri : {"https://example.com", "HTTP://x", "mailto:a@b.c", "tel:+123"})
        EXPECT_TRUE(is_openable_link(uri)) << uri;
    for (const char* uri : {"file:///etc/passwd", "javascript:alert(1)", "morvo://localhost/", "ftp://x", "relative"})
        EXPECT_FALSE(is_openable_link(uri)) << uri;
    // A refused link is not opened and returns false.
    EXPECT_FALSE(open_with_system("file:///etc/passwd"));
}

}  // namespace morvo
