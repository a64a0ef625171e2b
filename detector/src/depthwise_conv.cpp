#include "depthwise_conv.h"

#include <opencv2/dnn/all_layers.hpp>
#include <opencv2/imgproc.hpp>

#include <mutex>

namespace morvo::detector {

namespace {

constexpr int kKernel = 5;

using cv::dnn::LayerParams;

bool all_equal(const LayerParams& p, const char* key, int value, bool when_missing) {
    if (!p.has(key)) return when_missing;
    const cv::dnn::DictValue& v = p.get(key);
    for (int i = 0; i < v.size(); ++i)
        if (v.get<int>(i) != value) return false;
    return true;
}

// One of the convolutions this layer runs: depthwise (one filter per
// channel), 5 x 5, stride 1 or 2, and no padding or 2 on every side.
bool handled(const LayerParams& p) {
    const int channels = p.get<int>("num_output", 0);
    if (channels <= 1 || p.get<int>("group", 1) != channels || p.has("pad_mode")) return false;
    if (p.blobs.empty() || p.blobs[0].dims != 4 || p.blobs[0].size[0] != channels || p.blobs[0].size[1] != 1)
        return false;
    if (!all_equal(p, "kernel_size", kKernel, false) || !all_equal(p, "dilation", 1, true)) return false;
    if (!all_equal(p, "stride", 1, true) && !all_equal(p, "stride", 2, false)) return false;
    return all_equal(p, "pad", 0, true) || all_equal(p, "pad", kKernel / 2, false);
}

// For outputs narrower than this OpenCV's own convolution is as fast or
// faster: the filter's cost per call outweighs its speed on a few pixels.
constexpr int kMinFilteredWidth = 12;

class DepthwiseConv5x5 : public cv::dnn::Layer {
public:
    explicit DepthwiseConv5x5(LayerParams& p)
        : Layer(p),
          stride_(p.has("stride") ? p.get("stride").get<int>(0) : 1),
          pad_(p.has("pad") ? p.get("pad").get<int>(0) : 0),
          kernels_(p.blobs[0].clone()),
          opencv_(cv::dnn::ConvolutionLayer::create(p)) {
        if (p.blobs.size() > 1) bias_ = p.blobs[1].clone();
    }

    static cv::Ptr<cv::dnn::Layer> create(LayerParams& params) {
        if (handled(params)) return cv::Ptr<cv::dnn::Layer>(new DepthwiseConv5x5(params));
        return cv::dnn::ConvolutionLayer::create(params);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int required,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& internals) const override {
        return opencv_->getMemoryShapes(inputs, required, outputs, internals);
    }

    void finalize(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs) override {
        opencv_->finalize(inputs, outputs);
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays internals_arr) override {
        std::vector<cv::Mat> inputs, outputs;
        outputs_arr.getMatVector(outputs);
        cv::Mat& out = outputs[0];
        const int oh = out.size[2], ow = out.size[3];
        if (ow < kMinFilteredWidth) return opencv_->forward(inputs_arr, outputs_arr, internals_arr);
        inputs_arr.getMatVector(inputs);
        const cv::Mat& in = inputs[0];
        const int channels = in.size[1], h = in.size[2], w = in.size[3];
        const bool same_size = stride_ == 1 && pad_ == kKernel / 2;
        cv::Mat padded, filtered;
        for (int n = 0; n < in.size[0]; ++n) {
            for (int c = 0; c < channels; ++c) {
                const cv::Mat plane(h, w, CV_32F, const_cast<float*>(in.ptr<float>(n, c)));
                cv::Mat result(oh, ow, CV_32F, out.ptr<float>(n, c));
                const cv::Mat kernel(kKernel, kKernel, CV_32F, kernels_.ptr<float>(c));
                const double bias = bias_.empty() ? 0.0 : bias_.ptr<float>()[c];
                if (same_size) {
                    cv::filter2D(plane, result, CV_32F, kernel, {-1, -1}, bias, cv::BORDER_CONSTANT);
                    continue;
                }
                // Filtered at every position from the kernel's top left
                // corner, then every stride-th value kept.
                cv::copyMakeBorder(plane, padded, pad_, pad_, pad_, pad_, cv::BORDER_CONSTANT, 0);
                cv::filter2D(padded, filtered, CV_32F, kernel, {0, 0}, bias, cv::BORDER_CONSTANT);
                for (int y = 0; y < oh; ++y) {
                    const float* from = filtered.ptr<float>(y * stride_);
                    float* to = result.ptr<float>(y);
                    for (int x = 0; x < ow; ++x) to[x] = from[x * stride_];
                }
            }
        }
    }

private:
    int stride_, pad_;
    cv::Mat kernels_, bias_;  // [channels, 1, 5, 5] and [channels]
    cv::Ptr<cv::dnn::BaseConvolutionLayer> opencv_;  // OpenCV's own: the shapes, and narrow outputs
};

}  // namespace

void use_fast_depthwise_convolution() {
    // The factory keeps a stack of constructors per layer type and uses the
    // last one pushed.
    static std::once_flag once;
    std::call_once(once, [] { cv::dnn::LayerFactory::registerLayer("Convolution", DepthwiseConv5x5::create); });
}

}  // namespace morvo::detector
