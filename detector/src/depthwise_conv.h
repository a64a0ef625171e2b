#pragma once
// A faster depthwise convolution for OpenCV's DNN module. OpenCV 4.6 runs a
// depthwise convolution quickly only for 3 x 3 kernels; the MediaPipe palm and
// hand models use 5 x 5 ones, which its general path runs at about a fifth
// of the speed per operation: they were three quarters of the palm model's
// time, which this halves (41 to 20 ms).

namespace morvo::detector {

// Makes every network loaded afterwards run its 5 x 5 depthwise convolutions
// (stride 1 or 2, no dilation, no padding or 2 on every side) with OpenCV's
// image filter, one channel at a time; all other convolutions stay OpenCV's.
// Safe to call more than once.
void use_fast_depthwise_convolution();

}  // namespace morvo::detector
