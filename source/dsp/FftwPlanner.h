#pragma once

#include <mutex>

namespace plumora
{

// FFTW's planner is not thread-safe (executing a plan is): every plan made
// or destroyed while other threads may plan too (tables built on a worker)
// is made under this lock.
std::mutex& fftwPlannerLock();

} // namespace plumora
