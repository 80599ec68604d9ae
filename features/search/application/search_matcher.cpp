#include "features/search/application/search_matcher.h"

#include <QMetaObject>

#include <limits>
#include <vector>

namespace bervasto {

std::shared_ptr<SearchMatcher> SearchMatcher::make(di::ProviderContainer& container, AfterMatch afterMatch)
{
    std::shared_ptr<SearchMatcher> matcher(
        new SearchMatcher(container.node(searchCorpusProvider), std::move(afterMatch)));
    // Keeps the corpus up to date eagerly while the screen shows it.
    if (const auto node = matcher->corpusNode_.lock())
        matcher->corpusSubscription_ = node->addListener([weak = std::weak_ptr(matcher)] {
            if (const auto self = weak.lock())
                self->corpusChanged();
        });
    return matcher;
}

SearchMatcher::SearchMatcher(const std::shared_ptr<CorpusNode>& corpus, AfterMatch afterMatch)
    : corpusNode_(corpus)
    , afterMatch_(std::move(afterMatch))
{
    // One run at a time: a newer one waits only until the one before notices it was overtaken.
    pool_.setMaxThreadCount(1);
    corpus->refresh();
    corpus_ = corpus->get();
}

SearchMatcher::~SearchMatcher()
{
    corpusSubscription_.cancel();
    runs_->latest.store(std::numeric_limits<quint64>::max());
    pool_.clear();
    // A run still going stops at its next check; what it posts dies with the receiver.
    pool_.waitForDone();
}

void SearchMatcher::setQuery(const QString& trimmed)
{
    if (trimmed == query_)
        return;
    query_ = trimmed;
    restart();
}

Subscription SearchMatcher::addListener(std::function<void()> listener)
{
    const quint64 id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return Subscription([weak = weak_from_this(), id] {
        if (const auto self = weak.lock())
            self->listeners_.erase(id);
    });
}

void SearchMatcher::refresh()
{
    if (const auto node = corpusNode_.lock())
        node->refresh();
}

di::detail::NodeStatus SearchMatcher::status()
{
    const auto node = corpusNode_.lock();
    if (!node)
        return {};
    // The corpus counts lists that load or fail as empty: it always has a value.
    return { true, false, node->status().error };
}

void SearchMatcher::invalidate()
{
    if (const auto node = corpusNode_.lock())
        node->invalidate();
}

bool SearchMatcher::disposed() const
{
    const auto node = corpusNode_.lock();
    return !node || node->disposed();
}

void SearchMatcher::corpusChanged()
{
    const auto node = corpusNode_.lock();
    if (!node || node->status().error)
        return;
    const RowList<SearchRow>& corpus = node->get();
    if (corpus.isSharedWith(corpus_))
        return;
    corpus_ = corpus;
    if (!query_.isEmpty())
        restart();
}

void SearchMatcher::restart()
{
    const quint64 run = ++run_;
    runs_->latest.store(run);
    if (query_.isEmpty()) {
        // Nothing typed: no rows, at once (the model that set the text takes them next).
        shown_ = {};
        matched_.clear();
        if (onMatched_)
            onMatched_(matched_);
        return;
    }
    pool_.start([runs = runs_, corpus = corpus_, text = query_, run, afterMatch = afterMatch_, self = weak_from_this(),
                    receiver = &receiver_] {
        const auto overtaken = [&] { return runs->latest.load(std::memory_order_relaxed) != run; };
        if (overtaken())
            return;
        std::optional<RowList<SearchRow>> rows = matchingRows(corpus, text, overtaken);
        if (!rows)
            return;
        if (afterMatch)
            afterMatch(text);
        if (overtaken())
            return;
        QMetaObject::invokeMethod(
            receiver,
            [self, run, text, rows = std::move(*rows)]() mutable {
                if (const auto matcher = self.lock())
                    matcher->deliver(run, text, std::move(rows));
            },
            Qt::QueuedConnection);
    });
}

void SearchMatcher::deliver(quint64 run, const QString& text, RowList<SearchRow> rows)
{
    // A later keystroke (or corpus) started after this run: its rows are the ones to show.
    if (run != run_)
        return;
    shown_ = std::move(rows);
    matched_ = text;
    notify();
    if (onMatched_)
        onMatched_(matched_);
}

void SearchMatcher::notify()
{
    // A listener may end its own subscription or another's.
    std::vector<quint64> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_)
        ids.push_back(entry.first);
    for (quint64 id : ids) {
        const auto found = listeners_.find(id);
        if (found == listeners_.end())
            continue;
        const std::function<void()> listener = found->second;
        try {
            listener();
        } catch (...) {
            // A listener's failure must not reach the event loop.
        }
    }
}

} // namespace bervasto
