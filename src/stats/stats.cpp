/*
 * Walks a linked list of records to report on their scores and writes the results to a console.
 * Average, Max and NotPass each make one pass and change nothing; the commands pair their results
 * with catalog labels. The average command needs a list with at least one record, while NotPass
 * gives 0 for a null head.
 */
#include "stats/stats.h"

#include <string_view>

#include "base/decimal.h"
#include "list/query.h"
#include "list/row.h"

float Average(const node* head) {
  float sum = 0.0f;
  int32_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next) {
    sum += r->score;
    ++n;
  }
  return sum / static_cast<float>(n);
}

float Max(const node* head) {
  float best = head->score;
  for (const node* r = head; r != nullptr; r = r->next) {
    if (r->score > best) best = r->score;
  }
  return best;
}

int32_t NotPass(const node* head) {
  int32_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next) {
    if (r->score < kPassMark) ++n;
  }
  return n;
}

namespace {

void WriteCount(Console& io, text::Id label, int32_t n) {
  char number[24];
  io.Write(label);
  io.Write(std::string_view(number, DecimalOf(n, number)));
  io.out.Put('\n');
}

void WriteScore(Console& io, float score) {
  char buf[kMaxRow];
  io.Write(std::string_view(buf, FormatScore(score, buf)));
}

}  // namespace

void PopulationCommand(Console& io, const node* head) {
  WriteCount(io, text::kPopulationLabel, Population(head));
}

void AverageAndMaxCommand(Console& io, const node* head) {
  // Max reads the first score at once and Average divides by the count, so the caller must turn
  // away a null head first. Both results are ready before the first label is written.
  float best = Max(head);
  float mean = Average(head);
  io.Write(text::kAverageLabel);
  WriteScore(io, mean);
  io.Write(text::kMaxLabel);
  WriteScore(io, best);
  io.Write("\n\n");
}

void NotPassCommand(Console& io, const node* head) {
  WriteCount(io, text::kNotPassLabel, NotPass(head));
}
