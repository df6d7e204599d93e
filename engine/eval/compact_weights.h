// The learned factors as shipped: integers (1/32 material points), written as
// variable-length numbers with runs of zeros folded, a few MB where the
// expanded weight file is 207 MB.
//
// Layout: "MRVWGT03", uint32 group count, uint32 size of each group (all
// little-endian), then the parameters of the groups in order (parameter 0,
// the null parameter, left out) as tokens: a varint of zigzag(v) << 1 for a
// non-zero v, a varint of (run << 1) | 1 for a run of zero parameters.
// "MRVWGT02" files are the same without the last two groups (stage and side
// to move), and are still what is written when those are all zero;
// "MRVWGT01" files, made before the king-pair group, also lack that group.
// Groups a file lacks read as zero, so old files expand to the tables they
// always did.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Rounds factors to integers and piece values (32 x material points) to whole material points.
std::vector<int32_t> quantise_parameters(const std::vector<float>& params);

// Writes through a temporary file renamed into place. False with a message on failure.
bool write_compact_weights(const char* path, const std::vector<int32_t>& params, std::string* error);
// Reads a file written for the current factor layout (or a version-01 file
// of the layout before it). False with a message when it cannot be read, is
// cut short or malformed, or was written for another layout.
bool read_compact_weights(const char* path, std::vector<int32_t>* params, std::string* error);
// The same for the bytes of such a file; `path` names it in the message.
bool parse_compact_weights(const std::string& data, const char* path, std::vector<int32_t>* params,
                           std::string* error);
