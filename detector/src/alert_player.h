#pragma once
// Plays an alert clip on its own thread, so detection never waits for sound.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace morvo::detector {

class AlertPlayer {
public:
    // volume: 0 to 100. output: "module[:device]" overriding the sound
    // system (for example "wav:/tmp/alert.wav"), empty for PulseAudio, then ALSA.
    AlertPlayer(std::filesystem::path clip, int volume, std::string output);
    ~AlertPlayer();

    // Starts playing unless a playback is still running.
    void play();

private:
    void run();
    void play_once();

    std::filesystem::path clip_;
    double volume_;
    std::string output_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace morvo::detector
