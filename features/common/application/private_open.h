#pragma once

// Opening a stored file (a case document, a company paper attachment) with the system's default
// application: the bytes are written into a folder only this user can enter, under a cleaned name,
// as a new file that is never executable, and only a file type that runs nothing is handed on.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace bervasto {

// Hands a written file's path to the system opener; whether it opened it.
using FileLauncher = std::function<QCoro::Task<bool>(QString path)>;

// The name a stored file is written under: its last path component (after the last "/" or "\")
// without control characters; the record's id when that leaves "", "." or ".." (or an
// unusably long name), and "document" when the id is no better.
QString privateFileName(const QString& storedName, const QString& recordId);

// Whether the system opener would run the file rather than show it (launchers, scripts,
// executables, installers), judged by its extension.
bool isRunnableFileName(const QString& name);

// The per-user folder the copies go to, created with mode 0700 when missing. Throws
// AppException when it exists but is no folder of ours that only we can enter.
QString privateOpenFolder();

// `folder` made (0700) when missing, checked as privateOpenFolder's is.
QString ownPrivateFolder(const QString& folder);

// Writes the bytes into `folder` under privateFileName, replacing an earlier copy of that name
// (never through a link); the path, or nothing for a runnable type. Throws AppException when the
// file cannot be written.
std::optional<QString> writePrivateCopy(
    const QString& folder, const QString& storedName, const QString& recordId, const QByteArray& bytes);

// Writes the copy into openedCopiesFolder() (removed at exit, see run_files.h) and hands it to
// `launch` (by default the URL launcher plug-in). False when the type is refused or the opener
// declined. Throws when writing fails.
QCoro::Task<bool> openPrivately(QString storedName, QString recordId, QByteArray bytes, FileLauncher launch = {});

} // namespace bervasto
