// Newest-generation kit: the list texts of integer pins, and reading
// numbers from text.
//
// Two forms of list text:
//   "a,b=5,c"    items (0, a), (5, b), (6, c): a label takes the value after
//                its "=", or the previous value plus one
//   "range 1,4"  items 1, 2, 3, 4 labelled with their decimal text
//
//   EnumListIterator it(text);
//   for (it.first(); it.index() != -1; it.next())
//     use(it.value(), it.itemText());
#pragma once

#include <cstdint>
#include <string>

namespace wbmi {

class EnumListIterator {
 public:
  explicit EnumListIterator(const std::wstring& text);

  // Restarts at the first item; first must come before next.
  void first();
  void next();

  // Counts items from 0; -1 when there is no current item (done).
  int32_t index() const;
  int32_t value() const;
  const std::wstring& itemText() const { return itemText_; }

  // The range form's bounds, for callers that must not walk a range of up
  // to 2^32 items; no item at all when low > high.
  bool isRange() const { return rangeFlag_; }
  int32_t lowBound() const { return static_cast<int32_t>(lowBound_); }
  int32_t highBound() const { return static_cast<int32_t>(highBound_); }

 private:
  void nextInList();

  std::wstring text_;
  // Wider than the values: stepping past the 32-bit ends never overflows,
  // and a range up to the integer maximum still ends.
  int64_t index_ = -1;
  int64_t value_ = 0;
  std::wstring itemText_;
  bool rangeFlag_ = false;
  size_t position_ = 0;  // list form: where the next item starts
  int64_t lowBound_ = 0;
  int64_t highBound_ = 0;
};

// Decimal text as wcstol reads it, within the 32-bit range; 0 without digits.
int32_t textToInt(const std::wstring& text);
// Decimal text as wcstod reads it, rounded to float; 0 without a number.
float textToFloat(const std::wstring& text);

}  // namespace wbmi
