// Writes the photo clip (someone without, with, then without a finger at the
// mouth) for end-to-end tests: make_clip <photos dir> <clip.avi>
#include <cstdio>

#include "photo_clip.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_clip <photos dir> <clip.avi>\n");
        return 2;
    }
    morvo::testing::write_clip(argv[2], morvo::testing::photo_scenes(argv[1]), 15, 3);
    return 0;
}
