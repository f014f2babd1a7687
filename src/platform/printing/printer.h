// The printer as the reports see it: a current row and column reached by form
// feeds, carriage returns, line feeds and blanks, with a left margin. Its port
// is a spool: each job is one file "PRINTOUT/KAVnnnnn.PRN" holding exactly the
// bytes a printer would receive, beside "KAVnnnnn.TXT", a readable copy (UTF-8,
// readable_copy.h) with the chosen printer's control strings taken out and form
// feeds kept.
//
// Row and column model (every byte sent, control strings included, advances
// the column; both are 0 after a form feed):
//   - a say to a row above the current one sends a form feed first;
//   - each row down is a carriage return and a line feed;
//   - a column left of the current one is a carriage return and blanks.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/refusal.h"

namespace kav {

// Why a job cannot be spooled.
enum class SpoolStatus {
  kReady,
  kDiskFull,    // the disk of the spool folder (the data directory's) has no room
  kCannotWrite  // the folder cannot be made or written
};

// The spool's own line for a full disk, said instead of the printer's.
inline constexpr std::string_view kSpoolDiskFull =
    "Disk full: no room for the print spool on the data directory's disk";

class Printer {
 public:
  // `spool_dir` is the folder "PRINTOUT" of the data directory.
  explicit Printer(std::filesystem::path spool_dir) : spool_dir_(std::move(spool_dir)) {}
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Whether a job can be spooled now: the spool folder exists, or can be
  // made, and a byte can be written to the file kReadyProbe in it (which is
  // removed again).
  SpoolStatus Status() const;
  bool Ready() const { return Status() == SpoolStatus::kReady; }
  // What the last Status (or Ready) found.
  SpoolStatus last_status() const { return last_status_; }
  static constexpr const char* kReadyProbe = ".ready-probe";

  // Starts a job; `control_strings` are what the readable copy leaves out.
  // Row and column start at 0. A job already running is ended first.
  void BeginJob(std::vector<std::string> control_strings = {});
  // Closes the job's files; nothing is written for a job that sent no byte.
  // Then, when there is a print command, pipes the job's bytes to it (its
  // failure is last_delivery(), and the job stays in the spool either way).
  // True when a job's files were written. Throws KavError (kDos) when the
  // spool cannot be written.
  bool EndJob();
  bool in_job() const { return in_job_; }

  // Moves to (row, col + margin) as the model says, then sends `bytes`.
  // Starts a job when none is running.
  void Say(int row, int col, std::string_view bytes);
  // Sends bytes at the current position.
  void Write(std::string_view bytes);
  // Carriage return and line feed: the next row, column 0.
  void NewLine();
  // A form feed; row and column become 0.
  void Eject();

  int row() const { return row_; }
  int col() const { return col_; }
  int margin() const { return margin_; }
  void set_margin(int margin) { margin_ = margin < 0 ? 0 : margin; }

  // The folder jobs are spooled to. A job's file is made there when the job
  // sends its first byte; a file already made stays where it is.
  const std::filesystem::path& spool_dir() const { return spool_dir_; }
  void set_spool_dir(std::filesystem::path dir) { spool_dir_ = std::move(dir); }

  // While on, jobs keep no file: bytes are counted into the row and column
  // and then dropped. For a run that wants a report's rows of values only
  // (report_rows.h), not its paper.
  void set_discard(bool on) { discard_ = on; }

  // The first bytes the running job has sent (at most kJobHeadBytes), for a
  // reader that wants the job's heading before the job ends; empty before
  // the job sends anything. Kept while discarding too.
  const std::string& job_head() const { return job_head_; }
  static constexpr size_t kJobHeadBytes = 4096;
  // How many jobs have begun, discarded ones included: tells one job from
  // the next while they run.
  int jobs_begun() const { return jobs_begun_; }

  // The ".PRN" file of the last job that sent something; empty before one.
  const std::filesystem::path& last_job() const { return last_job_; }

  // The command line every finished job is piped to, such as "lp -d office"
  // (print_command.h); empty, the default, for none.
  void set_print_command(std::string command) { print_command_ = std::move(command); }
  const std::string& print_command() const { return print_command_; }
  // How the last job fared with the print command: refused, with the reason,
  // when the command could not take it; accepted without a command.
  const Refusal& last_delivery() const { return last_delivery_; }

 private:
  void Send(std::string_view bytes);
  void OpenFile();

  std::filesystem::path spool_dir_;
  std::vector<std::string> controls_;
  std::ofstream out_;
  std::filesystem::path job_file_;
  std::filesystem::path last_job_;
  std::string print_command_;
  std::string job_head_;
  int jobs_begun_ = 0;
  Refusal last_delivery_ = Refusal();
  mutable SpoolStatus last_status_ = SpoolStatus::kReady;
  bool in_job_ = false;
  bool discard_ = false;
  int row_ = 0;
  int col_ = 0;
  int margin_ = 0;
};

}  // namespace kav
