// Rewrites the labels of a shard (or of a slice of its records) with a search
// teacher, keeping every other byte of every record, in the same order.
//
// Each record is labelled on its own (search_teacher.h), so the output depends
// only on the input records and the teacher's options, not on the thread count;
// slices [0, a) and [a, n) labelled apart and joined are the whole shard labelled.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/search_teacher.h"

struct ShardLabelJob {
  std::string in, out;
  TeacherOptions teacher;
  int threads = 1;
  uint64_t first = 0;   // the first record labelled
  int64_t count = -1;   // records labelled from `first`; -1: to the end
};

// How far two labels of the same records lie apart.
struct LabelAgreement {
  uint64_t records = 0;
  double sum_abs_diff = 0;
  double sum_old = 0, sum_new = 0, sum_old2 = 0, sum_new2 = 0, sum_old_new = 0;
  void add(int old_label, int new_label);
  double mean_abs_diff() const { return records ? sum_abs_diff / static_cast<double>(records) : 0; }
  double correlation() const;  // Pearson's; 0 when either side is constant
};

struct ShardLabelReport {
  uint64_t records = 0;  // written
  uint64_t searched = 0, mated = 0, kept = 0;
  uint64_t mate_labels = 0;  // new labels at +-kMateLabel
  uint64_t nodes = 0;
  // Old against new label: over every record, and over those where neither is a
  // mate (a few mates found by one search alone outweigh everything else).
  LabelAgreement all, no_mates;
};

enum class LabelFault { NONE, INPUT, OUTPUT };

// Labels the job's records into job.out (written through a temporary file, so a
// failed run leaves nothing half made). `progress(done, total)` is called before
// the first batch and after every batch. Pre: prepare_teacher succeeded for job.teacher. On failure returns
// INPUT (a shard that cannot be read, is malformed or shorter than its header says,
// or a slice beyond its end) or OUTPUT (job.out cannot be written), with the reason.
LabelFault label_shard(const ShardLabelJob& job, ShardLabelReport* report,
                       const std::function<void(uint64_t done, uint64_t total)>& progress, std::string* error);

// The input checks of label_shard alone, cheap: for a command line to refuse a bad
// job before it loads a teacher.
LabelFault check_label_input(const ShardLabelJob& job, std::string* error);

// Writes the records of `inputs`, one shard after the other, to one shard at `out`.
LabelFault join_shards(const std::vector<std::string>& inputs, const std::string& out, uint64_t* records,
                       std::string* error);
