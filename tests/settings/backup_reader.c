/* Reads a backup file with the encryption library alone, as any other client of it would:
 *   backup_reader FILE PASSWORD SQL
 * keys the connection with the password's bytes, runs SQL and prints each row's columns joined by
 * a tab. Exit 0 on success, 1 when the file does not open or the statement fails. */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: backup_reader FILE PASSWORD SQL\n");
        return 2;
    }
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    int rc = sqlite3_key_v2(db, "main", argv[2], (int)strlen(argv[2]));
    sqlite3_stmt* statement = NULL;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, argv[3], -1, &statement, NULL);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW)
            break;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            printf("%s%s", i ? "\t" : "", text ? (const char*)text : "NULL");
        }
        printf("\n");
    }
    const int ok = rc == SQLITE_DONE;
    if (!ok)
        fprintf(stderr, "read: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok ? 0 : 1;
}
