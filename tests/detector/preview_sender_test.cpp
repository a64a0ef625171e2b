/*
 * Tests PreviewSender over a SOCK_SEQPACKET socketpair, where each recv returns one whole packet.
 * Frames are offered with made-up timestamps and the peer decodes what arrives. The tests check
 * the rate limit, that a full socket drops frames instead of blocking, that a closed peer turns
 * the sender inactive, and that an fd of -1 gives no preview.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "preview_sender.h"

namespace morvo::detector {

namespace {

// A 1280 x 720 frame with a camera's noise, whose content depends on i.
cv::Mat frame(int i) {
    cv::Mat m(720, 1280, CV_8UC3);
    cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(255));
    // i * 7 % 1000 moves the circle, so consecutive frames differ.
    cv::circle(m, {100 + i * 7 % 1000, 360}, 60, cv::Scalar(255, 255, 255), -1);
    return m;
}

}  // namespace

TEST(PreviewSender, SendsWholeSmallFramesAtMostFifteenASecond) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    PreviewSender sender(sv[0]);
    const auto start = PreviewSender::Clock::now();
    std::vector<unsigned char> buffer(1 << 20);
    int received = 0;
    // Frames are 33 ms apart, so 30 of them span 957 ms, and a limit of fifteen a second lets 14
    // or 15 through.
    for (int i = 0; i < 30; ++i) {  // a 30 fps camera for one second, read as it goes
        sender.offer(frame(i), start + std::chrono::milliseconds(33 * i));
        // MSG_DONTWAIT makes recv fail once the queue is empty, which ends the inner loop.
        for (ssize_t n; (n = recv(sv[1], buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0; ++received) {
            const cv::Mat decoded =
                cv::imdecode(std::vector<unsigned char>(buffer.begin(), buffer.begin() + n), cv::IMREAD_COLOR);
            // 1280 x 720 arrives halved, as 640 x 360.
            ASSERT_EQ(decoded.cols, 640);
            ASSERT_EQ(decoded.rows, 360);
        }
    }
    EXPECT_GE(received, 14);
    EXPECT_LE(received, 15);
    close(sv[1]);
}

TEST(PreviewSender, AReaderThatStopsReadingNeverHoldsTheDetectorUp) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    PreviewSender sender(sv[0]);
    const auto start = PreviewSender::Clock::now();
    // Nobody reads: frames beyond the socket's room are dropped, offer returns.
    for (int i = 0; i < 100; ++i) sender.offer(frame(i), start + std::chrono::milliseconds(100 * i));
    EXPECT_TRUE(sender.active());
    int queued = 0;
    std::vector<unsigned char> buffer(1 << 20);
    while (recv(sv[1], buffer.data(), buffer.size(), MSG_DONTWAIT) > 0) ++queued;
    EXPECT_GT(queued, 0);
    EXPECT_LT(queued, 100);

    close(sv[1]);  // the app has gone
    // Sixty seconds on, the frame is due, and the send to the closed peer turns the sender
    // inactive.
    sender.offer(frame(101), start + std::chrono::seconds(60));
    EXPECT_FALSE(sender.active());
}

TEST(PreviewSender, NoSocketNoPreview) {
    unsetenv("MORVO_PREVIEW_FD");
    EXPECT_EQ(PreviewSender::fd_from_environment(), -1);
    // fd 0 is standard input, not a socket.
    setenv("MORVO_PREVIEW_FD", "0", 1);  // not a socket of ours
    EXPECT_EQ(PreviewSender::fd_from_environment(), -1);
    unsetenv("MORVO_PREVIEW_FD");
    PreviewSender none(-1);
    EXPECT_FALSE(none.due(PreviewSender::Clock::now()));
}

}  // namespace morvo::detector
