#!/usr/bin/env python3
"""Each converted model, run by OpenCV's DNN module, gives the outputs that a
plain NumPy run of the original TFLite model gives on the same fixed input."""
import sys
import unittest
from pathlib import Path

import cv2
import numpy as np

CONVERT = Path(__file__).resolve().parents[2] / "detector" / "convert"
sys.path.insert(0, str(CONVERT))
from tflite_model import Model  # noqa: E402
from tflite_reference import run  # noqa: E402

MODELS_DIR, ONNX_DIR = Path(sys.argv[1]), Path(sys.argv[2])
MP = MODELS_DIR / "node_modules" / "@mediapipe"
CASES = [
    ("face_detection_short_range", MP / "face_detection" / "face_detection_short_range.tflite", None),
    ("face_detection_full_range", MP / "face_detection" / "face_detection_full_range.tflite", None),
    ("face_landmark", MP / "face_mesh" / "face_mesh_solution_packed_assets.data", (2495952, 3737848)),
    ("palm_detection_full", MP / "hands" / "hands_solution_packed_assets.data", (11, 2341291)),
    ("palm_detection_lite", MP / "hands" / "hands_solution_packed_assets.data", (2341291, 4326731)),
    ("hand_landmark_full", MP / "hands" / "hand_landmark_full.tflite", None),
]


class ConvertedModels(unittest.TestCase):
    def test_outputs_match_the_original(self):
        for name, source, part in CASES:
            with self.subTest(model=name):
                data = source.read_bytes()
                if part:
                    data = data[part[0]:part[1]]
                model = Model(bytearray(data))
                _, h, w, c = model.tensors[model.inputs[0]].shape
                image = np.random.RandomState(7).uniform(-1, 1, (1, h, w, c)).astype(np.float32)
                expected = run(model, image)
                net = cv2.dnn.readNetFromONNX(str(ONNX_DIR / f"{name}.onnx"))
                net.setInput(np.ascontiguousarray(image.transpose(0, 3, 1, 2)))
                names = [model.tensors[i].name for i in model.outputs]
                for out_name, want, got in zip(names, expected, net.forward(names)):
                    got = got.reshape(want.shape)
                    scale = max(1.0, float(np.abs(want).max()))
                    self.assertLess(float(np.abs(got - want).max()) / scale, 1e-4, f"{name}:{out_name}")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
