// Bringing a ledger made before a layout change up to date. The delivered
// layouts (layouts.h) are the tables as this program makes them; a ledger
// made by an earlier one may hold a table laid out as it was then. Every
// change of a delivered layout that such a ledger must follow is one row of
// the list of layout changes (layout_upgrade.cpp), and BringLayoutsUpToDate
// applies the rows a ledger lacks, each by rewriting the table in one change
// with every record kept. Today's one change: the balance fields ACCBAL
// (chart and budget chart) and ABLV (period balances) grew wider.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/file_set.h"
#include "platform/storage/data_dir.h"

namespace kav {

// True when `table` in `dir` holds `field` narrower than the delivered
// template `template_name` has it.
bool IsNarrowerThanDelivered(const DataDir& dir, std::string_view table, std::string_view field,
                             std::string_view template_name);

// Applies every layout change the tables of the ledger `files` in `dir` (and
// the templates of `dir`) lack: a field narrower than delivered is rewritten
// as wide, every visible record kept with its values and the permanent index
// built again. Tables that are missing are passed over, and a ledger that is
// up to date is not written. Runs as one change (joining a Transaction
// already open). Returns the names of the tables rewritten. Throws KavError,
// with every table as it was, when a table cannot be read or written.
std::vector<std::string> BringLayoutsUpToDate(const DataDir& dir, const FileNames& files);

}  // namespace kav
