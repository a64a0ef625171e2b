#include "depthwise_conv.h"

#include <opencv2/dnn/all_layers.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <mutex>

namespace morvo::detector {

namespace {

using cv::dnn::LayerParams;

bool all_equal(const LayerParams& p, const char* key, int value, bool when_missing) {
    if (!p.has(key)) return when_missing;
    const cv::dnn::DictValue& v = p.get(key);
    for (int i = 0; i < v.size(); ++i)
        if (v.get<int>(i) != value) return false;
    return true;
}

int first(const LayerParams& p, const char* key, int when_missing) {
    return p.has(key) ? p.get(key).get<int>(0) : when_missing;
}

// One of the convolutions this layer runs: depthwise (one filter per
// channel), 3 x 3 or 5 x 5, stride 1 or 2, no dilation, and the same
// padding on every side, at most half the kernel.
bool handled(const LayerParams& p) {
    const int channels = p.get<int>("num_output", 0);
    if (channels <= 1 || p.get<int>("group", 1) != channels || p.has("pad_mode")) return false;
    if (p.blobs.empty() || p.blobs[0].dims != 4 || p.blobs[0].size[0] != channels || p.blobs[0].size[1] != 1)
        return false;
    const int kernel = first(p, "kernel_size", 0), stride = first(p, "stride", 1), pad = first(p, "pad", 0);
    if ((kernel != 3 && kernel != 5) || !all_equal(p, "kernel_size", kernel, false)) return false;
    if (!all_equal(p, "dilation", 1, true)) return false;
    if ((stride != 1 && stride != 2) || !all_equal(p, "stride", stride, true)) return false;
    return pad <= kernel / 2 && all_equal(p, "pad", pad, true);
}

#if CV_SIMD128
using Lanes = cv::v_float32x4;
#endif
constexpr int kLanes = 4;  // outputs computed together; rows are rounded up to this

// One output row, `width` rounded up to kLanes: out[x] = bias + sum over
// taps (i, j) of k[i][j] * rows[i][tap_offset[j] + x], where rows[i] are
// the kernel's input rows laid out so that each tap reads neighbouring
// values (see DepthwiseConv::forward).
template <int K>
void filter_row(float* out, int width, const float* const* rows, const int* tap_offset, const float* k, float bias) {
#if CV_SIMD128
    Lanes taps[K * K];
    for (int t = 0; t < K * K; ++t) taps[t] = cv::v_setall_f32(k[t]);
    for (int x = 0; x < width; x += kLanes) {
        // One sum per kernel row: separate chains of multiply-adds overlap,
        // where a single one would wait for each result in turn. Unrolled,
        // the sums and taps stay in registers (at -O2 GCC kept them in
        // memory, a third slower).
        Lanes acc[K];
#pragma GCC unroll 5
        for (int i = 0; i < K; ++i) {
            acc[i] = taps[i * K] * cv::v_load(rows[i] + tap_offset[0] + x);
#pragma GCC unroll 5
            for (int j = 1; j < K; ++j)
                acc[i] = cv::v_fma(taps[i * K + j], cv::v_load(rows[i] + tap_offset[j] + x), acc[i]);
        }
        Lanes sum = cv::v_setall_f32(bias);
#pragma GCC unroll 5
        for (int i = 0; i < K; ++i) sum += acc[i];
        cv::v_store(out + x, sum);
    }
#else
    for (int x = 0; x < width; ++x) {
        float acc = bias;
        for (int i = 0; i < K; ++i)
            for (int j = 0; j < K; ++j) acc += k[i * K + j] * rows[i][tap_offset[j] + x];
        out[x] = acc;
    }
#endif
}

// even[m] = row[2m] and odd[m] = row[2m + 1].
void split_columns(const float* row, int width, float* even, float* odd) {
    int x = 0;
#if CV_SIMD128
    for (; x + 2 * kLanes <= width; x += 2 * kLanes) {
        Lanes a, b;
        cv::v_load_deinterleave(row + x, a, b);
        cv::v_store(even + x / 2, a);
        cv::v_store(odd + x / 2, b);
    }
#endif
    for (; x < width; ++x) (x % 2 ? odd : even)[x / 2] = row[x];
}

class DepthwiseConv : public cv::dnn::Layer {
public:
    explicit DepthwiseConv(LayerParams& p)
        : Layer(p),
          kernel_(first(p, "kernel_size", 0)),
          stride_(first(p, "stride", 1)),
          pad_(first(p, "pad", 0)),
          kernels_(p.blobs[0].clone()) {
        if (p.blobs.size() > 1) bias_ = p.blobs[1].clone();
    }

