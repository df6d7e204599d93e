// The pair-weight sums of the evaluation over one king's triangle (eval/weights.h):
// a vector form with AVX2 gathers, chosen at start-up when the processor has them,
// and a portable form that gives the same sums everywhere else.
#pragma once
#include <cstdint>

// Sum of the weights of all pairs j <= i (diagonal included) of `sorted`, a list of n
// features in ascending order; sorted[n .. n + 7] must be readable (any contents).
int32_t triangle_pair_sum(const int16_t* triangle, const uint16_t* sorted, int n);

// Sum over j = 0 .. n - 1 of the weight of features f and list[j], in any order.
int32_t triangle_row_sum(const int16_t* triangle, int f, const uint16_t* list, int n);

// Sum over j = 0 .. n - 1 of the weights of list[j] with each feature of `plus`, less those
// with each feature of `minus`: the row sums of the features a step brings in and takes out,
// in one pass over the list.
int32_t triangle_rows_change(const int16_t* triangle, const int* plus, int plus_count,
                             const int* minus, int minus_count, const uint16_t* list, int n);

// The portable forms of the sums, whatever the processor.
int32_t triangle_pair_sum_portable(const int16_t* triangle, const uint16_t* sorted, int n);
int32_t triangle_row_sum_portable(const int16_t* triangle, int f, const uint16_t* list, int n);
int32_t triangle_rows_change_portable(const int16_t* triangle, const int* plus, int plus_count,
                                      const int* minus, int minus_count, const uint16_t* list,
                                      int n);

// True when the sums above use the AVX2 form.
bool pair_sums_vectorised();
