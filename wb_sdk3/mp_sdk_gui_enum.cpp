/*
 * Walks the items of an integer pin's list text and turns decimal text into numbers. The
 * constructor picks the form once and reads a range's bounds. first resets the cursor and calls
 * next, which either steps the range value or has nextInList cut the next comma item, read any "="
 * value and trim blanks.
 */
#include "mp_sdk_gui_enum.h"

#include <algorithm>

#include "wb_crt.h"

namespace wbmi {

namespace {

const wchar_t kWhiteSpace[] = L" \t\n\v\f\r";

// An offset past the end answers 0, where substr would throw; "b=5" read from 2 gives 5.
int32_t numberAt(const std::wstring& text, size_t from) {
  return from < text.size() ? textToInt(text.substr(from)) : 0;
}

// Values can reach one past the 32-bit end: in "x=2147483647,y", y is held as 2147483648 and reads
// as 2147483647.
int32_t clampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t textToInt(const std::wstring& text) {
  return static_cast<int32_t>(crt::wcstol(text.c_str(), nullptr, 10));
}

float textToFloat(const std::wstring& text) { return static_cast<float>(crt::wcstod(text.c_str(), nullptr)); }

EnumListIterator::EnumListIterator(const std::wstring& text) : text_(text) {
  rangeFlag_ = text_.compare(0, 5, L"range") == 0 && text_.size() >= 5;
  if (!rangeFlag_)
    return;
  // The character after "range" is skipped, whatever it is. Without one
  // ("range" alone) both bounds are 0.
  const size_t rest = 6;
  // For "range 1,4", the number is read from " 1,4" (leading blank skipped, stopping at the comma)
  // to give 1, and the text after the comma gives 4; with no comma the range has one item.
  lowBound_ = numberAt(text_, rest);
  size_t comma = rest < text_.size() ? text_.find(L',', rest) : std::wstring::npos;
  highBound_ = comma == std::wstring::npos ? lowBound_ : numberAt(text_, comma + 1);
}

int32_t EnumListIterator::index() const { return index_ < 0 ? -1 : clampToInt(index_); }
int32_t EnumListIterator::value() const { return clampToInt(value_); }

void EnumListIterator::first() {
  index_ = -1;
  if (rangeFlag_) {
    // One below the start, because next increments before the value is used.
    value_ = lowBound_ - 1;
  } else {
    position_ = 0;
    value_ = -1;
  }
  next();
}

void EnumListIterator::next() {
  ++index_;
  ++value_;
  if (!rangeFlag_) {
    nextInList();
    return;
  }
  itemText_ = std::to_wstring(value_);
  // The item text is set even on the step past the end; only index -1 marks that.
  if (value_ > highBound_)
    index_ = -1;
}

void EnumListIterator::nextInList() {
  size_t end = position_ < text_.size() ? text_.find(L',', position_) : std::wstring::npos;
  if (end == std::wstring::npos) {
    // The last item has no trailing comma, so items run out only once the position has passed the
    // end; "a," yields just "a".
    if (position_ >= text_.size()) {
      index_ = -1;
      return;
    }
    end = text_.size();
  }
  itemText_ = text_.substr(position_, end - position_);
  size_t equals = itemText_.find(L'=');
  if (equals != std::wstring::npos) {
    // An "=" resets the running value, and the next item goes on from it plus one.
    value_ = numberAt(itemText_, equals + 1);
    itemText_.erase(equals);
  }
  position_ = end + 1;
  size_t from = itemText_.find_first_not_of(kWhiteSpace);
  if (from == std::wstring::npos) {
    itemText_.clear();
  } else {
    size_t to = itemText_.find_last_not_of(kWhiteSpace);
    itemText_ = itemText_.substr(from, to - from + 1);
  }
}

}  // namespace wbmi
