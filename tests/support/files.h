// Fixtures for the students file and the export file.
#pragma once

#include <optional>
#include <string>

inline constexpr char kTxt[] = "Student_information.txt";
inline constexpr char kCsv[] = "Student_information.csv";
inline constexpr char kJournal[] = "Student_information.txt-journal";

void PutFile(const std::string& path, const std::string& bytes);
// Waits until a file just written is older than its stamps' resolution (a
// coarse clock's tick), so that a load right after may keep its numbers for
// an append: a file changed within it is read again.
void WaitPastTheStampsResolution();
// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> GetFile(const std::string& path);
// Names in the working directory, sorted.
std::string ListDir();

// The journal that the append of the list made by `list` (session input) to
// a students file holding `students` leaves behind when it stops after
// committing and before the file changed, as a kill would leave it.  Made
// in the working directory, which is left as it was.
std::string CommittedJournal(const std::string& students, const std::string& list);
