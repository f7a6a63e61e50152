// Pictures of the map read at the size they are needed, whatever their size and Qt's limits.
#include <QImageReader>

#include <gtest/gtest.h>

#include "TestPictures.h"
#include "picture/PictureReader.h"

TEST(PictureReader, APictureTooLargeIsReadAtTheFirstHalvingThatFits) {
    const struct {
        QSize source, read;
    } cases[] = {
        {{8192, 4096}, {8192, 4096}},    // fits: read whole
        {{200, 100}, {200, 100}},        //
        {{15000, 7500}, {7500, 3750}},   // once halved
        {{8193, 100}, {4097, 50}},       // too wide by one pixel; halves round up
        {{100, 5000}, {50, 2500}},       // too tall
        {{40000, 20000}, {5000, 2500}},  // three times
        {{16385, 8193}, {4097, 2049}},   // once is not enough by one pixel
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureReader::readSize(c.source), c.read) << c.source.width();
    }
}

TEST(PictureReader, AJpegIsShownFirstSmallerOnlyWhereThatDecodesSooner) {
    const struct {
        QSize source;
        bool scaledParts;
        QSize largest;
        bool sooner;
    } cases[] = {
        {{15000, 7500}, true, PictureReader::kLargest, true},    // an eighth, then a half
        {{8192, 4096}, true, PictureReader::kLargest, true},     // a quarter, then whole
        {{40000, 20000}, true, PictureReader::kLargest, false},  // held at an eighth already
        {{2048, 1024}, true, PictureReader::kLargest, false},    // whole either way
        {{4096, 2048}, true, {1024, 512}, false},                // held smaller than shown first
        {{15000, 7500}, false, PictureReader::kLargest, false},  // decoded whole: read once
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureReader::showsSoonerScaled({c.source, c.scaledParts}, c.largest), c.sooner)
            << c.source.width() << " held at most " << c.largest.width();
    }
}

TEST(PictureReader, ALargeJpegIsReadHalvedWithoutAWarningAndLeavesQtsLimitAsItWas) {
    // 15000 x 7500 pixels decode to 430 MB whole, more than Qt's limit lets one read.
    const QByteArray jpeg = halvesJpeg({15000, 7500});
    const int limit = QImageReader::allocationLimit();
    const QtWarnings warnings;
    const PictureReader::Picture picture = PictureReader::readBytes(jpeg);
    ASSERT_FALSE(picture.image.isNull()) << picture.error.toStdString();
    EXPECT_EQ(picture.source, QSize(15000, 7500));
    EXPECT_EQ(picture.image.size(), QSize(7500, 3750));
    EXPECT_TRUE(isDark(picture.image.pixel(100, 1000)));
    EXPECT_TRUE(isLight(picture.image.pixel(7400, 1000)));
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    EXPECT_EQ(warnings.seen(), QStringList());
}

TEST(PictureReader, AFormatThatCannotScaleWhileDecodingIsScaledAfter) {
    QImage png(300, 120, QImage::Format_RGB32);
    png.fill(qRgb(0, 128, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png.save(&buffer, "PNG"));
    const PictureReader::Picture picture = PictureReader::readBytes(bytes, {100, 100});
    EXPECT_EQ(picture.source, QSize(300, 120));
    EXPECT_EQ(picture.image.size(), QSize(75, 30));
    EXPECT_EQ(picture.image.pixel(10, 10), qRgb(0, 128, 0));
}

TEST(PictureReader, WhatIsNoPictureSaysWhy) {
    for (const QByteArray& bytes :
         {QByteArray("not a picture"), QByteArray(), halvesJpeg({64, 32}).left(40)}) {
        const QtWarnings warnings;
        const PictureReader::Picture picture = PictureReader::readBytes(bytes);
        EXPECT_TRUE(picture.image.isNull()) << bytes.toStdString();
        EXPECT_FALSE(picture.error.isEmpty());
    }
}
