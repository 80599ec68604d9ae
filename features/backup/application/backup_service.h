#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace bervasto {

class AppDatabase;
class Hlc;

// Backup files: a second encrypted database of the same schema and cipher, keyed with the user's
// backup password, holding every row of the live database with its stamp and deleted flag.
class BackupService {
public:
    // hlc (optional) is raised by imported stamps, as by rows from a peer.
    BackupService(std::shared_ptr<AppDatabase> database, QString deviceId, std::shared_ptr<Hlc> hlc = {});

    // Writes a new backup at `file` (a file already there is removed first): every stamped row in
    // stamp order, in one transaction. The password reaches the cipher as its UTF-8 bytes, as
    // typed. It does not wait for the disk: put the file where it belongs with an atomic save
    // (exportBackup does). Fails with the failure of the step that failed; the backup file is
    // closed either way. progress (optional) is told the share of the copy done, from 0 to 1.
    QCoro::Task<void> exportTo(QString file, QString password, std::function<void(double)> progress = {}) const;

    // Merges the rows of the backup at `file` into the live database, last writer wins, and gives
    // how many it wrote. The file itself is never written: a private copy is opened (and, when of
    // an older schema, brought up to date). Fails when the file is empty, cannot be opened with
    // the password, or cannot be read as a database of ours; then nothing is merged.
    QCoro::Task<int> importFrom(QString file, QString password) const;

    // Tests play a SQLite without encryption by asking another query than "PRAGMA cipher;".
    void setCipherQuery(QString query) { cipherQuery_ = std::move(query); }

private:
    std::shared_ptr<AppDatabase> database_;
    QString deviceId_;
    std::shared_ptr<Hlc> hlc_;
    QString cipherQuery_;
};

// Removes the folder with what it holds off the calling thread (a backup of documents takes a
// while to delete) and turns the folder's own removal off. Never fails.
QCoro::Task<void> removeInBackground(QTemporaryDir& folder);

} // namespace bervasto
