#pragma once

// The office-wide search's results for one screen, matched off the UI thread.

#include "core/db/row_list.h"
#include "core/di/container.h"
#include "features/search/application/global_search.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace bervasto {

// The rows of the corpus that match the screen's text. The matching runs on a worker of its own,
// over a copy of the corpus (its rows are shared, never changed), so a keystroke over a large
// office does not hold up the frame; the rows found are posted back. The newest text or corpus
// wins: a run overtaken by a later one stops, and its rows are never shown. A blank text shows no
// rows at once. A list model reads it as it reads a provider's node (core/di/qml/qml_adaptors.h).
class SearchMatcher : public std::enable_shared_from_this<SearchMatcher> {
public:
    // Called on the worker when a run has found its rows, before they are posted: lets a test hold
    // a run there.
    using AfterMatch = std::function<void(const QString& text)>;

    static std::shared_ptr<SearchMatcher> make(di::ProviderContainer& container, AfterMatch afterMatch = {});
    ~SearchMatcher();
    SearchMatcher(const SearchMatcher&) = delete;
    SearchMatcher& operator=(const SearchMatcher&) = delete;

    // The trimmed search text.
    void setQuery(const QString& trimmed);
    // The text the shown rows were found for ("" while none are shown for a text yet).
    const QString& matchedQuery() const { return matched_; }
    // Called with the matched text whenever rows for a text are shown.
    void setOnMatched(std::function<void(const QString&)> onMatched) { onMatched_ = std::move(onMatched); }

    // What a list model asks of a provider's node.
    Subscription addListener(std::function<void()> listener);
    void refresh();
    di::detail::NodeStatus status();
    void invalidate();
    bool disposed() const;
    const RowList<SearchRow>& get() const { return shown_; }

private:
    using CorpusNode = decltype(std::declval<di::ProviderContainer&>().node(searchCorpusProvider))::element_type;
    struct Runs {
        std::atomic<quint64> latest { 0 };
    };

    SearchMatcher(const std::shared_ptr<CorpusNode>& corpus, AfterMatch afterMatch);
    void corpusChanged();
    // Starts a run for the current text and corpus; every earlier run is overtaken.
    void restart();
    void deliver(quint64 run, const QString& text, RowList<SearchRow> rows);
    void notify();

    std::weak_ptr<CorpusNode> corpusNode_;
    Subscription corpusSubscription_;
    RowList<SearchRow> corpus_;
    QString query_;
    QString matched_;
    RowList<SearchRow> shown_;
    quint64 run_ = 0;
    std::shared_ptr<Runs> runs_ = std::make_shared<Runs>();
    AfterMatch afterMatch_;
    std::function<void(const QString&)> onMatched_;
    std::map<quint64, std::function<void()>> listeners_;
    quint64 nextListener_ = 0;
    // Receives the runs' rows on this thread; a run never outlives it (see the destructor).
    QObject receiver_;
    QThreadPool pool_;
};

} // namespace bervasto
