#include "research/run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace glomeran {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Worker {
    std::vector<Centre> centres;
    CountWorkspace count;
    ThresholdWorkspace thresholds;
};

PassResult computePass(const RunPlan& plan, uint64_t pass, Worker& w)
{
    PassResult result;
    result.pass = pass;
    const Clock::time_point start = Clock::now();
    centresOfPass(plan, pass, w.centres);
    const double throwMs = msSince(start);
    if (plan.thresholds) {
        result.thresholds = findThresholds(w.centres, plan.boundary, w.thresholds);
        result.passMs = msSince(start);
        return result;
    }
    result.rows.reserve(plan.radii.size());
    for (double R : plan.radii) {
        RowResult row;
        row.radius = R;
        const Clock::time_point countStart = Clock::now();
        row.count = countClusters(w.centres, R, plan.boundary, w.count);
        row.countMs = msSince(countStart);
        row.passMs = throwMs + row.countMs;
        if (plan.sizes)
            clusterSizes(w.count, row.sizes);
        result.rows.push_back(std::move(row));
    }
    return result;
}

} // namespace

void centresOfPass(const RunPlan& plan, uint64_t pass, std::vector<Centre>& out)
{
    throwPass(plan.generator, plan.seed, pass, plan.spheres, out);
    if (plan.boundary == Boundary::Periodic)
        wrapIntoUnitCube(out);
}

namespace {

// One thread: each pass computed and delivered in turn.
bool runHere(const RunPlan& plan, const std::function<bool(PassResult&)>& deliver,
             const std::function<void(uint64_t delivered)>& idle)
{
    Worker w;
    for (uint64_t index = 0; index < plan.passes; ++index) {
        PassResult r = computePass(plan, plan.firstPass + index, w);
        if (!deliver(r))
            return false;
        idle(index + 1);
    }
    return true;
}

} // namespace

bool runPasses(const RunPlan& plan, const std::function<bool(PassResult&)>& deliver,
               const std::function<void(uint64_t delivered)>& idle)
{
    const uint64_t total = plan.passes;
    if (plan.jobs <= 1 || total <= 1)
        return runHere(plan, deliver, idle);
    const auto jobs = static_cast<uint64_t>(std::clamp(plan.jobs, 1, MAX_JOBS));
    // Passes finished ahead of the next one to deliver wait in a ring of
    // slots; a worker that would run further ahead waits, so that memory
    // stays bounded when one pass is slow.
    const uint64_t window = 4 * jobs;
    std::vector<std::optional<PassResult>> slots(window);
    std::mutex mutex;
    std::condition_variable ready; // the main thread waits for the next pass
    std::condition_variable space; // workers wait for room in the ring
    uint64_t next = 0;             // the next pass index to hand to a worker
    uint64_t delivered = 0;        // passes given to `deliver`
    bool stop = false;
    std::exception_ptr failure;

    auto work = [&] {
        Worker w;
        while (true) {
            uint64_t index;
            {
                std::unique_lock lock(mutex);
                space.wait(lock, [&] { return stop || next >= total || next < delivered + window; });
                if (stop || next >= total)
                    return;
                index = next++;
            }
            try {
                PassResult r = computePass(plan, plan.firstPass + index, w);
                std::lock_guard lock(mutex);
                slots[index % window] = std::move(r);
                if (index == delivered)
                    ready.notify_one();
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
                ready.notify_one();
                space.notify_all();
                return;
            }
        }
    };

    std::vector<std::thread> threads;
    const uint64_t wanted = std::min(jobs, total);
    threads.reserve(wanted);
    // Where the system allows fewer threads (a limit on processes or on
    // memory for their stacks), the run goes on with those it got.
    try {
        for (uint64_t t = 0; t < wanted; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        if (threads.empty())
            return runHere(plan, deliver, idle);
    }

    bool completed = true;
    std::vector<PassResult> batch;
    while (true) {
        {
            // Every pass that is ready in order, taken at once.
            std::unique_lock lock(mutex);
            ready.wait_for(lock, std::chrono::milliseconds(100),
                           [&] { return stop || delivered >= total || slots[delivered % window].has_value(); });
            if (stop || delivered >= total)
                break;
            for (uint64_t at = delivered; at < total && slots[at % window].has_value(); ++at) {
                batch.push_back(std::move(*slots[at % window]));
                slots[at % window].reset();
            }
        }
        for (PassResult& r : batch) {
            const bool more = deliver(r);
            {
                std::lock_guard lock(mutex);
                ++delivered;
                if (!more)
                    stop = true;
            }
            space.notify_all();
            if (!more) {
                completed = false;
                break;
            }
        }
        batch.clear();
        idle(delivered);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    space.notify_all();
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    return completed;
}

} // namespace glomeran
