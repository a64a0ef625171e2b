/*
 * Checks `decode_jpeg` against OpenCV's own decoder: the same pixels for colour, grey and oddly
 * sized pictures, a fresh buffer for each frame, and an empty frame with false for data that is
 * not a JPEG.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "jpeg_frame.h"

namespace morvo::detector {

namespace {

// A picture with colour in every channel, so a swapped pair of channels shows.
cv::Mat drawn(cv::Size size) {
    cv::Mat picture(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            picture.at<cv::Vec3b>(y, x) = {static_cast<uchar>(255 * x / size.width),
                                            static_cast<uchar>(255 * y / size.height), 40};
    // Blue rises across the width and green down the height, with red held at 40; the circle adds
    // a patch where red leads.
    cv::circle(picture, {size.width / 3, size.height / 2}, size.height / 4, {30, 60, 220}, cv::FILLED);
    return picture;
}

std::vector<uchar> encoded(const cv::Mat& picture) {
    std::vector<uchar> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, 85});
    return bytes;
}

}  // namespace

TEST(JpegFrame, DecodesAsOpenCvDoes) {
    cv::Mat grey;
    cv::cvtColor(drawn({64, 48}), grey, cv::COLOR_BGR2GRAY);
    // The 33 x 17 picture has sizes that are not multiples of the JPEG block size; the grey one is
    // encoded with a single channel yet must come back as three.
    const cv::Mat pictures[] = {drawn({640, 480}), drawn({33, 17}), grey};
    for (const auto& picture : pictures) {
        const auto bytes = encoded(picture);
        cv::Mat ours;
        ASSERT_TRUE(decode_jpeg(bytes.data(), bytes.size(), ours)) << picture.size();
        const cv::Mat theirs = cv::imdecode(bytes, cv::IMREAD_COLOR);
        ASSERT_EQ(ours.type(), CV_8UC3);
        ASSERT_EQ(ours.size(), theirs.size());
        // A largest difference of 0 means every pixel matches `imdecode`, not just the size.
        EXPECT_EQ(cv::norm(ours, theirs, cv::NORM_INF), 0) << picture.size();
    }
}

TEST(JpegFrame, EachFrameIsAPictureOfItsOwn) {
    const auto first = encoded(drawn({64, 48})), second = encoded(cv::Mat(48, 64, CV_8UC3, cv::Scalar(0, 0, 0)));
    cv::Mat frame;
    ASSERT_TRUE(decode_jpeg(first.data(), first.size(), frame));
    // Copying a `cv::Mat` shares its pixels, so if the second decode wrote into the same buffer,
    // `kept` would turn black and its largest value would drop below 100.
    const cv::Mat kept = frame;  // as the preview keeps the last frame
    ASSERT_TRUE(decode_jpeg(second.data(), second.size(), frame));
    EXPECT_GT(cv::norm(kept, cv::NORM_INF), 100) << "the kept frame was written over";
}

TEST(JpegFrame, DataThatIsNotAPictureIsRefused) {
    const auto whole = encoded(drawn({64, 48}));
    const std::vector<uchar> not_jpeg(200, 0x5a);
    const std::vector<uchar> header_only(whole.begin(), whole.begin() + 20);
    cv::Mat frame(4, 4, CV_8UC3);
    for (const auto* bytes : {&not_jpeg, &header_only}) {
        EXPECT_FALSE(decode_jpeg(bytes->data(), bytes->size(), frame));
        // The 4 x 4 picture held before is dropped, so a caller never keeps a stale frame after a
        // refusal.
        EXPECT_TRUE(frame.empty());
    }
    EXPECT_FALSE(decode_jpeg(whole.data(), 0, frame));
    // A frame cut short in its pixels (a camera's damaged one) still gives a
    // picture of its size, as OpenCV's decoder does.
    const auto large = encoded(drawn({640, 480}));
    ASSERT_TRUE(decode_jpeg(large.data(), large.size() / 2, frame));
    EXPECT_EQ(frame.size(), cv::Size(640, 480));
}

}  // namespace morvo::detector
