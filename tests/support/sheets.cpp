/*
 * Moves records between lists, sheet bytes and readable text, so that tests can compare them.
 * Reading goes through a real file, and the list ReadSheet builds is turned into strings and
 * released at once, so no node outlives the call; ListOf instead hands its nodes to the caller.
 */
#include "support/sheets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "os/os.h"
#include "sheet/write_sheet.h"
#include "support/files.h"
#include "support/gbk.h"

std::string Shown(const node& r) {
  char score[64];
  // "%g" drops trailing zeros: 80 shows as "80" and 88.5 as "88.5".
  std::snprintf(score, sizeof score, "%g", static_cast<double>(r.score));
  return std::to_string(r.id) + "|" + Utf8(r.name) + "|" + std::to_string(r.sex) + "|" +
         std::to_string(r.age) + "|" + score;
}

SheetRead ReadSheetFile(const std::string& path) {
  SheetRead got;
  const long live = LiveNodes();
  os::File file;
  if (!file.Open(path.c_str(), os::Mode::kRead, os::Role::kStudents)) {
    ADD_FAILURE() << "cannot open " << path;
    return got;
  }
  // The head starts at a dummy node, not null, so a refusal that leaves it unset is noticed.
  node unset{};
  node* head = &unset;
  got.reading = ReadSheet(file, &head);
  if (got.reading.fault != SheetFault::kNone) {
    EXPECT_EQ(head, nullptr) << "a refusal returned records";
    EXPECT_EQ(got.reading.rows, 0u);
    // The head may still be the dummy on the stack, which must not reach FreeList.
    if (head != nullptr) return got;
  }
  for (const node* r = head; r != nullptr; r = r->next) got.records.push_back(Shown(*r));
  EXPECT_EQ(got.records.size(), got.reading.rows);
  FreeList(head);
  EXPECT_EQ(LiveNodes(), live) << "records leaked";
  return got;
}

SheetRead ReadSheetBytes(const std::string& bytes) {
  PutFile("sheet.csv", bytes);
  return ReadSheetFile("sheet.csv");
}

namespace {

bool AppendTo(void* context, const char* bytes, std::size_t n) {
  static_cast<std::string*>(context)->append(bytes, n);
  return true;
}

}  // namespace

std::string SheetBytes(const node* head) {
  std::string out;
  const SheetWriting wrote = WriteSheet(head, AppendTo, &out);
  EXPECT_EQ(wrote.end, SheetWriting::End::kWritten);
  return out;
}

node* ListOf(const std::vector<node>& records) {
  node* head = nullptr;
  node* rear = nullptr;
  for (const node& from : records) {
    node* r = NewNode();
    if (r == nullptr) {
      ADD_FAILURE() << "no memory for a record";
      // The records linked so far are still returned, as a shorter list.
      break;
    }
    CopyPayload(*r, from);
    (head == nullptr ? head : rear->next) = r;
    rear = r;
  }
  return head;
}
