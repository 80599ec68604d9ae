#pragma once

// Files of one run that must not outlive it: the decrypted copies handed to another program and
// the private temporary folders of a backup export or import. Their names carry a tag of the
// profile (the database file). Only one program runs per profile, so the program that holds its
// profile may remove whatever an earlier run of that profile left, and never touches what a
// program running for another profile uses.

#include <QString>

namespace bervasto {

// Makes `databasePath` this run's profile. Called once, by the program that holds the profile;
// before that (and in tests that never call it) nothing is tagged and nothing is swept.
void setRunProfile(const QString& databasePath);

// The profile's tag (16 hex digits), "" while no profile is set.
QString runProfileTag();
QString profileTagOf(const QString& databasePath);

// The folder the copies for another program go to: the per-user private folder, and in it one
// of the profile's own (0700, checked as that one is). Throws AppException as privateOpenFolder.
QString openedCopiesFolder();

// The template for a backup's private temporary folder, for QTemporaryDir.
QString backupTemporaryFolderTemplate();

// At start, by the program holding the profile: removes the copies and temporary folders an
// earlier run of this profile left (killed, or ended by a crash). Never fails.
void removeRunLeftovers();

// A copy written for another program, removed at exit also where no profile is set.
void noteOpenedCopy(const QString& path);

// At exit: removes every copy this run handed to another program. Never fails.
void removeOpenedCopies();

} // namespace bervasto
