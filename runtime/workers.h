// The worker pool: threads that each take one part of a job (rows of a
// composition, half of an image decode) while the posting thread waits for
// all of them.
//
// Protocol per worker i (events are auto-reset): the poster fills the job
// record, sets Start[i] and waits for Taken[i]; the worker resets Done[i],
// sets Taken[i], runs the job and sets Done[i]. After every worker has taken
// its part the poster waits for each Done[i] in order. A posted job always
// runs to its end; only StopWorkers ends the threads, through a stop flag of
// the pool's own, so a quit requested in the middle of a frame cannot leave
// the poster waiting for a worker that has already gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv {

// Job kinds; ORDER JOBS. Any other kind does nothing.
enum JobKind : int32_t {
  JOB_SCALE_NEAREST = 11,   // nearest-neighbour scaling stripes
  JOB_SCALE_BILINEAR = 21,  // bilinear scaling stripes
  JOB_SCALE_29 = 29,        // further scaler stripes
  JOB_SUPERSAMPLE = 41,     // supersampled bilinear stripes
  JOB_PIXEL_OP_101 = 101,   // pixel operations
  JOB_PIXEL_OP_102 = 102,
  JOB_PIXEL_OP_103 = 103,
  JOB_PIXEL_OP_104 = 104,
  JOB_OPAQUE = 1000,      // composition: layer without alpha
  JOB_ALPHA = 1001,       // composition: layer with alpha
  JOB_RULE = 1002,        // composition: rule fade, no alpha
  JOB_ALPHA_RULE = 1003,  // composition: rule fade with alpha
  // The two parts of a two-part image: worker 0 decodes the first, worker 1
  // the second; a lone worker decodes both in order.
  JOB_IMAGE_PARTS = 1100,
};
constexpr int JOB_KIND_COUNT = 13;
// The slot of a kind in the handler table, or −1 for an unknown kind.
int JobKindSlot(int32_t kind);

constexpr int JOB_FIELD_COUNT = 25;
constexpr int JOB_PARAM_COUNT = JOB_FIELD_COUNT - 2;
constexpr int MAX_WORKERS = 64;

// One worker's part. field[0] is the worker index, field[1] the kind,
// field[2..24] the poster's parameters; `context` points at data shared by
// all parts (read-only while the job runs).
struct JobRecord {
  int32_t field[JOB_FIELD_COUNT];
  int32_t workerCount;
  const void* context;
};

// Runs one worker's part of a job of its kind.
using JobHandler = void (*)(const JobRecord& job);

// Installs the handler of a kind (null removes it). Only while no job runs
// (start-up). Returns 0, or −1 for an unknown kind.
int SetJobHandler(int32_t kind, JobHandler handler);

// The rows a worker takes of `rows`: first + i·rows/n to first + (i+1)·rows/n.
void WorkerRowRange(int32_t worker, int32_t workerCount, int32_t rows, int32_t* begin, int32_t* end);

class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool signalled) : signalled_(signalled) {}
  void Set();
  void Reset();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_;
};

struct Worker {
  JobRecord job{};
  AutoResetEvent start{false};
  AutoResetEvent taken{false};
  AutoResetEvent done{true};
  std::thread thread;
};

struct WorkerPool {
  std::vector<std::unique_ptr<Worker>> workers;
  std::atomic<bool> stop{false};
  // Set by a worker while it waits for a job; points at the pool's own word
  // unless StartWorkers was given the engine's.
  std::atomic<int32_t> ownIdle{1};
  std::atomic<int32_t>* idle = &ownIdle;
  // One job set at a time, even if a second thread posts by mistake.
  std::mutex postMutex;

  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();
};

// Starts `count` workers (1..MAX_WORKERS). idleFlag, when given, is the word
// the workers set while waiting. Returns 0, −1 for a bad count or a running
// pool, −3 when a thread could not be created (those started are stopped).
int StartWorkers(WorkerPool* pool, int count, std::atomic<int32_t>* idleFlag = nullptr);

// Ends every worker after its current part and joins it. Safe to call twice
// and on a pool that never started.
void StopWorkers(WorkerPool* pool);

// Number of running workers (0 before start and after stop).
int WorkerCountOf(const WorkerPool& pool);

// Posts one job to every worker and returns when all parts are done. params
// holds up to JOB_PARAM_COUNT values (the rest are 0). Without running
// workers the parts run on the calling thread, worker 0 only, with a worker
// count of 1. Returns 0, or −1 for an unknown kind or a bad parameter count.
int RunJob(WorkerPool* pool, int32_t kind, const int32_t* params, int paramCount, const void* context);

}  // namespace orv
