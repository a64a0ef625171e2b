#pragma once
// The poses of the detections the user marked "not biting", as the app keeps
// them: one line each, the detection's timestamp and then its pose. Read at
// start, and again whenever the file changed, so a mark made while watching
// counts from the next alert on.
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "pose.h"

namespace morvo::detector {

class MarkedPoses {
public:
    explicit MarkedPoses(std::filesystem::path file);

    // How far the nearest marked pose is (infinite with none marked).
    float nearest(const Pose& pose);
    size_t size();

private:
    void reload_if_changed();

    std::filesystem::path file_;
    struct ::stat seen_ {};  // the file as last read; st_ino 0 when there was none
    std::vector<Pose> poses_;
};

}  // namespace morvo::detector
