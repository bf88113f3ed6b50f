#pragma once
// Small scopes that put one platform seam into a known state for a test and
// restore it afterwards.
#include "platform/Clock.h"
#include "platform/Modal.h"
#include "platform/ShellOpener.h"
#include "platform/Timers.h"

#include <QList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

namespace qptest {

// Gives a global a value for the scope and puts the old value back at its
// end, also when an assertion ends the test early. The one way a test changes
// a global that no TempProgramFolder looks after:
//   GlobalScope<QString> mode{DateInput, "2026-03-01 10:00"};  // a variable
//   GlobalScope dialogs{DialogStrings};  // an array, all of it kept
//   GlobalScope<LetterWindows> joins{setLetterWindows, windows};  // one the
//       program keeps behind a setter: set now, set back to `restored` (by
//       default the empty value) at the end
template <typename T> class GlobalScope {
public:
    explicit GlobalScope(T& global)
        : m_restore([&global, old = global]() mutable { global = std::move(old); })
    {
    }
    GlobalScope(T& global, T value)
        : GlobalScope(global)
    {
        global = std::move(value);
    }
    GlobalScope(const std::function<void(const T&)>& set, const T& value, T restored = T{})
        : m_restore([set, restored = std::move(restored)] { set(restored); })
    {
        set(value);
    }
    ~GlobalScope() { m_restore(); }
    GlobalScope(const GlobalScope&) = delete;
    GlobalScope& operator=(const GlobalScope&) = delete;

private:
    std::function<void()> m_restore;
};

// The same for an array (the dialogs' slots DialogStrings[10], ...).
template <typename T, std::size_t N> class GlobalScope<T[N]> {
public:
    explicit GlobalScope(T (&global)[N])
        : m_global(global)
    {
        std::copy(std::begin(global), std::end(global), m_old.begin());
    }
    ~GlobalScope() { std::copy(m_old.begin(), m_old.end(), std::begin(m_global)); }
    GlobalScope(const GlobalScope&) = delete;
    GlobalScope& operator=(const GlobalScope&) = delete;

private:
    T (&m_global)[N];
    std::array<T, N> m_old;
};

// Fixes the clock while it lives.
class FakeClock {
public:
    explicit FakeClock(const QDateTime& when) { platform::setFakeNow(when); }
    ~FakeClock() { platform::clearFakeNow(); }
    void advance(qint64 ms) { platform::advanceFakeNow(ms); }
};

// Runs program time faster (e.g. 0.001: a 30-second wait takes 30 ms).
class TimeScale {
public:
    explicit TimeScale(double scale)
        : m_old(platform::timeScale())
    {
        platform::setTimeScale(scale);
    }
    ~TimeScale() { platform::setTimeScale(m_old); }

private:
    double m_old;
};

// Serves events until `done` holds, for at most `realMs` of wall-clock time
// whatever the time scale. The test checks the condition; the bound only ends
// a wait for something that never comes, so it is long enough for a busy
// machine (under a TimeScale, platform::waitUntil's bound shrinks with the
// program's timers and a loaded machine can miss it).
inline bool waitFor(const std::function<bool()>& done, int realMs = 30000)
{
    const double programMs = realMs / platform::timeScale();
    return platform::waitUntil(done, programMs > 2147483647.0 ? 2147483647 : int(programMs));
}

// Hands every modal window to `hook` instead of running its event loop.
class ModalHookScope {
public:
    explicit ModalHookScope(platform::ModalHook hook)
        : m_old(platform::setModalHook(std::move(hook)))
    {
    }
    ~ModalHookScope() { platform::setModalHook(std::move(m_old)); }

private:
    platform::ModalHook m_old;
};

// Records the addresses that would be opened in the browser.
class RecordingLauncher : public platform::UrlLauncher {
public:
    RecordingLauncher() { platform::setUrlLauncher(this); }
    ~RecordingLauncher() override { platform::setUrlLauncher(nullptr); }
    bool launch(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace qptest
