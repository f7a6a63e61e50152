/*
 * Streams a generated RGB pattern through libjpeg to a file, reusing one row buffer. A fatal
 * libjpeg error jumps from the handler back into the writer, which cleans up and returns false.
 */
#include "LargeJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <QFile>

// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

struct Errors {
    // Must stay first: giveUp casts libjpeg's pointer to this member back to the whole Errors.
    jpeg_error_mgr manager{};
    std::jmp_buf back{};
};

[[noreturn]] void giveUp(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1);
}

}  // namespace

bool writeLargeJpeg(const QString& path, QSize size) {
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) {
        return false;
    }
    jpeg_compress_struct info{};
    Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = giveUp;
    // Built before setjmp, so a jump back skips no destructor.
    std::vector<JSAMPLE> row(std::size_t(size.width()) * 3);
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            JSAMPLE* pixel = &row[std::size_t(x) * 3];
            // x = 450 lies in block 7, and 7 * 37 = 259 wraps to 3.
            pixel[0] = JSAMPLE(x / 64 * 37 % 256);
            pixel[1] = JSAMPLE(y / 64 * 53 % 256);
            pixel[2] = ((x ^ y) & 8) != 0 ? 220 : 30;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes buffered bytes, so a write error can still surface here.
    return std::fclose(out) == 0;
}
