// The worker threads, their hand-shake with the posting thread, and the
// table of job handlers by kind.
#include "runtime/workers.h"

#include <system_error>

namespace orv {

namespace {

// Slot i of the handler table belongs to kKinds[i]. For example, JOB_ALPHA (1001) is at index 9,
// so its handler lives in g_handlers[9].
constexpr int32_t kKinds[JOB_KIND_COUNT] = {
    JOB_SCALE_NEAREST, JOB_SCALE_BILINEAR, JOB_SCALE_29,     JOB_SUPERSAMPLE, JOB_PIXEL_OP_101,
    JOB_PIXEL_OP_102,  JOB_PIXEL_OP_103,   JOB_PIXEL_OP_104, JOB_OPAQUE,      JOB_ALPHA,
    JOB_RULE,          JOB_ALPHA_RULE,     JOB_IMAGE_PARTS,
};

// Not engine state: the code each job kind runs, bound once by the kernels'
// owners and the same for every block.
std::atomic<JobHandler> g_handlers[JOB_KIND_COUNT];

// field[1] carries the kind. An unknown kind, or a kind without a handler, makes the part do
// nothing.
void RunPart(const JobRecord& job) {
  const int slot = JobKindSlot(job.field[1]);
  if (slot < 0) return;
  JobHandler h = g_handlers[slot].load(std::memory_order_acquire);
  if (h) h(job);
}

// done is reset before taken is set. Once the poster is released, a later wait on done therefore
// returns only after this part has run. The stop flag is checked after taken, so StopWorkers'
// wake-up ends the thread and still sets done.
void WorkerMain(WorkerPool* pool, Worker* w) {
  for (;;) {
    pool->idle->store(1);
    w->start.Wait();
    pool->idle->store(0);
    w->done.Reset();
    w->taken.Set();
    if (pool->stop.load()) {
      w->done.Set();
      return;
    }
    RunPart(w->job);
    w->done.Set();
  }
}

}  // namespace

int JobKindSlot(int32_t kind) {
  for (int i = 0; i < JOB_KIND_COUNT; ++i)
    if (kKinds[i] == kind) return i;
  return -1;
}

int SetJobHandler(int32_t kind, JobHandler handler) {
  const int slot = JobKindSlot(kind);
  if (slot < 0) return -1;
  g_handlers[slot].store(handler, std::memory_order_release);
  return 0;
}

// Multiplying in 64 bits keeps worker*rows from overflowing. For example, 10 rows over 3 workers
// gives 0–3, 3–6 and 6–10. Bad arguments give an empty range.
void WorkerRowRange(int32_t worker, int32_t workerCount, int32_t rows, int32_t* begin, int32_t* end) {
  if (workerCount < 1 || worker < 0 || worker >= workerCount || rows <= 0) {
    *begin = *end = 0;
    return;
  }
  *begin = static_cast<int32_t>(int64_t{worker} * rows / workerCount);
  *end = static_cast<int32_t>(int64_t{worker + 1} * rows / workerCount);
}

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  cv_.notify_one();
}

void AutoResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

// Wait consumes the signal, so each Set releases exactly one Wait.
void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

WorkerPool::~WorkerPool() { StopWorkers(this); }

int StartWorkers(WorkerPool* pool, int count, std::atomic<int32_t>* idleFlag) {
  // A pool that still holds workers is refused, so starting twice needs a stop in between.
  if (count < 1 || count > MAX_WORKERS || !pool->workers.empty()) return -1;
  pool->stop = false;
  pool->idle = idleFlag ? idleFlag : &pool->ownIdle;
  for (int i = 0; i < count; ++i) {
    auto w = std::make_unique<Worker>();
    w->job.field[0] = i;
    // Ideal processors are a scheduling hint of the original platform; the
    // Linux scheduler spreads the threads by itself.
    try {
      w->thread = std::thread(WorkerMain, pool, w.get());
    } catch (const std::system_error&) {
      // The worker whose thread failed has not been pushed yet, so StopWorkers joins only the
      // threads that did start.
      StopWorkers(pool);
      return -3;
    }
    pool->workers.push_back(std::move(w));
  }
  return 0;
}

void StopWorkers(WorkerPool* pool) {
  // Taking postMutex means a stop cannot interleave with a job being posted. Every worker is woken
  // with stop raised and then joined.
  std::lock_guard<std::mutex> lock(pool->postMutex);
  if (pool->workers.empty()) return;
  pool->stop = true;
  for (auto& w : pool->workers) w->start.Set();
  for (auto& w : pool->workers)
    if (w->thread.joinable()) w->thread.join();
  pool->workers.clear();
  pool->idle->store(1);
}

int WorkerCountOf(const WorkerPool& pool) { return static_cast<int>(pool.workers.size()); }

int RunJob(WorkerPool* pool, int32_t kind, const int32_t* params, int paramCount, const void* context) {
  // The record is checked and built before the lock. Its zero-initialised fields mean unused
  // parameters are 0 and the lone local part gets index 0.
  if (JobKindSlot(kind) < 0 || paramCount < 0 || paramCount > JOB_PARAM_COUNT || (paramCount > 0 && !params)) return -1;
  JobRecord record{};
  record.field[1] = kind;
  for (int p = 0; p < paramCount; ++p) record.field[2 + p] = params[p];
  record.context = context;

  std::lock_guard<std::mutex> lock(pool->postMutex);
  const int n = static_cast<int>(pool->workers.size());
  if (n == 0) {
    record.workerCount = 1;
    RunPart(record);
    return 0;
  }
  record.workerCount = n;
  // Each worker is handed its record only while it waits on start. The poster waits for taken
  // before filling the next worker's record.
  for (int i = 0; i < n; ++i) {
    Worker& w = *pool->workers[i];
    w.job = record;
    w.job.field[0] = i;
    w.start.Set();
    w.taken.Wait();
  }
  // The done events are waited on in worker order. The call returns only after every part has
  // finished.
  for (int i = 0; i < n; ++i) pool->workers[i]->done.Wait();
  return 0;
}

}  // namespace orv
