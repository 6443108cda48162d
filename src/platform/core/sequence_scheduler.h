// sequence_scheduler.h — runs the timed sequences of every component. Entries live in a pool
// (index + generation, so a handle to a finished sequence reads as not running), and each wait
// list is a pair of vectors swapped every frame, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/sequence.h"

namespace engine {

class Component;

class SequenceScheduler {
public:
    ~SequenceScheduler();
    SequenceHandle Start(Component& owner, Sequence sequence, uint64_t frame, double time);
    void Stop(SequenceHandle handle);
    void StopAll(Component& owner);
    bool IsRunning(SequenceHandle handle) const;

    // Frame step 7: sequences waiting for a later frame or for elapsed seconds.
    void ResumeTimed(uint64_t frame, double time);
    // Frame step 12: sequences waiting for the end of the frame.
    void ResumeEndOfFrame(uint64_t frame, double time);

    size_t runningCount() const { return running_; }

private:
    struct Entry {
        Sequence::Handle root;
        Sequence::Handle current;  // innermost nested sequence
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool used = false;
        bool executing = false;
        bool stopRequested = false;
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;
        uint64_t suspendedFrame = 0;
    };
    // Runs the entry until it suspends or ends; returns false when it is gone.
    bool Run(uint32_t index, uint64_t frame, double time);
    void Release(uint32_t index);
    void Schedule(uint32_t index);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    // Wait lists hold the generation too, so a slot reused after a stop is not resumed twice.
    struct Waiting {
        uint32_t index;
        uint32_t generation;
    };
    std::vector<Waiting> timed_, timedScratch_;
    std::vector<Waiting> endOfFrame_, endOfFrameScratch_;
    size_t running_ = 0;
};

}  // namespace engine
