#pragma once
// Builds values for the numbers first, first + 1, ... on threads of their own, a few ahead of
// the one the caller takes, so that building the next values and using the current one run
// side by side. The caller takes them in increasing order and may skip some; values skipped
// are dropped. Leaving (or destroying the builder) stops the threads after the values they
// are building.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>
#include <QThread>
#include <QtGlobal>

namespace drellow {

// Threads for work spread over the processors: one a processor, at most eight (more gain
// little against what the document's thread does in order, and cost memory).
inline int processorThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

template <typename Value>
class AheadBuilder {
public:
    // build(n) runs on one of `threads` threads for n = first .. end - 1, never more than
    // `ahead` numbers past the one taken last; it must not throw (keep a failure in the value).
    AheadBuilder(qsizetype first, qsizetype end, qsizetype ahead, int threads, std::function<Value(qsizetype)> build)
        : next_(first), taken_(first), end_(end), ahead_(std::max<qsizetype>(1, ahead)), build_(std::move(build))
    {
        const int count = first < end ? std::max(1, threads) : 0;
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] { run(); });
    }

    ~AheadBuilder()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread &thread : threads_)
            thread.join();
    }

    AheadBuilder(const AheadBuilder &) = delete;
    AheadBuilder &operator=(const AheadBuilder &) = delete;

    // The value for n, waiting for it if need be; nothing when n is not (or no longer) to be
    // built: outside the range, or before a number taken already.
    std::optional<Value> take(qsizetype n)
    {
        std::unique_lock lock(mutex_);
        if (n < taken_)
            return std::nullopt;
        taken_ = n;
        ready_.erase(ready_.begin(), ready_.lower_bound(n));
        changed_.notify_all();
        for (;;) {
            if (const auto it = ready_.find(n); it != ready_.end()) {
                Value value = std::move(it->second);
                ready_.erase(it);
                taken_ = n + 1;   // n cannot be had twice
                changed_.notify_all();
                return value;
            }
            if (n >= end_ || (n < next_ && !building_.count(n)))
                return std::nullopt;   // out of range, or skipped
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
                if (next_ >= end_)
                    return;
                n = next_++;
                building_.insert(n);
            }
            Value value = build_(n);
            {
                std::lock_guard lock(mutex_);
                building_.erase(n);
                if (n >= taken_)
                    ready_.emplace(n, std::move(value));
            }
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<qsizetype, Value> ready_;
    std::set<qsizetype> building_;
    qsizetype next_;          // the number claimed next; all before it are claimed or skipped
    qsizetype taken_;         // numbers below it are not wanted any more
    const qsizetype end_;
    const qsizetype ahead_;
    bool stopping_ = false;
    std::function<Value(qsizetype)> build_;
    std::vector<std::thread> threads_;
};

} // namespace drellow
