#pragma once
// Builds values for the numbers first, first + 1, ... on a thread of its own, a few ahead of
// the one the caller takes, so that building the next values and using the current one run
// side by side. The caller takes them in increasing order and may skip some; values skipped
// are dropped. Leaving (or destroying the builder) stops the thread after the value it is
// building.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <QtGlobal>

namespace drellow {

template <typename Value>
class AheadBuilder {
public:
    // build(n) runs on the builder's thread for n = first .. end - 1, at most `ahead` values
    // before the one taken last; it must not throw (keep a failure in the value).
    AheadBuilder(qsizetype first, qsizetype end, qsizetype ahead, std::function<Value(qsizetype)> build)
        : next_(first), taken_(first), end_(end), ahead_(std::max<qsizetype>(1, ahead)), build_(std::move(build))
    {
        if (first < end)
            thread_ = std::thread([this] { run(); });
    }

    ~AheadBuilder()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    AheadBuilder(const AheadBuilder &) = delete;
    AheadBuilder &operator=(const AheadBuilder &) = delete;

    // The value for n, waiting for it if need be; nothing when n is not (or no longer) to be
    // built: outside the range, or before a number taken already.
    std::optional<Value> take(qsizetype n)
    {
        std::unique_lock lock(mutex_);
        taken_ = std::max(taken_, n);
        changed_.notify_all();
        for (;;) {
            while (!ready_.empty() && ready_.front().first < n)
                ready_.pop_front();
            if (!ready_.empty()) {
                if (ready_.front().first != n)
                    return std::nullopt;
                Value value = std::move(ready_.front().second);
                ready_.pop_front();
                return value;
            }
            if (n >= end_ || next_ > n)
                return std::nullopt;   // out of range, or built and dropped
            changed_.wait(lock);
        }
    }

private:
    void run()
    {
        for (;;) {
            qsizetype n = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || next_ >= end_ || next_ < taken_ + ahead_; });
                if (stopping_ || next_ >= end_)
                    return;
                // Numbers the caller has passed already are not built.
                next_ = std::max(next_, taken_);
                n = next_;
            }
            Value value = build_(n);
            {
                std::lock_guard lock(mutex_);
                ready_.emplace_back(n, std::move(value));
                ++next_;
            }
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<qsizetype, Value>> ready_;
    qsizetype next_;          // the number built next; all before it are built or skipped
    qsizetype taken_;         // the highest number asked for
    const qsizetype end_;
    const qsizetype ahead_;
    bool stopping_ = false;
    std::function<Value(qsizetype)> build_;
    std::thread thread_;
};

} // namespace drellow
