#pragma once
// A faster depthwise convolution for OpenCV's DNN module. OpenCV 4.6 runs a
// 5 x 5 depthwise convolution at about a fifth of its speed per operation
// for 3 x 3 ones, and even its 3 x 3 path spends most of its time outside
// the arithmetic on the small planes of the MediaPipe models. This layer
// computes four outputs at a time with vector instructions: the hand
// landmark model takes 19 ms rather than 28, the palm models 17 and 21
// rather than 19 and 26, the face landmarks 4 rather than 6.

namespace morvo::detector {

// Makes every network loaded afterwards run its depthwise convolutions with
// 3 x 3 or 5 x 5 kernels (stride 1 or 2, no dilation, the same padding of at
// most half the kernel on every side) with this layer; all other
// convolutions stay OpenCV's. Safe to call more than once.
void use_fast_depthwise_convolution();

}  // namespace morvo::detector
