// Every text the program writes on its own behalf, in one table.
//
// The table is compiled as GBK bytes (the consoles this program serves use code
// page 936), so this is the one place where Chinese appears in the code.  A text
// is fetched by its id; "as a line" in a comment means the caller adds one line
// break when it writes it.  Names typed by the user never pass through here.
#pragma once

#include <string_view>

namespace text {

enum Id : int {
  // Main menu.
  kMainMenu,    // the menu itself; ends in a line break of its own
  kMainPrompt,  // verbatim
  kNoList,      // as a line: command needs a list and there is none
  kBuildMenu,   // submenus, each as a line
  kInsertMenu,
  kDeleteMenu,
  kStatsMenu,
  kFileMenu,
  kBuildPrompt,  // the building submenu's prompt, ASCII colon
  kSubPrompt,    // every other submenu's prompt, full-width colon

  // Printing and finding.
  kNoListYet,    // as a line: printing the empty list
  kListHeader,   // as a line
  kFindPrompt,   // verbatim
  kFoundHeader,  // as a line: "found", then the list header
  kIdNotFound,   // as a line

  // Keyboard entry of records.
  kEntryPrompt,      // verbatim
  kIdPrompt,         // verbatim
  kNewRecordPrompt,  // verbatim
  kPosPrompt,        // verbatim

  // Deleting.
  kEmptyList,        // verbatim, no line break
  kNotFound,         // as a line
  kDeletePosPrompt,  // verbatim
  kDeleteIdPrompt,   // verbatim

  // Statistics: pieces of the three reports; numbers go between them.
  kPopulationLabel,
  kAverageLabel,
  kMaxLabel,
  kNotPassLabel,

  // Students file.
  kNoFile,     // as a line
  kEmptyFile,  // as a line

  // Our own answers to input the dialog does not expect, each as a line.
  kNotInteger,
  kOutOfRange,
  kBadId,
  kBadSex,
  kBadAge,
  kBadScore,
  kNameTooLong,
  kNameHasNul,
  kNameNotGbk,
  kNoMemory,
  kSortNoMemory,
  kBadInsertPos,
  kBadDeletePos,

  // Our own answers to files that do not read or cannot be written, each as a
  // line; kBadLine is followed by a line number and one of the six endings:
  // the record does not read (its line holds commas, or not), or its name
  // holds a character GBK cannot represent; loading or appending.
  kBadLine,
  kBadLineLoaded,
  kBadLineNotAppended,
  kCommasLoaded,
  kCommasNotAppended,
  kNameNotGbkLoaded,
  kNameNotGbkNotAppended,
  kMarkedNotUtf8Loaded,
  kMarkedNotUtf8NotAppended,
  kAfterRecordLoaded,
  kAfterRecordNotAppended,
  // A name to be appended to a UTF-8 file that is no GBK text: then its
  // student number, then kNameNoUtf8End.
  kNameNoUtf8,
  kNameNoUtf8End,
  // A UTF-16 file: then "LE" or "BE", then loading's or appending's ending.
  kUtf16File,
  kUtf16NotLoaded,
  kUtf16NotAppended,
  kCutShortNotAppended,
  kLoadReadFailed,
  kAppendReadFailed,
  kLoadNoMemory,
  kAppendNoMemory,
  kExportFailed,
  kAppendFailed,
  kClearFailed,
  kExportNotCreated,  // the same three, for a file that was not there
  kAppendNotCreated,
  kClearNotCreated,
  kExportInPlaceFailed,
  kStudentsBusy,
  kExportBusy,
  kStaleLock,     // filled with the lock file's path, its holder's computer and process
  kJournalStale,  // then the journal's path, then kJournalStaleEnd
  kJournalStaleEnd,
  kRecoveryFailed,  // then the journal's path, then kRecoveryFailedEnd
  kRecoveryFailedEnd,
  // After the path of something at the journal's name that the program does
  // not trust: at the start or on loading, on appending, on clearing.
  kUntrustedIgnored,
  kUntrustedNotAppended,
  kUntrustedNotCleared,
  // A journal of no more use that cannot be removed, filled with its path,
  // its directory and the directory's owner: once a session, and when it
  // stops an append.
  kSpentJournal,
  kSpentNotAppended,
  // The file system gave back other bytes than were written, of a journal
  // (its path) or of the students file during an append.
  kJournalOtherBytes,
  kAppendOtherBytes,
  // What stands at a name and is not used (files/names.h): a subject filled
  // with the path, then one of the endings that say what did not happen.
  kRefusedLink,
  kRefusedTooManyLinks,
  kRefusedLinkLoop,
  kRefusedNotRegular,
  kRefusedOthersFile,
  kRefusedDenied,  // after a load only
  kEndNotAppended,
  kEndNotCleared,
  kEndNotExported,
  kEndListEmpty,  // a status line after a load

