#pragma once

// The rows of the office-wide search as a list model's source.

#include "core/di/qml/qml_adaptors.h"
#include "features/search/application/global_search.h"
#include "features/search/application/search_matcher.h"

#include <memory>
#include <vector>

namespace bervasto {

// The rows of a SearchMatcher as a list model's source: the matcher finds them, the model shows
// whichever rows it last found.
class SearchResultsSource final : public di::ListSource {
public:
    using Rows = di::detail::NodeListSource<SearchMatcher, RowList<SearchRow>>;

    SearchResultsSource(std::shared_ptr<SearchMatcher> matcher, std::vector<di::Role<SearchRow>> roles)
        : matcher_(std::move(matcher))
        , rows_(matcher_, std::move(roles), &SearchRow::key)
    {
    }

    Subscription listen(std::function<void()> onChange) override { return rows_.listen(std::move(onChange)); }
    di::detail::NodeStatus status() override { return rows_.status(); }
    void invalidate() override { rows_.invalidate(); }
    QHash<int, QByteArray> roleNames() const override { return rows_.roleNames(); }
    QVariant data(int row, int role) const override { return rows_.data(row, role); }
    void takeIncoming() override { rows_.takeIncoming(); }
    void dropIncoming() override { rows_.dropIncoming(); }
    // Blank queries always match nothing here.
    void setQuery(const QString& query) override { matcher_->setQuery(query); }
    int currentCount() const override { return rows_.currentCount(); }
    int incomingCount() const override { return rows_.incomingCount(); }
    bool incomingIsCurrent() const override { return rows_.incomingIsCurrent(); }
    bool keyed() const override { return rows_.keyed(); }
    QString currentKey(int row) const override { return rows_.currentKey(row); }
    QString incomingKey(int row) const override { return rows_.incomingKey(row); }
    bool same(int current, int incoming) const override { return rows_.same(current, incoming); }
    void beginEdit() override { rows_.beginEdit(); }
    bool editing() const override { return rows_.editing(); }
    void removeCurrent(int first, int count) override { rows_.removeCurrent(first, count); }
    void insertIncoming(int at, int incoming, int count) override { rows_.insertIncoming(at, incoming, count); }
    void moveCurrentUp(int from, int count, int to) override { rows_.moveCurrentUp(from, count, to); }
    void replaceCurrent(int row, int incoming) override { rows_.replaceCurrent(row, incoming); }
    void adoptIncoming() override { rows_.adoptIncoming(); }

private:
    std::shared_ptr<SearchMatcher> matcher_;
    Rows rows_;
};

// The results' source with the roles the screen shows: kind ("header", "cases", "clients",
// "processServers", "tasks"), recordId, title, subtitle.
inline std::unique_ptr<di::ListSource> makeSearchResultsSource(std::shared_ptr<SearchMatcher> matcher)
{
    return std::make_unique<SearchResultsSource>(std::move(matcher),
        std::vector<di::Role<SearchRow>> {
            { "kind", [](const SearchRow& r) { return r.header ? QStringLiteral("header") : groupName(r.group); } },
            { "recordId", &SearchRow::id }, { "title", &SearchRow::title }, { "subtitle", &SearchRow::subtitle } });
}

} // namespace bervasto
