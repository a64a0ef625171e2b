"""A slow, plain NumPy interpreter of the TFLite operators the converter
handles, in the models' own NHWC layout: the yardstick for converted models."""
import numpy as np

from tflite_model import Model

SAME = 0


def _act(x, act):
    if act == 1:
        return np.maximum(x, 0)
    if act == 3:
        return np.clip(x, 0, 6)
    return x


def _pad_same(x, kh, kw, sh, sw, padding, dh=1, dw=1, value=0.0):
    if padding != SAME:
        return x
    def pads(n, k, s, d):
        out = -(-n // s)
        total = max((out - 1) * s + (k - 1) * d + 1 - n, 0)
        return total // 2, total - total // 2
    t, b = pads(x.shape[1], kh, sh, dh)
    l, r = pads(x.shape[2], kw, sw, dw)
    return np.pad(x, ((0, 0), (t, b), (l, r), (0, 0)), constant_values=value)


def _windows(x, kh, kw, sh, sw, dh, dw):
    n, h, w, c = x.shape
    oh, ow = (h - (kh - 1) * dh - 1) // sh + 1, (w - (kw - 1) * dw - 1) // sw + 1
    s = x.strides
    return np.lib.stride_tricks.as_strided(
        x, (n, oh, ow, kh, kw, c), (s[0], s[1] * sh, s[2] * sw, s[1] * dh, s[2] * dw, s[3]))


def run(model: Model, image_nhwc: np.ndarray):
    values = {model.inputs[0]: image_nhwc.astype(np.float32)}

    def v(i):
        if i in values:
            return values[i]
        d = model.tensors[i].data
        return d.astype(np.float32) if d.dtype == np.float16 else d

    for op in model.operators:
        o, ins = op.options, op.inputs
        name = op.op
        if name == "DEQUANTIZE":
            y = v(ins[0]).astype(np.float32)
        elif name in ("CONV_2D", "DEPTHWISE_CONV_2D"):
            x, w = v(ins[0]), v(ins[1])
            b = v(ins[2]) if len(ins) > 2 and ins[2] >= 0 else 0
            padding, sw, sh = o.scalar(0, "b"), o.scalar(1, "i"), o.scalar(2, "i")
            if name == "CONV_2D":
                act, dw, dh = o.scalar(3, "b"), o.scalar(4, "i", 1), o.scalar(5, "i", 1)
                win = _windows(np.ascontiguousarray(_pad_same(x, w.shape[1], w.shape[2], sh, sw, padding, dh, dw)),
                               w.shape[1], w.shape[2], sh, sw, dh, dw)
                y = np.einsum("nhwijc,oijc->nhwo", win, w, optimize=True) + b
            else:
                act, dw, dh = o.scalar(4, "b"), o.scalar(5, "i", 1), o.scalar(6, "i", 1)
                win = _windows(np.ascontiguousarray(_pad_same(x, w.shape[1], w.shape[2], sh, sw, padding, dh, dw)),
                               w.shape[1], w.shape[2], sh, sw, dh, dw)
                y = np.einsum("nhwijc,ijc->nhwc", win, w[0], optimize=True) + b
            y = _act(y, act)
        elif name == "MAX_POOL_2D":
            x = v(ins[0])
            padding, sw, sh, fw, fh, act = (o.scalar(0, "b"), o.scalar(1, "i"), o.scalar(2, "i"),
                                            o.scalar(3, "i"), o.scalar(4, "i"), o.scalar(5, "b"))
            xp = np.ascontiguousarray(_pad_same(x, fh, fw, sh, sw, padding, value=-np.inf))
            y = _act(_windows(xp, fh, fw, sh, sw, 1, 1).max(axis=(3, 4)), act)
        elif name in ("ADD", "MUL"):
            a, b = v(ins[0]), v(ins[1])
            y = _act(a + b if name == "ADD" else a * b, o.scalar(0, "b") if o else 0)
        elif name == "RELU":
            y = np.maximum(v(ins[0]), 0)
        elif name == "LOGISTIC":
            y = 1 / (1 + np.exp(-v(ins[0])))
        elif name == "PRELU":
            x, a = v(ins[0]), v(ins[1])
            y = np.where(x >= 0, x, x * a)
        elif name == "PAD":
            y = np.pad(v(ins[0]), v(ins[1]).astype(int))
        elif name == "RESHAPE":
            y = v(ins[0]).reshape(model.tensors[op.outputs[0]].shape)
        elif name == "CONCATENATION":
            y = _act(np.concatenate([v(i) for i in ins], axis=o.scalar(0, "i")), o.scalar(1, "b"))
        elif name == "FULLY_CONNECTED":
            x, w = v(ins[0]), v(ins[1])
            b = v(ins[2]) if len(ins) > 2 and ins[2] >= 0 else 0
            y = _act(x.reshape(x.shape[0], -1) @ w.T + b, o.scalar(0, "b"))
        elif name == "MEAN":
            keep = bool(o.scalar(0, "B")) if o else False
            y = v(ins[0]).mean(axis=tuple(int(a) for a in v(ins[1]).reshape(-1)), keepdims=keep)
        elif name == "RESIZE_BILINEAR":
            x = v(ins[0])
            oh, ow = (int(s) for s in v(ins[1]))
            half = o.scalar(3, "B") if o else 0
            def coords(out, inn):
                c = (np.arange(out) + 0.5) * inn / out - 0.5 if half else np.arange(out) * inn / out
                c = np.clip(c, 0, inn - 1)
                lo = np.floor(c).astype(int)
                return lo, np.minimum(lo + 1, inn - 1), (c - lo).astype(np.float32)
            y0, y1, fy = coords(oh, x.shape[1])
            x0, x1, fx = coords(ow, x.shape[2])
            top = x[:, y0][:, :, x0] * (1 - fx)[None, None, :, None] + x[:, y0][:, :, x1] * fx[None, None, :, None]
            bot = x[:, y1][:, :, x0] * (1 - fx)[None, None, :, None] + x[:, y1][:, :, x1] * fx[None, None, :, None]
            y = top * (1 - fy)[None, :, None, None] + bot * fy[None, :, None, None]
        else:
            raise ValueError(f"no reference for {name}")
        values[op.outputs[0]] = y.reshape(model.tensors[op.outputs[0]].shape).astype(np.float32)
    return [values[i] for i in model.outputs]
