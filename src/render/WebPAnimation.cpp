/*
 * Encodes images losslessly, one by one, into an animated WebP held by libwebp's animation
 * encoder. The constructor creates the encoder, add feeds it frames in playing order, and finish
 * closes the timeline and returns the file. A null encoder stands for both a failed start and a
 * finished animation, so add and finish test for it first.
 */
#include "render/WebPAnimation.h"

#include <webp/encode.h>
#include <webp/mux.h>

WebPAnimation::WebPAnimation(QSize size, int delayMs) : m_size(size), m_delay(delayMs) {
    WebPAnimEncoderOptions options;
    if (WebPAnimEncoderOptionsInit(&options)) {
        options.anim_params.loop_count = 0;  // for ever
        options.allow_mixed = 0;             // every frame lossless
        m_encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    }
}

WebPAnimation::~WebPAnimation() {
    if (m_encoder) {
        WebPAnimEncoderDelete(m_encoder);
    }
}

QString WebPAnimation::error(const char* what) const {
    const char* why = m_encoder ? WebPAnimEncoderGetError(m_encoder) : nullptr;
    return why && *why ? QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(why))
                       : QLatin1String(what);
}

Result<void> WebPAnimation::add(const QImage& frame) {
    if (!m_encoder) {
        return failed(error("the animation cannot be made (out of memory?)"));
    }
    if (frame.size() != m_size) {
        return failed(QStringLiteral("a frame of %1 x %2 pixels in an animation of %3 x %4")
                          .arg(frame.width())
                          .arg(frame.height())
                          .arg(m_size.width())
                          .arg(m_size.height()));
    }
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        return failed(error("the WebP encoder is of another version"));
    }
    config.lossless = 1;
    config.quality = 75;  // in lossless, how hard it tries: the library's own default
    config.method = 4;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        return failed(error("the WebP encoder is of another version"));
    }
    // Lossless coding works on ARGB pixels; without this flag the import would make YUV ones.
    picture.use_argb = 1;
    picture.width = m_size.width();
    picture.height = m_size.height();
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    bool ok = WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine())) != 0;
    // The time given is the frame's start: at 40 ms a frame, the third one starts at 80.
    ok = ok && WebPAnimEncoderAdd(m_encoder, &picture, m_frames * m_delay, &config) != 0;
    WebPPictureFree(&picture);
    if (!ok) {
        return failed(error("a frame could not be encoded"));
    }
    // Counted after success, so a rejected frame takes up no time.
    ++m_frames;
    return {};
}

Result<QByteArray> WebPAnimation::finish() {
    if (!m_encoder) {
        return failed(error("the animation cannot be made (out of memory?)"));
    }
    // The last frame's time ends where the next one would begin.
    WebPData data;
    WebPDataInit(&data);
    // The null frame gives the last one its end: three frames of 40 ms end at 120.
    const bool ok = WebPAnimEncoderAdd(m_encoder, nullptr, m_frames * m_delay, nullptr) != 0 &&
                    WebPAnimEncoderAssemble(m_encoder, &data) != 0;
    if (!ok) {
        const QString why = error("the animation could not be put together");
        WebPDataClear(&data);
        return failed(why);
    }
    // Copies the bytes, since the library's buffer is freed next.
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    // Deleting the encoder and clearing the pointer makes later calls fail and keeps the
    // destructor from deleting it again.
    WebPAnimEncoderDelete(m_encoder);
    m_encoder = nullptr;
    return bytes;
}
