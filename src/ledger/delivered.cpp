#include "ledger/delivered.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "ledger/file_set.h"
#include "ledger/layouts.h"
#include "platform/values/refusal.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/values/text.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// One record as text, a value per field in field order: C as stored, N as
// "-12.50", D as "YYYYMMDD" (or empty), L as "T" or "F".
using Row = std::vector<std::string>;
struct Records {
  std::string_view table;
  std::vector<Row> rows;
};

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

constexpr int kEsc = 27;

// The starting records of the delivered tables that have any. Tables not
// named here are delivered empty.
const std::vector<Records>& DeliveredRecords() {
  static const std::vector<Records> kRecords = {
      // Day-month dates, the first printer, 66-line pages, no company name yet;
      // colour: grey text on black with white-on-blue entry fields; monochrome:
      // plain, bright and reverse video.
      {"ENVIRON",
       {{"T", "0", "66", "", "$", "7/0,15/1,0", "11/0,15/1,0", "14/0,15/1,0", "15/0,15/1,0",
         "15/4,15/1,0", "7/0,0/7,0", "15/0,0/7,0", "15/0,0/7,0", "15/0,0/7,0", "0/7,0/7,0"}}},
      // Fields: name, black, red, green, blue, compressed, expanded, bold,
      // compressed off, expanded off, bold off, money symbol.
      {"PRINTERS",
       {
           {"Plain text - no control codes", "", "", "", "", "", "", "", "", "", "", "$"},
           // ESC r n selects the ribbon colour (0 black, 5 red, 6 green, 2 cyan,
           // the nearest to blue), SI/DC2 condensed on/off, ESC W 1/0 double
           // width, ESC E/F emphasised.
           {"Epson ESC/P dot matrix", Bytes({kEsc, 'r', '0'}), Bytes({kEsc, 'r', '5'}),
            Bytes({kEsc, 'r', '6'}), Bytes({kEsc, 'r', '2'}), Bytes({15}), Bytes({kEsc, 'W', '1'}),
            Bytes({kEsc, 'E'}), Bytes({18}), Bytes({kEsc, 'W', '0'}), Bytes({kEsc, 'F'}), "$"},
           // A LaserJet prints black only. ESC&k2S / ESC&k0S compressed pitch
           // on/off, ESC(s5H / ESC(s10H 5 and 10 characters per inch, ESC(s3B /
           // ESC(s0B bold on/off.
           {"HP LaserJet PCL", "", "", "", "", Bytes({kEsc, '&', 'k', '2', 'S'}),
            Bytes({kEsc, '(', 's', '5', 'H'}), Bytes({kEsc, '(', 's', '3', 'B'}),
            Bytes({kEsc, '&', 'k', '0', 'S'}), Bytes({kEsc, '(', 's', '1', '0', 'H'}),
            Bytes({kEsc, '(', 's', '0', 'B'}), "$"},
       }},

      // Payroll: payslip line codes (E earnings, D deductions; taxable).
      {"PSLTMPLT",
       {
           {"ORD", "Ordinary time", "E", "T", ""},
           {"OT15", "Overtime time and a half", "E", "T", ""},
           {"OT20", "Overtime double time", "E", "T", ""},
           {"HOL", "Holiday pay", "E", "T", ""},
           {"MEAL", "Meal allowance", "E", "F", ""},
           {"TRAV", "Travel allowance", "E", "F", ""},
           {"PAYE", "Income tax deducted", "D", "F", ""},
           {"SUPN", "Superannuation", "D", "F", ""},
           {"ADV", "Advance repaid", "D", "F", ""},
       }},
      // Pay scale classes: hourly rate and hours of a standard day.
      {"PSCTMPLT",
       {
           {"HOD", "Head of department", "45.00", "10.00"},
           {"SEN", "Senior crew", "35.00", "10.00"},
           {"CRW", "Crew", "27.50", "10.00"},
           {"ASST", "Assistant", "21.00", "10.00"},
           {"TRN", "Trainee", "14.50", "10.00"},
           {"EXT", "Extra", "12.00", "8.00"},
       }},
      // Penalty rates: multiple of the hourly rate and the payslip line used.
      {"PSITMPLT",
       {
           {"T1", "Ordinary hours", "1.000", "ORD"},
           {"T15", "First two hours overtime", "1.500", "OT15"},
           {"T2", "Overtime after two hours", "2.000", "OT20"},
           {"SAT", "Saturday", "1.500", "OT15"},
           {"SUN", "Sunday", "2.000", "OT20"},
           {"PH", "Public holiday", "2.500", "OT20"},
       }},
      // Crew positions and their pay scale class.
      {"LABTMPLT",
       {
           {"DIR", "Director", "HOD", ""},
           {"PROD", "Producer", "HOD", ""},
           {"DOP", "Director of photography", "HOD", ""},
           {"CAM", "Camera operator", "SEN", ""},
           {"FOC", "Focus puller", "CRW", ""},
           {"GAFF", "Gaffer", "SEN", ""},
           {"GRIP", "Key grip", "SEN", ""},
           {"SND", "Sound recordist", "SEN", ""},
           {"MKUP", "Make-up artist", "CRW", ""},
           {"WARD", "Wardrobe", "CRW", ""},
           {"DRV", "Driver", "CRW", ""},
           {"RUN", "Runner", "TRN", ""},
       }},
      // Weekly income tax scales (Australian ledgers): from earnings of, tax
      // on the earnings below, percent on the excess.
      {"TAXTMPLT",
       {
           {"1", "0.00", "0.00", "24.00"},
           {"1", "144.00", "34.56", "29.00"},
           {"1", "277.00", "73.13", "40.00"},
           {"1", "575.00", "192.33", "49.00"},
           {"2", "0.00", "0.00", "0.00"},
           {"2", "98.00", "0.00", "24.00"},
           {"2", "242.00", "34.56", "29.00"},
           {"2", "375.00", "73.13", "40.00"},
           {"2", "673.00", "192.33", "49.00"},
       }},
      {"TXSTMPLT",
       {
           {"1", "No tax-free threshold"},
           {"2", "Tax-free threshold claimed"},
           {"3", "Non-resident"},
           {"4", "No tax file number"},
       }},
      // Cash denominations for the cash analysis of pay envelopes.
      {"CHLTMPLT",
       {
           {"100", "One hundred dollars", "100.00"},
           {"50", "Fifty dollars", "50.00"},
           {"20", "Twenty dollars", "20.00"},
           {"10", "Ten dollars", "10.00"},
           {"5", "Five dollars", "5.00"},
           {"1", "One dollar", "1.00"},
           {".50", "Fifty cents", "0.50"},
           {".20", "Twenty cents", "0.20"},
           {".10", "Ten cents", "0.10"},
           {".05", "Five cents", "0.05"},
       }},
      // Tax codes (New Zealand ledgers) with the flat rate of secondary codes.
      {"TCLTMPLT",
       {
           {"M", "Main income", "0.00"},
           {"ME", "Main income, low earner", "0.00"},
           {"SB", "Secondary income, low", "10.50"},
           {"S", "Secondary income", "17.50"},
           {"SH", "Secondary income, higher", "30.00"},
           {"ST", "Secondary income, top", "33.00"},
           {"ND", "No declaration", "45.00"},
       }},
      // Purchasing: standard requisition lines of a production.
      {"SRLTMPLT",
       {
           {"CAM", "Camera equipment hire", "", ""},
           {"LTG", "Lighting equipment hire", "", ""},
           {"GRIP", "Grip equipment hire", "", ""},
           {"VEH", "Vehicle hire", "", ""},
           {"FUEL", "Fuel", "", ""},
           {"CAT", "Catering", "", ""},
           {"STCK", "Film and tape stock", "", ""},
           {"LAB", "Laboratory processing", "", ""},
           {"SET", "Set construction materials", "", ""},
           {"PROP", "Props purchased", "", ""},
       }},
      // Costing: units of each currency per unit of the ledger's currency.
      {"COVTMPLT",
       {
           {"USD", "US dollar", "1.0000"},
           {"CAD", "Canadian dollar", "1.3300"},
           {"GBP", "Pound sterling", "0.6100"},
           {"AUD", "Australian dollar", "1.4200"},
           {"NZD", "New Zealand dollar", "1.6800"},
       }},
      // Cost report sections by range of account numbers.
      {"CSCTMPLT",
       {
           {"ATL", "Above the line", "10000000", "19999999"},
           {"PROD", "Production", "20000000", "49999999"},
           {"POST", "Post-production", "50000000", "59999999"},
           {"OTH", "Other costs", "60000000", "99999999"},
       }},
  };
  return kRecords;
}

