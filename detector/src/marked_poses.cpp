#include "marked_poses.h"

#include <fstream>
#include <string>

namespace morvo::detector {

namespace {

constexpr size_t kTimestampLength = 19;  // YYYY-MM-DD HH:MM:SS

bool same_file(const struct ::stat& a, const struct ::stat& b) {
    // The app replaces the file by renaming a new one over it: a new inode.
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

MarkedPoses::MarkedPoses(std::filesystem::path file) : file_(std::move(file)) { reload_if_changed(); }

void MarkedPoses::reload_if_changed() {
    struct ::stat now {};
    if (::stat(file_.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) now = {};
    if (same_file(now, seen_)) return;
    seen_ = now;
    poses_.clear();
    if (now.st_ino == 0) return;
    std::ifstream in(file_);
    std::string line;
    // A line that is not a pose (cut short, edited by hand) is passed over.
    while (std::getline(in, line))
        if (line.size() > kTimestampLength)
            if (auto pose = parse_pose(std::string_view(line).substr(kTimestampLength))) poses_.push_back(*pose);
}

float MarkedPoses::nearest(const Pose& pose) {
    reload_if_changed();
    return nearest_pose_distance(pose, poses_);
}

size_t MarkedPoses::size() {
    reload_if_changed();
    return poses_.size();
}

}  // namespace morvo::detector
