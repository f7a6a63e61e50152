// File names as bytes: any bytes go into the text and come back the same; valid UTF-8 reads as
// Qt reads it; a byte that is not UTF-8 is shown as U+FFFD and never meets another name's text.
#include <gtest/gtest.h>

#include <random>

#include <QFile>

#include "TestSupport.h"
#include "frontline/FileName.h"

TEST(FileName, AnyBytesComeBackTheSame) {
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes(int(random() % 24), '\0');
        for (char& c : bytes) {
            c = char(random() % 255 + 1);  // no NUL: no file name holds one
        }
        ASSERT_EQ(FileName::encode(FileName::decode(bytes)), bytes) << bytes.toHex().toStdString();
    }
}

TEST(FileName, EachKindOfNameReadsAsItShould) {
    const struct {
        QByteArray bytes;
        QString text;   // as decoded
        QString shown;  // as a person reads it
    } cases[] = {
        {"plain.dat", "plain.dat", "plain.dat"},
        {"Stra\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x97\xba.dat",
         QString::fromUtf8("Stra\xc3\x9f"
                           "e \xe2\x82\xac \xf0\x9f\x97\xba.dat"),
         QString::fromUtf8("Stra\xc3\x9f"
                           "e \xe2\x82\xac \xf0\x9f\x97\xba.dat")},
        {"x\xff.dat", QString::fromUtf16(u"x\xDCFF.dat"), QStringLiteral("x\uFFFD.dat")},
        {"\xef\xbf\xbd", QStringLiteral("\uFFFD"), QStringLiteral("\uFFFD")},  // a real U+FFFD
        // U+AA897, whose low half (DC97) lies where kept bytes do
        {"\xf2\xaa\xa2\x97", QString::fromUtf16(u"\xDA6A\xDC97"),
         QString::fromUtf16(u"\xDA6A\xDC97")},
        {"\xc0\xaf", QString::fromUtf16(u"\xDCC0\xDCAF"),
         QStringLiteral("\uFFFD\uFFFD")},  // overlong
        {"\xed\xa0\x80", QString::fromUtf16(u"\xDCED\xDCA0\xDC80"),
         QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {"\xe2\x82", QString::fromUtf16(u"\xDCE2\xDC82"),
         QStringLiteral("\uFFFD\uFFFD")},  // cut short
        {"\xf4\x90\x80\x80", QString::fromUtf16(u"\xDCF4\xDC90\xDC80\xDC80"),
         QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(FileName::decode(c.bytes), c.text);
        EXPECT_EQ(FileName::encode(c.text), c.bytes);
        EXPECT_EQ(FileName::shown(c.text), c.shown);
        EXPECT_EQ(FileName::hasKeptBytes(c.text), c.text != c.shown);
        if (!FileName::hasKeptBytes(c.text)) {
            EXPECT_EQ(c.text, QFile::decodeName(c.bytes));  // the same as Qt's reading
        }
    }
}
