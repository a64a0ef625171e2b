/*
 * Checks that once use_fast_depthwise_convolution is called, an OpenCV dnn net with a depthwise
 * Convolution layer is run by another layer for 3 and 5 wide kernels and by OpenCV's own layer
 * otherwise. In both cases the net's output must match a plain-loop reference within 1e-4. Each
 * case builds a one-layer net from random input, weights and bias, then checks the layer type, the
 * output shape and the largest difference.
 */
#include <gtest/gtest.h>

#include <opencv2/dnn/all_layers.hpp>
#include <opencv2/dnn/shape_utils.hpp>

#include "depthwise_conv.h"

namespace morvo::detector {
namespace {

// A square input of `size` pixels, a square kernel, and the same padding on all four sides.
struct Conv {
    int channels, size, kernel, stride, pad;
};

// Plain loops over one depthwise convolution, zero beyond the borders.
cv::Mat reference(const cv::Mat& in, const cv::Mat& weights, const cv::Mat& bias, const Conv& c) {
    // For 41 px, kernel 5, stride 2 and no padding: (41 + 0 - 5) / 2 + 1 = 19; for 15 px, kernel
    // 3, stride 2, pad 1: (15 + 2 - 3) / 2 + 1 = 8.
    const int out_size = (c.size + 2 * c.pad - c.kernel) / c.stride + 1;
    cv::Mat out(std::vector<int>{1, c.channels, out_size, out_size}, CV_32F);
    for (int ch = 0; ch < c.channels; ++ch)
        for (int y = 0; y < out_size; ++y)
            for (int x = 0; x < out_size; ++x) {
                // Summed in double and rounded to float only once, so the reference's own error
                // stays far below the tolerance.
                double sum = bias.at<float>(ch);
                for (int u = 0; u < c.kernel; ++u)
                    for (int v = 0; v < c.kernel; ++v) {
                        // With y = 0, u = 0 and pad 2, iy = -2 falls in the zero border and is
                        // skipped.
                        const int iy = y * c.stride + u - c.pad, ix = x * c.stride + v - c.pad;
                        if (iy < 0 || ix < 0 || iy >= c.size || ix >= c.size) continue;
                        // Weights are laid out as {channel, 1, kernel, kernel}: one filter for
                        // each channel, applied only to that channel.
                        sum += weights.at<float>(std::vector<int>{ch, 0, u, v}.data()) *
                               in.at<float>(std::vector<int>{0, ch, iy, ix}.data());
                    }
                out.at<float>(std::vector<int>{0, ch, y, x}.data()) = static_cast<float>(sum);
            }
    return out;
}

TEST(DepthwiseConvolution, RunsThreeAndFiveWideKernelsAsOpenCVWouldAndLeavesTheRestToIt) {
    struct Case {
        Conv conv;
        bool fast;  // run by the faster layer rather than OpenCV's
    };
    const Case cases[] = {
        {{4, 20, 5, 1, 2}, true},
        {{3, 41, 5, 2, 0}, true},  // odd size, after a separate padding layer
        {{2, 32, 5, 2, 2}, true},
        {{3, 9, 5, 1, 2}, true},   // rows shorter than the vector lanes run
        {{4, 20, 3, 1, 1}, true},
        {{5, 29, 3, 2, 0}, true},
        {{3, 15, 3, 2, 1}, true},  // an odd padding: the odd columns lead
        {{2, 12, 5, 1, 1}, true},  // less padding than half the kernel
        {{4, 20, 7, 1, 3}, false},
        {{1, 20, 5, 1, 2}, false},  // a single channel: an ordinary convolution
    };
    // Called once before the loop, so every net built below can be given the faster layer.
    use_fast_depthwise_convolution();
    for (const auto& [c, fast] : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.size << " px, kernel " << c.kernel
                                        << ", stride " << c.stride << ", pad " << c.pad);
        cv::Mat in(std::vector<int>{1, c.channels, c.size, c.size}, CV_32F);
        cv::Mat weights(std::vector<int>{c.channels, 1, c.kernel, c.kernel}, CV_32F);
        cv::Mat bias(1, c.channels, CV_32F);
        cv::randu(in, -1, 1);
        cv::randu(weights, -1, 1);
        cv::randu(bias, -1, 1);

        cv::dnn::LayerParams params;
        params.set("kernel_size", cv::dnn::DictValue::arrayInt(std::vector<int>{c.kernel, c.kernel}.data(), 2));
        params.set("stride", cv::dnn::DictValue::arrayInt(std::vector<int>{c.stride, c.stride}.data(), 2));
        // Four equal values, one for each side.
        params.set("pad", cv::dnn::DictValue::arrayInt(std::vector<int>(4, c.pad).data(), 4));
        params.set("num_output", c.channels);
        // With group equal to num_output and to the channel count, each channel is convolved
        // alone; with one channel this is an ordinary convolution.
        params.set("group", c.channels);
        // Weights first, then bias.
        params.blobs = {weights, bias};
        cv::dnn::Net net;
        const int id = net.addLayerToPrev("conv", "Convolution", params);
        net.setInput(in);
        const cv::Mat out = net.forward();

        // If the layer is still OpenCV's convolution layer, the faster one was not used.
        const bool opencv_layer = dynamic_cast<cv::dnn::BaseConvolutionLayer*>(net.getLayer(id).get()) != nullptr;
        EXPECT_EQ(!opencv_layer, fast);
        const cv::Mat want = reference(in, weights, bias, c);
        // The shapes are compared first because the norm below needs equal sizes.
        ASSERT_EQ(cv::dnn::shape(out), cv::dnn::shape(want));
        EXPECT_LT(cv::norm(out, want, cv::NORM_INF), 1e-4);
    }
}

}  // namespace
}  // namespace morvo::detector
