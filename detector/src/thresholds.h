#pragma once
// Every tuning value of the detector, in one place, with its reason. The
// values were checked on the labelled evaluation set (bench/detector_eval)
// and a webcam at arm's length.
#include <chrono>

namespace morvo::detector {

struct Thresholds {
    // Pacing: a frame is decoded and analysed only when one of the models
    // is due on it; the rest are dropped undecoded. The face is looked for
    // at most every kFaceInterval (not while the face landmarks, run for a
    // hand near the mouth, see it) and a new hand at most every
    // kPalmInterval (each search runs a palm model or the hand landmarks);
    // a hand once found is followed by its landmarks on every analysed frame.
    // With a face and no hand, frames are analysed 8 times a second. At the
    // pace of the searches (kPalmInterval) the frames they ran on fell
    // otherwise and a short bite on real footage (fingers at the mouth for
    // a second) was missed, though a frame between them runs no model and
    // costs only its decoding.
    static constexpr double kAnalysisFps = 8.0;
    //
    // While a hand is followed near the mouth each analysed frame runs the
    // hand landmark model (about 19 ms) and the face landmarks (3 ms): 3.5
    // frames a second keep that near 10 % of one core. At 5 (then 17 %, with
    // a slower convolution) one more bite in 100 was caught; at 3, two fewer
    // (see kEventMinFrames).
    static constexpr double kHandAnalysisFps = 3.5;
    // A hand followed away from the mouth (see kLipsLookReach) is only
    // watched for coming nearer, while the searches look for another hand
    // at the mouth: 3 frames a second.
    static constexpr double kFarHandAnalysisFps = 3.0;
    static constexpr auto kFaceInterval = std::chrono::milliseconds(250);
    // With no face in view both face models run; twice a second is enough
    // to notice someone sitting down. While the whole view stays as it was
    // when a search found nobody (kStillRegion, on a thumbnail of the frame)
    // the search waits, up to kFaceSearchAtLeast: an empty room then costs
    // little more than taking the camera's frames. Likewise a face found is
    // looked for again only once the square around it (kFaceRegionScale)
    // changes, or after kFaceSearchAtLeast: the face detection was the
    // largest part of the work with a face alone (2.6 ms, 4 times a second).
    static constexpr auto kFaceIntervalAway = std::chrono::milliseconds(500);
    static constexpr auto kFaceSearchAtLeast = std::chrono::seconds(3);
    // A palm search often misses a hand held still at the mouth (hidden in
    // part, seen from its side, lit like the face): searching every 300 ms
    // rather than 600 ms raised the share of bites caught from 0.55 to 0.60.
    static constexpr auto kPalmInterval = std::chrono::milliseconds(300);
    // A new palm search is skipped while the region around the face has not
    // changed since a search that found nothing (mean grey-level change per
    // pixel on a 32 x 32 thumbnail), but runs at least this often.
    static constexpr double kStillRegion = 3.0;
    // A part (an eighth of the side squared) of the wide search's square
    // that changed this much holds something new: the next search is the
    // wide one. A knuckle bite on real footage (a hand raised for a second)
    // was otherwise found, or not, by whichever search's turn it was; on a
    // still picture the parts change by a few grey levels.
    static constexpr double kHandEntering = 20.0;
    static constexpr auto kPalmSearchAtLeast = std::chrono::seconds(3);

    // Face detection: short range (128 x 128) on the whole frame, then full
    // range (192 x 192) for faces too small for it (below about 12 % of the
    // frame width). A face once found is looked for in a square this many
    // face widths wide around it, where it is large enough for the short
    // range model at any distance.
    static constexpr float kFaceRegionScale = 3.0f;
    static constexpr float kFaceScore = 0.5f;
    // The user is the face nearest the middle of the frame among those at
    // least this share of the widest face's width.
    static constexpr float kUserFaceShare = 0.7f;
    // A face narrower than this share of the frame's width is someone
    // across the room (beyond about 2 m before a laptop's camera), not the
    // user at the desk: on footage kept aside a person walking far from the
    // camera fired. Faces of 8 % (about 1.5 m) are the farthest the
    // labelled set places a user, and still count.
    static constexpr float kMinFaceShare = 0.06f;
    static constexpr float kFaceNmsIou = 0.3f;
    // A face box follows new detections with this weight, and is held this
    // long while a hand hides the face.
    static constexpr float kFaceSmoothing = 0.5f;
    static constexpr auto kFaceHold = std::chrono::milliseconds(1200);

    // Face landmarks (192 x 192): the crop's side per face box side, as the
    // model was trained (the box with a margin for forehead and chin).
    static constexpr float kFaceMeshRoiScale = 1.5f;

