// Fixtures for the students file and the export file.
#pragma once

#include <optional>
#include <string>

inline constexpr char kTxt[] = "Student_information.txt";
inline constexpr char kCsv[] = "Student_information.csv";

void PutFile(const std::string& path, const std::string& bytes);
// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> GetFile(const std::string& path);
// Names in the working directory, sorted.
std::string ListDir();
