#include "app/help/help_topics.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

TEST(HelpTopicsTest, FiveTopicsInOrderWithTheirSteps)
{
    QStringList ids;
    QList<int> stepCounts;
    QList<bool> notes;
    for (const HelpTopic& topic : helpTopics()) {
        ids << topic.id;
        stepCounts << static_cast<int>(topic.steps.size());
        notes << topic.note.has_value();
        EXPECT_FALSE(topic.title.isEmpty());
        EXPECT_FALSE(topic.icon.isEmpty());
    }
    EXPECT_EQ(ids, (QStringList { "sync", "backup", "scan", "lock", "reminders" }));
    EXPECT_EQ(stepCounts, (QList<int> { 5, 4, 4, 3, 3 }));
    EXPECT_EQ(notes, (QList<bool> { true, true, false, true, false }));
}

TEST(HelpTopicsTest, LookupById)
{
    const auto sync = helpTopicById(QStringLiteral("sync"));
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->title, QStringLiteral("المزامنة وإضافة جهاز"));
    EXPECT_EQ(sync->steps.last(),
        QStringLiteral("بعد نجاح الاقتران تتم المزامنة تلقائيًا في الخلفية كلما كان الجهازان على نفس الشبكة."));
    EXPECT_EQ(helpTopicById(QStringLiteral("lock"))->note,
        QStringLiteral("إذا نسيت الرقم السري فلن تتمكن من فتح التطبيق — احفظه جيدًا."));
    for (const char* missing : { "", "Sync", "sync ", "devices" })
        EXPECT_FALSE(helpTopicById(QString::fromLatin1(missing))) << missing;

    const QVariantMap scan = helpTopicById(QStringLiteral("scan"))->toVariantMap();
    EXPECT_FALSE(scan.value(QStringLiteral("hasNote")).toBool());
    EXPECT_FALSE(scan.contains(QStringLiteral("note")));
    EXPECT_EQ(scan.value(QStringLiteral("steps")).toStringList().size(), 4);
}

} // namespace
} // namespace bervasto
