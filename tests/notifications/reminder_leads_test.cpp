/*
 * Tests the reminder lead options: `resolveReminderLead` keeps a stored lead only if the option
 * list offers it, `reminderLeadLabel` writes a lead in minutes as a label, and three fixed lists
 * offer the choices for sessions, tasks and company documents.
 */
#include "core/notifications/reminder_leads.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

TEST(ReminderLeads, ResolvesOnlyLeadsTheOptionsHold)
{
    struct Case {
        std::optional<int> minutes;
        int fallback;
        const QList<ReminderLead>* options;
        int expected;
    };
    // A lead is kept only if some option has that exact number of minutes; otherwise, or when none
    // is stored, the fallback is used. For example, 45 is not a session option, so 1440 is
    // returned. -1, the first entry of every list, is always kept.
    const Case cases[] = {
        { 45, 1440, &sessionReminderLeads(), 1440 },
        { std::nullopt, 0, &taskReminderLeads(), 0 },
        { -1, 1440, &sessionReminderLeads(), -1 },
        { 10080, 1440, &sessionReminderLeads(), 1440 },
        { 10080, 43200, &companyDocReminderLeads(), 10080 },
        { 10, 0, &taskReminderLeads(), 0 },
        { 4320, 0, &taskReminderLeads(), 4320 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveReminderLead(c.minutes, c.fallback, *c.options), c.expected)
            << (c.minutes ? *c.minutes : -999);
    // With the default options, 60 minutes is offered and so is kept.
    EXPECT_EQ(resolveReminderLead(60, 1440), 60);
}

TEST(ReminderLeads, LabelsCountInTheLargestWholeUnit)
{
    // The label uses the largest unit that divides the lead exactly, so 60 is given in hours but
    // 90 stays in minutes. Both -1 and 0 give the at-time label, and the unit word takes one form
    // for 2, another for 3 to 10, and the singular for 1 and for 11 and up.
    const std::pair<int, QString> cases[] = {
        { -1, QStringLiteral("عند الموعد") },
        { 0, QStringLiteral("عند الموعد") },
        { 1, QStringLiteral("قبل ١ دقيقة") },
        { 2, QStringLiteral("قبل ٢ دقيقتين") },
        { 45, QStringLiteral("قبل ٤٥ دقيقة") },
        { 7, QStringLiteral("قبل ٧ دقائق") },
        { 90, QStringLiteral("قبل ٩٠ دقيقة") },
        { 60, QStringLiteral("قبل ١ ساعة") },
        { 120, QStringLiteral("قبل ٢ ساعتين") },
        { 600, QStringLiteral("قبل ١٠ ساعات") },
        { 660, QStringLiteral("قبل ١١ ساعة") },
        { 1440, QStringLiteral("قبل ١ يوم") },
        { 14400, QStringLiteral("قبل ١٠ أيام") },
        { 15840, QStringLiteral("قبل ١١ يوم") },
    };
    for (const auto& [minutes, label] : cases)
        EXPECT_EQ(reminderLeadLabel(minutes), label) << minutes;
}

TEST(ReminderLeads, ListsKeepTheirOrderAndNoReminderFirst)
{
    for (const QList<ReminderLead>* list :
        { &sessionReminderLeads(), &taskReminderLeads(), &companyDocReminderLeads() }) {
        ASSERT_FALSE(list->isEmpty());
        EXPECT_EQ(list->first(), (ReminderLead { QStringLiteral("بدون تذكير"), -1 }));
        // Starting at 2 leaves the first entry out of the order check; every later entry must be
        // strictly larger than the one before it.
        for (qsizetype i = 2; i < list->size(); ++i)
            EXPECT_LT(list->at(i - 1).minutes, list->at(i).minutes);
    }
    EXPECT_EQ(sessionReminderLeads().size(), 8);
    EXPECT_EQ(taskReminderLeads().at(1).label, QStringLiteral("صباح يوم الاستحقاق"));
    // The company document default sits at index 3 of its list.
    EXPECT_EQ(companyDocReminderLeads().at(3).minutes, kDefaultCompanyDocLead);
}

} // namespace
} // namespace bervasto
