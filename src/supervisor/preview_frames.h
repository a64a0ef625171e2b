#pragma once
// The camera preview: the latest JPEG frame the detector handed over, for the
// page to fetch. Only the newest frame is kept, in memory only; a detector run
// that ends takes its frame with it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace morvo {

class PreviewFrames {
public:
    struct Frame {
        uint64_t number;  // grows with every frame, across runs
        std::shared_ptr<const std::string> jpeg;
    };

    // A new detector run; frames of earlier runs are ignored from now on.
    uint64_t begin_run();
    void publish(uint64_t run, std::string jpeg);
    // The run has ended: its frame is dropped.
    void end_run(uint64_t run);

    // The latest frame if it is newer than `after`.
    std::optional<Frame> newer_than(uint64_t after) const;

private:
    mutable std::mutex lock_;
    uint64_t run_ = 0;
    uint64_t number_ = 0;
    std::shared_ptr<const std::string> jpeg_;
};

// Reads frames (one datagram each) from the detector's end of the preview
// socket on a thread of its own until the detector closes it, then ends the
// run. Takes ownership of fd. False when the thread cannot start.
bool start_preview_reader(int fd, std::shared_ptr<PreviewFrames> frames, uint64_t run);

}  // namespace morvo
