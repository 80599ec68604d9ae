#include "core/notifications/reminder_leads.h"

#include "core/util/formats.h"

#include <algorithm>

namespace bervasto {

const QList<ReminderLead>& sessionReminderLeads()
{
    static const QList<ReminderLead> leads {
        { QStringLiteral("بدون تذكير"), -1 },
        { QStringLiteral("عند الموعد"), 0 },
        { QStringLiteral("قبل ١٠ دقائق"), 10 },
        { QStringLiteral("قبل نصف ساعة"), 30 },
        { QStringLiteral("قبل ساعة"), 60 },
        { QStringLiteral("قبل يوم"), 1440 },
        { QStringLiteral("قبل يومين"), 2880 },
        { QStringLiteral("قبل ٣ أيام"), 4320 },
    };
    return leads;
}

const QList<ReminderLead>& taskReminderLeads()
{
    static const QList<ReminderLead> leads {
        { QStringLiteral("بدون تذكير"), -1 },
        { QStringLiteral("صباح يوم الاستحقاق"), 0 },
        { QStringLiteral("قبل يوم"), 1440 },
        { QStringLiteral("قبل ٣ أيام"), 4320 },
    };
    return leads;
}

const QList<ReminderLead>& companyDocReminderLeads()
{
    static const QList<ReminderLead> leads {
        { QStringLiteral("بدون تذكير"), -1 },
        { QStringLiteral("قبل أسبوع"), 10080 },
        { QStringLiteral("قبل أسبوعين"), 20160 },
        { QStringLiteral("قبل شهر"), 43200 },
        { QStringLiteral("قبل شهرين"), 86400 },
    };
    return leads;
}

int resolveReminderLead(std::optional<int> minutes, int fallback, const QList<ReminderLead>& options)
{
    if (minutes && std::any_of(options.cbegin(), options.cend(), [&](const ReminderLead& lead) {
            return lead.minutes == *minutes;
        }))
        return *minutes;
    return fallback;
}

int resolveReminderLead(std::optional<int> minutes, int fallback)
{
    return resolveReminderLead(minutes, fallback, sessionReminderLeads());
}

QString reminderLeadLabel(int minutes)
{
    if (minutes < 1)
        return QStringLiteral("عند الموعد");
    struct Unit {
        const char16_t* one;
        const char16_t* two;
        const char16_t* few;
    };
    Unit unit { u"دقيقة", u"دقيقتين", u"دقائق" };
    int n = minutes;
    if (minutes % 1440 == 0) {
        unit = { u"يوم", u"يومين", u"أيام" };
        n = minutes / 1440;
    } else if (minutes % 60 == 0) {
        unit = { u"ساعة", u"ساعتين", u"ساعات" };
        n = minutes / 60;
    }
    const char16_t* word = n == 1 ? unit.one : n == 2 ? unit.two : n <= 10 ? unit.few : unit.one;
    return QStringLiteral("قبل ") + toArabicDigits(QString::number(n)) + QLatin1Char(' ') + QString::fromUtf16(word);
}

} // namespace bervasto
