// Pictures of the map read at the size they are needed, whatever their size and Qt's limits.
#include <vector>

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestPictures.h"
#include "picture/PictureReader.h"
#include "picture/PictureTileFile.h"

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

TEST(PictureReader, AJpegTurnedByItsOwnOrientationIsSizedAndReadAsItIsShown) {
    // Stored 400 x 200 with a dark band at its left; shown turned a quarter clockwise, 200 x 400
    // with the band at its top.
    QImage stored(400, 200, QImage::Format_RGB32);
    stored.fill(qRgb(230, 230, 230));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 60; ++x) {
            stored.setPixel(x, y, qRgb(20, 20, 20));
        }
    }
    const QByteArray jpeg = encoded(stored, "JPEG");
    ASSERT_FALSE(jpeg.isEmpty());
    const QTemporaryDir folder;
    QFile file(folder.filePath("turned.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(withOrientation(jpeg, 6));
    file.close();
    const QString path = file.fileName();
    EXPECT_EQ(PictureReader::sizeOf(path), QSize(200, 400));
    const PictureReader::Header header = PictureReader::headerOf(path);
    EXPECT_EQ(header.source, QSize(200, 400));
    EXPECT_FALSE(header.scaledParts);  // its parts would be of the pixels as stored
    for (const QSize largest : {PictureReader::kLargest, QSize(100, 100)}) {
        const PictureReader::Picture picture = PictureReader::readFile(path, largest);
        EXPECT_EQ(picture.source, QSize(200, 400));
        const QSize read = PictureReader::readSize({200, 400}, largest);
        ASSERT_EQ(picture.image.size(), read) << largest.width();
        EXPECT_TRUE(isDark(picture.image.pixel(read.width() / 2, read.height() / 20)));
        EXPECT_TRUE(isLight(picture.image.pixel(read.width() / 2, read.height() / 2)));
    }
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

TEST(PictureTileFile, APartReadFromItsTilesIsThatPartOfTheLevelItsSizeAsksFor) {
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // Each pixel tells its place.
    QImage picture(1300, 700, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)));
        }
    }
    const std::vector<QImage> levels = PictureTileFile::halvings(picture, 2);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].size(), QSize(650, 350));
    EXPECT_EQ(levels[2].size(), QSize(325, 175));  // halves round up
    const PictureTileFile::Made made = PictureTileFile::make(levels);
    ASSERT_NE(made.file, nullptr) << made.error.toStdString();
    // Kept with no name: nothing is left in the cache folder, whatever becomes of the program.
    QDirIterator left(cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    const struct {
        QRect clip;
        QSize size;
        int level;
    } cases[] = {
        {{512, 0, 512, 512}, {512, 512}, 0},     // a tile of the picture's own pixels
        {{1024, 512, 276, 188}, {276, 188}, 0},  // the corner, short of a whole tile
        {{0, 0, 1024, 700}, {512, 350}, 1},      // two tiles of half the pixels
        {{1024, 0, 276, 700}, {138, 350}, 1},    // the right edge at half
    };
    for (const auto& c : cases) {
        const QRect at(c.clip.topLeft() / (1 << c.level), c.size);
        const PictureReader::Picture part = made.file->readPart(c.clip, c.size);
        EXPECT_EQ(part.image, levels[std::size_t(c.level)].copy(at))
            << c.clip.x() << "," << c.clip.y() << " at level " << c.level;
    }
    // Where no cache folder can be made, why.
    QFile blocking(cache.filePath("file"));
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.filePath("file")));
    const PictureTileFile::Made none = PictureTileFile::make(levels);
    EXPECT_EQ(none.file, nullptr);
    EXPECT_EQ(none.error, "there is no cache folder to keep them in");
    qunsetenv("XDG_CACHE_HOME");
}