  // Status lines on standard error at a terminal (console/status.h), each as
  // a line; every "{}" is filled in, in order, as the comment says.
  kStatusLoaded,           // the path of the students file, the records loaded
  kStatusNotFound,         // the directory searched, the name not found there
  kStatusNotRead,          // the path of a students file that could not be read
  kStatusNothingLoaded,    // the path of a students file read and refused whole
  kStatusExported,         // the rows written, the path of the export file
  kStatusAppended,         // the path of the students file, the rows appended
  kStatusAppendedSkipped,  // the same, then the rows skipped, not told apart
  kStatusAppendedPart,     // the path of the students file, the rows appended; then:
  kSkippedSame,            //   the rows the file holds as they are
  kSkippedChanged,         //   the rows whose number the file holds otherwise, some numbers
  kSkippedRepeated,        //   the rows whose number repeats, some numbers
  kSaveListWhole,          //   how to save the list as it is
  kNumbersComma,           // between two numbers named
  kNumbersMore,            // after the numbers named, when there are more
  kStatusCleared,          // the path of the students file
  kStatusFileSystem,       // a file's path, its file system's name, which promises less
  kStatusUnsaved,          // at the end: the list changed since it was saved
  kUnsavedRecords,         // what a quit loses: records not in the file, some numbers
  kUnsavedAlsoGone,        //   then records deleted that the file still holds
  kUnsavedOnlyGone,        //   or only those
  kQuitAgain,              // after one of them: 0 again quits
  kStatusNoSuchChoice,     // the number typed at the main prompt
  // What the list commands did, and what a record typed means for an
  // append.
  kStatusBuilt,           // the records of the list just built
  kStatusDeleted,         // the student number and the name of the record deleted
  kStatusSorted,          // the records of the list sorted
  kStatusDestroyed,       // the records that went
  kStatusSameIdNewFirst,  // the number typed again, the record that had it: the new one is first
  kStatusSameIdOldFirst,  // the same, when the record that had it is first
  kStatusSameIdSorted,    // after an ordered build: a number, its records, the first's position and
                          // name
  // Help for someone typing (Console::typed) at the first record of a
  // build, and after a refused sex, age or score.
  kStatusEntryEnds,
  kStatusSexExpected,
  kStatusAgeExpected,
  kStatusScoreExpected,

  // The command line: --help, --version, an argument not known.  --help is
  // its usage line, then kHelp, then its end, each of those two as the
  // system has it.
  kHelpUsage,
  kHelpUsageWindows,  // with /?, which Windows' own programs take
  kHelp,
  kHelpEnd,         // where to read more: the manual page
  kHelpEndWindows,  // what came with the program in its zip
  kVersion,
  kBadArgumentStart,  // then the argument
  kBadArgumentEnd,    // as a line
  kOptionNeedsFile,   // the option given without its file
  // The conversions of the command line (--import, --export), each as a
  // line.  An import added rows: the sheet's path, the students file's,
  // the records added; then what was skipped.
  kImported,
  kImportSkippedNone,
  kImportSkippedSame,      // rows the students file holds as they are, some numbers
  kImportSkippedChanged,   // rows whose number it holds with another record, some numbers
  kImportSkippedRepeated,  // rows whose number an earlier row has, some numbers
  kImportedUntold,         // the two paths: no memory to count what was added and skipped
  // A row refused: the sheet's path, the line, the column's letters, the
  // column's name; then what is wrong with the cell.
  kImportAt,
  kImportEmptyCell,
  kImportNotNumber,
  kImportOutOfRange,
  kImportTwoWords,
  kImportNameHasNul,
  kImportNameNotGbk,
  kImportNameTooLong,
  kImportColumnTwice,
  kImportMissingColumn,  // the sheet's path, the header's line, the column's name
  kImportBadSeparator,   // the sheet's path
  kImportUtf16,          // the sheet's path, "LE" or "BE"
  kImportReadFailed,     // the sheet's path
  kImportNoMemory,
  kImportNoFile,    // the sheet's path
  kImportNotRead,   // the sheet's path: it does not open
  kEndNotImported,  // after what stands at the sheet's name (files/names.h)
  // The five columns by name, for the refusals.
  kColumnId,
  kColumnName,
  kColumnSex,
  kColumnAge,
  kColumnScore,
  kSheetExported,   // the students file's path, the records, the sheet's path
  kSheetNotLoaded,  // after the load's own line
  kSheetBusy,
  kSheetFailed,         // the sheet's path; the old file stays
  kSheetNotCreated,     // the same, for a file that was not there
  kSheetInPlaceFailed,  // the sheet's path, rewritten in place: it may be incomplete
  kSheetNameNoUtf8,     // the student number of a name that is no GBK text

  // Standard output refused some of what was written to it (a full disk):
  // as a line, on standard error, at the end of the run.
  kOutputFailed,

  kCount
};

// The GBK bytes of text `id`.
std::string_view Get(Id id);

}  // namespace text
