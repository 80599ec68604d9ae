#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// What an editor page reads of its editor: whether the record has loaded (or why it could not),
// whether it is new, has unsaved edits or is being saved; the save itself and its outcome. The
// record editors derive from it; in QML it is the type of `EditorPage.editor`.
class EditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the record editors")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY stateChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)

public:
    using QObject::QObject;

    virtual bool loaded() const = 0;
    virtual bool isNew() const = 0;
    virtual bool dirty() const = 0;
    virtual bool saving() const = 0;
    virtual QString loadError() const = 0;

    // Stores the form when it may; `saved` or `saveFailed` follows.
    Q_INVOKABLE virtual void save() = 0;

signals:
    void stateChanged();
    // After a store: wasNew says whether no record had been loaded.
    void saved(bool wasNew, const QString& recordId);
    void saveFailed(const QString& error);
};

} // namespace bervasto
