#include "frame_source.h"

#include <cctype>
#include <filesystem>

namespace morvo::detector {

FrameSource::FrameSource(const std::string& spec) {
    const bool numeric = !spec.empty() && std::all_of(spec.begin(), spec.end(), [](unsigned char c) { return std::isdigit(c); });
    if (spec.empty() || numeric) {
        const int index = spec.empty() ? 0 : std::stoi(spec);
        capture_.open(index, cv::CAP_V4L2);
        if (!capture_.isOpened()) capture_.open(index, cv::CAP_ANY);
        description_ = "camera " + std::to_string(index);
    } else if (spec.find('!') != std::string::npos) {
        capture_.open(spec, cv::CAP_GSTREAMER);
        description_ = "pipeline " + spec;
    } else {
        capture_.open(spec, cv::CAP_ANY);
        description_ = "file " + spec;
        recorded_ = std::filesystem::is_regular_file(spec);
    }
}

bool FrameSource::retrieve(cv::Mat& frame) { return capture_.retrieve(frame) && !frame.empty(); }

bool FrameSource::next(Clock::time_point& when) {
    if (!capture_.grab()) return false;
    if (recorded_) {
        const double ms = capture_.get(cv::CAP_PROP_POS_MSEC);
        when = start_ + std::chrono::milliseconds(static_cast<long long>(ms));
    } else {
        when = Clock::now();
    }
    return true;
}

}  // namespace morvo::detector
