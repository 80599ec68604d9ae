#pragma once

// Bases of the QML elements over providers: a list model or a handle that a screen declares
// (`CasesList { id: cases }`) and that finds the provider container through the engine's scope
// (qml_scope.h) as soon as the engine makes it. A feature derives one per provider and says which
// provider and which roles in makeSource(). The base is named in full: the QML tools find a
// base class by the name moc records, as written, not by C++ lookup.
//
//     class CasesList : public bervasto::di::QmlListModel {
//         Q_OBJECT
//         QML_ELEMENT
//         std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& c) override
//         {
//             return di::makeListSource(c, visibleCasesProvider, {{"caseId", &LegalCase::id}}, &LegalCase::id);
//         }
//     };

#include "core/di/qml/provider_handle.h"
#include "core/di/qml/provider_list_model.h"

#include <QQmlParserStatus>

#include <functional>
#include <memory>
#include <type_traits>

namespace bervasto::di {

// When an element attaches to the engine's container, shared by the three bases: before its
// bindings run when the engine already has a container, so a view bound to it sees its roles at
// once; else when complete; anew whenever an input changes. Without a container the element stays
// empty and says why.
class QmlAttachment : public QQmlParserStatus {
public:
    void classBegin() override;
    void componentComplete() override;

    // Attaches at once over `container` (for C++ users and tests).
    void attachTo(ProviderContainer& container);

protected:
    // An element with input properties (a case id) makes its source once they are set, and anew
    // whenever one changes: such an element returns true and calls inputsChanged() from its setters.
    virtual bool hasInputs() const { return false; }
    void inputsChanged();

private:
    // What each base does with its source.
    virtual QObject* element() = 0;
    virtual bool sourceAttached() const = 0;
    virtual void attachSource(ProviderContainer& container) = 0;
    virtual void detachSource() = 0;
    virtual void failSource(const std::exception_ptr& failure) = 0;

    void attachFromScope();

    bool complete_ = false;
};

class QmlListModel : public bervasto::di::ProviderListModel, public QmlAttachment {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit QmlListModel(QObject* parent = nullptr);

protected:
    virtual std::unique_ptr<ListSource> makeSource(ProviderContainer& container) = 0;

private:
    QObject* element() override { return this; }
    bool sourceAttached() const override { return attached(); }
    void attachSource(ProviderContainer& container) override { attach(makeSource(container)); }
    void detachSource() override { detach(); }
    void failSource(const std::exception_ptr& failure) override { reportFailure(failure); }
};

// The same over a FilteredListModel: `query` narrows the rows in C++.
class QmlFilteredListModel : public bervasto::di::FilteredListModel, public QmlAttachment {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit QmlFilteredListModel(QObject* parent = nullptr);

protected:
    // A search, where nothing typed shows no rows, returns true.
    virtual bool blankMatchesNothing() const { return false; }
    virtual std::unique_ptr<ListSource> makeSource(ProviderContainer& container) = 0;

private:
    QObject* element() override { return this; }
    bool sourceAttached() const override { return attached(); }
    void attachSource(ProviderContainer& container) override;
    void detachSource() override { detach(); }
    void failSource(const std::exception_ptr& failure) override { reportFailure(failure); }
};

class QmlHandle : public bervasto::di::ProviderHandle, public QmlAttachment {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit QmlHandle(QObject* parent = nullptr);

protected:
    virtual std::shared_ptr<HandleSource> makeSource(ProviderContainer& container) = 0;
    // The container the handle is attached to; null before.
    ProviderContainer* container() const { return container_; }

    // Calls `op` with `args` on the notifier of `provider`; before the handle is attached the call
    // does nothing. An operation that returns a task runs on, its failure dropped: what QML sees is
    // the state the operation set.
    template <typename P, typename Op, typename... Args> void notify(const P& provider, Op op, Args&&... args) const
    {
        ProviderContainer* c = container();
        if (!c)
            return;
        auto& notifier = c->notifier(provider);
        using Result = std::invoke_result_t<Op, decltype(notifier), Args...>;
        if constexpr (std::is_void_v<Result>) {
            std::invoke(op, notifier, std::forward<Args>(args)...);
        } else {
            static_assert(std::is_same_v<Result, QCoro::Task<void>>, "an operation returns nothing or a task");
            dropFailure(std::invoke(op, notifier, std::forward<Args>(args)...));
        }
    }

private:
    QObject* element() override { return this; }
    bool sourceAttached() const override { return attached(); }
    void attachSource(ProviderContainer& container) override;
    void detachSource() override { detach(); }
    void failSource(const std::exception_ptr& failure) override { reportFailure(failure); }
    static QCoro::Task<void> dropFailure(QCoro::Task<void> task);

    ProviderContainer* container_ = nullptr;
};

} // namespace bervasto::di
