/*
 * Lays down new data directories from the texts in the source tree and checks what arrives: the
 * tables against their layouts, the settings and printer records, the index keys and the copied
 * texts. The fixture gives a test its own root under the temporary directory and deletes it
 * afterwards. Tests of the contents first assert that the lay-down succeeded, then reopen the
 * tables through DataDir. Tests of refusals and failures look at the message and at what is left
 * on disk. The help texts are also checked in the source tree itself, without a lay-down.
 */
#include "ledger/delivered.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ledger/file_set.h"
#include "ledger/layouts.h"
#include "ledger/ledger_tables.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const fs::path kTexts = fs::path(KAV_SOURCE_DIR) / "data";

// Binary mode keeps CR LF pairs as they are on every platform. A file that cannot be opened reads
// as an empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in `dir`, recursively, relative to it.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  // The directory iterator would throw on a path that does not exist; here that counts as an empty
  // listing.
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Relative names with forward slashes let a listing be compared with plain literals.
    names.insert(fs::relative(e.path(), dir).generic_string());
  }
  return names;
}

class DeliveredTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("kav_delivered_" + std::to_string(rd()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    // With an error code, a failed delete does not throw out of the tear-down.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

TEST_F(DeliveredTest, WritesEveryTableWithItsLayout) {
  // Neither level exists yet, so the lay-down has to create the parent as well.
  const fs::path dir = root_ / "new" / "ledger";
  LayDownResult r = LayDownDataDirectory(dir, kTexts);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "");

  DataDir data(dir);
  for (const TableLayout& layout : DeliveredLayouts()) {
    SCOPED_TRACE(layout.name);
    EXPECT_TRUE(fs::is_regular_file(dir / (layout.name + ".DBF")));
    Table t = Table::Open(data, layout.name);
    // The loop below indexes the table's fields by the layout's count, so a difference must stop
    // the test here.
    ASSERT_EQ(t.fields().size(), layout.fields.size());
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      EXPECT_EQ(t.fields()[i].name, layout.fields[i].name);
      EXPECT_EQ(t.fields()[i].type, layout.fields[i].type);
      EXPECT_EQ(t.fields()[i].width, layout.fields[i].width);
      EXPECT_EQ(t.fields()[i].decimals, layout.fields[i].decimals);
    }
  }
  EXPECT_EQ(Table::Open(data, "SYSTEM").RecCount(), 0u);
  EXPECT_EQ(Table::Open(data, "NAMPXB").RecCount(), 0u);
  EXPECT_EQ(Table::Open(data, "BUDPXB").RecCount(), 0u);
  // Templates copied with their records hold a few; the others are empty.
  std::set<std::string_view> checked;
  for (const LedgerTable& lt : LedgerTables()) {
    // Skips tables without a template, and a template already checked under another table.
    if (lt.template_name.empty() || !checked.insert(lt.template_name).second) continue;
    Table t = Table::Open(data, lt.template_name);
    if (lt.with_records) {
      EXPECT_GE(t.RecCount(), 3u) << lt.template_name;
    } else {
      EXPECT_EQ(t.RecCount(), 0u) << lt.template_name;
    }
  }
}