    static cv::Ptr<cv::dnn::Layer> create(LayerParams& params) {
        if (handled(params)) return cv::Ptr<cv::dnn::Layer>(new DepthwiseConv(params));
        return cv::dnn::ConvolutionLayer::create(params);
    }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int, std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>&) const override {
        cv::dnn::MatShape shape = inputs[0];
        for (int axis : {2, 3}) shape[axis] = (shape[axis] + 2 * pad_ - kernel_) / stride_ + 1;
        outputs.assign(1, shape);
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs_arr, cv::OutputArrayOfArrays outputs_arr,
                 cv::OutputArrayOfArrays) override {
        std::vector<cv::Mat> inputs, outputs;
        inputs_arr.getMatVector(inputs);
        outputs_arr.getMatVector(outputs);
        const cv::Mat& in = inputs[0];
        cv::Mat& out = outputs[0];
        const int channels = in.size[1], h = in.size[2], w = in.size[3], oh = out.size[2], ow = out.size[3];
        // Each plane is copied once into a zero border. With stride 2 its
        // rows are split into even and odd columns, so that every tap reads
        // a run of neighbouring values, as with stride 1. Rows are computed
        // whole groups of lanes wide: the buffers have room for the reads
        // past a row's end, and the values past its width are dropped.
        const int ph = h + 2 * pad_, pw = w + 2 * pad_, half = (pw + 1) / 2;
        const int pitch = stride_ == 1 ? pw : 2 * half, rounded = (ow + kLanes - 1) / kLanes * kLanes;
        int tap_offset[5];
        for (int j = 0; j < kernel_; ++j) tap_offset[j] = stride_ == 1 ? j : (j % 2) * half + j / 2;
        std::vector<float> source(static_cast<size_t>(ph) * pitch + 2 * kLanes, 0.0f), row(rounded);
        const float* rows[5];
        for (int n = 0; n < in.size[0]; ++n)
            for (int c = 0; c < channels; ++c) {
                const float* from = in.ptr<float>(n, c);
                for (int y = 0; y < h; ++y) {
                    const float* in_row = from + y * w;
                    float* to = &source[(y + pad_) * pitch];
                    // Padded column px goes to (px % 2) * half + px / 2.
                    if (stride_ == 1)
                        std::copy_n(in_row, w, to + pad_);
                    else
                        split_columns(in_row, w, to + (pad_ % 2) * half + pad_ / 2,
                                      to + (1 - pad_ % 2) * half + (pad_ + 1) / 2);
                }
                const float* k = kernels_.ptr<float>(c);
                const float bias = bias_.empty() ? 0.0f : bias_.ptr<float>()[c];
                float* result = out.ptr<float>(n, c);
                for (int y = 0; y < oh; ++y) {
                    for (int i = 0; i < kernel_; ++i) rows[i] = &source[(y * stride_ + i) * pitch];
                    if (kernel_ == 3) filter_row<3>(row.data(), ow, rows, tap_offset, k, bias);
                    else filter_row<5>(row.data(), ow, rows, tap_offset, k, bias);
                    std::copy_n(row.data(), ow, result + y * ow);
                }
            }
    }

private:
    int kernel_, stride_, pad_;
    cv::Mat kernels_, bias_;  // [channels, 1, k, k] and [channels]
};

}  // namespace

void use_fast_depthwise_convolution() {
    // The factory keeps a stack of constructors per layer type and uses the
    // last one pushed.
    static std::once_flag once;
    std::call_once(once, [] { cv::dnn::LayerFactory::registerLayer("Convolution", DepthwiseConv::create); });
}

}  // namespace morvo::detector
