// The print command: its words split at blanks and nothing else, the job's
// bytes on its standard input, and every way it can fail said in one line
// with the job kept in the spool. Stand-in commands are small shell scripts
// that record what they got.
#include "platform/printing/print_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/printing/printer.h"
#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

class PrintCommandTest : public testing::TempDirTest {
 protected:
  // An executable script in the test's folder; its path is its command.
  std::string Script(const std::string& name, const std::string& body) const {
    const fs::path path = root() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  // A stand-in printer: its arguments one per line in ARGS, its input in BYTES.
  std::string Recorder() const {
    return Script("recorder", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                  (root() / "ARGS").string() + "'\ncat > '" +
                                  (root() / "BYTES").string() + "'");
  }
};

TEST(PrintCommandWords, AreSplitAtBlanksOnlyWithNoQuotingOrExpansion) {
  struct Case {
    const char* command;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"lp -d office", {"lp", "-d", "office"}},
      {"  lp   -d\toffice  ", {"lp", "-d", "office"}},
      {"", {}},
      {"   ", {}},
      {"lp -t 'two words'", {"lp", "-t", "'two", "words'"}},
      {"lp \"$HOME\" * ; rm -rf x", {"lp", "\"$HOME\"", "*", ";", "rm", "-rf", "x"}},
      {"lp a\\ b", {"lp", "a\\", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintCommandWords(c.command), c.words) << c.command;
}

TEST_F(PrintCommandTest, TheCommandGetsTheBytesOnItsInputAndItsWordsAsArguments) {
  std::string bytes = "\x1B" "E\r\nTRIAL BALANCE\f";
  bytes += std::string(1 << 20, 'x');  // more than a pipe holds at once
  bytes += '\0';
  const Refusal result = PipeToPrintCommand(Recorder() + " -d office $HOME '*' ;", bytes);
  EXPECT_FALSE(result) << result.message;
  EXPECT_EQ(ReadFile("ARGS"), "-d\noffice\n$HOME\n'*'\n;\n");
  EXPECT_EQ(ReadFile("BYTES"), bytes);
}

TEST_F(PrintCommandTest, EachFailureIsOneLineNamingTheCommand) {
  struct Case {
    std::string command;
    std::string why;
  };
  const std::string missing = (root() / "no-such-lp").string();
  const Case cases[] = {
      {Script("says-why", "cat >/dev/null\necho 'says-why: printer office is out of paper' >&2\n"
                          "echo 'second line' >&2\nexit 1"),
       "says-why: printer office is out of paper"},
      {Script("mute", "cat >/dev/null\nexit 4"), (root() / "mute").string() +
                                                     " failed with exit status 4"},
      {Script("other", "echo 'queue full' >&2\nexit 2"), (root() / "other").string() +
                                                             ": queue full"},
      {Script("killed", "kill -9 $$"), (root() / "killed").string() + " was ended by signal 9"},
      {missing, "Cannot start " + missing + ": No such file or directory"},
      {"   ", "The print command is empty"},
  };
  for (const Case& c : cases) {
    const Refusal result = PipeToPrintCommand(c.command, std::string(100000, 'x'));
    EXPECT_TRUE(result) << c.command;
    EXPECT_EQ(result.message, c.why) << c.command;
  }
}

TEST_F(PrintCommandTest, ACommandThatStopsReadingEarlyDoesNotStopTheProgram) {
  const std::string bytes(4 << 20, 'x');
  EXPECT_FALSE(PipeToPrintCommand(Script("reads-one", "head -c 1 >/dev/null"), bytes));
  const Refusal refused = PipeToPrintCommand(Script("reads-none", "exit 3"), bytes);
  EXPECT_EQ(refused.message, (root() / "reads-none").string() + " failed with exit status 3");
}

// A command that floods its standard error (300,000,000 bytes) is read to
// its end and let finish: the first 4 KiB say why it failed and the rest is
// dropped as it comes, held neither on disk (the command's file size limit
// would stop it writing a file) nor in memory.
TEST_F(PrintCommandTest, AFloodOnStandardErrorIsCutToItsFirst4KiB) {
  const std::string status = (root() / "STATUS").string();
  const std::string command = Script("floods",
                                     "cat >/dev/null\nprintf 'floods: ' >&2\n"
                                     "head -c 5000 /dev/zero | tr '\\0' x >&2\n"
                                     "ulimit -f 64\nhead -c 300000000 /dev/zero >&2\necho $? > '" +
                                         status + "'\nexit 1");
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const Refusal result = PipeToPrintCommand(command, "JOB");
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_TRUE(result.message == "floods: " + std::string(4096 - 8, 'x'))
      << result.message.size() << " bytes: " << result.message.substr(0, 60);
  EXPECT_EQ(ReadFile("STATUS"), "0\n");                      // every byte written, none refused
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
}

// True once `pid` runs no more: gone, or a zombie left for whoever has
// inherited it. A grandchild killed with the command's group is reaped by
// init, not by the program, so it is given a moment.
bool Ended(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t paren = line.rfind(')');
    if (paren != std::string::npos && line.substr(paren + 2, 1) == "Z") return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A command that is still busy when its time is up is killed, with the
// children it started, and reaped: one that never reads (the program would
// otherwise block writing a full pipe) and one that reads it all and then
// never ends. Each records its own id and its child's in PIDS.
TEST_F(PrintCommandTest, ACommandOutOfTimeIsKilledWithItsChildrenAndRefused) {
  struct Case {
    std::string name;
    std::string body;
    bool reads;
  };
  const std::string pids = "echo $$ $! > '" + (root() / "PIDS").string() + "'\nwait";
  const std::string got = (root() / "BYTES").string();
  const Case cases[] = {
      {"never-reads", "sleep 30 &\n" + pids, false},
      {"never-ends", "cat > '" + got + "'\nsleep 30 &\n" + pids, true},
  };
  const std::string bytes(4 << 20, 'x');
  std::ofstream(root() / "JOB.PRN", std::ios::binary) << bytes;
  for (const Case& c : cases) {
    for (const bool from_file : {false, true}) {
      SCOPED_TRACE(c.name + (from_file ? " from a file" : " from memory"));
      fs::remove(root() / "PIDS");
      fs::remove(got);
      const std::string command = Script(c.name, c.body);
      const auto start = std::chrono::steady_clock::now();
      const Refusal result =
          from_file
              ? PipeFileToPrintCommand(command, root() / "JOB.PRN", std::chrono::milliseconds(200))
              : PipeToPrintCommand(command, bytes, std::chrono::milliseconds(200));
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(result.message, command + " did not finish within 200 ms");
      EXPECT_GE(took, std::chrono::milliseconds(200));
      EXPECT_LT(took, std::chrono::seconds(5));
      if (c.reads) {
        EXPECT_EQ(fs::file_size(got), bytes.size());
      }

      std::istringstream ids(ReadFile("PIDS"));
      pid_t shell = 0, child = 0;
      ASSERT_TRUE(ids >> shell >> child);
      // The command itself is reaped before the call returns.
      EXPECT_EQ(::kill(shell, 0), -1);
      EXPECT_EQ(errno, ESRCH);
      EXPECT_TRUE(Ended(child));
    }
  }
}

TEST(PrintCommandTimeLimit, IsThirtySeconds) {
  EXPECT_EQ(kPrintCommandTimeLimit, std::chrono::seconds(30));
}

// A spooled job is piped from its file a block at a time: all of it, however
// long; none of it when the file is gone; and a command that stops reading
// early is let go, as with bytes held in memory.
TEST_F(PrintCommandTest, AJobsFileIsPipedWholeAndAMissingOneIsRefused) {
  std::string bytes;
  for (int i = 0; bytes.size() < (3 << 20); ++i) bytes += "\x1B" "E" + std::to_string(i) + "\r\n\f";
  std::ofstream(root() / "JOB.PRN", std::ios::binary) << bytes;
  const Refusal result = PipeFileToPrintCommand(Recorder(), root() / "JOB.PRN");
  EXPECT_FALSE(result) << result.message;
  EXPECT_EQ(ReadFile("BYTES"), bytes);

  EXPECT_FALSE(PipeFileToPrintCommand(Script("reads-one", "head -c 1 >/dev/null"),
                                      root() / "JOB.PRN"));
  const Refusal missing = PipeFileToPrintCommand(Recorder(), root() / "GONE.PRN");
  EXPECT_EQ(missing.message,
            "Cannot read " + (root() / "GONE.PRN").string() + ": No such file or directory");
}

// The printer pipes each finished job's bytes, control strings and all, and
// keeps both files of the job whatever the command does.
TEST_F(PrintCommandTest, EveryFinishedJobIsPipedAndKeptInTheSpool) {
  Printer printer(root() / "PRINTOUT");
  printer.set_print_command(Recorder() + " -d office");
  printer.BeginJob({"\x1B" "E"});
  printer.Say(0, 0, "\x1B" "ETRIAL BALANCE");
  printer.Eject();
  ASSERT_TRUE(printer.EndJob());
  EXPECT_FALSE(printer.last_delivery()) << printer.last_delivery().message;
  EXPECT_EQ(ReadFile("BYTES"), "\x1B" "ETRIAL BALANCE\f");
  EXPECT_EQ(ReadFile("ARGS"), "-d\noffice\n");

  printer.set_print_command(Script("jammed", "cat >/dev/null\necho 'jammed: paper jam' >&2\nexit 1"));
  printer.Say(0, 0, "BATCH REPORT");
  ASSERT_TRUE(printer.EndJob());
  EXPECT_EQ(printer.last_delivery().message, "jammed: paper jam");
  const fs::path job = printer.last_job().lexically_relative(root());
  EXPECT_EQ(ReadFile(job.string()), "BATCH REPORT");
  EXPECT_EQ(ReadFile(fs::path(job).replace_extension(".TXT").string()), "BATCH REPORT");
  EXPECT_EQ(printer.last_job().filename(), "KAV00002.PRN");

  // A job that sent nothing is no job: the command is not run for it.
  fs::remove(root() / "BYTES");
  printer.set_print_command(Recorder());
  printer.BeginJob();
  EXPECT_FALSE(printer.EndJob());
  EXPECT_FALSE(fs::exists(root() / "BYTES"));
}

}  // namespace
}  // namespace kav
