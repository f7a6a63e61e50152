/*
 * Checks which front line files make up one campaign and in what order they come. The first test
 * pins the text order, naturalLess, on strings alone. The second writes small folder trees into a
 * temporary directory, asks Campaign::of for the campaign of one file in each, and compares the
 * whole list it gives back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "frontline/Campaign.h"
#include "frontline/FrontLineFormat.h"
#include "frontline/FrontLineTable.h"

TEST(Campaign, NaturalOrderComparesRunsOfDigitsAsNumbers) {
    // Listed strictly ascending, so i < j is the right answer for each pair in both directions,
    // and false for a string against itself. SCEN01a comes after SCEN1 because 01 and 1 are the
    // same number and the a is left over. The run of twenty nines is more than 64 bits hold, so
    // the digits cannot be compared through a 64-bit integer.
    const std::vector<QString> ordered{"",        "scen",    "SCEN1",
                                       "SCEN01a", "scen2",   "SCEN2b",
                                       "SCEN10",  "SCEN10x", "SCEN99999999999999999999",
                                       "x"};
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            EXPECT_EQ(Campaign::naturalLess(ordered[i], ordered[j]), i < j)
                << ordered[i].toStdString() << " against " << ordered[j].toStdString();
        }
    }
    // Equal but for the case or the zeros: still one order, by the exact text.
    EXPECT_NE(Campaign::naturalLess(u"SCEN2", u"scen2"), Campaign::naturalLess(u"scen2", u"SCEN2"));
    EXPECT_NE(Campaign::naturalLess(u"SCEN02", u"SCEN2"),
              Campaign::naturalLess(u"SCEN2", u"SCEN02"));
}

TEST(Campaign, IsTheFrontLineFilesOfTheSameNameBesideTheScenariosFolderInNaturalOrder) {
    const QByteArray lines = *FrontLineFormat::encode(FrontLineTable());
    struct Case {
        const char* what;
        std::vector<std::string> files;  // below the campaign's folder; "!" first: not front lines
        std::string current;
        std::vector<std::string> campaign;
    };
    const std::vector<Case> cases{
        {"natural order",
         {"SCEN10/FRNTLINE.DAT", "SCEN2/FRNTLINE.DAT", "SCEN1/FRNTLINE.DAT"},
         "SCEN2/FRNTLINE.DAT",
         {"SCEN1/FRNTLINE.DAT", "SCEN2/FRNTLINE.DAT", "SCEN10/FRNTLINE.DAT"}},
        {"nested folders, each by its own place",
         {"ACT2/SCEN1/FRNTLINE.DAT", "ACT1/SCEN2/FRNTLINE.DAT", "ACT1/SCEN1/FRNTLINE.DAT",
          "SCEN0/FRNTLINE.DAT"},
         "SCEN0/FRNTLINE.DAT",
         {"ACT1/SCEN1/FRNTLINE.DAT", "ACT1/SCEN2/FRNTLINE.DAT", "ACT2/SCEN1/FRNTLINE.DAT",
          "SCEN0/FRNTLINE.DAT"}},
        {"other names and other files left out",
         {"SCEN1/FRNTLINE.DAT", "SCEN2/NOTES.DAT", "!SCEN3/FRNTLINE.DAT", "SCEN4/frntline.dat",
          "FRNTLINE.DAT"},
         "SCEN1/FRNTLINE.DAT",
         {"SCEN1/FRNTLINE.DAT", "SCEN4/frntline.dat"}},
        {"a folder of one", {"SCEN1/FRNTLINE.DAT"}, "SCEN1/FRNTLINE.DAT", {"SCEN1/FRNTLINE.DAT"}},
        {"three folders down at most",
         {"SCEN1/FRNTLINE.DAT", "A/B/C/FRNTLINE.DAT", "A/B/C/D/FRNTLINE.DAT"},
         "SCEN1/FRNTLINE.DAT",
         {"A/B/C/FRNTLINE.DAT", "SCEN1/FRNTLINE.DAT"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir top;
        const QString root = top.filePath(QStringLiteral("campaign"));
        for (std::string file : c.files) {
            const bool notFrontLines = file.front() == '!';
            if (notFrontLines) {
                file.erase(0, 1);
            }
            const QString path = root + u'/' + QString::fromStdString(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            writeFile(path, notFrontLines ? QByteArray("a text file\n") : lines);
        }
        std::vector<std::string> campaign;
        // The campaign lies below the folder above the current file's own, and a FRNTLINE.DAT
        // directly in root is not part of it. Paths are made relative to root so that the expected
        // lists do not depend on the temporary directory's name, and comparing vectors checks the
        // order as well as the content.
        for (const QString& path : Campaign::of(root + u'/' + QString::fromStdString(c.current))) {
            campaign.push_back(QDir(root).relativeFilePath(path).toStdString());
        }
        EXPECT_EQ(campaign, c.campaign) << c.what;
    }
}
