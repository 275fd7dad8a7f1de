/*
 * Checks FolderSet, which records folder texts and gives, for a path, the length of the longest
 * recorded folder that is the whole path or ends just before a '/' in it. Matching is byte for
 * byte, with no case folding and no collapsing of slashes, and a deep path must take time linear
 * in its length.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "update/FolderSet.h"

namespace {

TEST(FolderSet, KnowsTheFoldersInsertedByTheirExactText)
{
    FolderSet folders;
    EXPECT_EQ(folders.LongestKnown("a/b"), std::nullopt);
    folders.Insert("a/b");
    folders.Insert("a/b/c/d");
    folders.Insert("x");
    struct Case {
        const char* folder;
        std::optional<size_t> known;
    } cases[] = {
        {"a/b/c/d/e", 7}, {"a/b/c/d", 7}, {"a/b/c", 3}, {"a/b/x/y", 3}, {"a/b", 3}, {"a", std::nullopt},
        {"a/bc", std::nullopt}, {"a/b/", 3}, {"a//b", std::nullopt}, {"A/b", std::nullopt}, {"b/a/b", std::nullopt},
        {"x/a/b", 1}, {"xa/b", std::nullopt}, {"", std::nullopt},
    };
    // For example, "a/b/c" gives 3: "a/b/c/d" is longer than the path, and "a/b" matches with '/'
    // right after it. "a/bc" gives none because 'c' follows "a/b".
    for (const Case& c : cases)
        EXPECT_EQ(folders.LongestKnown(c.folder), c.known) << c.folder;
    EXPECT_EQ(folders.Size(), 3u);
    // A text inserted a second time adds nothing, so Size stays at three.
    folders.Insert("a/b");
    EXPECT_EQ(folders.Size(), 3u);

    // Once the empty text is known, a path starting with '/' matches it at length 0. "x/y" still
    // gets the longer match "x".
    folders.Insert("");
    EXPECT_EQ(folders.LongestKnown("/x"), 0u);
    EXPECT_EQ(folders.LongestKnown("x/y"), 1u);
}

TEST(FolderSet, TellsApartTextsThatOnlyByteOrderOrLengthSetApart)
{
    FolderSet folders;
    folders.Insert("ab");
    folders.Insert(std::string("\x01", 1));
    for (const std::string& other : {std::string("ba"), std::string("ab\x01", 3), std::string("\x01\x01", 2),
                                     std::string("\x00", 1), std::string("\xff", 1)})
        EXPECT_EQ(folders.LongestKnown(other), std::nullopt);
}

TEST(FolderSet, ADeepPathCostsTimeLinearInItsLength)
{
    std::string deep;
    for (int i = 0; i < 30000; ++i)
        deep += "d/";
    deep += "e";
    FolderSet folders;
    auto started = std::chrono::steady_clock::now();
    folders.Insert(deep);
    folders.Insert("d");
    EXPECT_EQ(folders.LongestKnown(deep), deep.size());
    EXPECT_EQ(folders.LongestKnown(deep + "/more"), deep.size());
    EXPECT_EQ(folders.LongestKnown(deep.substr(0, 30000) + "x"), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
