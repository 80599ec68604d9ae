#include "core/util/formats.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace bervasto {
namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(ToArabicDigitsTest, ReplacesOnlyAsciiDigits)
{
    const TextCase cases[] = {
        { "2024-05-07", "٢٠٢٤-٠٥-٠٧" },
        { "12.50 ج.م", "١٢.٥٠ ج.م" },
        { "بلا أرقام", "بلا أرقام" },
        { "", "" },
        { "0123456789", "٠١٢٣٤٥٦٧٨٩" },
        { "-1,234.5", "-١,٢٣٤.٥" },
        { "٣ and 3", "٣ and ٣" },
        { "a1b2", "a١b٢" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(toArabicDigits(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(ArabicNumberTest, PlainDecimalWithoutGrouping)
{
    const std::pair<qint64, const char*> cases[] = {
        { 0, "٠" },
        { -15, "-١٥" },
        { 1000, "١٠٠٠" },
        { 1234567, "١٢٣٤٥٦٧" },
        { std::numeric_limits<qint64>::max(), "٩٢٢٣٣٧٢٠٣٦٨٥٤٧٧٥٨٠٧" },
        { std::numeric_limits<qint64>::min(), "-٩٢٢٣٣٧٢٠٣٦٨٥٤٧٧٥٨٠٨" },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(arabicNumber(value), QString::fromUtf8(expected)) << value;
}

TEST(MoneyTextTest, WholeAmountsWithoutDecimalsOthersWithTwo)
{
    const std::pair<double, const char*> cases[] = {
        { 12.5, "١٢.٥٠ ج.م" },
        { -20.0, "-٢٠ ج.م" },
        { 0.0, "٠ ج.م" },
        { -0.0, "٠ ج.م" },
        { 1000000.0, "١٠٠٠٠٠٠ ج.م" },
        { 1e15, "١٠٠٠٠٠٠٠٠٠٠٠٠٠٠٠ ج.م" },
        { 0.5, "٠.٥٠ ج.م" },
        { -12.5, "-١٢.٥٠ ج.م" },
        { -0.25, "-٠.٢٥ ج.م" },
        { 1234.56, "١٢٣٤.٥٦ ج.م" },
        { 0.1 + 0.2, "٠.٣٠ ج.م" },
        { 99.999, "١٠٠.٠٠ ج.م" },
        { -0.004, "٠.٠٠ ج.م" },
        { std::numeric_limits<double>::quiet_NaN(), "—" },
        { std::numeric_limits<double>::infinity(), "—" },
        { -std::numeric_limits<double>::infinity(), "—" },
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(moneyText(amount), QString::fromUtf8(expected)) << amount;
}

TEST(ParseAmountTest, AcceptsOnlyFiniteDecimalNumbers)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "12.5", 12.5 },
        { " 20 ", 20.0 },
        { "-3", -3.0 },
        { "+4", 4.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "1e3", 1000.0 },
        { "0", 0.0 },
        { "inf", std::nullopt },
        { "-inf", std::nullopt },
        { "nan", std::nullopt },
        { "Infinity", std::nullopt },
        { "١٢", std::nullopt },
        { "12,5", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "1e400", std::nullopt },
        { "0x10", std::nullopt },
        { "12.5.1", std::nullopt },
        { "12 ج.م", std::nullopt },
        { ".", std::nullopt },
        { "-", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseAmount(QString::fromUtf8(text)), expected) << text;
}

TEST(FormatsTest, AnAmountFieldSaysWhyItRefusesItsText)
{
    const QString digits = QStringLiteral("اكتب المبلغ بالأرقام 0 إلى 9، مثل 350");
    const QString other = QStringLiteral("المبلغ غير صحيح، اكتب رقمًا مثل 350");
    const std::vector<std::pair<const char*, QString>> cases {
        { "", {} },
        { "  ", {} },
        { "350", {} },
        { "350.5", {} },
        { "٣٥٠", digits },
        { "۳۵۰", digits },
        { "3٥0", digits },
        { "inf", other },
        { "12 ج.م", other },
        { "12,5", other },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(amountInputHint(QString::fromUtf8(text)), expected) << text;
}

struct DateCase {
    QDate date;
    const char* medium;
    const char* full;
    const char* numeric;
    const char* monthYear;
};

TEST(ArabicDateFormatterTest, DatesInArabicWithArabicIndicDigits)
{
    const ArabicDateFormatter f;
    const DateCase cases[] = {
        { QDate(2024, 5, 7), "الثلاثاء، ٧ مايو", "الثلاثاء، ٧ مايو ٢٠٢٤", "٧/٥/٢٠٢٤", "مايو ٢٠٢٤" },
        { QDate(2025, 3, 14), "الجمعة، ١٤ مارس", "الجمعة، ١٤ مارس ٢٠٢٥", "١٤/٣/٢٠٢٥", "مارس ٢٠٢٥" },
        { QDate(2000, 1, 1), "السبت، ١ يناير", "السبت، ١ يناير ٢٠٠٠", "١/١/٢٠٠٠", "يناير ٢٠٠٠" },
        { QDate(2100, 12, 31), "الجمعة، ٣١ ديسمبر", "الجمعة، ٣١ ديسمبر ٢١٠٠", "٣١/١٢/٢١٠٠", "ديسمبر ٢١٠٠" },
        { QDate(2024, 4, 26), "الجمعة، ٢٦ أبريل", "الجمعة، ٢٦ أبريل ٢٠٢٤", "٢٦/٤/٢٠٢٤", "أبريل ٢٠٢٤" },
        { QDate(), "", "", "", "" },
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(f.mediumDate(c.date), QString::fromUtf8(c.medium));
        EXPECT_EQ(f.fullDate(c.date), QString::fromUtf8(c.full));
        EXPECT_EQ(f.numericDate(c.date), QString::fromUtf8(c.numeric));
        EXPECT_EQ(f.monthYear(c.date), QString::fromUtf8(c.monthYear));
    }
}

TEST(ArabicDateFormatterTest, TimeOfDayOnBothClocks)
{
    const ArabicDateFormatter twelve(false);
    const ArabicDateFormatter twentyFour(true);
    const std::tuple<QTime, const char*, const char*> cases[] = {
        { QTime(0, 0), "١٢:٠٠ ص", "٠٠:٠٠" },
        { QTime(0, 7), "١٢:٠٧ ص", "٠٠:٠٧" },
        { QTime(9, 5), "٩:٠٥ ص", "٠٩:٠٥" },
        { QTime(11, 59), "١١:٥٩ ص", "١١:٥٩" },
        { QTime(12, 30), "١٢:٣٠ م", "١٢:٣٠" },
        { QTime(21, 5), "٩:٠٥ م", "٢١:٠٥" },
        { QTime(23, 59, 59), "١١:٥٩ م", "٢٣:٥٩" },
    };
    for (const auto& [time, h12, h24] : cases) {
        EXPECT_EQ(twelve.timeOfDay(time), QString::fromUtf8(h12)) << time.toString().toStdString();
        EXPECT_EQ(twentyFour.timeOfDay(time), QString::fromUtf8(h24)) << time.toString().toStdString();
    }
    EXPECT_EQ(twelve.timeOfDay(QTime()), QString());
}

TEST(ArabicDateFormatterTest, WeekdayHeadingsAreOneLetter)
{
    const ArabicDateFormatter f;
    for (int day = 1; day <= 7; ++day) {
        const QString narrow = f.weekdayNarrow(day);
        EXPECT_EQ(narrow.size(), 1) << day;
        EXPECT_TRUE(f.weekdayName(day).contains(narrow)) << day;
    }
}

// Local time in Cairo, where the clocks jump at midnight on the days daylight-saving time starts
// and ends.
class CairoTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "Africa/Cairo");
        tzset();
    }
    void TearDown() override
    {
        if (hadTz_)
            qputenv("TZ", oldTz_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool hadTz_ = false;
    QByteArray oldTz_;
};

TEST_F(CairoTimeTest, InstantsAroundTheClockChangesShowTheirLocalDay)
{
    const ArabicDateFormatter f(false);
    const std::tuple<qint64, const char*, const char*> cases[] = {
        { 1714082340, "الخميس، ٢٥ أبريل ٢٠٢٤", "١١:٥٩ م" }, // last minute before the jump
        { 1714082400, "الجمعة، ٢٦ أبريل ٢٠٢٤", "١:٠٠ ص" }, // midnight is skipped: 01:00 summer time
        { 1719869400, "الثلاثاء، ٢ يوليو ٢٠٢٤", "١٢:٣٠ ص" }, // summer time, one hour past a fixed +2
        { 1730410200, "الخميس، ٣١ أكتوبر ٢٠٢٤", "١١:٣٠ م" }, // the repeated hour after summer ends
        { 1730412000, "الجمعة، ١ نوفمبر ٢٠٢٤", "١٢:٠٠ ص" },
    };
    for (const auto& [seconds, date, time] : cases) {
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(seconds);
        EXPECT_EQ(f.fullDate(instant), QString::fromUtf8(date)) << seconds;
        EXPECT_EQ(f.timeOfDay(instant), QString::fromUtf8(time)) << seconds;
    }
}

TEST_F(CairoTimeTest, TheStartOfTheSpringForwardDayIsThatDay)
{
    const ArabicDateFormatter f(false);
    const QDateTime start = QDate(2024, 4, 26).startOfDay();
    EXPECT_EQ(f.mediumDate(start), QString::fromUtf8("الجمعة، ٢٦ أبريل"));
    EXPECT_EQ(f.timeOfDay(start), QString::fromUtf8("١:٠٠ ص"));
    // A calendar day is one day long whatever the clocks do.
    EXPECT_EQ(QDate(2024, 4, 25).daysTo(QDate(2024, 4, 27)), 2);
    EXPECT_EQ(start.secsTo(QDate(2024, 4, 27).startOfDay()), 23 * 3600);
}

} // namespace
} // namespace bervasto
