#pragma once

// Sample rows shared by the benchmarks.

#include "core/db/tables.h"

#include <QString>

#include <array>

namespace bervasto::bench {

// Case i of a set of `caseCount` cases spread over `clientCount` clients, stamped at `millis`.
inline CasesCompanion benchCase(
    int i, qint64 millis, int caseCount, int clientCount, const QString& device = QStringLiteral("bench"))
{
    return CasesCompanion::insert({ .id = QStringLiteral("case-%1").arg(i),
        .updatedAt = QStringLiteral("%1:0:bench").arg(millis),
        .deviceId = device,
        .fileNumber = QString::number(i),
        .caseNumber = QString::number((qint64(i) * 7919) % caseCount),
        .year = QStringLiteral("2024"),
        .circuit = QStringLiteral("الدائرة ٣"),
        .court = Court::firstInstance,
        .caseType = CaseType::civil,
        .subject = QStringLiteral("مطالبة مالية عن عقد توريد"),
        .clientId = QStringLiteral("client-%1").arg(i % clientCount),
        .clientRole = ClientRole::plaintiff,
        .opponentName = QStringLiteral("شركة النيل للتجارة"),
        .opponentRole = QStringLiteral("مدعى عليه"),
        .status = CaseStatus::underReview,
        .feeAmount = 15000.0 });
}

inline const std::array<const char*, 12> kFirstNames { "محمد", "أحمد", "محمود", "مصطفى", "علي", "حسن", "إبراهيم",
    "يوسف", "سارة", "فاطمة", "مريم", "نور" };
inline const std::array<const char*, 10> kFamilyNames { "عبد الرحمن", "السيد", "الشريف", "النجار", "حسين", "منصور",
    "عثمان", "الجمال", "سليمان", "فهمي" };

// Client i: a three-part name from the lists above, a national id and a phone number of its own.
inline ClientsCompanion benchClient(int i, const QString& device = QStringLiteral("bench"))
{
    const QString name = QStringLiteral("%1 %2 %3")
                             .arg(QString::fromUtf8(kFirstNames[size_t(i) % kFirstNames.size()]),
                                 QString::fromUtf8(kFirstNames[size_t(i / 12) % kFirstNames.size()]),
                                 QString::fromUtf8(kFamilyNames[size_t(i / 144) % kFamilyNames.size()]));
    return ClientsCompanion::insert({ .id = QStringLiteral("client-%1").arg(i),
        .updatedAt = QStringLiteral("%1:0:bench").arg(1000 + i),
        .deviceId = device,
        .name = name,
        .nationalId = QStringLiteral("2980101%1").arg(i, 7, 10, QLatin1Char('0')),
        .phone = QStringLiteral("010%1").arg(qint64(i) * 7919 % 100000000, 8, 10, QLatin1Char('0')),
        .address = QStringLiteral("شارع النيل، الجيزة"),
        .type = i % 5 == 0 ? ClientType::company : ClientType::individual });
}

} // namespace bervasto::bench
