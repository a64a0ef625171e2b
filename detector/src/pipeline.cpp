#include "pipeline.h"

#include <algorithm>
#include <cmath>

#include "gesture.h"
#include "lips_cover.h"
#include "thresholds.h"

namespace morvo::detector {

namespace {

SquareRoi around(const Face& face, float scale) {
    const Point c = face.centre();
    return {c.x, c.y, face.box.width * scale, 0};
}

Face nearest_face(const std::vector<Face>& faces, Point to) {
    return *std::min_element(faces.begin(), faces.end(), [to](const Face& a, const Face& b) {
        return distance(to, a.centre()) < distance(to, b.centre());
    });
}

float nearest(const std::vector<Point>& points, Point to) {
    float best = INFINITY;
    for (const auto& p : points) best = std::min(best, distance(p, to));
    return best;
}

// Near enough for the lips to be looked at.
bool near_mouth(const Hand& hand, const Face& face) {
    return !in_front_of_face(hand, face) &&
           nearest(hand.finger_joints(), face.mouth) <= Thresholds::kLipsLookReach * face.box.width;
}

}  // namespace

bool in_front_of_face(const Hand& hand, const Face& face) {
    return hand.palm_width() > Thresholds::kMaxPalmShare * face.box.width;
}

Face user_face(const std::vector<Face>& faces, cv::Size frame) {
    // Someone beside the user may be as close to the camera, but the user
    // sits in front of it.
    float widest = 0;
    for (const auto& f : faces) widest = std::max(widest, f.box.width);
    std::vector<Face> large;
    for (const auto& f : faces)
        if (f.box.width >= Thresholds::kUserFaceShare * widest) large.push_back(f);
    return nearest_face(large, {frame.width / 2.0f, frame.height / 2.0f});
}

std::vector<Face> faces_at_desk(std::vector<Face> faces, cv::Size frame) {
    std::erase_if(faces, [frame](const Face& f) { return f.box.width < Thresholds::kMinFaceShare * frame.width; });
    return faces;
}

Pipeline::Pipeline(const std::filesystem::path& dir)
    : near_faces_(dir / "face_detection_short_range.onnx", FaceRange::kShort),
      far_faces_(dir / "face_detection_full_range.onnx", FaceRange::kFull),
      face_mesh_(dir / "face_landmark.onnx"),
      palms_(dir / "palm_detection_lite.onnx"),
      close_palms_(dir / "palm_detection_full.onnx"),
      hands_(dir / "hand_landmark_full.onnx") {}

std::vector<Face> Pipeline::find_faces(const cv::Mat& frame) {
    if (face_) {
        // Near where the face was, the short-range model finds it at any
        // distance. While a hand hides it, it is held rather than looked for
        // in the whole frame.
        const SquareRoi region = around(*face_, Thresholds::kFaceRegionScale);
        if (region.side < std::max(frame.cols, frame.rows)) return near_faces_.detect(frame, region);
        return near_faces_.detect(frame);
    }
    auto found = near_faces_.detect(frame);
    if (found.empty()) found = far_faces_.detect(frame);
    return found;
}

std::optional<Face> Pipeline::track_face(const cv::Mat& frame, Clock::time_point when) {
    const auto interval = face_ ? Thresholds::kFaceInterval : Thresholds::kFaceIntervalAway;
    if (face_searched_ && when - *face_searched_ < interval) return face_;
    if (!face_) {
        cv::Mat view = thumbnail(frame, whole_frame(frame));
        if (change_between(view, empty_view_) < Thresholds::kStillRegion &&
            when - *face_searched_ < Thresholds::kFaceSearchAtLeast)
            return face_;
        empty_view_ = std::move(view);
    } else {
        // Around a face found in a view that has not changed since, the face
        // is still there, where it was: someone sitting still costs no search.
        cv::Mat view = thumbnail(frame, around(*face_, Thresholds::kFaceRegionScale));
        if (change_between(view, face_view_) < Thresholds::kStillRegion &&
            when - face_detected_ < Thresholds::kFaceSearchAtLeast) {
            face_searched_ = when;
            face_seen_ = when;
            return face_;
        }
        face_view_ = std::move(view);
    }
    face_searched_ = when;
    const auto found = faces_at_desk(find_faces(frame), frame.size());
    if (found.empty()) {
        face_view_.release();
        if (face_ && when - face_seen_ > Thresholds::kFaceHold) face_.reset();
        return face_;
    }
    empty_view_.release();
    face_detected_ = when;
    // Once found, the user is the face nearest to where they were, so a hand
    // over their mouth never hands the lips over to someone beside them.
    const Face f = face_ ? nearest_face(found, face_->centre()) : user_face(found, frame.size());
    if (!face_) {
        face_ = f;
    } else {
        const float k = Thresholds::kFaceSmoothing;
        auto mix = [k](float old_v, float new_v) { return old_v + k * (new_v - old_v); };
        auto mix_point = [&mix](Point a, Point b) { return Point{mix(a.x, b.x), mix(a.y, b.y)}; };
        face_->box = cv::Rect2f(mix(face_->box.x, f.box.x), mix(face_->box.y, f.box.y),
                                mix(face_->box.width, f.box.width), mix(face_->box.height, f.box.height));
        face_->mouth = mix_point(face_->mouth, f.mouth);
        face_->right_eye = mix_point(face_->right_eye, f.right_eye);
        face_->left_eye = mix_point(face_->left_eye, f.left_eye);
        face_->score = f.score;
    }
    face_seen_ = when;
    return face_;
}

std::optional<Pipeline::Found> Pipeline::landmarks(const cv::Mat& frame, const SquareRoi& roi, float presence) {
    Hand hand = hands_.detect(frame, roi);
    if (hand.presence < presence) return std::nullopt;
    const SquareRoi next = roi.toward(hand.next_roi(), Thresholds::kTrackRoiSmoothing);
    return Found{std::move(hand), next};
}

std::optional<Pipeline::Found> Pipeline::follow_hand(const cv::Mat& frame, const Face& face) {
    SquareRoi last = *hand_roi_;
    last.side = std::min(last.side, Thresholds::kMaxHandRegion * face.box.width);
    if (auto found = landmarks(frame, last, Thresholds::kHandPresence)) return found;
    // A followed hand that is lost (a fist, a fast turn) is most likely
    // still near where it was: look there in this frame rather than at the
    // next search. When this close look misses, a search may still run: a
    // hand that moved is then found at once too.
    SquareRoi region = last;
    region.side *= Thresholds::kLostHandSearchScale;
    region.rotation = 0;
    const auto palm = palms_.detect(frame, region);
    if (!palm) return std::nullopt;
    return landmarks(frame, palm->hand_roi, Thresholds::kHandPresence);
}

std::optional<Pipeline::Found> Pipeline::search_hand(const cv::Mat& frame, const Face& face, Clock::time_point when,
                                                     bool around_mouth_only) {
    if (hand_searched_ && when - *hand_searched_ < Thresholds::kPalmInterval) return std::nullopt;
    // Three searches take turns: palms in a wide square below the face and
    // in a close one around the mouth, where a hand raised to it is seen
    // larger, then the hand landmarks straight on the square where a hand
    // at the mouth would be. That finds a hand the palm model misses there
    // (a fist, a hand from the side, cut off by the frame's edge); the
    // landmarks' presence score tells a hand from the face behind it.
    enum Search { kWide, kClose, kAtMouth };
    const float w = face.box.width;
    auto region = [&](int kind) {
        return kind == kWide    ? SquareRoi{face.centre().x, face.centre().y + Thresholds::kPalmSearchDrop * w,
                                         Thresholds::kPalmSearchScale * w, 0}
               : kind == kClose ? SquareRoi{face.mouth.x, face.mouth.y + Thresholds::kClosePalmSearchDrop * w,
                                            Thresholds::kClosePalmSearchScale * w, 0}
                                : SquareRoi{face.mouth.x, face.mouth.y + Thresholds::kMouthHandDrop * w,
                                            Thresholds::kMouthHandScale * w, 0};
    };
    if (around_mouth_only && next_search_ == kWide) next_search_ = kClose;
    int kind = next_search_;
    // A hand raised to the face crosses the wide square first, where the
    // palm model finds it best: when part of that square changed since it
    // was last searched (the same part of the frame, so a face box that
    // settles reads as no change), the search is the wide one whoever's turn
    // it was. Found on its way, the hand is followed to the mouth; the other
    // searches are for a hand already held there, and keep every other turn
    // however much the wide square keeps changing (a screen flickering in it).
    const bool hand_entering = kind != kWide && !around_mouth_only && !wide_went_first_ &&
                               !empty_searches_[kWide].empty() &&
                               local_change_between(thumbnail(frame, wide_searched_), empty_searches_[kWide]) >=
                                   Thresholds::kHandEntering;
    if (hand_entering) kind = kWide;
    else next_search_ = (next_search_ + 1) % 3;
    const SquareRoi search = region(kind);
    cv::Mat now = thumbnail(frame, search);
    cv::Mat& empty = empty_searches_[kind];
    const bool still = !hand_entering && change_between(now, empty) < Thresholds::kStillRegion;
    if (still && when - *hand_searched_ < Thresholds::kPalmSearchAtLeast) return std::nullopt;
    hand_searched_ = when;
    wide_went_first_ = hand_entering;
    if (kind == kWide) wide_searched_ = search;
    // Until a hand found is taken up, this search counts as empty.
    empty = std::move(now);
    if (kind == kAtMouth) return landmarks(frame, search, Thresholds::kNewHandPresence);
    const auto palm = (kind == kClose ? close_palms_ : palms_).detect(frame, search);
    if (!palm || (kind == kClose && palm->score < Thresholds::kClosePalmScore)) return std::nullopt;
    return landmarks(frame, palm->hand_roi, Thresholds::kNewHandPresence);
}

std::optional<Hand> Pipeline::track_hand(const cv::Mat& frame, const Face& face, Clock::time_point when) {
    std::optional<Found> kept;
    if (hand_roi_) kept = follow_hand(frame, face);
    hand_roi_.reset();
    // A hand followed away from the mouth (the other hand in view, someone
    // else's) leaves the searches around the mouth running: a hand raised
    // to it is taken up instead.
    if (!kept || !near_mouth(kept->hand, face)) {
        auto found = search_hand(frame, face, when, kept.has_value());
        if (found && (!kept || near_mouth(found->hand, face))) {
            for (auto& empty : empty_searches_) empty.release();
            kept = std::move(found);
        }
    }
    if (!kept) return std::nullopt;
    hand_roi_ = kept->next;
    return std::move(kept->hand);
}

std::optional<Lips> Pipeline::look_at_lips(const cv::Mat& frame, const Face& face, const Hand& hand,
                                           Clock::time_point when) {
    // A hand well away from the mouth needs no look at the lips.
    if (!near_mouth(hand, face)) return std::nullopt;
    const FaceMesh mesh = face_mesh_.detect(frame, face_landmark_roi(face));
    if (mesh.presence < Thresholds::kFaceMeshPresence) {
        cheeks_ = cheeks_of(face);
        return lips_around(face.mouth, face.box.width);
    }
    cheeks_ = cheeks_of(mesh.landmarks);
    // The face is there, though the hand may hide it from the face detector,
    // which need not look again meanwhile.
    face_seen_ = when;
    face_searched_ = when;
    return lips_from_mesh(mesh.landmarks);
}

void Pipeline::learn_lips(const cv::Mat& frame, const Face& face, Clock::time_point when) {
    if (lips_learned_ && when - *lips_learned_ < Thresholds::kLipsLearnEvery) return;
    lips_learned_ = when;
    const FaceMesh mesh = face_mesh_.detect(frame, face_landmark_roi(face));
    if (mesh.presence < Thresholds::kFaceMeshPresence) return;
    if (const auto colour = lips_colour(frame, lips_from_mesh(mesh.landmarks))) lips_colour_ = colour;
}

Pipeline::Clock::duration Pipeline::frame_gap() const {
    if (!face_) return Thresholds::kFaceIntervalAway;
    const double fps = !hand_roi_       ? Thresholds::kAnalysisFps
                       : hand_by_mouth_ ? Thresholds::kHandAnalysisFps
                                        : Thresholds::kFarHandAnalysisFps;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

EventWindow alert_window() {
    return {Thresholds::kEventWindow, Thresholds::kEventShare, Thresholds::kEventMinFrames, Thresholds::kCooldown};
}

bool analysis_due(const Pipeline& pipeline, const EventWindow& window,
                  std::optional<Pipeline::Clock::time_point> last_analysed, Pipeline::Clock::time_point when) {
    const auto counts = window.counts_from();
    const bool resting = counts && when < *counts - Thresholds::kWakeBeforeCounting;
    return !last_analysed || when - *last_analysed >= (resting ? Thresholds::kRestingGap : pipeline.frame_gap());
}

FrameVerdict Pipeline::analyse(const cv::Mat& frame, Clock::time_point when) {
    FrameVerdict v = look(frame, when);
    hand_by_mouth_ = v.hand && std::isfinite(v.distance_ratio);
    // What the hand was seen holding at the mouth goes with it when it leaves.
    if (!hand_by_mouth_) {
        covered_run_ = 0;
        holds_object_ = false;
    }
    return v;
}

FrameVerdict Pipeline::look(const cv::Mat& frame, Clock::time_point when) {
    FrameVerdict v;
    const auto face = track_face(frame, when);
    if (!face) return v;
    v.face = true;
    const auto hand = track_hand(frame, *face, when);
    if (!hand || !near_mouth(*hand, *face)) learn_lips(frame, *face, when);
    if (!hand) return v;
    v.hand = true;
    const auto lips = look_at_lips(frame, *face, *hand, when);
    if (!lips) {
        v.distance_ratio = INFINITY;
        return v;
    }
    v.distance_ratio =
        lips_distance_ratio(hand->finger_joints(), *lips, Thresholds::kFingerHalfWidth * hand->palm_width());
    v.pose = pose_at_lips(*hand, *lips, face->box.width);
    v.at_mouth = v.distance_ratio <= Thresholds::kLipsReach;
    // Without the lips' own colour (lipstick may be any) nothing tells them
    // from a can.
    if (v.at_mouth && lips_colour_) {
        v.lips_not_skin = non_skin_share(frame, *lips, cheeks_, *hand, *lips_colour_);
        const bool covered = v.lips_not_skin > Thresholds::kLipsNotSkin;
        covered_run_ = covered ? covered_run_ + 1 : 0;
        // Tilted back to drink, the face is found askew and the lips guessed
        // beside the can: what the hand was seen holding, it holds until it
        // leaves the mouth.
        if (covered_run_ >= Thresholds::kHeldObjectFrames) holds_object_ = true;
        if (covered || holds_object_) v.at_mouth = false;
    }
    return v;
}

}  // namespace morvo::detector
