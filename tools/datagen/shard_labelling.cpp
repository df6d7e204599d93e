/*
 * Streams a slice of a shard through search teachers in batches and writes each record back with a
 * new label, or copies several shards into one. label_shard and check_label_input both go through
 * open_slice, so they refuse a bad slice for the same reasons. Reading and writing stay on the
 * calling thread; while a batch is labelled, its threads share just a counter and the label array.
 * The report is filled during the ordered write, after the threads are joined, so it needs no
 * lock.
 */
#include "tools/datagen/shard_labelling.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "files/little_endian.h"
#include "tools/datagen/labeller.h"
#include "tools/learn/position_shard.h"

namespace {
// Records a thread labels per batch, on average: enough to keep every thread busy
// while the slowest search of the batch finishes, few enough for timely progress.
constexpr size_t kRecordsPerThreadInBatch = 16;
constexpr int kLabelOffset = 4;  // of the int16 label in a packed record

LabelFault fault(LabelFault kind, std::string* error, const std::string& reason) {
  *error = reason;
  return kind;
}

void add(ShardLabelReport* r, int old_label, const TeacherLabel& t) {
  ++r->records;
  r->searched += t.source == LabelSource::SEARCHED;
  r->mated += t.source == LabelSource::MATED;
  r->kept += t.source == LabelSource::KEPT;
  r->mate_labels += std::abs(t.label) >= kMateLabel;
  r->nodes += t.nodes;
  r->all.add(old_label, t.label);
  if (std::abs(old_label) < kMateLabel && std::abs(t.label) < kMateLabel) r->no_mates.add(old_label, t.label);
}
}  // namespace

void LabelAgreement::add(int old_label, int new_label) {
  // Squares and products are formed in double, since an int product could overflow for large
  // labels.
  const double a = old_label, b = new_label;
  ++records;
  sum_abs_diff += std::abs(a - b);
  sum_old += a;
  sum_new += b;
  sum_old2 += a * a;
  sum_new2 += b * b;
  sum_old_new += a * b;
}

double LabelAgreement::correlation() const {
  if (records < 2) return 0;
  const double n = static_cast<double>(records);
  // These are n times the covariance and the variances; the factor cancels in the quotient. For
  // the pairs (0,10), (100,210), (200,410): cov = 103000 - 300 * 630 / 3 = 40000, var_old = 20000,
  // var_new = 80000, and 40000 / sqrt(1.6e9) = 1.
  const double cov = sum_old_new - sum_old * sum_new / n;
  const double var_old = sum_old2 - sum_old * sum_old / n, var_new = sum_new2 - sum_new * sum_new / n;
  return var_old > 0 && var_new > 0 ? cov / std::sqrt(var_old * var_new) : 0;
}

namespace {
// Opens job.in and finds how many records the job labels. INPUT with the reason
// when the shard is unusable or the slice lies beyond its end.
LabelFault open_slice(const ShardLabelJob& job, PositionShardReader* reader, uint64_t* total, std::string* error) {
  if (!reader->open(job.in.c_str(), error)) return LabelFault::INPUT;
  // first equal to the record count passes and gives an empty slice; one more is refused. The
  // subtraction below relies on this check not to wrap around.
  if (job.first > reader->count())
    return fault(LabelFault::INPUT, error,
                 job.in + ": --first " + std::to_string(job.first) + " is beyond its " +
                     std::to_string(reader->count()) + " records");
  const uint64_t available = reader->count() - job.first;
  *total = job.count < 0 ? available : static_cast<uint64_t>(job.count);
  // With 100 records, first 90 and count 20, available is 10 and the job is refused rather than
  // shortened.
  if (*total > available)
    return fault(LabelFault::INPUT, error,
                 job.in + ": records " + std::to_string(job.first) + " to " + std::to_string(job.first + *total) +
                     " asked for, it holds " + std::to_string(reader->count()));
  return LabelFault::NONE;
}
}  // namespace

LabelFault check_label_input(const ShardLabelJob& job, std::string* error) {
  PositionShardReader reader;
  uint64_t total = 0;
  return open_slice(job, &reader, &total, error);
}