    // Palm detection (192 x 192) in a square around the face. Lower
    // than the model's usual 0.5: a hand at the mouth is partly hidden and
    // seen from its side, and a hand found in error is dropped by the
    // landmark model's presence score or lies away from the lips.
    static constexpr float kPalmScore = 0.35f;
    static constexpr float kPalmNmsIou = 0.3f;
    // The wide search square is this many face widths wide, its centre this
    // many below the face's: a hand at the mouth has its palm below the chin.
    static constexpr float kPalmSearchScale = 4.0f;
    static constexpr float kPalmSearchDrop = 0.6f;
    // The next search is a close square around the mouth, where the palm
    // of a hand raised to it is twice as large to the model (in the wide
    // square it is about 30 pixels of 192, and often missed). This search
    // runs the full palm model, which finds more of the hands held there,
    // partly hidden or seen from the side (recall 0.60 -> 0.69 with the lite
    // hand model); in the wide square it found no more than the lite one.
    static constexpr float kClosePalmSearchScale = 2.0f;
    // In that close square the face itself fills most of the view, and the
    // full palm model scores a cheek or a chin as a palm at about 0.4: on
    // real footage both false alarms left (a man looking down at his desk, a
    // speaker with his hands at his waist) were such palms, at 0.41 and 0.39,
    // while the hands at the mouth were found at 0.76 to 0.85. Requiring 0.5
    // here took them to 0 in 14.8 minutes; on the labelled set precision
    // went from 0.96 to 0.97, recall stayed 0.87 (F1 0.92), rests unchanged.
    static constexpr float kClosePalmScore = 0.5f;
    static constexpr float kClosePalmSearchDrop = 0.5f;
    // The third runs the hand landmarks on a square this many face widths
    // wide, its centre this many below the mouth: a hand raised to the mouth
    // from below fills about as much of it as the model expects. With palm
    // searches alone 46 of 324 bites never had a hand found, most of them
    // fists and fingers seen from the side (recall 0.75 -> 0.89, with 16
    // rather than 13 false alarms in 522, both with kLipsReach at 0.2). A
    // square of 1.3 face widths, 0.4 below the mouth, caught fewer (0.86).
    static constexpr float kMouthHandScale = 1.5f;
    static constexpr float kMouthHandDrop = 0.45f;
    // Hand landmarks (full, 224 x 224) in a square around the palm: the lite
    // model often read a finger held to the mouth as curled into the fist
    // (recall 0.69 -> 0.76 with the full one, for 10 ms more a frame). A fist
    // scores lower than an open hand; at 0.5 it was lost every few frames.
    static constexpr float kHandPresence = 0.35f;
    // A hand newly found must be surer: a face seen close up (the search
    // around the mouth) can pass for a palm, and its cheek for a hand.
    static constexpr float kNewHandPresence = 0.5f;
    static constexpr float kHandRoiScale = 2.6f;  // ROI side / palm box side
    // A followed hand's next region: its palm's extent times this, moved
    // this share of it towards the fingers. The hand model was trained on
    // twice the extent; at that a finger held straight out to the mouth
    // often fell outside and was read as curled.
    static constexpr float kTrackRoiScale = 2.4f;
    static constexpr float kTrackRoiShift = -0.1f;
    // The region moves this share of the way to the one the landmarks give.
    // They jitter by a few pixels from frame to frame; followed fully, the
    // region drifted until a still hand was lost about every 1.5 s. A hand
    // moving fast still stays inside a region 2.4 times its palm.
    static constexpr float kTrackRoiSmoothing = 0.7f;
    // A followed hand's region is at most this many face widths: a hand by
    // the face is about a face width long. With the wrist out of the frame,
    // the model puts the wrist farther out the wider the crop, and the region
    // grew frame by frame (1.6 to 3 face widths in 1.6 s) until the hand was
    // lost. Without this cap a hand held at the mouth was lost twice as
    // often, and each loss costs palm searches: with it the analysis of a
    // hand at the mouth fell from 14.5 % to about 12.7 % of one core (with
    // the lite hand model).
    static constexpr float kMaxHandRegion = 2.0f;
    // A followed hand that is lost is searched for again in the same frame,
    // in a square this much larger than its last region.
    static constexpr float kLostHandSearchScale = 1.3f;

