// The file layer between users: write-only files, files root replaces for
// their owners, links other users plant in shared folders, and file systems
// that keep no locks. Run as root, the cases switch to unprivileged users in
// child processes; as another user they are skipped.
#include "framework/files/file_lock.h"
#include "framework/files/file_replacement.h"
#include "framework/files/file_system.h"
#include "tests/support/folder_names.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using huedial_test::names_in;

std::string text_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct user {
    uid_t uid = 0;
    gid_t gid = 0;
};

// An account every common system has, or none when it is missing here.
bool find_user(const char* name, user& found)
{
    const passwd* entry = ::getpwnam(name);
    if (!entry)
        return false;
    found = {entry->pw_uid, entry->pw_gid};
    return true;
}

// Runs body as who in a child process killed after ten seconds; returns the
// child's exit status, or 128 + the signal that ended it.
template <typename body_t>
int as_user(const user& who, body_t body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(10);
        if (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0)
            ::_exit(120);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A folder of who's own, under a fresh folder others may pass through.
fs::path folder_of(const huedial_test::temp_folder& base, const std::string& name, const user& who,
                   mode_t mode = 0755)
{
    ::chmod(base.path().c_str(), 0755);
    const fs::path folder = base / name;
    fs::create_directory(folder);
    if (::chown(folder.c_str(), who.uid, who.gid) != 0 || ::chmod(folder.c_str(), mode) != 0)
        throw std::runtime_error("cannot hand " + folder.string() + " over");
    return folder;
}

void put_file(const fs::path& path, const std::string& text, const user& who, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << text;
    if (::chown(path.c_str(), who.uid, who.gid) != 0 || ::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " over");
}

// Fails every lock with one error number, as a file system without locks
// (or a broken one) answers.
int lock_error = 0;
int failing_lock(int, int)
{
    errno = lock_error;
    return -1;
}

class injected_lock_failure {
public:
    explicit injected_lock_failure(int code)
    {
        lock_error = code;
        previous_ = vx1::files::replace_lock_call(&failing_lock);
    }
    ~injected_lock_failure() { vx1::files::replace_lock_call(previous_); }
    injected_lock_failure(const injected_lock_failure&) = delete;
    injected_lock_failure& operator=(const injected_lock_failure&) = delete;

private:
    vx1::files::lock_call previous_;
};

TEST(FileUsers, AUserWritesAFileOnlyTheyMayWriteWithOrWithoutALock)
{
    user nobody;
    if (::geteuid() != 0 || !find_user("nobody", nobody))
        GTEST_SKIP() << "needs root and the nobody account";
    for (const vx1::temporary_lock lock : {vx1::temporary_lock::none, vx1::temporary_lock::held}) {
        SCOPED_TRACE(lock == vx1::temporary_lock::held ? "locked" : "unlocked");
        huedial_test::temp_folder base("huedial-users");
        const fs::path folder = folder_of(base, "out", nobody);
        const fs::path target = folder / "out.png";
        put_file(target, "old", nobody, 0200);
        const int status = as_user(nobody, [&] {
            std::string error;
            if (vx1::write_whole_file(target, "new", 3, error, vx1::special_target::write_through, lock))
                return 0;
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text_of(target), "new");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0200u);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.png"});
    }
}

TEST(FileUsers, AFileSystemWithoutLocksStopsNoWriteAndItsFilesOutliveTheSweep)
{
    // The real locks first: the writer's lock lasts after its stream is
    // closed for the read-back, and the sweep spares the file.
    huedial_test::temp_folder dir("huedial-locks");
    {
        vx1::file_replacement file(dir / "theme.hdx", vx1::special_target::refuse, vx1::temporary_lock::held);
        ASSERT_TRUE(file.write("abc", 3) && file.finish()) << file.error();
        EXPECT_FALSE(vx1::files::remove_if_abandoned(file.writing_path()));
        ASSERT_TRUE(file.commit()) << file.error();
    }
    struct lock_case {
        int code;
        vx1::temporary_lock lock;
        bool written;
    };
    const lock_case cases[] = {
        {ENOLCK, vx1::temporary_lock::held, true},
        {EOPNOTSUPP, vx1::temporary_lock::held, true},
        {EIO, vx1::temporary_lock::held, false},
        {EIO, vx1::temporary_lock::none, true},
    };
    for (const lock_case& c : cases) {
        SCOPED_TRACE(std::strerror(c.code) + std::string(c.lock == vx1::temporary_lock::held ? ", locked" : ""));
        const fs::path target = dir / "theme.hdx";
        std::ofstream(target, std::ios::binary) << "old";
        const injected_lock_failure failing(c.code);
        vx1::file_replacement file(target, vx1::special_target::refuse, c.lock);
        if (!c.written) {
            EXPECT_EQ(file.file(), nullptr);
            EXPECT_EQ(file.error(), "cannot write " + target.string() + ": " + std::strerror(c.code));
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"theme.hdx"});
            EXPECT_EQ(text_of(target), "old");
            continue;
        }
        ASSERT_TRUE(file.write("new", 3) && file.finish()) << file.error();
        // Nothing can tell a live write from a left-over here: it stays.
        EXPECT_FALSE(vx1::files::remove_if_abandoned(file.writing_path()));
        EXPECT_TRUE(fs::exists(file.writing_path()));
        ASSERT_TRUE(file.commit()) << file.error();
        EXPECT_EQ(text_of(target), "new");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"theme.hdx"});
    }
}

