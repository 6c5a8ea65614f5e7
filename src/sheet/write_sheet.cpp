#include "sheet/write_sheet.h"

#include <cstring>
#include <string_view>

#include "base/decimal.h"
#include "charset/gbk.h"
#include "list/row.h"
#include "sheet/columns.h"

namespace {

// Collects the sheet and hands it to the sink in large pieces.
class Pieces {
 public:
  Pieces(ByteSink sink, void* context) : sink_(sink), context_(context) {}
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;

  // Room for `n` more bytes at end(); false once the sink has failed.
  bool Reserve(std::size_t n) { return kCapacity - used_ >= n || Flush(); }
  char* end() { return buf_ + used_; }
  void Took(std::size_t n) { used_ += n; }
  void Put(char c) { buf_[used_++] = c; }
  void Put(std::string_view s) {
    std::memcpy(buf_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  bool Flush() {
    if (used_ > 0 && !sink_(context_, buf_, used_)) return false;
    used_ = 0;
    return true;
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  ByteSink sink_;
  void* context_;
  std::size_t used_ = 0;
  char buf_[kCapacity];
};

// The most a row takes: four numbers, the widest score printf writes, a
// name of 19 GBK bytes in UTF-8 (3 bytes for each at most) with a mark,
// every byte a quote doubled, and its own quotes; the commas and CR LF.
constexpr std::size_t kMaxNumber = 11;  // "-2147483648"
constexpr std::size_t kMaxNameUtf8 = std::size_t{3} * (kNameSize - 1);
constexpr std::size_t kMaxSheetRow = 4 * kMaxNumber + kMaxRow + 2 * (kMaxNameUtf8 + 1) + 2 + 4 + 2;

bool TakenForFormula(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

void PutName(Pieces& out, std::string_view utf8) {
  const bool quoted = utf8.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) out.Put('"');
  if (!utf8.empty() && (TakenForFormula(utf8[0]) || utf8[0] == '\'')) out.Put('\'');
  for (char c : utf8) {
    if (c == '"') out.Put('"');
    out.Put(c);
  }
  if (quoted) out.Put('"');
}

void PutCount(Pieces& out, long long n) { out.Took(DecimalOf(n, out.end())); }

// The score as the record row shows it, without the row's padding.
void PutScore(Pieces& out, float score) {
  char padded[kMaxRow];
  const std::string_view shown(padded, FormatScore(score, padded));
  out.Put(shown.substr(shown.find_first_not_of(' ')));
}

// The bytes of a name before its terminating zero (all of them if it has
// none).
std::size_t NameLength(const node& r) {
  std::size_t n = 0;
  while (n < kNameSize && r.name[n] != '\0') ++n;
  return n;
}

}  // namespace

SheetWriting WriteSheet(const node* head, ByteSink sink, void* context) {
  SheetWriting result;
  Pieces out(sink, context);
  out.Reserve(kMaxSheetRow);
  out.Put("\xEF\xBB\xBF");
  for (int k = 0; k < kSheetColumns; ++k) {
    if (k > 0) out.Put(',');
    out.Put(ColumnHeading(static_cast<SheetColumn>(k)));
  }
  out.Put("\r\n");
  for (const node* r = head; r != nullptr; r = r->next) {
    char utf8[kMaxNameUtf8 + 3];
    std::size_t made = 0;
    const charset::Answer name =
        charset::Utf8Of(std::string_view(r->name, NameLength(*r)), utf8, &made);
    if (name != charset::Answer::kFound) {
      result.end = name == charset::Answer::kNone ? SheetWriting::End::kNameNotGbk
                                                  : SheetWriting::End::kNoMemory;
      result.record = r;
      return result;
    }
    if (!out.Reserve(kMaxSheetRow)) {
      result.end = SheetWriting::End::kWriteFailed;
      return result;
    }
    PutCount(out, r->id);
    out.Put(',');
    PutName(out, std::string_view(utf8, made));
    out.Put(',');
    PutCount(out, r->sex % 2);
    out.Put(',');
    PutCount(out, r->age);
    out.Put(',');
    PutScore(out, r->score);
    out.Put("\r\n");
    ++result.rows;
  }
  if (!out.Flush()) result.end = SheetWriting::End::kWriteFailed;
  return result;
}
