/*
 * Plays one MP3 clip through libmpg123 and libout123 on a background thread that the constructor
 * starts. play() sets a pending flag under the mutex and wakes the thread. run() waits for that
 * flag or the quit flag, then plays the clip with the lock released. The destructor sets quit and
 * joins, so it waits for any playback in progress to finish.
 */
#include "alert_player.h"

#include <mpg123.h>
#include <out123.h>

#include <cstdio>
#include <vector>

namespace morvo::detector {

AlertPlayer::AlertPlayer(std::filesystem::path clip, int volume, std::string output)
    : clip_(std::move(clip)), volume_(volume / 100.0), output_(std::move(output)), thread_([this] { run(); }) {}

AlertPlayer::~AlertPlayer() {
    {
        std::lock_guard g(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AlertPlayer::play() {
    {
        std::lock_guard g(lock_);
        pending_ = true;
    }
    wake_.notify_all();
}

void AlertPlayer::run() {
    for (;;) {
        std::unique_lock g(lock_);
        wake_.wait(g, [this] { return pending_ || quit_; });
        if (quit_) return;
        // The lock is released during playback, so play() and the destructor never block on the
        // sound.
        g.unlock();
        play_once();
        g.lock();
        // The flag is cleared only after playback, so play() calls made while the clip ran are
        // absorbed into it rather than queued.
        pending_ = false;
    }
}

void AlertPlayer::play_once() {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    out123_handle* ao = out123_new();
    if (!mh || !ao) {
        std::fprintf(stderr, "alert: audio unavailable\n");
        if (mh) mpg123_delete(mh);
        if (ao) out123_del(ao);
        return;
    }
    // Never the automatic choice: with no working device it can spin forever.
    std::string module = "pulse,alsa", device;
    // "wav:/tmp/a.wav" splits into module "wav" and device "/tmp/a.wav". Without a colon the whole
    // string is the module, and the empty device is passed as null.
    if (!output_.empty()) {
        const auto colon = output_.find(':');
        module = output_.substr(0, colon);
        if (colon != std::string::npos) device = output_.substr(colon + 1);
    }
    mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET, 0);
    mpg123_volume(mh, volume_);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(mh, clip_.c_str()) != MPG123_OK || mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
        std::fprintf(stderr, "alert: cannot read %s\n", clip_.c_str());
    } else if (out123_open(ao, module.c_str(), device.empty() ? nullptr : device.c_str()) != OUT123_OK ||
               out123_start(ao, rate, channels, encoding) != OUT123_OK) {
        std::fprintf(stderr, "alert: no sound output (%s)\n", out123_strerror(ao));
    } else {
        std::vector<unsigned char> buffer(mpg123_outblock(mh));
        for (;;) {
            size_t done = 0;
            const int r = mpg123_read(mh, buffer.data(), buffer.size(), &done);
            if (done > 0) out123_play(ao, buffer.data(), done);
            // The final read that ends the loop may still deliver bytes, and those are played
            // before breaking.
            if (r != MPG123_OK) break;
        }
        // Draining waits for the buffered audio to finish before the handle is deleted.
        out123_drain(ao);
        std::printf("alert played\n");
        std::fflush(stdout);
    }
    out123_del(ao);
    mpg123_close(mh);
    mpg123_delete(mh);
}

}  // namespace morvo::detector
