// The typed records of the shared tables: what WriteTo stores, Read gives
// back (text padded and cut to its field as the table layer stores it), and
// a number too wide for its field is refused with the record left as it was.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ledger/bank_record.h"
#include "ledger/batch_record.h"
#include "ledger/chart_record.h"
#include "ledger/layouts.h"
#include "ledger/reconciliation_item.h"
#include "platform/storage/data_dir.h"
#include "platform/values/error.h"
#include "platform/values/text.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

Money Cents(int64_t cents) { return Money::FromCents(cents); }

// One record written over a sound one: `read` is what Read then gives, or
// nullopt when WriteTo must refuse and leave the sound record as it was.
template <typename Record>
struct Case {
  const char* name;
  Record written;
  std::optional<Record> read;
};

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kav_records_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Each case on a table of `layout` holding `sound` (appended), then again
  // on a record appended with the case's values.
  template <typename Record>
  void Check(std::string_view layout, const Record& sound, const std::vector<Case<Record>>& cases) {
    const DataDir dir(root_);
    for (const Case<Record>& c : cases) {
      SCOPED_TRACE(c.name);
      Table t = Table::Create(dir, "RECORDS", LayoutOf(layout).fields);
      sound.AppendTo(t);
      ASSERT_EQ(Record::Read(t), sound);
      if (c.read) {
        c.written.WriteTo(t);
        EXPECT_EQ(Record::Read(t), *c.read);
        c.written.AppendTo(t);
        EXPECT_EQ(t.RecNo(), 2u);
        EXPECT_EQ(Record::Read(t), *c.read);
      } else {
        EXPECT_THROW(c.written.WriteTo(t), KavError);
        EXPECT_EQ(Record::Read(t), sound);
      }
    }
  }

  fs::path root_;
};

TEST_F(RecordsTest, ChartRecord) {
  const ChartRecord sound{"10001000",   Padded("Cash at bank", 25), "A", "1", "10001000",
                          Cents(123456)};
  const std::string long_text = "A description longer than its field";
  Check<ChartRecord>(
      "ACCTMPLT", sound,
      {
          {"every field",
           {"2000", "Sales", "R", "3", "2000", Cents(-99)},
           ChartRecord{"2000    ", Padded("Sales", 25), "R", "3", "2000    ", Cents(-99)}},
          {"empty values", {}, ChartRecord{"        ", Padded("", 25), " ", " ", "        ", {}}},
          {"text cut to its field",
           {"123456789", long_text, "AB", "12", "123456789", {}},
           ChartRecord{"12345678", long_text.substr(0, 25), "A", "1", "12345678", {}}},
          {"widest balance",
           {"1", "", "A", "1", "1", Cents(99999999999999)},
           ChartRecord{"1       ", Padded("", 25), "A", "1", "1       ", Cents(99999999999999)}},
          {"balance too wide", {"1", "", "A", "1", "1", Cents(100000000000000)}, std::nullopt},
          {"negative balance too wide",
           {"1", "", "A", "1", "1", Cents(-10000000000000)},
           std::nullopt},
      });
}

// Built field by field: GCC 12 warns falsely on brace lists of this record.
BatchRecord Batch(int id, const char* type, Date day, Date posted_on, bool posted, bool closed) {
  BatchRecord b;
  b.BATID = id;
  b.BATTYPE = type;
  b.BATDATE = day;
  b.BATDATEPST = posted_on;
  b.BATPOST = posted;
  b.BATCLOSED = closed;
  return b;
}

TEST_F(RecordsTest, BatchRecord) {
  const Date day = Date::FromYmd(2026, 7, 31);
  const BatchRecord sound = Batch(12, "J", day, Date(), false, true);
  Check<BatchRecord>(
      "BATTMPLT", sound,
      {
          {"posted", Batch(9999, "D", day, day + 3, true, true),
           Batch(9999, "D", day, day + 3, true, true)},
          {"empty values", BatchRecord(), Batch(0, " ", Date(), Date(), false, false)},
          {"type cut to its field", Batch(1, "JD", day, Date(), false, false),
           Batch(1, "J", day, Date(), false, false)},
          {"number too wide", Batch(10000, "J", day, Date(), true, true), std::nullopt},
      });
}