TEST_F(DeliveredTest, SettingsAndPrinterList) {
  const fs::path dir = root_ / "d";
  ASSERT_TRUE(LayDownDataDirectory(dir, kTexts).ok);
  DataDir data(dir);

  Table env = Table::Open(data, "ENVIRON");
  ASSERT_EQ(env.RecCount(), 1u);
  EXPECT_TRUE(env.Bool("ENVBRIT"));
  EXPECT_EQ(env.Int("ENVPRT"), 0);
  EXPECT_EQ(env.Int("ENVPAGE"), 66);
  EXPECT_EQ(env.Str("ENVCONAME"), std::string(40, ' '));
  EXPECT_EQ(env.Str("ENVDOLLAR"), "$");
  for (const char* f : {"ENVCOL1", "ENVCOL2", "ENVCOL3", "ENVCOL4", "ENVCOL5", "ENVCOL1M",
                        "ENVCOL2M", "ENVCOL3M", "ENVCOL4M", "ENVCOL5M"}) {
    std::string colour = env.Str(f);
    // Only the shape of a colour setting is checked, two commas and at least one slash, not the
    // colours themselves.
    EXPECT_EQ(std::count(colour.begin(), colour.end(), ','), 2) << f << ": " << colour;
    EXPECT_NE(colour.find('/'), std::string::npos) << f;
  }
  EXPECT_NE(env.Str("ENVCOL1"), env.Str("ENVCOL1M"));

  Table prt = Table::Open(data, "PRINTERS");
  ASSERT_EQ(prt.RecCount(), 3u);
  EXPECT_EQ(prt.Str("PRI_NAME").substr(0, 29), "Plain text - no control codes");
  const Layout& fields = prt.fields();
  // The first and last fields are left out; those between must be blank for the plain text
  // printer. Writing i + 1 < size() avoids the wrap of size() - 1 on an unsigned zero.
  for (size_t i = 1; i + 1 < fields.size(); ++i) {
    EXPECT_EQ(prt.Str(fields[i].name), std::string(15, ' ')) << fields[i].name;
  }
  EXPECT_EQ(prt.Str("PRI_DOLLAR")[0], '$');
  // The records are read by position, so this test also fixes their order in the list.
  prt.Skip();
  EXPECT_NE(prt.Str("PRI_NAME").find("Epson"), std::string::npos);
  // The literal is split because a hex escape takes in every hex digit that follows, and E would
  // become part of it. The same goes for F below; the "(" further down ends its escape by itself.
  EXPECT_EQ(prt.Str("PRI_PBOLD").substr(0, 2),
            "\x1b"
            "E");
  EXPECT_EQ(prt.Str("PRI_XPBOLD").substr(0, 2),
            "\x1b"
            "F");
  EXPECT_EQ(prt.Str("PRI_PCOM")[0], '\x0f');
  EXPECT_EQ(prt.Str("PRI_XPCOM")[0], '\x12');
  prt.Skip();
  EXPECT_NE(prt.Str("PRI_NAME").find("HP"), std::string::npos);
  EXPECT_EQ(prt.Str("PRI_PBOLD").substr(0, 5), "\x1b(s3B");
}

TEST_F(DeliveredTest, EveryPermanentIndexKeyBuildsOnItsTemplate) {
  const fs::path dir = root_ / "keys";
  ASSERT_TRUE(LayDownDataDirectory(dir, kTexts).ok);
  DataDir data(dir);
  for (const LedgerTable& lt : LedgerTables()) {
    if (lt.index_key.empty()) continue;
    SCOPED_TRACE(std::string(lt.code));
    Table tmpl = Table::Open(data, lt.template_name);
    Table t = Table::CreateFrom(data, std::string(lt.code) + "001", tmpl, false);
    // A blank record gives the key expression something to be evaluated on.
    t.AppendBlank();
    EXPECT_NO_THROW(t.IndexOn(lt.index_key, std::string(lt.code) + "001"));
  }
}

