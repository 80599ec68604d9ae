// ProviderListModel and FilteredListModel over a stream provider: every new list is applied in
// steps that views can follow (checked by replaying the model's own signals and by Qt's model
// tester), rows that stay keep their persistent indexes, and a change that shares little with the
// last list is applied in place: never a reset, so views keep their delegates.
#include "core/di/container.h"
#include "core/di/qml/qml_adaptors.h"
#include "di/test_sources.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHash>
#include <QPersistentModelIndex>

#include <algorithm>
#include <map>
#include <random>

namespace bervasto {
namespace {

struct Item {
    QString id;
    QString title;
    friend bool operator==(const Item&, const Item&) = default;
};

using Items = QList<Item>;

test::Subject<Items>* source = nullptr;
const di::StreamProvider<Items> itemsProvider { "itemsProvider", [](di::Ref) { return source->stream(); } };

Items numbered(int count, int from = 0)
{
    Items items;
    for (int i = from; i < from + count; ++i)
        items.append({ QStringLiteral("k%1").arg(i), QStringLiteral("t%1").arg(i) });
    return items;
}

// The rows as a view sees them, rebuilt from the model's signals alone.
class Replay {
public:
    explicit Replay(QAbstractItemModel& model)
        : model_(model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            ++inserts;
            inPlace = inPlace && first == int(rows.size());
            for (int row = first; row <= last; ++row)
                rows.insert(rows.begin() + row, itemAt(row));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            ++removals;
            inPlace = inPlace && last == int(rows.size()) - 1 && inserts == 0;
            rows.erase(rows.begin() + first, rows.begin() + last + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                ++moves;
                inPlace = false;
                std::vector<Item> block(rows.begin() + first, rows.begin() + last + 1);
                rows.erase(rows.begin() + first, rows.begin() + last + 1);
                const int at = to > last ? to - int(block.size()) : to;
                rows.insert(rows.begin() + at, block.begin(), block.end());
            });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
                ++changes;
                for (int row = from.row(); row <= to.row(); ++row)
                    rows[size_t(row)] = itemAt(row);
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] {
            ++resets;
            rows.clear();
            for (int row = 0; row < model_.rowCount(); ++row)
                rows.push_back(itemAt(row));
        });
    }

    Item itemAt(int row) const
    {
        return { model_.data(model_.index(row, 0), Qt::UserRole).toString(),
            model_.data(model_.index(row, 0), Qt::UserRole + 1).toString() };
    }
    Items modelRows() const
    {
        Items out;
        for (int row = 0; row < model_.rowCount(); ++row)
            out.append(itemAt(row));
        return out;
    }
    int steps() const { return inserts + removals + moves + changes; }
    void clearCounts()
    {
        inserts = removals = moves = changes = resets = 0;
        inPlace = true;
    }

    std::vector<Item> rows;
    int inserts = 0;
    int removals = 0;
    int moves = 0;
    int changes = 0;
    int resets = 0;
    // Since clearCounts(): every row kept its place (changes, and rows going or coming at the end).
    bool inPlace = true;

private:
    QAbstractItemModel& model_;
};

class ListModelTest : public ::testing::Test {
protected:
    ListModelTest() { source = &subject; }
    ~ListModelTest() override { source = nullptr; }

