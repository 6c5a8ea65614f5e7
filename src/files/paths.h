// The two files of the program's persistent state, in the working directory.
#pragma once

// Loaded from, appended to and emptied: the students' records.
inline constexpr char kStudentsFile[] = "Student_information.txt";
// Rewritten whole with the current list; never read.
inline constexpr char kExportFile[] = "Student_information.csv";