TEST_F(DeliveredTest, PayrollNarrationsSortAndAreFoundWithoutRegardToCase) {
  const fs::path dir = root_ / "brb";
  ASSERT_TRUE(LayDownDataDirectory(dir, kTexts).ok);
  DataDir data(dir);
  const FileNames files = FALIASES(1);
  Table tmpl = Table::Open(data, "BRFTMPLT");
  Table t = Table::CreateFrom(data, files.BRBFILE, tmpl, false);
  for (const char* narr : {"abc", "ABD", "Wages June"}) {
    t.AppendBlank();
    t.SetInt("BRFBANK", 1);
    t.SetStr("BRFNARR", narr);
  }
  // The table is still open here, and the indexing works from the file names, so the records must
  // be written out first.
  t.Flush();
  IndexLedgerTable(data, files, "BRB");
  Table brb = Table::Open(data, files.BRBFILE, {files.BRBFILE});
  // In plain byte order "ABD" would come first, as "A" sorts before "a". Without regard to case
  // "abc" leads.
  EXPECT_EQ(brb.Str("BRFNARR").substr(0, 3), "abc");
  // The narration typed in any case finds the item stored in mixed case.
  for (const char* typed : {"Wages June", "WAGES JUNE", "wages june"}) {
    ASSERT_TRUE(brb.Seek(DirectDebitSeek(1, typed))) << typed;
    EXPECT_EQ(brb.Str("BRFNARR").substr(0, 10), "Wages June");
  }
  // The bank number is part of the key, so the same narration under another bank is not found.
  EXPECT_FALSE(brb.Seek(DirectDebitSeek(2, "Wages June")));
}

TEST_F(DeliveredTest, CopiesTheTextsByteForByte) {
  const fs::path dir = root_ / "t";
  ASSERT_TRUE(LayDownDataDirectory(dir, kTexts).ok);
  EXPECT_EQ(ReadBytes(dir / "KAV.INT"), ReadBytes(kTexts / "KAV.INT"));
  for (std::string_view id : HelpScreenIds()) {
    std::string file = std::string(id) + ".HLP";
    EXPECT_EQ(ReadBytes(dir / "HELP" / file), ReadBytes(kTexts / "HELP" / file)) << file;
  }
}

// The help viewer shows 23 rows of 78 columns from the first 2000 bytes,
// ends a line at CR and drops every other control byte and every byte above
// 127; a line of exactly 78 characters leaves an empty row after it.
void ExpectViewable(const fs::path& p) {
  SCOPED_TRACE(p.string());
  std::string bytes = ReadBytes(p);
  // This also catches a missing file, which ReadBytes returns as empty. A failed ASSERT leaves
  // only this function, so the caller goes on to the next text.
  ASSERT_FALSE(bytes.empty());
  EXPECT_LE(bytes.size(), 2000u);
  int rows = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t cr = bytes.find('\r', start);
    ASSERT_NE(cr, std::string::npos) << "last line without CR";
    // Makes sure there is a byte after the CR before it is read.
    ASSERT_LT(cr + 1, bytes.size());
    EXPECT_EQ(bytes[cr + 1], '\n');
    std::string line = bytes.substr(start, cr - start);
    EXPECT_LT(line.size(), 78u) << line;
    // Bytes above 127 fail whether char is signed or not: they are either negative or not below
    // 127. Tabs and a lone LF fail as well.
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
    ++rows;
    start = cr + 2;
  }
  EXPECT_LE(rows, 23);
}

TEST(DeliveredTextsTest, EveryScreenIdHasAViewableHelpText) {
  std::set<std::string> listed;
  for (std::string_view id : HelpScreenIds()) {
    // An id listed twice fails here, since the second insert finds the name already present.
    EXPECT_TRUE(listed.insert(std::string(id) + ".HLP").second) << id;
    ExpectViewable(kTexts / "HELP" / (std::string(id) + ".HLP"));
  }
  for (const char* id : {"TOP", "LA", "LGB", "LGC", "PASS", "PN", "EA", "DJ", "KH", "LHD"}) {
    EXPECT_TRUE(listed.count(std::string(id) + ".HLP")) << id;
  }
  // No text in the source tree that would not be delivered.
  for (const auto& e : fs::directory_iterator(kTexts / "HELP")) {
    // Together with the loop over the ids this makes the list and the folder agree in both
    // directions.
    EXPECT_TRUE(listed.count(e.path().filename().string())) << e.path();
  }
  ExpectViewable(kTexts / "KAV.INT");
}

