// Work shared by the cores: one function run at once by the calling thread and by helper
// threads, each taking the next part of the job until none is left.
#pragma once

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace imaging {

// work run by the calling thread and by up to one helper a core (at most 8, and fewer than
// parts); a helper that cannot be started means fewer helpers, and every started one is
// joined before the return. work takes its parts itself (an atomic counter) and must not
// throw.
template <class Work>
void RunOnCores(Work& work, size_t parts) {
  const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  std::vector<std::thread> threads;
  try {
    threads.reserve(cores);
    for (unsigned t = 1; t < cores && t < parts; ++t) threads.emplace_back(work);
  } catch (const std::exception&) {
    // No more threads (system_error, or no memory for one): those started and the caller
    // share the parts.
  }
  work();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace imaging
