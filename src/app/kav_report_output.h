// The file kav-report and kav-export write to (--out FILE), never a file of
// the ledger and never at the cost of what was there:
//   - FILE is opened without following a symbolic link, and refused when it
//     lies in the data directory or is (by device and inode) one of its
//     files, a hard link to a table as much as the table itself;
//   - a regular file is written to a new temporary name beside it and renamed
//     over it only when whole: a failed run leaves the previous file as it
//     was, and removes only the temporary file it made;
//   - a device or a pipe is written directly and never removed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// Why `out` cannot take the report of the ledger in `data_dir` (the whole
// line after "kav-report: "), or empty when it can.
// `program` is the program the line names as never writing there.
std::string OutputRefusal(const std::filesystem::path& out, const std::filesystem::path& data_dir,
                          std::string_view program = "kav-report");

// Writes the bytes of `sources`, one after the other, to `out`, after
// checking it again as OutputRefusal does. Returns empty when the report is
// there whole, else the line that says why not.
std::string WriteOutput(const std::filesystem::path& out, const std::filesystem::path& data_dir,
                        const std::vector<std::filesystem::path>& sources,
                        std::string_view program = "kav-report");

}  // namespace kav
