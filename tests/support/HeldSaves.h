#pragma once

#include "services/VaultFileWriter.h"

#include <QTest>
#include <condition_variable>
#include <mutex>

// A slow disk: every save of the vault's writer stops at one step until released, and the
// steps reached are counted, reads that wait for saves under way included. One at a time.
class HeldSaves {
public:
    using Step = VaultFileWriter::Step;

    explicit HeldSaves(Step holdAt) {
        {
            std::lock_guard lock(_mutex);
            _holdAt = holdAt;
            _holding = true;
            _held = 0;
            _passes = 0;
            _readWaits = 0;
        }
        VaultFileWriter::SetStepHook(&Reached);
    }
    ~HeldSaves() {
        Release();
        VaultFileWriter::SetStepHook(nullptr);
    }
    HeldSaves(const HeldSaves&) = delete;
    HeldSaves& operator=(const HeldSaves&) = delete;

    // Runs the event loop until `count` saves have stopped at the step.
    bool WaitUntilHeld(int count, int timeoutMs = 20000) {
        return QTest::qWaitFor([count] { return Count(_held) >= count; }, timeoutMs);
    }
    // Runs the event loop until reads of the file have begun to wait for saves under way
    // `count` times.
    bool WaitUntilReadsWait(int count = 1, int timeoutMs = 20000) {
        return QTest::qWaitFor([count] { return Count(_readWaits) >= count; }, timeoutMs);
    }
    // Lets one save go on, the first held or the next to come.
    void ReleaseOne() {
        {
            std::lock_guard lock(_mutex);
            ++_passes;
        }
        _released.notify_all();
    }
    // Lets every held save, and every later one, go on.
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _holding = false;
        }
        _released.notify_all();
    }

private:
    static int Count(const int& counter) {
        std::lock_guard lock(_mutex);
        return counter;
    }

    static void Reached(Step step) {
        std::unique_lock lock(_mutex);
        if (step == Step::ReadWaits) {
            ++_readWaits;
            return;
        }
        if (step != _holdAt || !_holding) {
            return;
        }
        ++_held;
        _released.wait(lock, [] { return !_holding || _passes > 0; });
        if (_holding) {
            --_passes;
        }
    }

    static inline std::mutex _mutex;
    static inline std::condition_variable _released;
    static inline Step _holdAt = Step::Written;
    static inline bool _holding = false;
    static inline int _held = 0;
    static inline int _passes = 0;
    static inline int _readWaits = 0;
};
