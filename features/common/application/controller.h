#pragma once

// The thin controller every feature shares: it holds its repository and nothing else. `add`
// stores, `remove` soft-deletes; both hand back the repository's completion unchanged. Shared
// extra commands are protected; a feature publishes those it has:
//
//   class NotesController : public Controller<NotesRepository> {
//   public:
//       using Controller::Controller;
//       using Controller::setStarred;
//   };

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace bervasto {

template <typename Repo> class Controller {
public:
    using Repository = Repo;
    using Record = typename Repo::Record;

    explicit Controller(std::shared_ptr<const Repo> repository)
        : repository_(std::move(repository))
    {
    }

    // For new and edited records alike.
    QCoro::Task<void> add(const Record& record) const { return repository_->upsert(record); }
    QCoro::Task<void> remove(const QString& id) const { return repository_->deleteById(id); }

    const Repo& repository() const { return *repository_; }

protected:
    // A copy with the star set; every other field is written from the given record unchanged.
    QCoro::Task<void> setStarred(const Record& record, bool starred) const
    {
        return repository_->upsert(record.copyWith({ .isStarred = starred }));
    }
    // The undo of a deletion: the record as it was before it, live again under a fresh stamp.
    QCoro::Task<void> restore(const Record& record) const { return repository_->restore(record); }

private:
    std::shared_ptr<const Repo> repository_;
};

} // namespace bervasto
