/*
 * Tests the directory enumerator in two ways. enumerateFolders is called directly, and
 * enumerateDirectory walks on its own thread until its handle is dropped. recordingVisitor takes
 * the calls under a mutex and a condition variable, so the test thread can wait for the first
 * batch or the end and read what was reported. The tests cover batch sizes of 128, an empty or
 * missing root, path spelling, which entry types are reported, breadth-first order, skipped
 * folders, and stopping without visitEnd when the handle is dropped.
 */
#include "MonitorTestSupport.h"

#include "TempDir.h"
#include "enumerateDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace dirmonitor;
using namespace dirmonitor::test;
using namespace std::chrono_literals;

namespace {

/// Records what the enumerator reports; safe to read from the test thread.
class recordingVisitor : public directoryVisitor {
public:
    // Folders listed here make visitDirectory return false, which the walk treats as "do not
    // enter".
    std::set<std::string> skipped;
    // How long visitFiles sleeps after each batch, so a test can keep the walk busy.
    std::chrono::milliseconds pauseInBatch { 0 };

    // Copies the batch and notifies under the lock. It sleeps only after releasing the lock, so
    // the test thread can read while the walker is paused.
    void visitFiles(std::shared_ptr<pathList> files) override
    {
        {
            std::lock_guard lock(m_lock);
            m_batches.push_back(*files);
        }
        m_changed.notify_all();
        std::this_thread::sleep_for(pauseInBatch);
    }
    // Records each folder offered, whether or not it is entered.
    bool visitDirectory(const std::string &path) override
    {
        std::lock_guard lock(m_lock);
        m_folders.push_back(path);
        return !skipped.count(path);
    }
    // Counts ends, so a test can see that visitEnd came exactly once or never.
    void visitEnd() override
    {
        {
            std::lock_guard lock(m_lock);
            ++m_ends;
        }
        m_changed.notify_all();
    }

    bool waitForEnd()
    {
        return waitFor([&] { return m_ends > 0; });
    }
    bool waitForBatch()
    {
        return waitFor([&] { return !m_batches.empty(); });
    }

    std::vector<std::size_t> batchSizes()
    {
        std::lock_guard lock(m_lock);
        std::vector<std::size_t> sizes;
        for (const auto &batch : m_batches)
            sizes.push_back(batch.size());
        return sizes;
    }
    std::vector<std::string> files()
    {
        std::lock_guard lock(m_lock);
        std::vector<std::string> all;
        for (const auto &batch : m_batches)
            all.insert(all.end(), batch.begin(), batch.end());
        std::sort(all.begin(), all.end());
        return all;
    }
    std::vector<std::string> folders()
    {
        std::lock_guard lock(m_lock);
        return m_folders;
    }
    int ends()
    {
        std::lock_guard lock(m_lock);
        return m_ends;
    }

private:
    // Waits at most 15 s and returns false on timeout, so a hung walk fails the ASSERT instead of
    // blocking the test.
    bool waitFor(const std::function<bool()> &done)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 15s, done);
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<pathList> m_batches;
    std::vector<std::string> m_folders;
    int m_ends = 0;
};

// Runs a walk of one root on the calling thread; it returns after the walk has finished.
void walk(const fs::path &root, recordingVisitor &visitor)
{
    enumerateFolders({ root }, visitor);
}

TEST(EnumeratorTest, FilesComeInBatchesOf128AndTheRestLast)
{
    testsupport::TempDir root;
    for (int i = 0; i < 300; ++i)
        writeFile(root / ("f" + std::to_string(i) + ".au"));
    recordingVisitor visitor;
    walk(root.path(), visitor);
    // 300 files come as two full batches of 128 and a last batch of 44.
    EXPECT_EQ(visitor.batchSizes(), (std::vector<std::size_t> { 128, 128, 44 }));
    const auto files = visitor.files();
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), 300u);
    EXPECT_EQ(visitor.ends(), 1);
}

TEST(EnumeratorTest, EmptyOrMissingRootGivesOneEmptyBatchThenTheEnd)
{
    testsupport::TempDir root;
    for (const fs::path &path : { root.path(), root / "missing" }) {
        recordingVisitor visitor;
        walk(path, visitor);
        // Even a missing root is offered to visitDirectory and gives one empty batch before the
        // end.
        EXPECT_EQ(visitor.folders(), std::vector<std::string> { path.string() });
        EXPECT_EQ(visitor.batchSizes(), std::vector<std::size_t> { 0 });
        EXPECT_EQ(visitor.ends(), 1);
    }
}