const std::vector<Row>* RowsOf(std::string_view table) {
  for (const Records& r : DeliveredRecords()) {
    if (r.table == table) return &r.rows;
  }
  return nullptr;
}

// "-12.345" to an integer in units of 10^-decimals; false when not a number.
bool ParseFixed(const std::string& text, int decimals, int64_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  int digits = 0;
  int fraction = -1;  // digits seen after the point; -1 before it
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && fraction < 0) {
      fraction = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && fraction < decimals && digits < 17) {
      value = value * 10 + (c - '0');
      ++digits;
      if (fraction >= 0) ++fraction;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  for (int f = fraction < 0 ? 0 : fraction; f < decimals; ++f) value *= 10;
  *out = negative ? -value : value;
  return true;
}

void WriteRow(Table& table, const Row& row) {
  const Layout& fields = table.fields();
  if (row.size() != fields.size()) {
    throw KavError(ErrorKind::kDatabase, table.name() + ".DBF",
                   "a delivered record has " + std::to_string(row.size()) + " values for " +
                       std::to_string(fields.size()) + " fields");
  }
  table.AppendBlank();
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    const std::string& v = row[i];
    if (v.empty()) continue;
    switch (f.type) {
      case FieldType::kChar:
        table.SetStr(f.name, v);
        break;
      case FieldType::kDate:
        table.SetDate(f.name, Date::FromDtos(v));
        break;
      case FieldType::kLogical:
        table.SetBool(f.name, v == "T");
        break;
      case FieldType::kNumeric: {
        int64_t units = 0;
        if (!ParseFixed(v, f.decimals, &units)) {
          throw KavError(ErrorKind::kDatabase, table.name() + ".DBF",
                         "delivered value \"" + v + "\" is not a number for " + f.name);
        }
        if (f.decimals == 0) {
          table.SetInt(f.name, units);
        } else if (f.decimals == 2) {
          table.SetMoney(f.name, Money::FromCents(units));
        } else {
          double scale = 1;
          for (int d = 0; d < f.decimals; ++d) scale *= 10;
          table.SetNum(f.name, static_cast<double>(units) / scale);
        }
        break;
      }
    }
  }
}

