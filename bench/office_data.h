#pragma once

// What the backup and sync benchmarks run over: 10,000 cases and 20 documents of 5 MiB, and
// seconds from a steady-clock duration.

#include "bench_support.h"
#include "core/db/app_database.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <chrono>

namespace bervasto::bench {

inline constexpr int kOfficeCases = 10000;
inline constexpr int kOfficeDocuments = 20;
inline constexpr qsizetype kOfficeDocumentBytes = qsizetype(5) * 1024 * 1024;

inline double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The cases and the documents (random bytes, one seed each), in the transaction.
inline void addOfficeData(Transaction& tx, int caseCount = kOfficeCases, int documentCount = kOfficeDocuments)
{
    const CasesTable cases;
    const DocumentsTable documents;
    for (int i = 0; i < caseCount; ++i)
        tx.into(cases).insert(benchCase(i, 1000 + i, caseCount, 500));
    QByteArray bytes(kOfficeDocumentBytes, Qt::Uninitialized);
    for (int d = 0; d < documentCount; ++d) {
        QRandomGenerator(d).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        tx.into(documents).insert(DocumentsCompanion::insert({ .id = QStringLiteral("doc-%1").arg(d),
            .updatedAt = QStringLiteral("%1:0:bench").arg(20000 + d),
            .deviceId = QStringLiteral("bench"),
            .caseId = QStringLiteral("case-%1").arg(d),
            .fileName = QStringLiteral("مستند-%1.pdf").arg(d),
            .sizeBytes = kOfficeDocumentBytes,
            .bytes = QByteArray(bytes.constData(), bytes.size()),
            .addedAt = QDateTime::fromSecsSinceEpoch(1700000000) }));
    }
}

} // namespace bervasto::bench
