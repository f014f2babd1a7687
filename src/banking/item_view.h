// The reconciliation items of one bank in one item table, walked in the
// order of the table's index (bank first), through a view that lets all of
// them through, only the presented ones or only those not yet presented.
// The view is tested as the walk reaches an item, so an item whose flag
// changes under it stays current until the next move.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"

namespace kav {

enum class ItemsShown { kAll, kPresented, kUnpresented };

class ItemView {
 public:
  // `items` must be opened with an index whose key begins STR(brfbank,2,0),
  // and must outlive the view.
  explicit ItemView(Table& items) : items_(&items) {}

  // Shows the items of `bank` that `shown` lets through and moves to the
  // first of them. False, with no item current, when there is none.
  bool Select(int bank, ItemsShown shown);
  // Moves to the first item of the view; false, none current, when empty.
  bool First();
  // Moves to the next item of the view after the current one (whether or
  // not the current one is still in view). False, none current, past the
  // last; from no current item it moves to the first.
  bool Next();
  // Makes the first item whose key begins with `key` (which begins with
  // the bank's STR(brfbank,2,0)) current, whatever the view. False, the
  // current item kept, when there is none.
  bool Find(std::string_view key);
  // Makes the bank's item following the current one in key order current,
  // whatever the view. False, the current item kept, at the bank's last.
  bool StepOn();

  // Where the view stands, to come back to after a search that found an
  // item it cannot take.
  struct Place {
    uint32_t recno = 0;
    bool current = false;
  };
  Place Here() const { return {items_->RecNo(), current_}; }
  void Return(const Place& place);

  bool current() const { return current_; }
  // Whether the current item is one the view lets through.
  bool InView() const;
  int bank() const { return bank_; }
  ItemsShown shown() const { return shown_; }
  // The table, positioned on the current item while there is one.
  Table& items() { return *items_; }

 private:
  bool OfBank() const;
  // From the record the table stands on, the first item of the view.
  bool Settle();

  Table* items_;
  int bank_ = 0;
  ItemsShown shown_ = ItemsShown::kUnpresented;
  bool current_ = false;
};

}  // namespace kav
