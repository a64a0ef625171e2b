#include "lips_cover.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "thresholds.h"

namespace morvo::detector {

namespace {

constexpr int kRightCheek = 50, kLeftCheek = 280;
// Below this brightness (of 255) a pixel's colour is mostly noise.
constexpr int kDarkest = 40;
// Lips are redder than the skin around them by up to this much (Cr).
constexpr int kLipsRed = 25;

cv::Rect clipped(Point centre, float radius, cv::Size frame) {
    const cv::Rect r(cvRound(centre.x - radius), cvRound(centre.y - radius), std::max(1, cvRound(2 * radius)),
                     std::max(1, cvRound(2 * radius)));
    return r & cv::Rect(0, 0, frame.width, frame.height);
}

// The lips' outline filled, within its bounding box (clipped to the frame).
struct LipsMask {
    cv::Rect box;
    cv::Mat mask;
};

LipsMask lips_mask(const Lips& lips, cv::Size frame) {
    std::vector<cv::Point> outline;
    for (const auto& p : lips.outline) outline.emplace_back(cvRound(p.x), cvRound(p.y));
    LipsMask m{cv::boundingRect(outline) & cv::Rect(0, 0, frame.width, frame.height), {}};
    if (m.box.empty()) return m;
    m.mask = cv::Mat(m.box.size(), CV_8UC1, cv::Scalar(0));
    for (auto& p : outline) p -= m.box.tl();
    cv::fillPoly(m.mask, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(255));
    return m;
}

// Calls visit(Cr, Cb) for each pixel of the region bright enough to show a colour.
template <typename Visit>
void each_colour(const cv::Mat& bgr, const cv::Rect& region, const cv::Mat& mask, Visit visit) {
    if (region.empty()) return;
    cv::Mat ycc;
    cv::cvtColor(bgr(region), ycc, cv::COLOR_BGR2YCrCb);
    for (int y = 0; y < ycc.rows; ++y)
        for (int x = 0; x < ycc.cols; ++x) {
            const auto& p = ycc.at<cv::Vec3b>(y, x);
            if (p[0] >= kDarkest && (mask.empty() || mask.at<uchar>(y, x))) visit(p[1], p[2]);
        }
}

// The median colour of some regions, each with its mask (empty: all of it);
// none when too few pixels show a colour.
std::optional<Chroma> median_chroma(const cv::Mat& bgr, const std::vector<std::pair<cv::Rect, cv::Mat>>& regions) {
    std::vector<int> cr, cb;
    for (const auto& [region, mask] : regions) each_colour(bgr, region, mask, [&](int r, int b) {
            cr.push_back(r);
            cb.push_back(b);
        });
    if (cr.size() < 8) return std::nullopt;
    auto middle = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return Chroma{middle(cr), middle(cb)};
}

}  // namespace

Cheeks cheeks_of(const std::vector<Point>& mesh) {
    if (mesh.size() != kFaceMeshSize) return {};
    return {mesh[kRightCheek], mesh[kLeftCheek]};
}

Cheeks cheeks_of(const Face& face) {
    const float level = face.mouth.y - 0.4f * (face.mouth.y - (face.right_eye.y + face.left_eye.y) / 2);
    return {Point{face.right_eye.x, level}, Point{face.left_eye.x, level}};
}

std::optional<Chroma> lips_colour(const cv::Mat& bgr, const Lips& lips) {
    if (lips.outline.size() < 3) return std::nullopt;
    const LipsMask m = lips_mask(lips, bgr.size());
    return median_chroma(bgr, {{m.box, m.mask}});
}

float non_skin_share(const cv::Mat& bgr, const Lips& lips, const Cheeks& cheeks, const Hand& hand,
                     const Chroma& lips_own) {
    if (hand.landmarks.size() != 21 || lips.outline.size() < 3) return 0;
    const cv::Size size = bgr.size();
    const float patch = 0.15f * lips.width;
    const auto face = median_chroma(bgr, {{clipped(cheeks[0], patch, size), {}}, {clipped(cheeks[1], patch, size), {}}});
    // The hand's skin on its first finger bones, which stay in view around
    // whatever the hand holds (the palm's middle may be behind a can).
    std::vector<std::pair<cv::Rect, cv::Mat>> bones;
    const float bone = 0.12f * hand.palm_width();
    for (int base : {5, 9, 13, 17}) {
        const Point a = hand.landmarks[base], b = hand.landmarks[base + 1];
        bones.emplace_back(clipped({(a.x + b.x) / 2, (a.y + b.y) / 2}, bone, size), cv::Mat());
    }
    const auto skin = median_chroma(bgr, bones);
    if (!face && !skin) return 0;

    const int tolerance = Thresholds::kSkinChroma;
    auto like = [tolerance](int cr, int cb, const std::optional<Chroma>& ref, int redder) {
        if (!ref) return false;
        const int dcr = cr - ref->cr, dcb = cb - ref->cb;
        return dcr >= -tolerance && dcr <= tolerance + redder && std::abs(dcb) <= tolerance;
    };
    int counted = 0, other = 0;
    const LipsMask m = lips_mask(lips, size);
    each_colour(bgr, m.box, m.mask, [&](int cr, int cb) {
        ++counted;
        if (!like(cr, cb, face, kLipsRed) && !like(cr, cb, skin, kLipsRed) && !like(cr, cb, lips_own, 0)) ++other;
    });
    return counted ? static_cast<float>(other) / counted : 0;
}

}  // namespace morvo::detector
