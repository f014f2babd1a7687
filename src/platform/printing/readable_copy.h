// The readable copy of a print job ("KAVnnnnn.TXT", printer.h): the job's
// bytes with the chosen printer's control strings taken out, as UTF-8, with
// line ends and form feeds kept and a row struck over after a bare carriage
// return read as the one row the paper shows.
//
// The copy is made as the bytes arrive, in pieces of any size: what it holds
// is the row being printed and the few bytes that may yet turn out to be a
// control string, never the job.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

class ReadableCopyWriter {
 public:
  // Writes the copy to `out`, which must outlive the writer. Empty control
  // strings are ignored; where two could match, the longer is taken out.
  ReadableCopyWriter(std::vector<std::string> control_strings, std::ostream& out);
  ReadableCopyWriter(const ReadableCopyWriter&) = delete;
  ReadableCopyWriter& operator=(const ReadableCopyWriter&) = delete;

  // The next bytes of the job. Whatever the pieces, the copy is the one the
  // whole job read at once makes.
  void Add(std::string_view bytes);
  // Writes what is still held (the last row) and flushes `out`; nothing may
  // be added after it. Whether it was written is for the caller to ask `out`.
  void Finish();

 private:
  // Converts `bytes` up to a control string that more bytes could still
  // complete (all of them when `last`), and returns how many it took.
  size_t Convert(std::string_view bytes, bool last);
  void PutText(std::string_view text);
  void Put(char c);
  void EndRow(std::string_view end);
  void Drain(size_t at_least);

  std::vector<std::string> controls_;  // longest first
  size_t longest_ = 0;
  std::array<bool, 256> may_begin_{};
  std::array<bool, 256> special_{};
  std::string carry_;  // the start of a control string cut off by the piece's end
  std::string row_;    // the row the head is on, in code page 437
  size_t col_ = 0;
  bool pending_cr_ = false;
  std::string out_buffer_;  // finished rows, UTF-8, not yet written
  std::ostream& out_;
};

// `bytes` made readable as one piece (ReadableCopyWriter).
std::string ReadableCopy(std::string_view bytes, std::vector<std::string> control_strings);

// How much of a job the spool reads at a time to make its readable copy.
inline constexpr size_t kReadableCopyChunk = 64 * 1024;

// Writes the readable copy of the job in `prn` to `txt`, reading `chunk`
// bytes at a time. False when either file cannot be read or written.
[[nodiscard]] bool WriteReadableCopy(const std::filesystem::path& prn,
                                     const std::filesystem::path& txt,
                                     std::vector<std::string> control_strings,
                                     size_t chunk = kReadableCopyChunk);

}  // namespace kav