TEST_F(RecordsTest, BankRecord) {
  const BankRecord sound{
      1, Padded("Cheque account", 25), "10001000", "1234567", "062-000 ", Cents(5000), Cents(-250)};
  Check<BankRecord>(
      "BNKTMPLT", sound,
      {
          {"every field",
           {99, "Savings", "1010", "76543", "012-345", Cents(-1), Cents(1)},
           BankRecord{99, Padded("Savings", 25), "1010    ", "76543  ", "012-345 ", Cents(-1),
                      Cents(1)}},
          {"text cut to its field",
           {2, "", "123456789", "12345678", "123456789", {}, {}},
           BankRecord{2, Padded("", 25), "12345678", "1234567", "12345678", {}, {}}},
          {"widest totals",
           {3, "", "", "", "", Cents(9999999999999), Cents(-999999999999)},
           BankRecord{3, Padded("", 25), Padded("", 8), Padded("", 7), Padded("", 8),
                      Cents(9999999999999), Cents(-999999999999)}},
          {"number too wide", {100, "", "", "", "", {}, {}}, std::nullopt},
          {"cheque total too wide", {1, "", "", "", "", Cents(10000000000000), {}}, std::nullopt},
          {"deposit total too wide", {1, "", "", "", "", {}, Cents(-1000000000000)}, std::nullopt},
      });
}

TEST_F(RecordsTest, ReconciliationItem) {
  const Date day = Date::FromYmd(2026, 2, 28);
  const ReconciliationItem sound{1, "000123", Padded("Rent", 25), day, Cents(-50000), false};
  Check<ReconciliationItem>(
      "BRFTMPLT", sound,
      {
          {"presented",
           {2, "DD", "Power", day + 1, Cents(9999999999), true},
           ReconciliationItem{2, "DD    ", Padded("Power", 25), day + 1, Cents(9999999999), true}},
          {"text cut to its field",
           {3, "1234567", std::string(30, 'x'), day, {}, false},
           ReconciliationItem{3, "123456", std::string(25, 'x'), day, {}, false}},
          {"amount too wide", {1, "", "", day, Cents(10000000000), false}, std::nullopt},
          {"bank too wide", {100, "", "", day, {}, false}, std::nullopt},
      });
}

// The bytes of field `field` of record `recno` of table `name` as stored.
std::string FieldBytes(const fs::path& dir, std::string_view name, uint32_t recno,
                       std::string_view field) {
  std::ifstream in(dir / (std::string(name) + ".DBF"), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  auto le = [&bytes](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  const uint32_t header = le(8);
  const uint32_t record = le(10);
  uint32_t offset = 1;
  for (size_t at = 32; at + 32 <= header && bytes[at] != '\x0D'; at += 32) {
    const uint32_t width = static_cast<uint8_t>(bytes[at + 16]);
    if (std::string(bytes.c_str() + at) == field) {
      return bytes.substr(header + (recno - 1) * record + offset, width);
    }
    offset += width;
  }
  return "no field";
}

// A change writes only the fields it changes: a number left blank by
// another program and a date it left invalid keep their bytes, where
// writing every field back would store 0.00 and a blank date over them.
TEST_F(RecordsTest, AChangeLeavesTheOtherFieldsBytesAlone) {
  const DataDir dir(root_);
  {
    Table chart = Table::Create(dir, "CHART", LayoutOf("ACCTMPLT").fields);
    chart.AppendBlank();
    ChartRecord account = ChartRecord::Read(chart);
    account.ACCDESCRIP = "Cash";
    account.WriteTo(chart);
    Table batches = Table::Create(dir, "BATCHES", LayoutOf("BATTMPLT").fields);
    BatchRecord{}.AppendTo(batches);
  }
  SetFieldBytes(root_, "BATCHES", 1, "BATDATEPST", "20231345");
  {
    Table batches = Table::Open(dir, "BATCHES");
    BatchRecord batch = BatchRecord::Read(batches);
    EXPECT_TRUE(batch.BATDATEPST.IsEmpty());
    batch.BATCLOSED = true;
    batch.WriteTo(batches);
  }
  EXPECT_EQ(FieldBytes(root_, "CHART", 1, "ACCDESCRIP"), Padded("Cash", 25));
  EXPECT_EQ(FieldBytes(root_, "CHART", 1, "ACCBAL"), std::string(15, ' '));
  EXPECT_EQ(FieldBytes(root_, "BATCHES", 1, "BATCLOSED"), "T");
  EXPECT_EQ(FieldBytes(root_, "BATCHES", 1, "BATDATEPST"), "20231345");
}

}  // namespace
}  // namespace kav