TEST_F(DeliveredTest, RefusesADirectoryHoldingALedgerAndWritesNothing) {
  struct Case {
    const char* existing;
    const char* said;
  };
  // The lower-case names show that case is ignored, and "trn007.idx" that a single index file of
  // any numbered set is enough to refuse.
  for (const Case& c :
       {Case{"SYSTEM.DBF", "already holds a ledger"}, Case{"system.dbf", "already holds a ledger"},
        Case{"ACC001.DBF", "already holds a ledger"}, Case{"trn007.idx", "already holds a ledger"},
        Case{"ENVIRON.DBF", "already holds the file"},
        Case{"ACCTMPLT.DBF", "already holds the file"}}) {
    SCOPED_TRACE(c.existing);
    const fs::path dir = root_ / "held";
    // The cases share one directory name, so the file of the previous case has to go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary and closes at the end of the statement, so the content is on disk
    // before the lay-down looks.
    std::ofstream(dir / c.existing) << "precious";
    LayDownResult r = LayDownDataDirectory(dir, kTexts);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.said), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(dir.string()), std::string::npos) << r.message;
    // The listing is recursive, so a leftover HELP folder would show up too.
    EXPECT_EQ(Listing(dir), std::set<std::string>{c.existing});
    EXPECT_EQ(ReadBytes(dir / c.existing), "precious");
  }
}

TEST_F(DeliveredTest, RefusesASecondLayDown) {
  const fs::path dir = root_ / "twice";
  ASSERT_TRUE(LayDownDataDirectory(dir, kTexts).ok);
  std::set<std::string> before = Listing(dir);
  LayDownResult r = LayDownDataDirectory(dir, kTexts);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("already holds a ledger (SYSTEM.DBF)"), std::string::npos) << r.message;
  EXPECT_EQ(Listing(dir), before);
}

TEST_F(DeliveredTest, AcceptsAnEmptyOrUnrelatedDirectory) {
  const fs::path dir = root_ / "other";
  fs::create_directories(dir);
  std::ofstream(dir / "NOTES.TXT") << "mine";
  // The name begins with a table code but has no three-digit number after it, so it must not count
  // as a ledger file.
  std::ofstream(dir / "ACCOUNTS.DBF") << "not a ledger table name";
  ASSERT_TRUE(LayDownDataDirectory(dir, kTexts).ok);
  EXPECT_EQ(ReadBytes(dir / "NOTES.TXT"), "mine");
  EXPECT_TRUE(fs::exists(dir / "SYSTEM.DBF"));
}

TEST_F(DeliveredTest, RefusesWhatIsNotADirectoryOrLacksItsTexts) {
  const fs::path file = root_ / "plain";
  std::ofstream(file) << "x";
  LayDownResult r = LayDownDataDirectory(file, kTexts);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("not a directory"), std::string::npos) << r.message;

  const fs::path texts = root_ / "texts";
  fs::create_directories(texts / "HELP");
  // With KAV.INT in place and HELP empty, the help texts are all that is lacking.
  fs::copy_file(kTexts / "KAV.INT", texts / "KAV.INT");
  const fs::path dir = root_ / "never";
  r = LayDownDataDirectory(dir, texts);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("TOP.HLP is missing"), std::string::npos) << r.message;
  // The refusal leaves no directory behind, not even an empty one.
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(DeliveredTest, AFailurePartWayRemovesWhatWasWritten) {
  // A file named HELP stops the help folder after every table was written.
  const fs::path dir = root_ / "blocked";
  fs::create_directories(dir);
  std::ofstream(dir / "HELP") << "in the way";
  LayDownResult r = LayDownDataDirectory(dir, kTexts);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("HELP"), std::string::npos) << r.message;
  // The tables already written are gone again, while the directory and the file that was there
  // before remain.
  EXPECT_EQ(Listing(dir), std::set<std::string>{"HELP"});
}

}  // namespace
}  // namespace kav
