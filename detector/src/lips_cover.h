#pragma once
// Whether what covers the lips is skin: a finger, knuckles or a fist at the
// mouth are; a can, a cup or a glass held to them are not. Looked at only
// for a hand at the mouth, so it costs nothing the rest of the time.
#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <vector>

#include "gesture.h"
#include "models.h"

namespace morvo::detector {

// A colour without its brightness (the Cr and Cb of YCrCb).
struct Chroma {
    int cr, cb;
};

// Where the face's own skin is seen: the middle of each cheek.
using Cheeks = std::array<Point, 2>;
// From the face mesh's landmarks.
Cheeks cheeks_of(const std::vector<Point>& mesh);
// From the face detector's eyes and mouth, when the landmarks are not sure
// of the face (a can before it): below each eye, level with the nose.
Cheeks cheeks_of(const Face& face);

// The lips' own colour (lipstick included), seen while nothing is at them;
// none when too little of them shows.
std::optional<Chroma> lips_colour(const cv::Mat& bgr, const Lips& lips);

// The share of the pixels inside the lips' outline whose colour is neither
// the face's skin (sampled on the cheeks), the hand's (sampled on its first
// finger bones) nor the lips' own; 0 when the skin could not be sampled.
// Pixels too dark to show a colour do not count.
float non_skin_share(const cv::Mat& bgr, const Lips& lips, const Cheeks& cheeks, const Hand& hand,
                     const Chroma& lips_own);

}  // namespace morvo::detector
