"""Reads a TensorFlow Lite flatbuffer: tensors, buffers and operators with
their builtin options, by the field numbers of the TFLite schema."""
import struct

import flatbuffers
import numpy as np
from flatbuffers.table import Table

# TensorType
FLOAT32, FLOAT16, INT32, UINT8, INT64 = 0, 1, 2, 3, 4
NUMPY_TYPES = {FLOAT32: np.float32, FLOAT16: np.float16, INT32: np.int32, UINT8: np.uint8, INT64: np.int64}

# BuiltinOperator codes used by the face, palm and hand models.
OPS = {
    0: "ADD", 1: "AVERAGE_POOL_2D", 2: "CONCATENATION", 3: "CONV_2D", 4: "DEPTHWISE_CONV_2D",
    6: "DEQUANTIZE", 9: "FULLY_CONNECTED", 14: "LOGISTIC", 17: "MAX_POOL_2D", 18: "MUL", 19: "RELU",
    21: "RELU6", 22: "RESHAPE", 23: "RESIZE_BILINEAR", 25: "SOFTMAX", 34: "PAD", 40: "MEAN", 54: "PRELU",
    97: "RESIZE_NEAREST_NEIGHBOR", 117: "HARD_SWISH",
}


class _T:
    """A flatbuffer table with typed accessors by field index."""

    def __init__(self, buf, pos):
        self.t = Table(buf, pos)

    def _off(self, field):
        return self.t.Offset(4 + 2 * field)

    def scalar(self, field, fmt, default=0):
        o = self._off(field)
        if not o:
            return default
        return struct.unpack_from("<" + fmt, self.t.Bytes, self.t.Pos + o)[0]

    def table(self, field):
        o = self._off(field)
        return _T(self.t.Bytes, self.t.Indirect(self.t.Pos + o)) if o else None

    def tables(self, field):
        o = self._off(field)
        if not o:
            return []
        start, n = self.t.Vector(o), self.t.VectorLen(o)
        return [_T(self.t.Bytes, self.t.Indirect(start + 4 * i)) for i in range(n)]

    def vector(self, field, dtype):
        o = self._off(field)
        if not o:
            return np.zeros(0, dtype)
        start, n = self.t.Vector(o), self.t.VectorLen(o)
        return np.frombuffer(self.t.Bytes, dtype=dtype, count=n, offset=start)

    def string(self, field):
        o = self._off(field)
        return self.t.String(self.t.Pos + o).decode() if o else ""


class Tensor:
    def __init__(self, t, buffers):
        self.shape = [int(x) for x in t.vector(0, np.int32)]
        self.type = t.scalar(1, "B")
        self.buffer = t.scalar(2, "I")
        self.name = t.string(3)
        raw = buffers[self.buffer]
        self.data = None
        if raw is not None and raw.size:
            self.data = np.frombuffer(raw.tobytes(), NUMPY_TYPES[self.type]).reshape(self.shape)


class Operator:
    def __init__(self, t, codes):
        self.op = codes[t.scalar(0, "I")]
        self.inputs = [int(x) for x in t.vector(1, np.int32)]
        self.outputs = [int(x) for x in t.vector(2, np.int32)]
        self.options = t.table(4)


class Model:
    def __init__(self, data):
        root = _T(data, flatbuffers.encode.Get(flatbuffers.packer.uoffset, data, 0))
        codes = []
        for c in root.tables(1):
            code = max(c.scalar(0, "b"), c.scalar(3, "i"))
            codes.append(OPS.get(code, f"OP_{code}"))
        buffers = [b.vector(0, np.uint8) for b in root.tables(4)]
        graph = root.tables(2)[0]
        self.tensors = [Tensor(t, buffers) for t in graph.tables(0)]
        self.inputs = [int(x) for x in graph.vector(1, np.int32)]
        self.outputs = [int(x) for x in graph.vector(2, np.int32)]
        self.operators = [Operator(o, codes) for o in graph.tables(3)]
