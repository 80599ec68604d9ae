// The bases of the QML elements attach to the engine's container: an element without inputs as
// the engine begins making it (before its bindings run), one with inputs once it is complete and
// anew whenever an input changes; a filtered list takes the query set before it attached; without
// a container an element shows why.
#include "core/di/container.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_elements.h"
#include "core/di/qml/qml_scope.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

namespace bervasto {
namespace {

struct Entry {
    QString id;
    friend bool operator==(const Entry&, const Entry&) = default;
};
using Entries = QList<Entry>;

// The rows "<group>1" to "<group>3".
const di::ProviderFamily<Entries, QString> entriesProvider { "entriesProvider", [](di::Ref, const QString& group) {
                                                                Entries entries;
                                                                for (int i = 1; i <= 3; ++i)
                                                                    entries.append({ group + QString::number(i) });
                                                                return entries;
                                                            } };
const di::Provider<QString> greetingProvider { "greetingProvider", [](di::Ref) { return QStringLiteral("hello"); } };

std::unique_ptr<di::ListSource> entriesOf(di::ProviderContainer& container, const QString& group)
{
    return di::makeListSource(container, entriesProvider(group), { { "entryId", &Entry::id } }, &Entry::id,
        [](const Entry& entry, const QString& query) { return entry.id.contains(query); });
}

class Entries1 : public di::QmlListModel {
    Q_OBJECT

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override
    {
        return entriesOf(container, QStringLiteral("a"));
    }
};

class GroupEntries : public di::QmlListModel {
    Q_OBJECT
    Q_PROPERTY(QString group READ group WRITE setGroup)

public:
    QString group() const { return group_; }
    void setGroup(const QString& group)
    {
        group_ = group;
        inputsChanged();
    }
    int sourcesMade = 0;

protected:
    bool hasInputs() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override
    {
        ++sourcesMade;
        return entriesOf(container, group_);
    }

private:
    QString group_;
};

class SearchedEntries : public di::QmlFilteredListModel {
    Q_OBJECT

protected:
    bool blankMatchesNothing() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override
    {
        return entriesOf(container, QStringLiteral("b"));
    }
};

class Greeting : public di::QmlHandle {
    Q_OBJECT

public:
    bool hasContainer() const { return container() != nullptr; }

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override
    {
        return di::makeHandleSource(container, greetingProvider);
    }
};

// A count that QML adds to; its stored form fails after the state changed, as a keyring can.
class Tally : public di::Notifier<int> {
public:
    int build(di::Ref) override { return 0; }
    void add(int n) { setState(state() + n); }
    QCoro::Task<void> addAndFailToStore(int n)
    {
        add(n);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        storeTried = true;
        throw di::ProviderException(QStringLiteral("store refused"));
    }
    bool storeTried = false;
};
const di::NotifierProvider<Tally> tallyProvider { "tallyProvider" };

class TallyHandle : public di::QmlHandle {
    Q_OBJECT

public:
    void add(int n) { notify(tallyProvider, &Tally::add, n); }
    void addAndStore(int n) { notify(tallyProvider, &Tally::addAndFailToStore, n); }

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override
    {
        return di::makeHandleSource(container, tallyProvider);
    }
};

class QmlElementsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qmlRegisterType<Entries1>("Test.Elements", 1, 0, "Entries");
        qmlRegisterType<GroupEntries>("Test.Elements", 1, 0, "GroupEntries");
        qmlRegisterType<SearchedEntries>("Test.Elements", 1, 0, "SearchedEntries");
        qmlRegisterType<Greeting>("Test.Elements", 1, 0, "Greeting");
        qmlRegisterType<TallyHandle>("Test.Elements", 1, 0, "Tally");
    }

    // Begins making the element of `body`; the caller completes it.
    template <typename T> T* begin(const QByteArray& body)
    {
        component_ = std::make_unique<QQmlComponent>(&engine_);
        component_->setData("import Test.Elements 1.0\n" + body, QUrl(QStringLiteral("file:///element.qml")));
        object_.reset(component_->beginCreate(engine_.rootContext()));
        EXPECT_NE(object_, nullptr) << component_->errorString().toStdString();
        return qobject_cast<T*>(object_.get());
    }
    template <typename T> T* make(const QByteArray& body)
    {
        T* element = begin<T>(body);
        if (element)
            component_->completeCreate();
        return element;
    }
    static QString idAt(const di::ProviderListModel& model, int row)
    {
        return model.get(row).value(QStringLiteral("entryId")).toString();
    }

