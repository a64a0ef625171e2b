#include "frame_source.h"

#include <cctype>
#include <filesystem>

namespace morvo::detector {

FrameSource::FrameSource(const std::string& where) {
    const bool numeric = !where.empty() && std::all_of(where.begin(), where.end(), [](unsigned char c) { return std::isdigit(c); });
    if (where.empty() || numeric) {
        const int index = where.empty() ? 0 : std::stoi(where);
        capture_.open(index, cv::CAP_V4L2);
        if (!capture_.isOpened()) capture_.open(index, cv::CAP_ANY);
        description_ = "camera " + std::to_string(index);
    } else if (where.find('!') != std::string::npos) {
        capture_.open(where, cv::CAP_GSTREAMER);
        description_ = "pipeline " + where;
    } else {
        capture_.open(where, cv::CAP_ANY);
        description_ = "file " + where;
        recorded_ = std::filesystem::is_regular_file(where);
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
