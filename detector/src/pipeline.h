#pragma once
// One analysed frame: the user's face (smoothed, held while a hand covers
// it), a hand near it, and whether a joint of its fingers is at the lips.
#include <array>
#include <chrono>
#include <optional>

#include "gesture.h"
#include "lips_cover.h"
#include "models.h"
#include "pose.h"

namespace morvo::detector {

struct FrameVerdict {
    bool face = false;
    bool hand = false;
    bool at_mouth = false;
    float distance_ratio = 0;  // nearest finger joint to the lips, per lip width
    std::optional<Pose> pose;  // the hand against the lips, when they were looked at
    float lips_not_skin = 0;   // of a hand at the mouth: the share of the lips covered by something else
};

// The user among the faces found in a frame of this size: of those about as
// large as the largest, the one nearest the middle.
Face user_face(const std::vector<Face>& faces, cv::Size frame);

// A hand held up between the face and the camera, not at the face.
bool in_front_of_face(const Hand& hand, const Face& face);

// The faces near enough to the camera to be someone at the desk.
std::vector<Face> faces_at_desk(std::vector<Face> faces, cv::Size frame);

class Pipeline;

// The alert rule: most analysed frames of a second at the mouth, then a
// cooldown (see Thresholds::kEventWindow).
EventWindow alert_window();

// Whether the frame at `when` is to be analysed: the pipeline's gap since the
// last analysed frame has passed, and the frame can count towards an alert.
// After an alert none can come until its cooldown ends: analysis slows to
// Thresholds::kRestingGap until kWakeBeforeCounting before frames count again.
bool analysis_due(const Pipeline& pipeline, const EventWindow& window,
                  std::optional<std::chrono::steady_clock::time_point> last_analysed,
                  std::chrono::steady_clock::time_point when);

class Pipeline {
public:
    using Clock = std::chrono::steady_clock;
    explicit Pipeline(const std::filesystem::path& model_dir);

    FrameVerdict analyse(const cv::Mat& frame, Clock::time_point when);
    // How long to wait before analysing the next frame: longer while a hand
    // is followed, as each such frame runs the costly hand model, and longer
    // still while that hand is away from the mouth.
    Clock::duration frame_gap() const;

private:
    std::optional<Face> track_face(const cv::Mat& frame, Clock::time_point when);
    std::vector<Face> find_faces(const cv::Mat& frame);
    std::optional<Hand> track_hand(const cv::Mat& frame, const Face& face, Clock::time_point when);
    struct Found {
        Hand hand;
        SquareRoi next;  // where to look for it in the next frame
    };
    // The hand landmarks in the region, if the model is at least this sure
    // it sees a hand.
    std::optional<Found> landmarks(const cv::Mat& frame, const SquareRoi& roi, float presence);
    // The followed hand in this frame, or found again near where it was.
    std::optional<Found> follow_hand(const cv::Mat& frame, const Face& face);
    // The next of the searches for a new hand, when one is due.
    std::optional<Found> search_hand(const cv::Mat& frame, const Face& face, Clock::time_point when,
                                     bool around_mouth_only);
    // Samples the lips' own colour now and then, while no hand is at them.
    void learn_lips(const cv::Mat& frame, const Face& face, Clock::time_point when);
    // The verdict on one frame, before what it leaves for the next.
    FrameVerdict look(const cv::Mat& frame, Clock::time_point when);
    // The lips, when the hand is near enough for them to be looked at.
    std::optional<Lips> look_at_lips(const cv::Mat& frame, const Face& face, const Hand& hand, Clock::time_point when);

    FaceDetector near_faces_, far_faces_;
    FaceLandmarker face_mesh_;
    // The lite palm model for the wide search and a lost hand, the full one
    // for the close search (see Thresholds::kClosePalmSearchScale).
    PalmDetector palms_, close_palms_;
    HandLandmarker hands_;
    std::optional<Face> face_;
    Clock::time_point face_seen_{};
    // When the face detector last found the face, and the view around it then.
    Clock::time_point face_detected_{};
    cv::Mat face_view_;
    std::optional<Clock::time_point> face_searched_, hand_searched_;
    std::optional<SquareRoi> hand_roi_;  // the hand being followed
    bool hand_by_mouth_ = false;         // near enough for the lips to be looked at
    int next_search_ = 0;                // of the three searches, in turn (see search_hand)
    SquareRoi wide_searched_{};          // where the wide search last looked
    bool wide_went_first_ = false;       // the last search was the wide one out of turn
    // Each search's region when it last found nothing.
    std::array<cv::Mat, 3> empty_searches_;
    // The whole view when a search last found no face.
    cv::Mat empty_view_;
    // Where the face's skin was sampled at the last look at the lips.
    Cheeks cheeks_{};
    // Analysed frames in a row whose lips were covered by something else
    // than skin, and whether the hand at the mouth was taken to hold it.
    int covered_run_ = 0;
    bool holds_object_ = false;
    std::optional<Chroma> lips_colour_;
    std::optional<Clock::time_point> lips_learned_;
};

}  // namespace morvo::detector
