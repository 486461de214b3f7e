#pragma once
// A batch of independent checks run on every core, the outcomes in the
// jobs' order: how the seal's verifier keeps a ten-year log near the disk's
// pace.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

template <typename Job, typename Check>
auto OnEveryCore(const std::vector<Job>& jobs, Check check)
{
    std::vector<decltype(check(jobs.front()))> outcomes(jobs.size());
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            outcomes[i] = check(jobs[i]);
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < workers && t < jobs.size(); ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return outcomes;
}