LabelFault label_shard(const ShardLabelJob& job, ShardLabelReport* report,
                       const std::function<void(uint64_t done, uint64_t total)>& progress, std::string* error) {
  *report = ShardLabelReport{};
  PositionShardReader reader;
  uint64_t total = 0;
  if (const LabelFault f = open_slice(job, &reader, &total, error); f != LabelFault::NONE) return f;
  PackedPosition record;
  // Skips to the slice by reading, so the cost grows with job.first, and a shard that ends early
  // is noticed here.
  for (uint64_t i = 0; i < job.first; ++i)
    if (reader.next(&record, error) != ShardRead::RECORD) return LabelFault::INPUT;

  // The output is opened after the slice has been reached, so a job refused above does not touch
  // job.out.
  PositionShardWriter writer;
  if (!writer.open(job.out.c_str(), error)) return LabelFault::OUTPUT;
  const int threads = std::max(job.threads, 1);
  std::vector<std::unique_ptr<SearchTeacher>> teachers;
  // One teacher a thread, kept for all batches: no two threads use the same teacher at once.
  for (int t = 0; t < threads; ++t) teachers.push_back(make_teacher(job.teacher));

  std::vector<PackedPosition> batch;
  std::vector<LabelledPositionRecord> unpacked;
  std::vector<TeacherLabel> labels;
  const size_t batch_size = kRecordsPerThreadInBatch * static_cast<size_t>(threads);
  progress(0, total);
  for (uint64_t done = 0; done < total;) {
    // 1. Read and unpack the next batch.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(batch_size, total - done));
    batch.resize(n);
    unpacked.resize(n);
    for (size_t i = 0; i < n; ++i) {
      if (reader.next(&batch[i], error) != ShardRead::RECORD) return LabelFault::INPUT;
      std::string why;
      // The reported number counts from the start of the shard, not of the slice: first 100, done
      // 48 and i 2 give record 150.
      if (!unpack_position(batch[i], &unpacked[i], &why))
        return fault(LabelFault::INPUT, error,
                     job.in + ": record " + std::to_string(job.first + done + i) + " is malformed: " + why);
    }
    // 2. Label it, each thread taking the next record left; results by index.
    labels.assign(n, TeacherLabel{});
    std::atomic<size_t> next{0};
    const auto work = [&](SearchTeacher& teacher) {
      // fetch_add hands out each index once, so threads write different elements of labels and
      // need no lock. A thread stops at its first index not below n.
      for (size_t i; (i = next.fetch_add(1)) < n;) labels[i] = teacher.label(unpacked[i]);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work, std::ref(*teachers[t]));
    work(*teachers[0]);
    // The join must come before the loop below, which reads the labels the helpers wrote.
    for (std::thread& h : helpers) h.join();
    // 3. Write it in order, only the label changed.
    for (size_t i = 0; i < n; ++i) {
      add(report, unpacked[i].label, labels[i]);
      // Stores the label as two little-endian bytes in two's complement: -300 becomes 0xFED4,
      // written as D4 then FE at bytes 4 and 5.
      write_le(batch[i].bytes + kLabelOffset, static_cast<uint16_t>(static_cast<int16_t>(labels[i].label)), 2);
      if (!writer.write(batch[i], error)) return LabelFault::OUTPUT;
    }
    done += n;
    progress(done, total);
  }
  // A failed close means the output is not complete, so it counts as OUTPUT even though each write
  // succeeded.
  if (!writer.close(error)) return LabelFault::OUTPUT;
  return LabelFault::NONE;
}

LabelFault join_shards(const std::vector<std::string>& inputs, const std::string& out, uint64_t* records,
                       std::string* error) {
  *records = 0;
  // Every input is checked before anything is written.
  for (const std::string& in : inputs) {
    PositionShardReader reader;
    if (!reader.open(in.c_str(), error)) return LabelFault::INPUT;
  }
  PositionShardWriter writer;
  if (!writer.open(out.c_str(), error)) return LabelFault::OUTPUT;
  PackedPosition record;
  for (const std::string& in : inputs) {
    PositionShardReader reader;
    // The readers of the first pass are gone, so each input is opened again and may still fail
    // here, as may any record read below.
    if (!reader.open(in.c_str(), error)) return LabelFault::INPUT;
    for (ShardRead r; (r = reader.next(&record, error)) != ShardRead::END;) {
      if (r == ShardRead::FAILED) return LabelFault::INPUT;
      if (!writer.write(record, error)) return LabelFault::OUTPUT;
    }
  }
  *records = writer.count();
  return writer.close(error) ? LabelFault::NONE : LabelFault::OUTPUT;
}
