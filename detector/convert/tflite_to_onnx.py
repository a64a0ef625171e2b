#!/usr/bin/env python3
"""Converts the MediaPipe face, palm and hand TFLite models to ONNX for
OpenCV's DNN module.

    tflite_to_onnx.py MODEL.tflite OUT.onnx [--slice START END] [--opset N]

--slice takes the model out of a packed data file (bytes START to END).
Activations run in NCHW; the input is NCHW float32 in [0, 1] scaled as the
model expects (the caller normalises); outputs keep the model's own shapes.
Half-precision weights behind DEQUANTIZE become float32 constants.
"""
import argparse

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

from tflite_model import Model

# TFLite fused activations
ACT_NONE, ACT_RELU, ACT_RELU6 = 0, 1, 3
SAME = 0

NHWC_TO_NCHW_AXIS = {0: 0, 1: 2, 2: 3, 3: 1}


class Converter:
    def __init__(self, model: Model):
        self.m = model
        self.nodes = []
        self.inits = []
        self.consts = {}  # tensor index -> float32/int array (folded)
        self.names = {}  # tensor index -> onnx value name
        self.counter = 0

    # -- helpers --------------------------------------------------------
    def fresh(self, hint):
        self.counter += 1
        return f"{hint}_{self.counter}"

    def const(self, array, hint="c"):
        name = self.fresh(hint)
        self.inits.append(numpy_helper.from_array(np.ascontiguousarray(array), name))
        return name

    def node(self, op, inputs, outputs=None, **attrs):
        outputs = outputs or [self.fresh(op.lower())]
        self.nodes.append(helper.make_node(op, inputs, outputs, **attrs))
        return outputs[0]

    def value(self, index):
        """The constant array of a tensor, or None for an activation."""
        if index in self.consts:
            return self.consts[index]
        t = self.m.tensors[index]
        if t.data is not None:
            return t.data.astype(np.float32) if t.data.dtype == np.float16 else t.data
        return None

    def shape(self, index):
        return self.m.tensors[index].shape

    def activation(self, name, act):
        if act == ACT_RELU:
            return self.node("Relu", [name])
        if act == ACT_RELU6:
            if self.opset >= 11:
                lo, hi = self.const(np.array(0, np.float32), "lo"), self.const(np.array(6, np.float32), "hi")
                return self.node("Clip", [name, lo, hi])
            return self.node("Clip", [name], min=0.0, max=6.0)
        if act != ACT_NONE:
            raise ValueError(f"unsupported fused activation {act}")
        return name

    def emit(self, op, out_index, name):
        self.names[out_index] = name

    @staticmethod
    def same_pads(in_size, kernel, stride, dilation=1):
        out = -(-in_size // stride)
        total = max((out - 1) * stride + (kernel - 1) * dilation + 1 - in_size, 0)
        return total // 2, total - total // 2

    def spatial_pads(self, padding, in_shape, kh, kw, sh, sw, dh=1, dw=1):
        if padding != SAME:
            return [0, 0, 0, 0]
        top, bottom = self.same_pads(in_shape[1], kh, sh, dh)
        left, right = self.same_pads(in_shape[2], kw, sw, dw)
        return [top, left, bottom, right]

    def to_nhwc(self, index):
        name = self.names[index]
        return self.node("Transpose", [name], perm=[0, 2, 3, 1]) if len(self.shape(index)) == 4 else name

    def channel_const(self, array, rank4):
        """An NHWC-broadcast constant rearranged for NCHW activations."""
        if not rank4:
            return array
        c = array.reshape(-1)
        return c.reshape(-1, 1, 1) if c.size > 1 else c

    # -- operators ------------------------------------------------------
    def convert(self, opset):
        self.opset = opset
        m = self.m
        (inp,) = m.inputs
        n, h, w, c = self.shape(inp)
        self.names[inp] = "input"
        graph_input = helper.make_tensor_value_info("input", TensorProto.FLOAT, [n, c, h, w])
        for op in m.operators:
            getattr(self, "op_" + op.op.lower())(op, opset)
        outputs = []
        for i in m.outputs:
            name = self.to_nhwc(i)
            final = m.tensors[i].name or f"out{i}"
            self.node("Identity", [name], [final])
            outputs.append(helper.make_tensor_value_info(final, TensorProto.FLOAT, self.shape(i)))
        graph = helper.make_graph(self.nodes, "model", [graph_input], outputs, self.inits)
        model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", opset)], producer_name="morvo")
        model.ir_version = 7
        onnx.checker.check_model(model)
        return model

    def op_dequantize(self, op, opset):
        self.consts[op.outputs[0]] = self.value(op.inputs[0]).astype(np.float32)

    def op_conv_2d(self, op, opset):
        o = op.options
        padding, sw, sh, act = o.scalar(0, "b"), o.scalar(1, "i"), o.scalar(2, "i"), o.scalar(3, "b")
        dw, dh = o.scalar(4, "i", 1), o.scalar(5, "i", 1)
        x, wi, bi = op.inputs[:3]
        weights = self.value(wi).transpose(0, 3, 1, 2)
        pads = self.spatial_pads(padding, self.shape(x), weights.shape[2], weights.shape[3], sh, sw, dh, dw)
        ins = [self.names[x], self.const(weights, "w")]
        if bi >= 0:
            ins.append(self.const(self.value(bi), "b"))
        y = self.node("Conv", ins, strides=[sh, sw], pads=pads, dilations=[dh, dw],
                      kernel_shape=list(weights.shape[2:]))
        self.emit(op, op.outputs[0], self.activation(y, act))

    def op_depthwise_conv_2d(self, op, opset):
        o = op.options
        padding, sw, sh = o.scalar(0, "b"), o.scalar(1, "i"), o.scalar(2, "i")
        act, dw, dh = o.scalar(4, "b"), o.scalar(5, "i", 1), o.scalar(6, "i", 1)
        x, wi, bi = op.inputs[:3]
        weights = self.value(wi).transpose(3, 0, 1, 2)  # [1,kh,kw,C] -> [C,1,kh,kw]
        groups = self.shape(x)[3]
        pads = self.spatial_pads(padding, self.shape(x), weights.shape[2], weights.shape[3], sh, sw, dh, dw)
        ins = [self.names[x], self.const(weights, "w")]
        if bi >= 0:
            ins.append(self.const(self.value(bi), "b"))
        y = self.node("Conv", ins, strides=[sh, sw], pads=pads, dilations=[dh, dw], group=groups,
                      kernel_shape=list(weights.shape[2:]))
        self.emit(op, op.outputs[0], self.activation(y, act))

    def binary(self, onnx_op, op):
        a, b = op.inputs
        rank4 = len(self.shape(op.outputs[0])) == 4
        names = []
        for i in (a, b):
            v = self.value(i)
            names.append(self.names[i] if v is None else self.const(self.channel_const(v, rank4).astype(np.float32)))
        y = self.node(onnx_op, names)
        act = op.options.scalar(0, "b") if op.options else ACT_NONE
        self.emit(op, op.outputs[0], self.activation(y, act))

    def op_add(self, op, opset):
        self.binary("Add", op)

    def op_mul(self, op, opset):
        self.binary("Mul", op)

    def op_relu(self, op, opset):
        self.emit(op, op.outputs[0], self.node("Relu", [self.names[op.inputs[0]]]))

    def op_logistic(self, op, opset):
        self.emit(op, op.outputs[0], self.node("Sigmoid", [self.names[op.inputs[0]]]))

    def op_prelu(self, op, opset):
        x, a = op.inputs
        slope = self.channel_const(self.value(a), True).astype(np.float32)
        self.emit(op, op.outputs[0], self.node("PRelu", [self.names[x], self.const(slope, "slope")]))

    def op_pad(self, op, opset):
        x, p = op.inputs
        pad = self.value(p).astype(np.int64)  # [[n0,n1],[h0,h1],[w0,w1],[c0,c1]]
        order = [0, 3, 1, 2]
        pads = [int(pad[i][0]) for i in order] + [int(pad[i][1]) for i in order]
        if opset >= 11:
            y = self.node("Pad", [self.names[x], self.const(np.array(pads, np.int64), "pads")], mode="constant")
        else:
            y = self.node("Pad", [self.names[x]], pads=pads, mode="constant", value=0.0)
        self.emit(op, op.outputs[0], y)

    def op_max_pool_2d(self, op, opset):
        o = op.options
        padding, sw, sh, fw, fh, act = (o.scalar(0, "b"), o.scalar(1, "i"), o.scalar(2, "i"), o.scalar(3, "i"),
                                        o.scalar(4, "i"), o.scalar(5, "b"))
        x = op.inputs[0]
        pads = self.spatial_pads(padding, self.shape(x), fh, fw, sh, sw)
        y = self.node("MaxPool", [self.names[x]], kernel_shape=[fh, fw], strides=[sh, sw], pads=pads)
        self.emit(op, op.outputs[0], self.activation(y, act))

    def op_reshape(self, op, opset):
        x = op.inputs[0]
        out_shape = self.shape(op.outputs[0])
        y = self.node("Reshape", [self.to_nhwc(x), self.const(np.array(out_shape, np.int64), "shape")])
        if len(out_shape) == 4:
            y = self.node("Transpose", [y], perm=[0, 3, 1, 2])
        self.emit(op, op.outputs[0], y)

    def op_concatenation(self, op, opset):
        axis = op.options.scalar(0, "i")
        rank = len(self.shape(op.outputs[0]))
        axis = axis % rank
        if rank == 4:
            axis = NHWC_TO_NCHW_AXIS[axis]
        y = self.node("Concat", [self.names[i] for i in op.inputs], axis=axis)
        self.emit(op, op.outputs[0], self.activation(y, op.options.scalar(1, "b")))

    def op_fully_connected(self, op, opset):
        x, wi, bi = op.inputs[:3]
        weights = self.value(wi).astype(np.float32)  # [out, in]
        flat = self.to_nhwc(x)
        if len(self.shape(x)) != 2:
            flat = self.node("Flatten", [flat], axis=1)
        ins = [flat, self.const(weights, "w")]
        ins.append(self.const(self.value(bi).astype(np.float32) if bi >= 0 else np.zeros(weights.shape[0], np.float32)))
        y = self.node("Gemm", ins, transB=1)
        self.emit(op, op.outputs[0], self.activation(y, op.options.scalar(0, "b")))

    def op_mean(self, op, opset):
        x, axes_i = op.inputs
        axes = sorted(int(a) % 4 for a in self.value(axes_i).reshape(-1))
        if axes != [1, 2]:
            raise ValueError(f"MEAN over axes {axes} is not supported")
        y = self.node("GlobalAveragePool", [self.names[x]])
        keep = op.options.scalar(0, "B") if op.options else 0
        if not keep:
            y = self.node("Flatten", [y], axis=1)
        self.emit(op, op.outputs[0], y)

    def op_resize_bilinear(self, op, opset):
        x, size_i = op.inputs
        in_shape, out_shape = self.shape(x), self.shape(op.outputs[0])
        scales = np.array([1, 1, out_shape[1] / in_shape[1], out_shape[2] / in_shape[2]], np.float32)
        half_pixel = op.options.scalar(3, "B") if op.options else 0
        align = op.options.scalar(2, "B") if op.options else 0
        if opset >= 11:
            mode = "half_pixel" if half_pixel else ("align_corners" if align else "asymmetric")
            roi = self.const(np.zeros(0, np.float32), "roi")
            y = self.node("Resize", [self.names[x], roi, self.const(scales, "scales")], mode="linear",
                          coordinate_transformation_mode=mode)
        else:
            y = self.node("Resize", [self.names[x], self.const(scales, "scales")], mode="linear")
        self.emit(op, op.outputs[0], y)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("model")
    p.add_argument("out")
    p.add_argument("--slice", nargs=2, type=int)
    p.add_argument("--opset", type=int, default=11)
    a = p.parse_args()
    data = open(a.model, "rb").read()
    if a.slice:
        data = data[a.slice[0]:a.slice[1]]
    model = Converter(Model(bytearray(data))).convert(a.opset)
    onnx.save(model, a.out)


if __name__ == "__main__":
    main()