    di::ProviderListModel* makeModel()
    {
        model.reset(
            di::makeListModel(container, itemsProvider, { { "id", &Item::id }, { "title", &Item::title } }, &Item::id));
        attach();
        return model.get();
    }
    di::FilteredListModel* makeFiltered()
    {
        auto* filtered
            = di::makeFilteredListModel(container, itemsProvider, { { "id", &Item::id }, { "title", &Item::title } },
                &Item::id, [](const Item& item, const QString& query) { return item.title.contains(query); });
        model.reset(filtered);
        attach();
        return filtered;
    }
    void attach()
    {
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        replay = std::make_unique<Replay>(*model);
        replay->rows = std::vector<Item>(replay->modelRows().begin(), replay->modelRows().end());
    }
    // Pushes the list, which never resets the model. A change made in place leaves every persistent
    // index on its row (or invalid, past the end); else every row that stays keeps its persistent
    // index. (Of a key held by several rows, any one may be the one that goes.)
    void pushAndCheck(const Items& next, const Items& expected)
    {
        std::vector<std::pair<QPersistentModelIndex, Item>> held;
        for (int row = 0; row < model->rowCount(); ++row)
            held.emplace_back(QPersistentModelIndex(model->index(row)), replay->itemAt(row));
        replay->clearCounts();
        subject.push(next);
        ASSERT_EQ(replay->resets, 0);
        ASSERT_EQ(replay->modelRows(), expected);
        ASSERT_EQ(Items(replay->rows.begin(), replay->rows.end()), expected);
        ASSERT_EQ(model->property("count").toInt(), expected.size());
        if (replay->inPlace) {
            for (int row = 0; row < int(held.size()); ++row)
                ASSERT_EQ(held[size_t(row)].first.row(), row < expected.size() ? row : -1);
            return;
        }
        QHash<QString, int> before;
        QHash<QString, int> after;
        for (const auto& entry : held)
            ++before[entry.second.id];
        for (const Item& item : expected)
            ++after[item.id];
        for (const auto& [index, item] : held) {
            if (before.value(item.id) != 1 || after.value(item.id) != 1)
                continue;
            ASSERT_TRUE(index.isValid()) << item.id.toStdString();
            ASSERT_EQ(replay->itemAt(index.row()).id, item.id);
        }
    }

    test::Subject<Items> subject;
    di::ProviderContainer container;
    std::unique_ptr<di::ProviderListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<Replay> replay;
};

// Random edits of every kind, small and large, duplicates among the keys included.
TEST_F(ListModelTest, EveryListIsFollowedExactlyThroughItsSignals)
{
    makeModel();
    std::mt19937 random(15);
    Items list = numbered(300);
    pushAndCheck(list, list);
    for (int round = 0; round < 400; ++round) {
        const int kind = int(random() % 8);
        const auto at = [&] { return list.isEmpty() ? 0 : int(random() % list.size()); };
        const int span = 1 + int(random() % (kind < 6 ? 4 : 40));
        for (int i = 0; i < span && kind != 7; ++i) {
            switch (kind) {
            case 0: // a new row
                list.insert(at(), { QStringLiteral("n%1-%2").arg(round).arg(i), QStringLiteral("new") });
                break;
            case 1:
                if (!list.isEmpty())
                    list.removeAt(at());
                break;
            case 2:
                if (!list.isEmpty())
                    list.move(at(), at());
                break;
            case 3:
                if (!list.isEmpty())
                    list[at()].title += QStringLiteral("!");
                break;
            case 4: // a second row of a key already there
                if (!list.isEmpty())
                    list.insert(at(), { list[at()].id, QStringLiteral("twin") });
                break;
            default:
                if (!list.isEmpty()) {
                    const int from = at();
                    list.move(from, at());
                    list[at()].title += QStringLiteral("?");
                }
            }
        }
        if (kind == 7) // mostly new rows
            list = numbered(int(random() % 400), round * 1000);
        pushAndCheck(list, list);
    }
}

// Every tenth row, as a search narrows a list.
Items everyTenth(const Items& l)
{
    Items out;
    for (int i = 0; i < l.size(); i += 10)
        out.append(l[i]);
    return out;
}

struct StepCase {
    const char* name;
    std::function<Items(Items)> edit;
    int inserts;
    int removals;
    int moves;
    int changes;
    // The list before the edit; 10,000 numbered rows when not given.
    std::function<Items()> start = {};
};

class ListModelSteps : public ListModelTest, public ::testing::WithParamInterface<StepCase> { };

