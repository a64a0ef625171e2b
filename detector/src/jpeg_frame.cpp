#include "jpeg_frame.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace morvo::detector {

namespace {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default ends the process on an error: return to the caller instead.
[[noreturn]] void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings on a damaged frame (a camera's truncated one) are not worth a line each.
void stay_quiet(j_common_ptr, int) {}

}  // namespace

bool decode_jpeg(const std::uint8_t* data, std::size_t size, cv::Mat& bgr) {
    // A fresh picture each time: the last one may still be in use (the preview).
    bgr.release();
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.emit_message = stay_quiet;
    // No object with a destructor is made between here and the jump: the
    // pixels go into the caller's picture.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        bgr.release();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    bgr.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width), CV_8UC3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bgr.ptr(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace morvo::detector
