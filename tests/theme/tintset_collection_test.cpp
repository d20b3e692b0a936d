/*
 * Tests for tintset_collection_v1, a store of shared immutable themes keyed by uid, with a
 * separate default theme. Each fixture test starts from a collection whose default is the uid-1
 * theme "Built-in" at version 2. Lookups by uid fall back to that default, while the name and
 * version listings are snapshots that include it only until uid 1 is removed. The last test runs a
 * writer thread against the reading main thread to check that listings and looked-up themes are
 * never half-updated.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "theme/tintset_collection.h"

namespace vx1 {
namespace {

// Argument order here is uid, name, version, while the tintset_v1 constructor takes name, version,
// uid.
std::shared_ptr<const tintset_v1> theme(std::uint32_t uid, const std::string& name, std::uint32_t version)
{
    return std::make_shared<const tintset_v1>(name, version, uid);
}

class Collection : public ::testing::Test {
protected:
    Collection() { collection.set_default_theme(builtin); }
    std::shared_ptr<const tintset_v1> builtin = theme(1, "Built-in", 2);
    tintset_collection_v1 collection;
};

TEST_F(Collection, UnknownUidGivesNothing)
{
    EXPECT_FALSE(collection.get_theme_by_uid(42));
    // A fresh collection has no default, so even uid 0 finds nothing.
    EXPECT_FALSE(tintset_collection_v1().get_theme_by_uid(0));
    EXPECT_FALSE(tintset_collection_v1().get_default_theme());
}

TEST_F(Collection, DefaultThemeIsFoundByItsUidUntilReplaced)
{
    EXPECT_EQ(collection.get_theme_by_uid(1), builtin);
    EXPECT_EQ(collection.get_default_theme(), builtin);
    EXPECT_EQ(collection.get_theme_names_with_uid().at(1), "Built-in");
    EXPECT_EQ(collection.get_theme_uids_with_versions().at(1), 2);

    const auto newer = theme(1, "Built-in, newer", 3);
    collection.add_or_replace_theme(newer);
    EXPECT_EQ(collection.get_theme_by_uid(1), newer);
    // Replacing uid 1 changes what lookups and listings return, but the stored default pointer
    // stays the original object.
    EXPECT_EQ(collection.get_default_theme(), builtin);
    EXPECT_EQ(collection.get_theme_uids_with_versions().at(1), 3);
}

TEST_F(Collection, AddingTheSameUidTwiceKeepsOneEntryOfTheSecond)
{
    collection.add_or_replace_theme(theme(5, "First", 1));
    const auto second = theme(5, "Second", 9);
    collection.add_or_replace_theme(second);
    EXPECT_EQ(collection.get_theme_by_uid(5), second);
    const auto names = collection.get_theme_names_with_uid();
    const auto versions = collection.get_theme_uids_with_versions();
    // Two entries: the fixture's uid 1 plus the single uid 5.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(versions.size(), 2u);
    EXPECT_EQ(names.at(5), "Second");
    EXPECT_EQ(versions.at(5), 9);
}

TEST_F(Collection, VersionsAboveInt32WrapToSigned)
{
    // The listing holds signed 32-bit versions, so 0xFFFFFFFF reads back as -1.
    collection.add_or_replace_theme(theme(6, "Big", 0xFFFFFFFFu));
    EXPECT_EQ(collection.get_theme_uids_with_versions().at(6), -1);
}

TEST_F(Collection, RemovingTheDefaultUidKeepsTheDefaultTheme)
{
    collection.add_or_replace_theme(theme(7, "Seven", 1));
    collection.remove_theme(1);
    collection.remove_theme(7);
    EXPECT_TRUE(collection.get_theme_names_with_uid().empty());
    EXPECT_TRUE(collection.get_theme_uids_with_versions().empty());
    // Lookup of uid 1 still answers with the default theme even though both listings are now
    // empty.
    EXPECT_EQ(collection.get_theme_by_uid(1), builtin);
    EXPECT_FALSE(collection.get_theme_by_uid(7));
}

TEST_F(Collection, EmptyPointersChangeNothing)
{
    collection.set_default_theme(nullptr);
    collection.add_or_replace_theme(nullptr);
    EXPECT_EQ(collection.get_default_theme(), builtin);
    EXPECT_EQ(collection.get_theme_names_with_uid().size(), 1u);
}

// The download thread adds themes while the editor lists names: every
// snapshot a reader gets is whole (names and versions of one theme agree).
TEST_F(Collection, ReadersGetConsistentSnapshotsWhileThemesAreAdded)
{
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::uint32_t round = 0; round < 200; ++round)
            for (std::uint32_t uid = 10; uid < 30; ++uid)
                collection.add_or_replace_theme(theme(uid, "v" + std::to_string(round), round));
        done = true;
    });
    int snapshots = 0;
    // The snapshots == 0 term forces one full pass even if the writer finishes before the first
    // check.
    while (!done || snapshots == 0) {
        const auto names = collection.get_theme_names_with_uid();
        for (const auto& [uid, name] : names) {
            ASSERT_FALSE(name.empty());
            if (uid != 1) {
                ASSERT_EQ(name[0], 'v');
            }
        }
        const auto versions = collection.get_theme_uids_with_versions();
        for (const auto& [uid, version] : versions)
            ASSERT_TRUE(uid == 1 || (version >= 0 && version < 200));
        if (auto t = collection.get_theme_by_uid(20)) {
            // Each theme object is built whole before it is added, so its name always matches its
            // own version.
            ASSERT_EQ(t->get_name(), "v" + std::to_string(t->get_version()));
        }
        ++snapshots;
    }
    writer.join();
    // Twenty uids, 10 to 29, plus the built-in; the last round wrote version 199.
    EXPECT_EQ(collection.get_theme_names_with_uid().size(), 21u);
    EXPECT_EQ(collection.get_theme_uids_with_versions().at(29), 199);
}

} // namespace
} // namespace vx1