// On 10,000 rows: contiguous rows go in, out or up in one step each; a list that shares little
// with the last is applied in place (the rows at the places both have change, the rest goes or
// comes at the end), never as a reset.
TEST_P(ListModelSteps, AChangeTakesAsFewStepsAsItHas)
{
    makeModel();
    const Items base = GetParam().start ? GetParam().start() : numbered(10000);
    pushAndCheck(base, base);
    const Items next = GetParam().edit(base);
    pushAndCheck(next, next);
    EXPECT_EQ(replay->inserts, GetParam().inserts);
    EXPECT_EQ(replay->removals, GetParam().removals);
    EXPECT_EQ(replay->moves, GetParam().moves);
    EXPECT_EQ(replay->changes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListModelSteps,
    ::testing::Values(StepCase { "same", [](Items l) { return l; }, 0, 0, 0, 0 },
        StepCase { "oneChanged",
            [](Items l) {
                l[5000].title = QStringLiteral("x");
                return l;
            },
            0, 0, 0, 1 },
        StepCase { "blockChanged",
            [](Items l) {
                for (int i = 100; i < 200; ++i)
                    l[i].title += QStringLiteral("x");
                return l;
            },
            0, 0, 0, 1 },
        StepCase { "oneMovedDown",
            [](Items l) {
                l.move(10, 9000);
                return l;
            },
            0, 0, 1, 0 },
        StepCase { "oneMovedUpAndChanged",
            [](Items l) {
                l.move(9000, 10);
                l[10].title = QStringLiteral("x");
                return l;
            },
            0, 0, 1, 1 },
        StepCase { "halvesSwapped", [](const Items& l) { return l.mid(5000) + l.mid(0, 5000); }, 0, 0, 1, 0 },
        StepCase { "blockRemoved",
            [](Items l) {
                l.remove(2000, 500);
                return l;
            },
            0, 1, 0, 0 },
        StepCase { "blockInserted", [](const Items& l) { return l.mid(0, 3000) + numbered(300, 20000) + l.mid(3000); },
            1, 0, 0, 0 },
        StepCase { "twoEndsEdited",
            [](Items l) {
                l.removeFirst();
                l.append(numbered(2, 20000));
                return l;
            },
            1, 1, 0, 0 },
        // A keystroke: the first row stays at its place, the others take the next match's.
        StepCase { "narrowedToATenth", everyTenth, 0, 1, 0, 1 },
        StepCase {
            "narrowedToAFew", [](const Items& l) { return everyTenth(everyTenth(everyTenth(l))).mid(1); }, 0, 1, 0, 1 },
        // Clearing the search.
        StepCase { "widenedFromATenth", [](const Items&) { return numbered(10000); }, 1, 0, 0, 1,
            [] { return everyTenth(numbered(10000)); } },
        StepCase { "reversed",
            [](Items l) {
                std::reverse(l.begin(), l.end());
                return l;
            },
            0, 0, 0, 1 },
        StepCase { "allNew", [](const Items&) { return numbered(10000, 20000); }, 0, 0, 0, 1 },
        StepCase { "allNewAndFewer", [](const Items&) { return numbered(300, 20000); }, 0, 1, 0, 1 },
        StepCase { "allNewAndMore", [](const Items&) { return numbered(300, 20000); }, 1, 0, 0, 1,
            [] { return numbered(30); } },
        StepCase { "emptied", [](const Items&) { return Items(); }, 0, 1, 0, 0 },
        StepCase {
            "filledFromNothing", [](const Items&) { return numbered(10000); }, 1, 0, 0, 0, [] { return Items(); } }),
    [](const auto& info) { return std::string(info.param.name); });

// A model whose view picks each row's delegate by a role, which a view does not pick again when
// a row's values change.
class ByKindModel : public di::ProviderListModel {
public:
    using di::ProviderListModel::ProviderListModel;

protected:
    bool changesRowsInPlace() const override { return false; }
};

// There a list that shares little with the last resets the model; a small change still goes in
// steps.
TEST_F(ListModelTest, AModelThatKeepsNoRowInPlaceResetsForAListThatSharesLittle)
{
    model = std::make_unique<ByKindModel>(
        di::makeListSource(container, itemsProvider, { { "id", &Item::id }, { "title", &Item::title } }, &Item::id));
    attach();
    const Items base = numbered(1000);
    subject.push(base);
    EXPECT_EQ(replay->resets, 0);
    const Items narrowed = everyTenth(base);
    subject.push(narrowed);
    EXPECT_EQ(replay->resets, 1);
    EXPECT_EQ(replay->modelRows(), narrowed);
    EXPECT_EQ(Items(replay->rows.begin(), replay->rows.end()), narrowed);
    replay->clearCounts();
    pushAndCheck(narrowed.mid(1), narrowed.mid(1));
    EXPECT_EQ(replay->removals, 1);
}

TEST_F(ListModelTest, AFilteredModelShowsTheRowsThatMatchItsTrimmedQuery)
{
    auto* filtered = makeFiltered();
    Items list = numbered(30);
    pushAndCheck(list, list);
    const auto matching = [&](const QString& text) {
        Items out;
        for (const Item& item : list)
            if (item.title.contains(text))
                out.append(item);
        return out;
    };
    for (const QString& query : { QStringLiteral("t1"), QStringLiteral(" t1 "), QStringLiteral("t12"),
             QStringLiteral("none"), QStringLiteral("  "), QStringLiteral("t2") }) {
        filtered->setQuery(query);
        EXPECT_EQ(filtered->query(), query);
        EXPECT_EQ(replay->modelRows(), matching(query.trimmed())) << query.toStdString();
        EXPECT_EQ(Items(replay->rows.begin(), replay->rows.end()), matching(query.trimmed()));
    }
    // A new list goes through the same query; the rows that stay keep their place.
    list.removeAt(list.indexOf(Item { QStringLiteral("k20"), QStringLiteral("t20") }));
    list.insert(3, { QStringLiteral("extra"), QStringLiteral("t2 new") });
    pushAndCheck(list, matching(QStringLiteral("t2")));
}

test::Subject<QVariantMap>* mapSource = nullptr;
const di::StreamProvider<QVariantMap> mapProvider { "mapProvider", [](di::Ref) { return mapSource->stream(); } };

// A map reaches QML entry by entry; bindings that look entries up follow the revision.
TEST(ProviderHandleTest, AMapValueIsReadEntryByEntryAndItsRevisionRisesWithEachNewMap)
{
    test::Subject<QVariantMap> subject;
    mapSource = &subject;
    di::ProviderContainer container;
    std::unique_ptr<di::ProviderHandle> handle(di::makeHandle(container, mapProvider));
    EXPECT_FALSE(handle->valueAt(QStringLiteral("a")).isValid()); // no value yet
    subject.push({ { QStringLiteral("a"), QStringLiteral("A") } });
    const int revision = handle->revision();
    EXPECT_EQ(handle->valueAt(QStringLiteral("a")).toString(), QStringLiteral("A"));
    EXPECT_FALSE(handle->valueAt(QStringLiteral("b")).isValid());
    subject.push({ { QStringLiteral("a"), QStringLiteral("A") } });
    EXPECT_EQ(handle->revision(), revision); // the same map
    subject.push({ { QStringLiteral("a"), QStringLiteral("A2") }, { QStringLiteral("b"), 2 } });
    EXPECT_GT(handle->revision(), revision);
    EXPECT_EQ(handle->valueAt(QStringLiteral("a")).toString(), QStringLiteral("A2"));
    EXPECT_EQ(handle->valueAt(QStringLiteral("b")).toInt(), 2);
    handle.reset();
    mapSource = nullptr;
}

} // namespace
} // namespace bervasto