TEST(EnumeratorTest, PathsKeepTheirSpellingAndOnlyFilesAreReported)
{
    testsupport::TempDir root;
    fs::create_directories(root / "Line01/Sub Folder");
    writeFile(root / "Line01/a.Au");
    writeFile(root / "Line01/Sub Folder/B.au");
    fs::create_symlink(root / "Line01/a.Au", root / "link.au");
    fs::create_directory_symlink(root / "Line01", root / "LoopLink");
    ::mkfifo((root / "pipe").c_str(), 0600);

    recordingVisitor visitor;
    // The root is given with a trailing slash. Folder paths keep that spelling, while file paths
    // under it have no doubled slash.
    walk(root.path().string() + "/", visitor);
    const std::string base = root.path().string();
    // The symlink to a file is reported as a file. The directory symlink LoopLink is not entered,
    // and the FIFO is not reported.
    EXPECT_EQ(visitor.files(),
        (std::vector<std::string> {
            base + "/Line01/Sub Folder/B.au", base + "/Line01/a.Au", base + "/link.au" }));
    EXPECT_EQ(visitor.folders(),
        (std::vector<std::string> { base + "/", base + "/Line01", base + "/Line01/Sub Folder" }));
}

TEST(EnumeratorTest, WalkIsBreadthFirstAndSkippedFoldersAreNotEntered)
{
    testsupport::TempDir root;
    const std::string base = root.path().string();
    fs::create_directories(root / "A/A1/A2");
    fs::create_directories(root / "B/B1");
    fs::create_directories(root / "C");
    writeFile(root / "A/A1/deep.au");
    writeFile(root / "B/b.au");
    writeFile(root / "C/c.au");

    recordingVisitor visitor;
    visitor.skipped = { base + "/A", base + "/C" };
    walk(root.path(), visitor);

    const auto folders = visitor.folders();
    ASSERT_EQ(folders.size(), 5u);
    // The root comes first and its three children next in any order; B1 comes only after all of
    // them. A1 and A2 never appear because A is skipped.
    EXPECT_EQ(folders[0], base);
    EXPECT_EQ(std::set<std::string>(folders.begin() + 1, folders.begin() + 4),
        (std::set<std::string> { base + "/A", base + "/B", base + "/C" }));
    EXPECT_EQ(folders[4], base + "/B/B1");
    EXPECT_EQ(visitor.files(), std::vector<std::string> { base + "/B/b.au" });
}

TEST(EnumerateDirectoryTest, ActorWalksAndEndsByItself)
{
    testsupport::TempDir root;
    fs::create_directories(root / "Line01");
    writeFile(root / "Line01/a.au");
    auto visitor = std::make_shared<recordingVisitor>();
    auto handle = enumerateDirectory(root.path().string(), visitor);
    ASSERT_TRUE(visitor->waitForEnd());
    EXPECT_EQ(visitor->files(), std::vector<std::string> { (root / "Line01/a.au").string() });
    // Dropping the handle after the walk has ended must not send a second visitEnd.
    handle.reset();
    EXPECT_EQ(visitor->ends(), 1);
}

TEST(EnumerateDirectoryTest, DroppingTheHandleStopsTheWalkWithoutEnd)
{
    testsupport::TempDir root;
    for (int i = 0; i < 1000; ++i)
        writeFile(root / ("f" + std::to_string(i)));
    auto visitor = std::make_shared<recordingVisitor>();
    // Long enough that the walk cannot end before the handle is dropped.
    visitor->pauseInBatch = 1s;
    auto handle = enumerateDirectory(root.path().string(), visitor);
    // With the walker pausing 1 s after each batch, dropping the handle must stop it before it
    // reaches all 1000 files or calls visitEnd.
    ASSERT_TRUE(visitor->waitForBatch());
    handle.reset();
    EXPECT_EQ(visitor->ends(), 0);
    EXPECT_LT(visitor->files().size(), 1000u);
}

} // namespace