TEST(FileUsers, RootReplacingAUsersFileLeavesItTheirs)
{
    user nobody;
    if (::geteuid() != 0 || !find_user("nobody", nobody))
        GTEST_SKIP() << "needs root and the nobody account";
    huedial_test::temp_folder base("huedial-users");
    const fs::path folder = folder_of(base, "out", nobody);
    const fs::path target = folder / "out.png";
    put_file(target, "old", nobody, 0640);

    std::string error;
    ASSERT_TRUE(vx1::write_whole_file(target, "root's", 6, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody.uid);
    EXPECT_EQ(st.st_gid, nobody.gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const int status = as_user(nobody, [&] {
        std::string refused;
        if (vx1::write_whole_file(target, "mine again", 10, refused))
            return 0;
        std::fprintf(stderr, "%s\n", refused.c_str());
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text_of(target), "mine again");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.png"});
}

// The victim is nobody; the other user plants links in folders everyone
// may write to. Only a link of the writer's own or of the folder's owner
// is followed in a sticky one, as Linux does with protected symlinks.
TEST(FileUsers, ALinkAnotherUserPlantedInASharedStickyFolderIsRefused)
{
    user nobody;
    user other;
    if (::geteuid() != 0 || !find_user("nobody", nobody) || !find_user("daemon", other))
        GTEST_SKIP() << "needs root and the nobody and daemon accounts";
    const user root{0, 0};
    struct link_case {
        const char* name;
        const user* folder_owner;
        mode_t folder_mode;
        const user* link_owner;
        bool followed;
    };
    const link_case cases[] = {
        {"another user's link in a sticky shared folder", &root, 01777, &other, false},
        {"the writer's own link there", &root, 01777, &nobody, true},
        {"the folder owner's link there", &other, 01777, &other, true},
        {"another user's link in a shared folder that is not sticky", &root, 0777, &other, true},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.name);
        huedial_test::temp_folder base("huedial-users");
        const fs::path own = folder_of(base, "own", nobody);
        const fs::path victim = own / "picture.png";
        put_file(victim, "mine", nobody, 0644);
        const fs::path shared = folder_of(base, "shared", *c.folder_owner, c.folder_mode);
        const fs::path link = shared / "out.png";
        ASSERT_EQ(as_user(*c.link_owner, [&] { return ::symlink(victim.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);

        const int status = as_user(nobody, [&] {
            std::string error;
            const bool written = vx1::write_whole_file(link, "new", 3, error);
            if (written == c.followed &&
                (written || error == "cannot write " + link.string() + ": " + std::strerror(EACCES)))
                return 0;
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text_of(victim), c.followed ? "new" : "mine");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(names_in(own), std::vector<std::string>{"picture.png"});
        EXPECT_EQ(names_in(shared), std::vector<std::string>{"out.png"});
    }
}

} // namespace

namespace {

// Root writes through a folder name that is a link: in a sticky folder
// everyone may write to, one that another user planted (to the victim's
// folder) is refused wherever the path passes it, as Linux refuses it.
TEST(FileUsers, AFolderLinkAnotherUserPlantedInASharedStickyFolderIsRefused)
{
    user nobody;
    user other;
    if (::geteuid() != 0 || !find_user("nobody", nobody) || !find_user("daemon", other))
        GTEST_SKIP() << "needs root and the nobody and daemon accounts";
    const user root{0, 0};
    struct link_case {
        const char* name;
        mode_t folder_mode;
        const user* link_owner;
        const char* link;    // planted as shared/d
        const char* output;  // the path written, from the base folder
        const char* written; // the file it reaches, from the base folder
        bool followed;
    };
    const link_case cases[] = {
        {"another user's link", 01777, &other, "victim", "shared/d/x.png", "victim/x.png", false},
        {"another user's relative link", 01777, &other, "../victim", "shared/d/x.png", "victim/x.png", false},
        {"another user's link, then ..", 01777, &other, "victim/inner", "shared/d/../x.png", "victim/x.png", false},
        {"the writer's link to another user's link", 01777, &other, "victim", "mine/d/x.png", "victim/x.png", false},
        {"another user's link behind a link at the last name", 01777, &other, "victim", "mine/out.png",
         "victim/x.png", false},
        {"the writer's own link, the folder owner's", 01777, &root, "victim", "shared/d/x.png", "victim/x.png",
         true},
        {"another user's link in a folder that is not sticky", 0777, &other, "victim", "shared/d/x.png",
         "victim/x.png", true},
        {"the writer's link to the folder owner's link", 01777, &root, "victim", "mine/d/x.png", "victim/x.png",
         true},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.name);
        huedial_test::temp_folder base("huedial-users");
        const fs::path victim = folder_of(base, "victim", nobody);
        fs::create_directory(victim / "inner");
        const fs::path shared = folder_of(base, "shared", root, c.folder_mode);
        const fs::path link = shared / "d";
        const fs::path link_target = fs::path(c.link).is_absolute() || std::string(c.link).starts_with("..")
                                         ? fs::path(c.link)
                                         : base / c.link;
        ASSERT_EQ(as_user(*c.link_owner, [&] { return ::symlink(link_target.c_str(), link.c_str()) == 0 ? 0 : 1; }),
                  0);
        // The writer's own links, in a folder of its own.
        const fs::path mine = folder_of(base, "mine", root);
        fs::create_directory_symlink("../shared/d", mine / "d");
        fs::create_symlink("d/x.png", mine / "out.png");

        const fs::path output = base / c.output;
        std::string error;
        const bool written = vx1::write_whole_file(output, "new", 3, error);
        EXPECT_EQ(written, c.followed) << error;
        if (!c.followed) {
            EXPECT_EQ(error, "cannot write " + output.string() + ": " + std::strerror(EACCES));
        }
        EXPECT_EQ(fs::exists(base / c.written), c.followed);
        EXPECT_EQ(names_in(shared), std::vector<std::string>{"d"});
        EXPECT_EQ(vx1::file_replacement::refusal(output).empty(), c.followed);
    }
}

// Refuses every change of owner, as NFS with root squashed and some FUSE
// mounts refuse root.
int refused_owner_change(int, uid_t, gid_t)
{
    errno = EPERM;
    return -1;
}

class injected_owner_refusal {
public:
    injected_owner_refusal() : previous_(vx1::files::replace_owner_call(&refused_owner_change)) {}
    ~injected_owner_refusal() { vx1::files::replace_owner_call(previous_); }
    injected_owner_refusal(const injected_owner_refusal&) = delete;
    injected_owner_refusal& operator=(const injected_owner_refusal&) = delete;

private:
    vx1::files::owner_call previous_;
};

// A program that runs as its owner's user or group keeps that power only
// with its owner and group: root, when the file system refuses it the
// change of owner, writes the new file as its own without its set-id bits.
TEST(FileUsers, SetIdBitsAreKeptOnlyWithTheOwnerAndGroup)
{
    user nobody;
    if (::geteuid() != 0 || !find_user("nobody", nobody))
        GTEST_SKIP() << "needs root and the nobody account";
    const user root{0, 0};
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the change of owner refused" : "the owner kept");
        huedial_test::temp_folder base("huedial-users");
        const fs::path folder = folder_of(base, "out", root);
        const fs::path target = folder / "tool";
        put_file(target, "old", nobody, 06755);
        std::string error;
        bool written = false;
        if (refused) {
            const injected_owner_refusal refusal;
            written = vx1::write_whole_file(target, "new", 3, error);
        } else {
            written = vx1::write_whole_file(target, "new", 3, error);
        }
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(text_of(target), "new");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, refused ? root.uid : nobody.uid);
        EXPECT_EQ(st.st_gid, refused ? root.gid : nobody.gid);
        EXPECT_EQ(st.st_mode & 07777, refused ? 0755u : 06755u);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"tool"});
    }
}

} // namespace