    // "At the mouth": a finger joint (tip, middle joints or knuckle) on
    // the lips or within this many lip widths of their outline (under 1 cm).
    // A chin rests about one lip width below the lower lip, a jaw rest
    // farther to the side: both stay out. The poses that are not biting
    // (most alarms: jaw rests, the thinking pose, glasses) fired 17 times in
    // 522 at 0.2, 11 at 0.17 and 10 at 0.15, for 4 and 10 more of 324 bites
    // missed.
    static constexpr float kLipsReach = 0.17f;
    // Beside the mouth's corners distances along the lips count this many
    // times: a hand resting on the jaw, or curled at the chin in the
    // thinking pose, lies beside and below a corner, where the same reach
    // took in its knuckles, while a finger bitten lies over the lips. Jaw
    // rests fired 8 times in 72, and 3 with this (4 once kMaxHandRegion held
    // hands steadier); at 2 as often, but more bites at a corner were missed.
    static constexpr float kLipsSideStretch = 1.5f;
    // Joints lie inside the finger: its surface is about this share of the
    // palm's width away (the knuckles of the index and little fingers are
    // three finger widths apart).
    static constexpr float kFingerHalfWidth = 0.17f;
    // The lips are looked at (face landmarks) only while a joint is within
    // this many face widths of the mouth keypoint; while the hand followed
    // is farther away, the searches around the mouth go on. The face
    // landmarks count when the model is at least this sure it sees a face,
    // else the lips are guessed from the face box.
    static constexpr float kLipsLookReach = 0.8f;
    // A hand at the mouth holding a can, a cup or a glass covers the lips
    // with something that is not skin. A pixel inside the lips' outline is
    // skin when its colour (Cr, Cb) lies within this of the cheeks', of the
    // hand's first finger bones' (up to 25 redder, as lips are) or of the
    // lips' own. On real footage the frames of a can at the lips had 0.28
    // to 0.59 of their lips not skin (two frames in a row above 0.35),
    // fingers, knuckles and palms at the mouth 0.00; on the labelled set
    // the bites reached 0.30 (a bright lipstick in warm light; at 0.25 five
    // of its bites were lost). At 16 the can measured 0.30 to 0.82 and real
    // bites up to 0.14; at 12 a bent finger reached 0.57. A white cup is
    // within 24 of most skin: it is not told apart.
    static constexpr int kSkinChroma = 24;
    static constexpr float kLipsNotSkin = 0.35f;
    // The lips' own colour (any lipstick) is sampled this often, with the
    // face landmarks (3 ms), while no hand is at them: until it is known a
    // hand at the mouth is taken as it is. Purple lipstick read as a can
    // without it (recall on the labelled set 0.87 -> 0.79).
    static constexpr auto kLipsLearnEvery = std::chrono::seconds(5);
    // Seen so in this many analysed frames in a row, the hand holds
    // something until it leaves the mouth: a can was seen so in two, then
    // its drinker's tilted face was found askew and the lips guessed on skin
    // while the can stayed at them for another second and a half. One frame
    // alone is only left out.
    static constexpr int kHeldObjectFrames = 2;
    // A hand beside the face spans about half a face width across its
    // knuckles, and less when turned: the bites of the labelled set and of
    // real footage measured 0.09 to 0.51 face widths. A hand that spans
    // more than this is nearer the camera than the face by a quarter or
    // more of the distance (held up before it: a V-sign, a wave), however
    // much it overlaps the lips in the picture.
    static constexpr float kMaxPalmShare = 0.8f;
    static constexpr float kFaceMeshPresence = 0.5f;

    // An event: at-mouth in this share of the frames of the last window,
    // and in at least kEventMinFrames of them: 3 of the 4 frames a hand at the
    // mouth gets in a second. Needing 4, one frame missed delayed the alert
    // past the window, and recall fell from 0.75 to 0.73 with no fewer false
    // alarms.
    static constexpr auto kEventWindow = std::chrono::milliseconds(1000);
    static constexpr float kEventShare = 0.6f;
    static constexpr int kEventMinFrames = 3;
    static constexpr auto kCooldown = std::chrono::seconds(10);
    // During the cooldown no frame counts towards an alert until a window
    // before its end: until this long before that, a frame is analysed only
    // every kRestingGap, which keeps the face and a hand at the mouth
    // followed (a hand over the face hides it from the face detector: with
    // no analysis at all the face was dropped and a palm still over nose and
    // mouth as the cooldown ended went unseen), so an alert due as the
    // cooldown ends comes as early as before.
    static constexpr auto kWakeBeforeCounting = std::chrono::milliseconds(1000);
    static constexpr auto kRestingGap = std::chrono::milliseconds(1000);

    // An alert is held back when the hand's pose against the lips lies within
    // this mean joint distance (face widths) of a pose the user marked "not
    // biting". On the labelled set, with 5 of its 8 false alarms marked and
    // each taken again 10 times a little differently (bench/detector_eval),
    // 0.1 held back 58 % of the retakes of marked poses that fired, at 1.4 %
    // of the bites; 0.125 held back 74 % at 2.1 %; 0.15 only 77 %, at 3.3 %.
    static constexpr float kMarkedPoseReach = 0.125f;
};

}  // namespace morvo::detector