bool IsLedgerFileName(const std::string& upper_name) {
  if (upper_name == "SYSTEM.DBF") return true;
  if (upper_name.size() != 10) return false;
  std::string ext = upper_name.substr(6);
  if (ext != ".DBF" && ext != ".IDX") return false;
  for (int i = 3; i < 6; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(upper_name[i]))) return false;
  }
  for (const FileNameField& f : FileNameFields()) {
    if (upper_name.compare(0, 3, f.code) == 0) return true;
  }
  return false;
}

// Every file laid down, as names relative to the data directory.
std::vector<std::string> DeliveredFileNames() {
  std::vector<std::string> names;
  for (const TableLayout& t : DeliveredLayouts()) names.push_back(t.name + ".DBF");
  names.push_back("KAV.INT");
  for (std::string_view id : HelpScreenIds()) names.push_back("HELP\\" + std::string(id) + ".HLP");
  return names;
}

// Whether `dir` may be laid down: refused, with why, when it is not a
// directory, already holds a ledger or a delivered file, or a delivered text
// is missing.
Refusal MayLayDown(const fs::path& dir, const fs::path& texts) {
  std::error_code ec;
  fs::file_status status = fs::status(dir, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      return Refusal(dir.string() + " exists and is not a directory");
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = UpperAscii(it->path().filename().string());
      if (IsLedgerFileName(name)) {
        return Refusal(dir.string() + " already holds a ledger (" + name +
                                    "); nothing was written");
      }
    }
    if (ec) return Refusal("Cannot read " + dir.string() + ": " + ec.message());
    DataDir data(dir);
    for (const std::string& name : DeliveredFileNames()) {
      if (data.Exists(name)) {
        return Refusal(dir.string() + " already holds the file " + name +
                                    "; nothing was written");
      }
    }
  }
  for (const std::string& name : DeliveredFileNames()) {
    if (name.ends_with(".DBF")) continue;
    std::string relative = name;
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    if (!fs::is_regular_file(texts / relative, ec)) {
      return Refusal("The delivered text " + (texts / relative).string() +
                                  " is missing");
    }
  }
  return Refusal();
}

