/*
 * Tests handle_lock, which opens a file by a disposition (may open, may create) and an access
 * (none, read, read-write), and later re-opens it with upgrade and downgrade. Open cases check the
 * resulting descriptor flags, the error details on failure and that a failed open leaves the file
 * as it was. Change cases use TraceRecorder to count re-opens and check that upgrade never lowers
 * access and downgrade never raises it. Further tests cover tracing and object counts, reaching
 * the same file after a rename, deletion by another process while the handle is downgraded,
 * descriptor leaks on every path, and the handling of a read-only file for its owner and for
 * somebody else.
 */
#include "ChildProcess.h"
#include "TempDir.h"
#include "TraceRecorder.h"
#include "handle_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using lowlevel_file::file_error;
using lowlevel_file::handle_lock;

namespace {

// Raw-byte helpers for setting up and checking file contents through the path, independent of the
// handle.
void writeFile(const std::filesystem::path &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Seeks to the start first, so the result does not depend on where the handle's offset stands; it
// moves that offset.
std::string readAll(int fd)
{
    std::string content;
    char buffer[256];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<std::size_t>(n));
    return content;
}

enum class Access { None, Read, ReadWrite };

Access accessOf(int fd)
{
    // A descriptor opened with O_PATH allows no reading or writing, which is what a handle without
    // access is expected to hold.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags & O_PATH)
        return Access::None;
    return (flags & O_ACCMODE) == O_RDWR ? Access::ReadWrite : Access::Read;
}

bool closeOnExec(int fd)
{
    return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
}

// Keeps the permission and special bits only; if stat fails, the zeroed struct gives 0.
mode_t modeOf(const std::filesystem::path &path)
{
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// `exists` says whether the file is created before the open, and `mayOpen`/`mayCreate` are passed
// straight to handle_lock.
struct OpenCase {
    const char *name;
    bool exists;
    bool mayOpen;
    bool mayCreate;
    int error; // 0: the open succeeds
};

void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

void PrintTo(Access access, std::ostream *os)
{
    *os << static_cast<int>(access);
}

// Each refused case follows from its flags: opening without create finds no file (ENOENT), and
// creating without open finds one already there (EEXIST).
const OpenCase kOpenCases[] = {
    { "OpenExisting", true, true, false, 0 },
    { "OpenMissing", false, true, false, ENOENT },
    { "OpenOrCreateExisting", true, true, true, 0 },
    { "OpenOrCreateMissing", false, true, true, 0 },
    { "CreateMissing", false, false, true, 0 },
    { "CreateExisting", true, false, true, EEXIST },
};

class HandleLockOpen : public ::testing::TestWithParam<std::tuple<OpenCase, Access>> { };

TEST_P(HandleLockOpen, FollowsDispositionAndAccess)
{
    const auto &[c, access] = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    if (c.exists)
        writeFile(path, "recorded");
    const bool read = access == Access::Read;
    const bool write = access == Access::ReadWrite;

    // A failed open must carry the errno, the call name and the path, and must neither create nor
    // change the file.
    if (c.error) {
        try {
            handle_lock handle(path, c.mayOpen, c.mayCreate, read, write);
            FAIL() << "the open succeeded";
        } catch (const file_error &e) {
            EXPECT_EQ(e.code(), std::error_code(c.error, std::system_category()));
            EXPECT_EQ(std::string(e.what()).rfind("File open failed", 0), 0u) << e.what();
            EXPECT_STREQ(e.call(), "open");
            EXPECT_EQ(e.fileName(), path);
        }
        EXPECT_EQ(std::filesystem::exists(path), c.exists);
        if (c.exists) {
            EXPECT_EQ(readFile(path), "recorded");
        }
        return;
    }

    {
        handle_lock handle(path, c.mayOpen, c.mayCreate, read, write);
        EXPECT_EQ(handle.path(), path);
        // io() is true for read and for read-write access alike.
        EXPECT_EQ(handle.io(), access != Access::None);
        EXPECT_EQ(handle.writable(), write);
        EXPECT_EQ(accessOf(handle.handle()), access);
        // Every descriptor the handle opens is marked close-on-exec.
        EXPECT_TRUE(closeOnExec(handle.handle()));
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // A freshly created file is empty.
    EXPECT_EQ(readFile(path), c.exists ? "recorded" : "");
}

std::string openCaseName(const ::testing::TestParamInfo<std::tuple<OpenCase, Access>> &info)
{
    static const char *const kAccess[] = { "NoAccess", "Read", "ReadWrite" };
    // kAccess follows the enum's order None, Read, ReadWrite, so the cast indexes it directly.
    return std::string(std::get<0>(info.param).name) + kAccess[static_cast<int>(std::get<1>(info.param))];
}

// Six dispositions times three accesses give 18 tests.
INSTANTIATE_TEST_SUITE_P(Dispositions, HandleLockOpen,
    ::testing::Combine(
        ::testing::ValuesIn(kOpenCases), ::testing::Values(Access::None, Access::Read, Access::ReadWrite)),
    openCaseName);

TEST(HandleLock, RefusesBadRequests)
{
    testsupport::TempDir dir;
    // Asking neither to open nor to create is refused as a bad argument rather than as a
    // file_error.
    EXPECT_THROW(handle_lock(dir / "x", false, false, true, false), std::invalid_argument);
    for (bool io : { false, true }) {
        try {
            // A folder is refused with EISDIR whether or not the handle asks for reading.
            handle_lock handle(dir.path(), true, false, io, false);
            FAIL() << "a folder was opened as a file";
        } catch (const file_error &e) {
            EXPECT_EQ(e.code().value(), EISDIR);
        }
    }
}

TEST(HandleLock, OpeningAFifoDoesNotHang)
{
    testsupport::TempDir dir;
    const auto path = dir / "pipe.au";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer; the test finishing shows that the
    // open does not wait.
    handle_lock handle(path, true, false, true, false);
    char c;
    EXPECT_EQ(::read(handle.handle(), &c, 1), 0); // no writer: end of file, blocking mode
}

// `up` chooses upgrade or downgrade, `io` and `write` are its arguments, `to` is the access
// expected afterwards, and `reopen` is the one trace scope expected.
struct ChangeCase {
    const char *name;
    Access from;
    bool up;
    bool io;
    bool write;
    Access to;
    const char *reopen; // the traced re-open, or none
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Upgrade only adds and downgrade only removes: UpReadWriteKeepsIt asks for less and stays
// read-write, DownReadKeepsRead asks for write and stays read. UpReadToReadWrite passes io false
// yet ends read-write, so write brings reading with it.
const ChangeCase kChangeCases[] = {
    { "UpNoneToReadWrite", Access::None, true, true, true, Access::ReadWrite, "handle_lock_exclusive" },
    { "UpNoneToRead", Access::None, true, true, false, Access::Read, "handle_lock_shared" },
    { "UpReadToReadWrite", Access::Read, true, false, true, Access::ReadWrite, "handle_lock_exclusive" },
    { "UpReadKeepsRead", Access::Read, true, true, false, Access::Read, nullptr },
    { "UpReadWriteKeepsIt", Access::ReadWrite, true, true, false, Access::ReadWrite, nullptr },
    { "UpNothingAsked", Access::None, true, false, false, Access::None, nullptr },
    { "DownReadWriteToNone", Access::ReadWrite, false, false, false, Access::None,
        "handle_downgrade_deletable" },
    { "DownReadWriteToRead", Access::ReadWrite, false, true, false, Access::Read,
        "handle_downgrade_readonly" },
    { "DownReadToNone", Access::Read, false, false, true, Access::None, "handle_downgrade_deletable" },
    { "DownReadKeepsRead", Access::Read, false, true, true, Access::Read, nullptr },
    { "DownNoneKeepsNone", Access::None, false, false, false, Access::None, nullptr },
};

class HandleLockChange : public ::testing::TestWithParam<ChangeCase> { };

TEST_P(HandleLockChange, ReachesTheAskedAccess)
{
    const ChangeCase &c = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    writeFile(path, "recorded");
    handle_lock handle(path, true, false, c.from == Access::Read, c.from == Access::ReadWrite);

    lftest::TraceRecorder recorder;
    // The second call finds the request satisfied and does nothing.
    for (int i = 0; i < 2; ++i) {
        if (c.up)
            handle.upgrade(c.io, c.write);
        else
            handle.downgrade(c.io, c.write);
    }
    if (c.reopen) {
        // Two calls with the same request produce at most one re-open.
        EXPECT_EQ(recorder.scopes, std::vector<std::string> { c.reopen });
    } else {
        EXPECT_TRUE(recorder.scopes.empty());
    }

    EXPECT_EQ(accessOf(handle.handle()), c.to);
    EXPECT_EQ(handle.io(), c.to != Access::None);
    EXPECT_EQ(handle.writable(), c.to == Access::ReadWrite);
    EXPECT_TRUE(closeOnExec(handle.handle()));
    if (c.to != Access::None) {
        EXPECT_EQ(readAll(handle.handle()), "recorded");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, HandleLockChange, ::testing::ValuesIn(kChangeCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HandleLock, TracesOpenAndCloseAndCountsItself)
{
    testsupport::TempDir dir;
    lftest::TraceRecorder recorder;
    {
        handle_lock handle(dir / "call.au", true, true, false, false);
        // objectCount counts live objects by type name: one while the handle exists.
        EXPECT_EQ(recorder.objectCount["lowlevel_file::handle_lock"], 1);
    }
    EXPECT_THROW(handle_lock(dir / "missing.au", true, false, false, false), file_error);
    EXPECT_EQ(recorder.objectCount["lowlevel_file::handle_lock"], 0);
    // The failed open is traced as "handle_open" with no matching "handle_close", and leaves the
    // count at 0.
    EXPECT_EQ(recorder.scopes, (std::vector<std::string> { "handle_open", "handle_close", "handle_open" }));
}

TEST(HandleLock, UpgradeReachesTheSameFileAfterARename)
{
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    writeFile(path, "original");
    handle_lock handle(path, true, false, false, false);

    // Another process moves the file away and puts a new one at the old path before the handle is
    // upgraded.
    ASSERT_EQ(lftest::runInChild([&] {
        std::filesystem::rename(path, dir / "renamed.au");
        writeFile(path, "impostor");
        return 0;
    }),
        0);

    // Upgrade re-opens the file the handle already holds, not whatever now stands at its path.
    handle.upgrade(true, false);
    EXPECT_EQ(readAll(handle.handle()), "original");
    handle.upgrade(true, true);
    ASSERT_EQ(::pwrite(handle.handle(), "O", 1, 0), 1);
    // The write through the upgraded handle lands in the renamed file, "original" becoming
    // "Original", while the new file stays untouched.
    EXPECT_EQ(readFile(dir / "renamed.au"), "Original");
    EXPECT_EQ(readFile(path), "impostor");
    // path() still reports the name given at open.
    EXPECT_EQ(handle.path(), path);
}

TEST(HandleLock, DowngradedHandleLetsAnotherProcessDeleteTheFile)
{
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    writeFile(path, "recorded");
    handle_lock handle(path, true, true, true, true);
    // With no access left, the handle must no longer keep another process from deleting the file.
    handle.downgrade(false, false);
    ASSERT_EQ(accessOf(handle.handle()), Access::None);

    EXPECT_EQ(lftest::runInChild([&] { return ::unlink(path.c_str()) == 0 ? 0 : 1; }), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The handle still holds the deleted file and can read it again.
    handle.upgrade(true, false);
    EXPECT_EQ(readAll(handle.handle()), "recorded");
}

TEST(HandleLock, ClosesEveryDescriptorOnEveryPath)
{
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    writeFile(path, "recorded");
    // Counts open descriptors before and after, covering success, re-opens and each kind of failed
    // open.
    const int before = lftest::openDescriptorCount();
    {
        handle_lock handle(path, true, false, false, false);
        handle.upgrade(true, true);
        handle.downgrade(true, false);
        handle.downgrade(false, false);
    }
    EXPECT_THROW(handle_lock(dir / "missing", true, false, false, false), file_error);
    // Create-only on an existing file (EEXIST) and a folder opened for reading (EISDIR) fail after
    // different steps.
    EXPECT_THROW(handle_lock(path, false, true, false, false), file_error);
    EXPECT_THROW(handle_lock(dir.path(), true, false, true, false), file_error);
    {
        handle_lock handle(dir / "new.au", true, true, false, false);
    }
    EXPECT_EQ(lftest::openDescriptorCount(), before);
}

// Root ignores permission bits, so the owner-write-bit step only shows its
// effect for an unprivileged user; run as "nobody" when the tests run as root.
int asUnprivileged(const std::filesystem::path &folder, const std::function<int()> &body)
{
    // Without root, the body runs in this process; as root, it runs in a child as "nobody". The
    // folder is opened up so nobody can reach the file. Groups, gid and uid are dropped in that
    // order, since setgid no longer works once the uid is changed. -2 means there is no such user
    // and 90 means dropping rights failed.
    if (::geteuid() != 0)
        return body();
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return -2;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    ::chmod(folder.c_str(), 0755);
    return lftest::runInChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            return 90;
        return body();
    });
}

// Read permission for everyone and write permission for nobody.
constexpr mode_t kReadOnly = 0444;

TEST(HandleLock, OpenForWritingClearsAndRestoresTheReadOnlyBit)
{
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    writeFile(path, "recorded");
    ASSERT_EQ(::chmod(path.c_str(), kReadOnly), 0);

    // Whoever runs the tests: the bits are the same afterwards.
    {
        // Opening for reading and writing succeeds, and the mode is already back to read-only
        // while the handle is still open.
        handle_lock handle(path, true, true, true, true);
        EXPECT_EQ(::pwrite(handle.handle(), "R", 1, 0), 1);
        EXPECT_EQ(modeOf(path), kReadOnly);
    }
    EXPECT_EQ(modeOf(path), kReadOnly);

    // The step can only change the bits of one's own file.
    const passwd *nobody = ::getpwnam("nobody");
    // As root, the file is handed to nobody so that the unprivileged run owns it and may change
    // its bits.
    if (::geteuid() == 0 && nobody) {
        ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const int result = asUnprivileged(dir.path(), [&] {
        // If a plain read-write open succeeds, permission bits are not enforced and the check
        // would prove nothing.
        if (::open(path.c_str(), O_RDWR | O_CLOEXEC) >= 0)
            return 10; // permissions are not enforced here
        try {
            {
                // Both a direct write open and an upgrade to writing must succeed for the owner;
                // codes 11 to 15 tell which step failed.
                handle_lock handle(path, true, false, false, true);
                if (::pwrite(handle.handle(), "E", 1, 1) != 1)
                    return 11;
                if (modeOf(path) != kReadOnly)
                    return 12;
            }
            {
                handle_lock handle(path, true, false, false, false);
                handle.upgrade(true, true);
                if (::pwrite(handle.handle(), "C", 1, 2) != 1)
                    return 13;
            }
        } catch (const file_error &) {
            return 14;
        }
        return modeOf(path) == kReadOnly ? 0 : 15;
    });
    if (result == -2)
        GTEST_SKIP() << "no unprivileged user to run the check as";
    EXPECT_EQ(result, 0);
    // Each step left its byte: "R" from the first block, "E" and "C" from the unprivileged run.
    EXPECT_EQ(readFile(path), "RECorded");
    EXPECT_EQ(modeOf(path), kReadOnly);
}

TEST(HandleLock, ReadOnlyFileOfSomebodyElseStaysRefused)
{
    testsupport::TempDir dir;
    const auto path = dir / "call.au";
    writeFile(path, "recorded");
    ASSERT_EQ(::chmod(path.c_str(), kReadOnly), 0);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file that belongs to another user";

    // The file belongs to root, so nobody can change its bits; both the open and the re-open of an
    // upgrade must fail with EACCES, each naming its own call.
    const int result = asUnprivileged(dir.path(), [&] {
        try {
            handle_lock handle(path, true, false, false, true);
            return 20;
        } catch (const file_error &e) {
            if (e.code().value() != EACCES || std::string(e.call()) != "open")
                return 21;
        }
        try {
            handle_lock handle(path, true, false, false, false);
            handle.upgrade(true, true);
            return 22;
        } catch (const file_error &e) {
            if (e.code().value() != EACCES || std::string(e.call()) != "reopen")
                return 23;
        }
        return 0;
    });
    if (result == -2)
        GTEST_SKIP() << "no unprivileged user to run the check as";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(modeOf(path), kReadOnly);
    EXPECT_EQ(readFile(path), "recorded");
}

} // namespace
