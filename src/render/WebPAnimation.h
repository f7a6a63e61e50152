#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "frontline/Result.h"

struct WebPAnimEncoder;

// An animated WebP, as browsers and chat programs play it, made one frame at a time: each frame
// is encoded as it is added (lossless, so that it decodes to the very pixels drawn), and only
// the encoded frames are held, whatever their number. It plays in a loop.
class WebPAnimation {
  public:
    // Frames of `size` pixels, each shown for `delayMs`.
    WebPAnimation(QSize size, int delayMs);
    ~WebPAnimation();
    WebPAnimation(const WebPAnimation&) = delete;
    WebPAnimation& operator=(const WebPAnimation&) = delete;

    // The next frame, of the size given; why it cannot be added.
    Result<void> add(const QImage& frame);
    // The file's bytes, of every frame added; after it, nothing more can be added.
    Result<QByteArray> finish();

  private:
    QString error(const char* what) const;

    WebPAnimEncoder* m_encoder = nullptr;
    QSize m_size;
    int m_delay;
    int m_frames = 0;
};
