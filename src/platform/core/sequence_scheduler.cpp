/*
 * Drives coroutines that belong to components, resuming each one when its wait falls due. Start
 * takes a slot from the pool and runs the first step at once. Run resumes the innermost coroutine
 * until the chain suspends or ends, and Schedule files a suspended one in one of two wait lists.
 * The world calls ResumeTimed and, later in the frame, ResumeEndOfFrame, which walk those lists
 * and hand due entries back to Run. Endings and stops go through Release, which destroys the
 * coroutines and frees the slot.
 */
#include "platform/core/sequence_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

bool SequenceHandle::IsRunning() const {
    World* w = World::CurrentOrNull();
    return w && w->sequences().IsRunning(*this);
}

SequenceScheduler::~SequenceScheduler() {
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].used) Release(i);
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence, uint64_t frame,
                                        double time) {
    Sequence::Handle h = sequence.Release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.root = e.current = h;
    e.owner = &owner;
    e.used = true;
    e.executing = false;
    e.stopRequested = false;
    e.wait = WaitKind::None;
    ++running_;
    // Listed before the first step runs: that step may end the sequence, and Release then looks
    // the index up here.
    owner.sequences_.push_back(index);
    // Built before Run, which can free the slot and raise its generation, or grow the pool and
    // leave `e` dangling.
    SequenceHandle handle{index, e.generation};
    if (Run(index, frame, time)) Schedule(index);
    return handle;
}

bool SequenceScheduler::Run(uint32_t index, uint64_t frame, double time) {
    for (;;) {
        Entry& e = entries_[index];
        Sequence::Handle h = e.current;
        e.executing = true;
        h.resume();
        Entry& after = entries_[index];  // the pool may have grown while it ran
        // Cleared before any Release below, since Release on an executing entry only sets
        // stopRequested and frees nothing.
        after.executing = false;
        auto& p = h.promise();
        // An error in a nested sequence ends the whole chain: the sequences awaiting it are
        // destroyed, not resumed.
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& ex) {
                Log::Error(std::string("sequence failed: ") + ex.what());
            } catch (...) {
                Log::Error("sequence failed");
            }
            Release(index);
            return false;
        }
        if (after.stopRequested) {
            Release(index);
            return false;
        }
        if (h.done()) {
            Sequence::Handle parent = p.parent;
            if (!parent) {
                Release(index);
                return false;
            }
            h.destroy();
            parent.promise().nested = {};
            after.current = parent;
            continue;  // the awaiting sequence goes on at once
        }
        if (p.wait == WaitKind::Nested) {
            after.current = p.nested;
            continue;  // a nested sequence runs its first step at once too
        }
        after.wait = p.wait;
        after.suspendedFrame = frame;
        // Counted from the time passed in, so a wait of 0.5 s begun at 2.0 falls due at 2.5.
        after.resumeAt = time + (p.wait == WaitKind::Seconds ? p.seconds : 0.0);
        return true;
    }
}

void SequenceScheduler::Schedule(uint32_t index) {
    const Entry& e = entries_[index];
    if (e.wait == WaitKind::EndOfFrame)
        endOfFrame_.push_back({index, e.generation});
    else
        timed_.push_back({index, e.generation});
}

void SequenceScheduler::Release(uint32_t index) {
    Entry& e = entries_[index];
    if (!e.used) return;
    if (e.executing) {  // stopped from inside itself: finish when it suspends
        e.stopRequested = true;
        return;
    }
    // Destroy the nested chain from the innermost sequence out.
    Sequence::Handle h = e.current;
    while (h) {
        Sequence::Handle parent = h.promise().parent;
        h.destroy();
        h = parent;
    }
    if (e.owner) {
        auto& list = e.owner->sequences_;
        auto it = std::find(list.begin(), list.end(), index);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    }
    // The raised generation makes old handles and wait records stale: once slot 3 goes from
    // generation 4 to 5, a record {3, 4} is skipped.
    e = Entry{.generation = e.generation + 1};
    free_.push_back(index);
    --running_;
}

void SequenceScheduler::Stop(SequenceHandle handle) {
    if (IsRunning(handle)) Release(handle.index);
}

void SequenceScheduler::StopAll(Component& owner) {
    // Copy: Release edits the owner's list.
    while (!owner.sequences_.empty()) {
        uint32_t index = owner.sequences_.back();
        Entry& e = entries_[index];
        // Release would leave an executing entry in the list and this loop would not end, so it is
        // taken off here and freed when its step returns to Run.
        if (e.executing) {
            e.stopRequested = true;
            e.owner = nullptr;
            owner.sequences_.pop_back();
            continue;
        }
        Release(index);
    }
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
    if (handle.index >= entries_.size()) return false;
    const Entry& e = entries_[handle.index];
    // A sequence asked to stop counts as ended even while its current step is still running.
    return e.used && e.generation == handle.generation && !e.stopRequested;
}

void SequenceScheduler::ResumeTimed(uint64_t frame, double time) {
    // Walks the swapped-out list, because Schedule pushes onto timed_ while sequences run.
    timedScratch_.swap(timed_);
    timed_.clear();
    for (Waiting w : timedScratch_) {
        uint32_t index = w.index;
        Entry& e = entries_[index];
        if (!e.used || e.generation != w.generation || e.stopRequested) continue;
        if (e.wait != WaitKind::Seconds && e.wait != WaitKind::NextFrame) continue;
        // A wait does not end in the frame it began, so even one of 0 seconds lasts until the next
        // frame.
        bool due = e.suspendedFrame < frame &&
                   (e.wait == WaitKind::NextFrame || time + TimeState::kDueSlack >= e.resumeAt);
        if (!due) {
            timed_.push_back(w);
            continue;
        }
        if (Run(index, frame, time)) Schedule(index);
    }
    timedScratch_.clear();
}

void SequenceScheduler::ResumeEndOfFrame(uint64_t frame, double time) {
    endOfFrameScratch_.swap(endOfFrame_);
    endOfFrame_.clear();
    // suspendedFrame is not checked here: a wait begun earlier in this frame ends with this same
    // frame.
    for (Waiting w : endOfFrameScratch_) {
        uint32_t index = w.index;
        Entry& e = entries_[index];
        if (!e.used || e.generation != w.generation || e.stopRequested ||
            e.wait != WaitKind::EndOfFrame)
            continue;
        // Waits that begin during this step belong to the next frame; Run records them in
        // endOfFrame_, which is not the list being walked.
        if (Run(index, frame, time)) Schedule(index);
    }
    endOfFrameScratch_.clear();
}

}  // namespace engine
