#include "marked_poses.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "files/not_biting_poses.h"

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
    std::ifstream in(file_, std::ios::binary);
    // Only the newest poses count, at the file's end: a file grown huge costs
    // no more than its last bytes, and the first line there may be cut.
    const bool cut = static_cast<size_t>(now.st_size) > kMaxNotBitingPosesBytes;
    if (cut) in.seekg(now.st_size - static_cast<std::streamoff>(kMaxNotBitingPosesBytes));
    std::string line;
    if (cut) std::getline(in, line);
    // A line that is not a pose (cut short, edited by hand) is passed over.
    while (std::getline(in, line))
        if (line.size() > kTimestampLength)
            if (auto pose = parse_pose(std::string_view(line).substr(kTimestampLength))) poses_.push_back(*pose);
    const bool too_many = poses_.size() > kMaxNotBitingPoses;
    if (too_many) poses_.erase(poses_.begin(), poses_.end() - static_cast<std::ptrdiff_t>(kMaxNotBitingPoses));
    if (cut || too_many)
        std::printf("left out: poses marked not biting beyond the newest %zu (the file holds %lld bytes)\n",
                    poses_.size(), static_cast<long long>(now.st_size));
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
