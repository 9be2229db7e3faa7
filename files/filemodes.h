#pragma once

#include <QString>

// Who may write what the programs make on disk, whatever umask they were started with (a
// service's umask 000 among them).
//
// Files and folders the operator names (a log, a trace, a certificate, a store elsewhere)
// follow the umask, less write for group and others: keepOthersFromWriting() at the start of
// each program. The program's own folders (its data folder with the default records store, its
// configuration folder) are made 0700 and its files there 0600. Folders and files that are
// there already keep the modes they have: a folder shared on purpose stays shared.
namespace FileModes {

// Adds group and other write to the process's umask. Called first thing in main().
void keepOthersFromWriting();

// Makes every folder of path that is missing, each 0700; true when path is a folder then.
bool makeOwnFolder(const QString &path);

// Makes the file empty and 0600 when it is missing (its folder must be there); true when it is
// there then.
bool makeOwnFile(const QString &path);

// Takes group and other access from a file of the program's own that it has just made and
// holds open (a QSaveFile's new file, before anything is written into it).
bool keepOwn(int descriptor);

} // namespace FileModes
