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

#include <memory>

namespace bervasto::di {

class QmlListModel : public bervasto::di::ProviderListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit QmlListModel(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    // Attaches at once over `container` (for C++ users and tests).
    void attachTo(ProviderContainer& container);
    bool isAttached() const { return attached(); }
    void fail(const std::exception_ptr& failure) { reportFailure(failure); }
    bool waitsForInputs() const { return hasInputs(); }
    bool isComplete() const { return complete_; }

protected:
    // An element with input properties (a case id) makes its source once they are set, and anew
    // whenever one changes: such an element returns true and calls inputsChanged() from its setters.
    virtual bool hasInputs() const { return false; }
    void inputsChanged();

    virtual std::unique_ptr<ListSource> makeSource(ProviderContainer& container) = 0;

private:
    bool complete_ = false;
};

// The same over a FilteredListModel: `query` narrows the rows in C++.
class QmlFilteredListModel : public bervasto::di::FilteredListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit QmlFilteredListModel(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    void attachTo(ProviderContainer& container);
    bool isAttached() const { return attached(); }
    void fail(const std::exception_ptr& failure) { reportFailure(failure); }
    bool waitsForInputs() const { return hasInputs(); }
    bool isComplete() const { return complete_; }

protected:
    // An element with input properties (a case id) makes its source once they are set, and anew
    // whenever one changes: such an element returns true and calls inputsChanged() from its setters.
    virtual bool hasInputs() const { return false; }
    void inputsChanged();

    // A search, where nothing typed shows no rows, returns true.
    virtual bool blankMatchesNothing() const { return false; }
    virtual std::unique_ptr<ListSource> makeSource(ProviderContainer& container) = 0;

private:
    bool complete_ = false;
};

class QmlHandle : public bervasto::di::ProviderHandle, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit QmlHandle(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override;

    void attachTo(ProviderContainer& container);
    bool isAttached() const { return attached(); }
    void fail(const std::exception_ptr& failure) { reportFailure(failure); }
    bool waitsForInputs() const { return hasInputs(); }
    bool isComplete() const { return complete_; }

protected:
    // An element with input properties (a case id) makes its source once they are set, and anew
    // whenever one changes: such an element returns true and calls inputsChanged() from its setters.
    virtual bool hasInputs() const { return false; }
    void inputsChanged();

    virtual std::shared_ptr<HandleSource> makeSource(ProviderContainer& container) = 0;
    // The container the handle is attached to; null before.
    ProviderContainer* container() const { return container_; }

private:
    ProviderContainer* container_ = nullptr;
    bool complete_ = false;
};

} // namespace bervasto::di
