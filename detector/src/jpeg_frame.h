#pragma once
// Decoding a camera's JPEG frame straight into BGR. OpenCV's own decoder asks
// libjpeg for RGB and swaps the channels itself, one pixel at a time: that
// swap cost as much as the decoding (about a third of the program's work
// with a face in view).
#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

namespace morvo::detector {

// The picture, or false for data that is not a whole JPEG image.
bool decode_jpeg(const std::uint8_t* data, std::size_t size, cv::Mat& bgr);

}  // namespace morvo::detector