// The files and folders made so far, removed again when the lay-down fails.
class Undo {
 public:
  void File(fs::path p) { files_.push_back(std::move(p)); }
  void Folder(fs::path p) { folders_.push_back(std::move(p)); }
  void Commit() {
    files_.clear();
    folders_.clear();
  }
  ~Undo() {
    std::error_code ec;
    for (const fs::path& p : files_) fs::remove(p, ec);
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ec);
  }

 private:
  std::vector<fs::path> files_;
  std::vector<fs::path> folders_;
};

// Makes `p` and its missing parents, recording each one made.
bool MakeFolders(const fs::path& p, Undo& undo, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) return true;
  if (p.has_parent_path() && p.parent_path() != p && !MakeFolders(p.parent_path(), undo, error)) {
    return false;
  }
  if (!fs::create_directory(p, ec) && !fs::is_directory(p)) {
    *error = "Cannot make the directory " + p.string() + ": " +
             (ec ? ec.message() : std::string("a file is in the way"));
    return false;
  }
  undo.Folder(p);
  return true;
}

void CopyText(const fs::path& from, const fs::path& to, Undo& undo) {
  undo.File(to);
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::none, ec);
  if (ec) throw KavError(ErrorKind::kDos, to.string(), ec.message());
}

}  // namespace

std::span<const std::string_view> HelpScreenIds() {
  static constexpr std::array<std::string_view, 59> kIds = {
      // The main menu and its functions; sign-on and new-ledger screens.
      "TOP", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "PASS", "PN", "PNC", "PNF",
      // The reports of the GL reports menu.
      "DA", "DB", "DC", "DD", "DE", "DF", "DG", "DH", "DI", "DJ",
      // The line-entry screens of the four batch kinds.
      "EA", "FA", "GA", "HA",
      // The banking menu's functions.
      "KA", "KB", "KC", "KD", "KE", "KF", "KG", "KH", "KI", "KIC",
      // Extended options, the manager menu and the repair menu.
      "LA", "LB", "LC", "LD", "LE", "LF", "LG", "LH", "LGA", "LGB", "LGC", "LGD", "LHA", "LHB",
      "LHC", "LHD",
      // The printouts list (F8) and the printout viewer.
      "PRINTS", "PRVIEW"};
  return kIds;
}

LayDownResult LayDownDataDirectory(const fs::path& dir) {
  return LayDownDataDirectory(dir, fs::path(KAV_DATA_DIR));
}

LayDownResult LayDownDataDirectory(const fs::path& dir, const fs::path& texts) {
  LayDownResult result;
  Undo undo;
  try {
    if (const Refusal may = MayLayDown(dir, texts); may) {
      result.message = may.message;
      return result;
    }
    if (!MakeFolders(dir, undo, &result.message)) return result;
    DataDir data(dir);
    for (const TableLayout& layout : DeliveredLayouts()) {
      undo.File(data.Resolve(layout.name, ".DBF"));
      Table table = Table::Create(data, layout.name, layout.fields);
      if (const std::vector<Row>* rows = RowsOf(layout.name)) {
        for (const Row& row : *rows) WriteRow(table, row);
      }
      table.Flush();
    }
    CopyText(texts / "KAV.INT", data.Resolve("KAV.INT"), undo);
    if (!MakeFolders(data.Resolve("HELP"), undo, &result.message)) return result;
    for (std::string_view id : HelpScreenIds()) {
      std::string file = std::string(id) + ".HLP";
      CopyText(texts / "HELP" / file, data.Resolve("HELP\\" + file), undo);
    }
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  undo.Commit();
  result.ok = true;
  return result;
}

}  // namespace kav