    di::ProviderContainer container_;
    QQmlEngine engine_;
    std::unique_ptr<QQmlComponent> component_;
    std::unique_ptr<QObject> object_;
};

TEST_F(QmlElementsTest, AnElementWithoutInputsHasItsRowsBeforeItIsComplete)
{
    di::setQmlContainer(engine_, container_);
    Entries1* entries = begin<Entries1>("Entries {}");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->count(), 3);
    EXPECT_EQ(idAt(*entries, 0), QStringLiteral("a1"));
    component_->completeCreate();
    EXPECT_EQ(entries->count(), 3);
    EXPECT_FALSE(entries->hasError());
}

TEST_F(QmlElementsTest, AnElementWithInputsAttachesOnceCompleteAndAnewWhenAnInputChanges)
{
    di::setQmlContainer(engine_, container_);
    GroupEntries* entries = begin<GroupEntries>("GroupEntries { group: \"x\" }");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->sourcesMade, 0); // the input is set after the engine began, before complete
    EXPECT_EQ(entries->count(), 0);
    component_->completeCreate();
    EXPECT_EQ(entries->sourcesMade, 1);
    EXPECT_EQ(idAt(*entries, 0), QStringLiteral("x1"));

    entries->setGroup(QStringLiteral("y"));
    EXPECT_EQ(entries->sourcesMade, 2);
    EXPECT_EQ(entries->count(), 3);
    EXPECT_EQ(idAt(*entries, 0), QStringLiteral("y1"));
}

TEST_F(QmlElementsTest, AFilteredListTakesTheQuerySetBeforeItAttached)
{
    // No container in the engine: the element attaches only when told to, after its query was set.
    SearchedEntries* blank = make<SearchedEntries>("SearchedEntries {}");
    ASSERT_NE(blank, nullptr);
    blank->attachTo(container_);
    EXPECT_EQ(blank->count(), 0); // nothing typed matches nothing

    SearchedEntries* searched = make<SearchedEntries>("SearchedEntries { query: \"  b2 \" }");
    ASSERT_NE(searched, nullptr);
    searched->attachTo(container_);
    ASSERT_EQ(searched->count(), 1);
    EXPECT_EQ(idAt(*searched, 0), QStringLiteral("b2"));
}

TEST_F(QmlElementsTest, AHandleAttachesAndKnowsItsContainer)
{
    di::setQmlContainer(engine_, container_);
    Greeting* greeting = make<Greeting>("Greeting {}");
    ASSERT_NE(greeting, nullptr);
    EXPECT_TRUE(greeting->hasContainer());
    EXPECT_TRUE(greeting->property("hasValue").toBool());
    EXPECT_EQ(greeting->property("value").toString(), QStringLiteral("hello"));
}

// notify() reaches the notifier only once the handle is attached; a task's failure stays inside.
TEST_F(QmlElementsTest, AHandleNotifiesOnlyWhenAttachedAndDropsAFailedTask)
{
    TallyHandle* tally = make<TallyHandle>("Tally {}");
    ASSERT_NE(tally, nullptr);
    tally->add(5);
    tally->addAndStore(7);
    tally->attachTo(container_);
    EXPECT_EQ(container_.read(tallyProvider), 0);
    EXPECT_FALSE(container_.notifier(tallyProvider).storeTried);

    tally->add(2);
    EXPECT_EQ(container_.read(tallyProvider), 2);
    tally->addAndStore(3);
    EXPECT_EQ(container_.read(tallyProvider), 5); // at once, before the store
    EXPECT_TRUE(test::spinUntil([this] { return container_.notifier(tallyProvider).storeTried; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(container_.read(tallyProvider), 5);
    EXPECT_EQ(tally->property("value").toInt(), 5);
}

TEST_F(QmlElementsTest, WithoutAContainerEachElementSaysWhy)
{
    for (const QByteArray& body : { QByteArray("Entries {}"), QByteArray("GroupEntries { group: \"x\" }"),
             QByteArray("SearchedEntries { query: \"b\" }"), QByteArray("Greeting {}") }) {
        SCOPED_TRACE(body.toStdString());
        QObject* element = make<QObject>(body);
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(element->property("hasError").toBool());
        EXPECT_EQ(element->property("error").toString(), QStringLiteral("No provider container for this QML engine"));
    }
}

} // namespace
} // namespace bervasto

#include "qml_elements_test.moc"
