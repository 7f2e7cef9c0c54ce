/*
 * Exercises monitorDirectory and monitorWalkedDirectory end to end, once with an empty factory
 * pointer and once with a factory that always builds a polling monitor, plus two tests of how the
 * monitor stops. callbackLog turns the added, removed and written callbacks into "+", "-" and "~"
 * prefixed paths under a mutex and wakes waiters through a condition variable, so the test thread
 * can block until an event arrives from the monitor's thread. Each parameterised test first writes
 * probe files until one is reported. It then checks that reported paths carry the root as given,
 * and finally measures how long dropping the handle takes.
 */
#include "MonitorTestSupport.h"

#include "TempDir.h"
#include "dirMonitorInotify.h"
#include "dirMonitorPoll.h"
#include "monitorDirectory.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace fs = std::filesystem;
using namespace dirmonitor;
using namespace dirmonitor::test;
using namespace std::chrono_literals;

namespace {

/// Collects the callbacks, which come on the monitor's thread.
class callbackLog {
public:
    // Each returned callback captures this, so the log must outlive the monitor that calls it. The
    // tests declare the log before the handle, so the handle is destroyed first.
    std::function<void(const std::string &)> added()
    {
        return [this](const std::string &path) { push("+" + path); };
    }
    std::function<void(const std::string &)> removed()
    {
        return [this](const std::string &path) { push("-" + path); };
    }
    std::function<void(const std::string &)> written()
    {
        return [this](const std::string &path) { push("~" + path); };
    }
    bool waitFor(const std::string &event) { return waitForPrefix(event, 15s); }
    // The predicate is checked under the lock before the first wait and after each wake-up, so an
    // event pushed before the call is found at once. It returns false only when the timeout passes
    // with no event starting with prefix.
    bool waitForPrefix(const std::string &prefix, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] {
            return std::any_of(
                m_events.begin(), m_events.end(), [&](const auto &e) { return e.starts_with(prefix); });
        });
    }
    // Returns a copy taken under the lock, because the monitor thread may still push while the
    // caller reads it.
    std::vector<std::string> events()
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }

private:
    // Notifies after the lock is released so that a woken waiter can take the mutex at once.
    // notify_all wakes every waiter, and each one rechecks its own prefix.
    void push(std::string event)
    {
        {
            std::lock_guard lock(m_lock);
            m_events.push_back(std::move(event));
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// Ignores the path it is given and builds a Monitor of the fixed type, so a test can force one
// implementation whatever the folder is.
template <class Monitor> class fixedFactory : public monitorFactory {
public:
    std::unique_ptr<dirMonitor> operator()(const std::string &) override
    {
        return std::make_unique<Monitor>();
    }
};

struct factoryCase {
    const char *name;
    std::shared_ptr<monitorFactory> (*make)();
};

// Lets gtest print a parameter by its name in test output instead of as raw bytes.
void PrintTo(const factoryCase &c, std::ostream *out)
{
    *out << c.name;
}

// The "Default" case hands over an empty factory pointer, while "Poll" forces dirMonitorPoll for
// every path.
const factoryCase kFactories[] = {
    { "Default", [] { return std::shared_ptr<monitorFactory>(); } },
    { "Poll",
        [] { return std::shared_ptr<monitorFactory>(std::make_shared<fixedFactory<dirMonitorPoll>>()); } },
};

class MonitorDirectoryTest : public ::testing::TestWithParam<factoryCase> { };

TEST_P(MonitorDirectoryTest, CallbacksGetTheRootJoinedWithTheName)
{
    testsupport::TempDir root;
    fs::create_directories(root / "Line02");
    callbackLog log;
    auto handle = monitorDirectory(
        root.path().string(), log.added(), log.removed(), log.written(), GetParam().make());
    // The monitor reports only what changes after it has started; keep creating until it is seen.
    const std::string base = root.path().string();
    // Up to 60 probes at 250 ms each bound the warm-up at about 15 s. Any probe report ends it,
    // not just one for the latest file, because waitForPrefix matches on the "/probe" prefix.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60; ++i) {
            writeFile(root / ("probe" + std::to_string(i)));
            if (log.waitForPrefix("+" + base + "/probe", 250ms))
                return true;
        }
        return false;
    }());

    writeFile(root / "Line02/x.au");
    ASSERT_TRUE(log.waitFor("+" + base + "/Line02/x.au"));
    // The temporary stream is closed at the end of the statement, and this append is the write
    // that the "~" event must follow.
    std::ofstream(root / "Line02/x.au", std::ios::app) << "more";
    ASSERT_TRUE(log.waitFor("~" + base + "/Line02/x.au"));
    fs::remove(root / "Line02/x.au");
    ASSERT_TRUE(log.waitFor("-" + base + "/Line02/x.au"));

    // Once the handle is gone, no further callback may arrive: the write below must leave the
    // event count unchanged after 100 ms.
    EXPECT_LT(timeToDrop(handle), 3s);
    const auto seen = log.events().size();
    writeFile(root / "Line02/after.au");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.events().size(), seen);
}

TEST_P(MonitorDirectoryTest, WalkedMonitorReportsWhatChangesInTheFoldersOfTheWalk)
{
    // Spelled with a trailing slash, as a user may give the root; the walk
    // joins names to it as it is.
    testsupport::TempDir root;
    fs::create_directories(root / "Line02");
    const std::string base = root.path().string() + "/";
    callbackLog log;
    auto watches = monitorWalkedDirectory(base, log.added(), log.removed(), log.written(), GetParam().make());
    // The test hands the root and Line02 to watch itself, as a walk would on entering each folder.
    watches->watch(base);
    watches->watch(base + "Line02");
    // The polling monitor lists the tree itself on its own thread: probe until it has.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60; ++i) {
            writeFile(root / "Line02" / ("probe" + std::to_string(i)));
            // The expected path is base, trailing slash included, joined directly to the name.
            if (log.waitForPrefix("+" + base + "Line02/probe", 250ms))
                return true;
        }
        return false;
    }());
    fs::remove(root / "Line02/probe0");
    ASSERT_TRUE(log.waitFor("-" + base + "Line02/probe0"));
    EXPECT_LT(timeToDrop(watches), 3s);
}

INSTANTIATE_TEST_SUITE_P(Factories, MonitorDirectoryTest, ::testing::ValuesIn(kFactories),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MonitorDirectoryStopTest, DroppingAQuietMonitorReturnsWithinAboutASecond)
{
    testsupport::TempDir root;
    // Starts with null added and removed callbacks and leaves the remaining arguments at their
    // defaults. The sleep lets the monitor reach its wait before the drop is timed.
    auto handle = monitorDirectory(root.path().string(), nullptr, nullptr);
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(timeToDrop(handle), 3s);
}

TEST(MonitorDirectoryStopTest, FolderThatCannotBeWatchedEndsTheThreadQuietly)
{
    testsupport::TempDir root;
    callbackLog log;
    // Forces the inotify monitor onto a missing folder. The thread is expected to end by itself,
    // so the drop must take under 500 ms and no callback may fire.
    auto handle = monitorDirectory((root / "missing").string(), log.added(), log.removed(), nullptr,
        std::make_shared<fixedFactory<dirMonitorInotify>>());
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(timeToDrop(handle), 500ms);
    EXPECT_TRUE(log.events().empty());
}

} // namespace
