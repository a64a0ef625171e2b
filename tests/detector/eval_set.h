#pragma once
// The labelled evaluation set of the detector: still frames of real faces
// with a real hand pasted in the poses people take, each held as a short clip.
// Built at run time from the fetched photos (see fetch-photos); the hands are
// placed by the face's landmarks, found on the face before the hand is added.
#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace morvo::evaluation {

enum class Label { kBiting, kNotBiting, kAmbiguous };

struct Clip {
    std::string category;
    Label label;
    std::string name;  // the face, pose variant and hand, to find the clip again
    float face_share;  // face width per frame width
    cv::Mat frame;     // 640 x 480
    // For a retake: the name of the clip whose pose it takes again.
    std::optional<std::string> retake_of;
};

struct Category {
    const char* name;
    Label label;
};

// Every category, in the order reports list them.
const std::vector<Category>& categories();

// The face width per frame width of the poses: a face at arm's length from a
// laptop camera.
float working_share();

struct SetOptions {
    // Every pose at the working distance; with `distances`, also the face
    // alone and a fingertip at the lips at several distances.
    bool distances = true;
    // At most this many faces (all when 0), for a quick run.
    int max_faces = 0;
    // Only the pose clips of these names (all when empty), each followed by
    // this many retakes: the same person taking the same pose again, a little
    // differently (the hand up to 0.03 face widths and 10 degrees off and 7 %
    // larger or smaller, the face elsewhere in the frame and up to 10 % nearer
    // or farther).
    std::set<std::string> only;
    int retakes = 0;
};

std::vector<Clip> build_set(const std::filesystem::path& photos, const std::filesystem::path& models,
                            const SetOptions& options = {});

}  // namespace morvo::evaluation
