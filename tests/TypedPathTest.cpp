/*
 * Checks the rules that turn a typed name into a path and a path back into what is shown. The
 * folders and the home folder are handed in as text and the test creates none of them, so the
 * expected results follow from the strings alone.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "TestSupport.h"
#include "frontline/FileName.h"
#include "frontline/TypedPath.h"

// In this table a name is a path of its own when it begins with / or is ~ alone or before a slash;
// checking isOwnPath and resolve on the same rows keeps the two in agreement.
TEST(TypedPath, ANameTypedIsJoinedToTheFolderUnlessItIsAPathOfItsOwn) {
    const struct {
        const char* typed;
        bool own;
        const char* path;
    } cases[] = {
        {"FRNTLINE.DAT", false, "/work/FRNTLINE.DAT"},
        {"sub/F.DAT", false, "/work/sub/F.DAT"},
        {" /x.DAT", false, "/work/ /x.DAT"},  // a leading blank is part of the name
        {"~x.DAT", false, "/work/~x.DAT"},    // no other user's home folder
        {"/repo/F.DAT", true, "/repo/F.DAT"},
        {"//repo//F.DAT", true, "//repo//F.DAT"},  // as typed; the system reads it
        {"~/F.DAT", true, "/home/ann/F.DAT"},
        {"~/", true, "/home/ann/"},
        {"~", true, "/home/ann/"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(TypedPath::isOwnPath(typed), c.own) << c.typed;
        EXPECT_EQ(TypedPath::resolve("/work", typed, "/home/ann"), c.path) << c.typed;
    }
    // At the root, the separator is not doubled.
    EXPECT_EQ(TypedPath::resolve("/", "F.DAT", "/home/ann"), "/F.DAT");
}

TEST(TypedPath, AFolderIsShownFromTheHomeFolderAndAPathMadeAbsoluteByTheText) {
    const struct {
        const char* folder;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/repo", "/home/ann/", "~/repo"},
        {"/home/anna/repo", "/home/ann", "/home/anna/repo"},
        {"/srv/repo", "/home/ann", "/srv/repo"},
        {"/srv/repo", "/", "/srv/repo"},  // a home of / shortens nothing
    };
    // The /home/anna row shares its first letters with /home/ann, so a plain prefix test would
    // wrongly shorten it.
    for (const auto& c : cases) {
        EXPECT_EQ(TypedPath::shown(c.folder, c.home), c.shown) << c.folder;
    }
    EXPECT_EQ(TypedPath::absolute("F.DAT", "/work"), "/work/F.DAT");
    // Joined, this is /home/ann/work/../repo/./F.DAT; the .. takes away work and the . drops out.
    EXPECT_EQ(TypedPath::absolute("../repo/./F.DAT", "/home/ann/work"), "/home/ann/repo/F.DAT");
    EXPECT_EQ(TypedPath::absolute("/repo//F.DAT", "/work"), "/repo/F.DAT");
    EXPECT_EQ(TypedPath::folderOf("/repo/F.DAT"), "/repo");
    EXPECT_EQ(TypedPath::folderOf("/F.DAT"), "/");
    // A name that is not UTF-8 keeps its bytes through all of it.
    const QString odd = FileName::decode(QByteArray("/home/ann/r\xE9po/F.DAT"));
    // The byte E9 followed by p is not valid UTF-8, so the comparison is made on encoded bytes.
    EXPECT_EQ(FileName::encode(TypedPath::folderOf(TypedPath::absolute(odd, "/"))),
              QByteArray("/home/ann/r\xE9po"));
    EXPECT_EQ(FileName::encode(TypedPath::shown(TypedPath::folderOf(odd), "/home/ann")),
              QByteArray("~/r\xE9po"));
}
