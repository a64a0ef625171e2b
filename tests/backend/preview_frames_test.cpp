/*
 * Tests PreviewFrames, which keeps only the newest frame of the current run; the reader that feeds
 * it from a socket; and preview_response, which serves frames to pages. Frame numbers let a caller
 * ask only for something newer than what it holds. begin_run clears the frame, publish with a
 * stale run is ignored, and ending the current run clears the frame.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "supervisor/preview_frames.h"
#include "shell/preview_endpoint.h"

namespace morvo {

TEST(PreviewFrames, KeepsTheLatestFrameOfTheCurrentRunOnly) {
    PreviewFrames frames;
    EXPECT_FALSE(frames.newer_than(0));
    const uint64_t first = frames.begin_run();
    frames.publish(first, "a");
    frames.publish(first, "b");
    const auto latest = frames.newer_than(0);
    ASSERT_TRUE(latest);
    EXPECT_EQ(*latest->jpeg, "b");
    // Asking with the latest number gives nothing, so a caller polling with its last number only
    // ever gets new frames.
    EXPECT_FALSE(frames.newer_than(latest->number));

    const uint64_t second = frames.begin_run();
    EXPECT_FALSE(frames.newer_than(0));  // a new run starts blank
    // A frame or an end_run from the superseded run changes nothing.
    frames.publish(first, "late frame of the old run");
    frames.end_run(first);
    EXPECT_FALSE(frames.newer_than(0));
    frames.publish(second, "c");
    EXPECT_EQ(*frames.newer_than(0)->jpeg, "c");
    frames.end_run(second);
    EXPECT_FALSE(frames.newer_than(0));
}

TEST(PreviewFrames, TheReaderEndsTheRunWhenTheDetectorGoes) {
    int sv[2];
    // SOCK_SEQPACKET keeps message boundaries, so each send reaches the reader as one whole frame.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    auto frames = std::make_shared<PreviewFrames>();
    const uint64_t run = frames->begin_run();
    ASSERT_TRUE(start_preview_reader(sv[0], frames, run));
    ASSERT_EQ(send(sv[1], "jpeg", 4, 0), 4);
    std::optional<PreviewFrames::Frame> frame;
    // Polls up to 200 times at 10 ms, two seconds in all, for the reader thread to publish.
    for (int i = 0; i < 200 && !(frame = frames->newer_than(0)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame->jpeg, "jpeg");
    // Closing the peer gives the reader end of stream, and it must then end the run, clearing the
    // frame.
    close(sv[1]);  // the detector died
    for (int i = 0; i < 200 && frames->newer_than(0); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(frames->newer_than(0));
}

TEST(PreviewEndpoint, AnswersTheAppsPageOnlyWithTheNewestFrame) {
    PreviewFrames frames;
    const uint64_t run = frames.begin_run();
    frames.publish(run, "JPEG");
    // Arguments are frames, page URL, query and allowed origin; a page of the allowed origin with
    // after=0 gets the frame and its number in X-Preview-Frame.
    const auto own = preview_response(frames, "morvo://localhost/home", "after=0", "morvo://localhost");
    EXPECT_EQ(own.status, 200u);
    EXPECT_EQ(own.content_type, "image/jpeg");
    EXPECT_EQ(own.body, "JPEG");
    ASSERT_EQ(own.headers.size(), 1u);  // no CORS header for the app's own page
    EXPECT_EQ(own.headers[0].first, "X-Preview-Frame");
    const std::string number = own.headers[0].second;

    // after is found among other query parameters; asking after the current number gives 204 with
    // no frame.
    EXPECT_EQ(preview_response(frames, "morvo://localhost/home", "x=1&after=" + number, "morvo://localhost").status, 204u);
    // A foreign site, a host that merely begins like the allowed one, and an empty page are all
    // refused with 403.
    for (const char* page : {"https://example.com/", "morvo://localhost.evil/", ""})
        EXPECT_EQ(preview_response(frames, page, "after=0", "morvo://localhost").status, 403u) << page;

    // An http origin gets itself echoed in Access-Control-Allow-Origin, and an empty query still
    // returns the frame.
    const auto dev = preview_response(frames, "http://localhost:4444/home", "", "http://localhost:4444");
    EXPECT_EQ(dev.status, 200u);
    EXPECT_EQ(dev.headers[0], (std::pair<std::string, std::string>{"Access-Control-Allow-Origin", "http://localhost:4444"}));
}

}  // namespace morvo
