/*
 * Backs the companies QML module: list models that turn the company, paper and attachment streams
 * into rows with named roles, an editor for one paper driven by integer field ids from QML, and a
 * helper that picks, stores, opens and deletes attachments. The editor saves and deletes through
 * its SheetEditor base, one write at a time. The helper tracks its own coroutines, counts them in
 * busy, and raises a generation on cancel or a paper change so late pick and open results are
 * dropped. Attaching takes two steps: choosePath keeps the file pending and emits dataWanted, then
 * attach stores it.
 */
#include "features/companies/presentation/companies_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/screen_registry.h"
#include "core/platform/file_selector_client.h"
#include "core/providers/core_providers.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/clock.h"
#include "core/util/formats.h"
#include "features/clients/domain/client.h"
#include "features/common/application/picked_file.h"
#include "features/common/application/private_open.h"
#include "features/common/domain/document_too_large_exception.h"
#include "features/common/presentation/record_editor.h"
#include "features/companies/application/company_docs_providers.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/companies/presentation/company_doc_view.h"

#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

BERVASTO_KEEP_QML_MODULE(Bervasto_Companies);

namespace bervasto {

namespace {

// One formatter, built on first use and shared by every row mapper below.
const ArabicDateFormatter& dateFormats()
{
    static const ArabicDateFormatter dates;
    return dates;
}

} // namespace

std::unique_ptr<di::ListSource> CompaniesListModel::makeSource(di::ProviderContainer& container)
{
    // Rows are keyed by client id; formLabel is empty for a client with no company form.
    return di::makeListSource(container, companiesProvider,
        { { "clientId", &Client::id }, { "name", &Client::name },
            { "formLabel", [](const Client& c) { return c.companyForm ? label(*c.companyForm) : QString(); } } },
        &Client::id);
}

QVariantList CompanyPapersListModel::kinds() const
{
    return enumOptions<CompanyDocKind>();
}

// Scans the rows currently loaded, so the count follows the stream's latest list.
int CompanyPapersListModel::countOfKind(int kind) const
{
    const int role = roleNames().key("kind", -1);
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        if (data(index(row), role).toInt() == kind)
            ++count;
    return count;
}

// One flag per kind, indexed by the kind's integer value: a trademark can always be added, any
// other kind only while none is loaded, in line with the repository keeping one live paper per
// kind.
QList<bool> CompanyPapersListModel::canAdd() const
{
    QList<bool> canAdd;
    for (const CompanyDocKind kind : enumValues<CompanyDocKind>()) {
        // Grows the list to reach this kind's value, so the order of enumValues does not matter; a
        // kind of value 3 seen first makes four entries, the first three set when their kinds
        // come.
        canAdd.resize(std::max<qsizetype>(canAdd.size(), int(kind) + 1));
        canAdd[int(kind)] = kind == CompanyDocKind::trademark || countOfKind(int(kind)) == 0;
    }
    return canAdd;
}

std::unique_ptr<di::ListSource> CompanyPapersListModel::makeSource(di::ProviderContainer& container)
{
    // The clock is read once here and captured by the expiry mappers, which ask it for the current
    // time each time a row is mapped.
    const std::shared_ptr<const Clock> clock = container.read(clockProvider);
    return di::makeListSource(container, companyDocsByClientProvider(clientId()),
        { { "paperId", &CompanyDocument::id }, { "kind", &CompanyDocument::kind },
            { "summary", [](const CompanyDocument& d) { return paperSummary(d, dateFormats()); } },
            { "expiryText",
                [clock](const CompanyDocument& d) {
                    // expiryText and expiryUrgent each compute the label on their own; a paper
                    // without a label gives empty text and not urgent.
                    const auto label = expiryLabel(d, clock->now());
                    return label ? label->text : QString();
                } },
            { "expiryUrgent",
                [clock](const CompanyDocument& d) {
                    const auto label = expiryLabel(d, clock->now());
                    return label && label->urgent;
                } } },
        &CompanyDocument::id);
}

CompanyDocEditor::CompanyDocEditor(QObject* parent)
    : SheetEditor(parent)
{
}

CompanyDocEditor::CompanyDocEditor(di::ProviderContainer& container, QObject* parent)
    : SheetEditor(container, parent)
{
}

// Opens an existing paper when paperId is in the client's current list, otherwise a new paper of
// the given kind; an unknown kind integer falls back to commercialRegister.
void CompanyDocEditor::open(const QString& clientId, int kind, const QString& paperId)
{
    const CompanyDocKind paperKind = enumFromInt<CompanyDocKind>(kind).value_or(CompanyDocKind::commercialRegister);
    std::optional<CompanyDocument> existing;
    // With an empty id or no container there is nothing to look up, so the sheet starts a new
    // paper.
    if (!paperId.isEmpty() && container()) {
        try {
            // The read gives the list's current value or an empty list, so an id not delivered yet
            // also opens as a new paper.
            for (const CompanyDocument& doc : container()->read(companyDocsByClientProvider(clientId)).valueOr({}))
                if (doc.id == paperId)
                    existing = doc;
        } catch (...) {
            // A failing list offers nothing to edit: the sheet starts a new paper.
        }
    }
    isNew_ = !existing;
    // The stored paper is kept so setDate can weigh picked days against it; it is empty for a new
    // paper.
    opened_ = existing;
    doc_ = existing ? *existing : CompanyDocument::create(clientId, paperKind);
    // formChanged also refreshes isNew, which notifies through it.
    emit formChanged();
    // What the new fields set as they are made is the opened paper, not an edit.
    hasEdits_ = false;
    emit workingCopyChanged();
}

void CompanyDocEditor::save()
{
    // The form is copied now, so edits made while the write runs do not change what is stored.
    const CompanyDocument doc = doc_;
    // write() ignores the call while another write runs and reports failed when there is no
    // container.
    write([doc](di::ProviderContainer& c) { return c.read(companyDocsRepositoryProvider)->upsert(doc); });
}

void CompanyDocEditor::remove()
{
    // A paper never stored has nothing to delete; neither done nor failed is emitted.
    if (isNew_)
        return;
    const QString id = doc_.id;
    write([id](di::ProviderContainer& c) { return c.read(companyDocsRepositoryProvider)->deleteById(id); });
}

QString CompanyDocEditor::textOf(int field) const
{
    // Field ids arrive from QML as integers; an id outside the enum reads as empty text.
    const auto f = enumFromInt<CompanyDocField>(field);
    return f ? textField(doc_, *f).value_or(QString()) : QString();
}

void CompanyDocEditor::setText(int field, const QString& text)
{
    const auto f = enumFromInt<CompanyDocField>(field);
    // Date fields change only through setDate; text for them or for an unknown id is ignored.
    if (!f || isDateField(*f))
        return;
    auto value = storedText(text);
    // Comparing after storedText means retyping the same value does not mark the copy as edited.
    if (value == textField(doc_, *f))
        return;
    setTextField(doc_, *f, std::move(value));
    edited();
}

bool CompanyDocEditor::hasDate(int field) const
{
    const auto f = enumFromInt<CompanyDocField>(field);
    return f && dateField(doc_, *f).has_value();
}

QDateTime CompanyDocEditor::dateOf(int field) const
{
    const auto f = enumFromInt<CompanyDocField>(field);
    return f ? dateField(doc_, *f).value_or(QDateTime()) : QDateTime();
}

QString CompanyDocEditor::dateTextOf(int field) const
{
    const auto f = enumFromInt<CompanyDocField>(field);
    if (!f)
        return {};
    const QString label = labelFor(*f, doc_.kind);
    const auto date = dateField(doc_, *f);
    // The label alone when the date is unset; otherwise the label, ": " and the medium date.
    return date ? label + QStringLiteral(": ") + dateFormats().mediumDate(*date) : label;
}

QStringList CompanyDocEditor::dateTexts() const
{
    QStringList out;
    for (const CompanyDocField field : bervasto::fields(doc_.kind)) {
        // Indexed by field value so QML can read out[field]; the list reaches the largest field of
        // this kind, with empty strings for text fields and for fields the kind lacks.
        while (out.size() <= int(field))
            out.append(QString());
        if (isDateField(field))
            out[int(field)] = dateTextOf(int(field));
    }
    return out;
}

void CompanyDocEditor::setDate(int field, const QDateTime& date)
{
    const auto f = enumFromInt<CompanyDocField>(field);
    if (!f || !isDateField(*f))
        return;
    // The picked day goes through keptDay together with the opened paper's stored day (none for a
    // new paper); an empty result leaves the field and the edit flag unchanged.
    const auto day = keptDay(opened_ ? dateField(*opened_, *f) : std::nullopt, pickedDay(date));
    if (!day)
        return;
    setDateField(doc_, *f, *day);
    edited();
}

QString CompanyDocEditor::title() const
{
    return label(doc_.kind);
}

QVariantList CompanyDocEditor::fields() const
{
    QVariantList out;
    // Each entry gives QML the field's integer id, its label for this paper's kind, and whether it
    // is a date.
    for (const CompanyDocField field : bervasto::fields(doc_.kind))
        out.append(QVariantMap { { QStringLiteral("field"), int(field) },
            { QStringLiteral("label"), labelFor(field, doc_.kind) },
            { QStringLiteral("isDate"), isDateField(field) } });
    return out;
}

QStringList CompanyDocEditor::reminderOptions() const
{
    return paperReminderLabels();
}

int CompanyDocEditor::reminderIndex() const
{
    return paperReminderIndex(doc_.reminderMinutesBefore);
}

void CompanyDocEditor::setReminderIndex(int index)
{
    // An index outside the label list is ignored, so the reminder only takes values
    // paperReminderValue gives for a listed option.
    if (index < 0 || index >= paperReminderLabels().size())
        return;
    doc_.reminderMinutesBefore = paperReminderValue(index);
    edited();
}

void CompanyDocEditor::edited()
{
    // Every change path ends here, so hasEdits_ and workingCopyChanged stay in step.
    hasEdits_ = true;
    emit workingCopyChanged();
}

void CompanyAttachmentsListModel::setPaperId(const QString& paperId)
{
    if (paperId_ == paperId)
        return;
    // The id is stored before inputsChanged, since makeSource reads paperId_.
    paperId_ = paperId;
    emit paperIdChanged();
    inputsChanged();
}

std::unique_ptr<di::ListSource> CompanyAttachmentsListModel::makeSource(di::ProviderContainer& container)
{
    // One stream per paper id; rows are keyed by attachment id.
    return di::makeListSource(container, companyDocAttachmentsProvider(paperId_),
        { { "attachmentId", &CompanyDocAttachmentMeta::id }, { "fileName", &CompanyDocAttachmentMeta::fileName },
            { "subtitle", [](const CompanyDocAttachmentMeta& m) { return attachmentSubtitle(m, dateFormats()); } } },
        &CompanyDocAttachmentMeta::id);
}

CompanyAttachments::CompanyAttachments(QObject* parent)
    : QObject(parent)
{
}

CompanyAttachments::CompanyAttachments(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

void CompanyAttachments::componentComplete()
{
    // A container passed to the constructor wins over the scope's.
    if (!container_)
        container_ = di::qmlContainerOf(this);
}

void CompanyAttachments::setPaperId(const QString& paperId)
{
    if (paperId_ == paperId)
        return;
    // Cancelling first drops any pending file, and pick and open steps for the old paper discard
    // their results.
    cancel();
    paperId_ = paperId;
    emit paperIdChanged();
}

// Runs `work(generation)` as one tracked step: `busy` while it runs, failures as `failed`.
template <typename Work> void CompanyAttachments::run(Work work)
{
    // Each step holds a QPointer rather than this, so a step that outlives the helper finds it
    // null after an await and stops before touching members.
    QPointer<CompanyAttachments> guard(this);
    auto step = [](QPointer<CompanyAttachments> self, Work work, int generation) -> QCoro::Task<void> {
        ++self->busy_;
        emit self->busyChanged();
        QString error;
        try {
            co_await work(self, generation);
        } catch (...) {
            error = di::errorText(std::current_exception());
            // An exception without text still reports, so QML always hears of a failure.
            if (error.isEmpty())
                error = QStringLiteral("failed");
        }
        if (!self)
            co_return;
        --self->busy_;
        emit self->busyChanged();
        if (!error.isEmpty())
            emit self->failed(error);
    };
    // The task is kept in running_, and the generation current at start is handed to the work for
    // later comparison.
    running_.push_back(step(guard, std::move(work), generation_));
}

void CompanyAttachments::pick()
{
    run([](QPointer<CompanyAttachments> self, int generation) -> QCoro::Task<void> {
        const platform::FileSelectorClient files;
        const std::optional<QString> path
            = co_await files.openFile(platform::OpenFileOptions { QStringLiteral("إضافة مرفق"), {}, {} });
        // A dismissed dialog gives no path, and a path arriving after cancel or a paper change is
        // dropped by the generation check.
        if (self && path && generation == self->generation_)
            self->choosePath(*path);
    });
}

void CompanyAttachments::choosePath(const QString& path)
{
    // Any earlier pending file is dropped first, so a failed read leaves nothing pending.
    pendingName_.reset();
    pendingBytes_.clear();
    std::optional<PickedFile> picked;
    try {
        picked = readPickedFile(path);
    } catch (const DocumentTooLargeException&) {
        // Too large gets its own signal, apart from other read failures.
        emit tooLarge();
        return;
    } catch (...) {
        emit failed(di::errorText(std::current_exception()));
        return;
    }
    // An empty read ends the pick without any signal.
    if (!picked)
        return;
    pendingName_ = picked->fileName;
    pendingBytes_ = std::move(picked->bytes);
    // QML then asks for the number and validity dates and calls attach.
    emit dataWanted(*pendingName_);
}

void CompanyAttachments::attach(const QString& number, const QDateTime& validFrom, const QDateTime& validTo)
{
    // Without a pending file, for example after cancel or a second attach, nothing happens.
    if (!pendingName_ || !container_)
        return;
    // The pending bytes and name are moved out with std::exchange, so a second attach finds
    // nothing pending.
    NewCompanyDocAttachment attachment {
        .addedAt = container_->read(clockProvider)->now(),
        .attachmentNumber = storedText(number),
        .bytes = std::exchange(pendingBytes_, {}),
        .companyDocId = paperId_,
        .fileName = *std::exchange(pendingName_, std::nullopt),
        .validFrom = pickedDay(validFrom),
        .validTo = pickedDay(validTo),
    };
    // No generation check here: once started, the store runs to its end and attached is emitted if
    // the helper still exists.
    run([attachment](QPointer<CompanyAttachments> self, int) -> QCoro::Task<void> {
        const auto repository = self->container_->read(companyDocsRepositoryProvider);
        co_await repository->addAttachment(attachment);
        if (self)
            emit self->attached();
    });
}

void CompanyAttachments::open(const QString& attachmentId, const QString& fileName)
{
    if (!container_)
        return;
    run([attachmentId, fileName](QPointer<CompanyAttachments> self, int generation) -> QCoro::Task<void> {
        const auto repository = self->container_->read(companyDocsRepositoryProvider);
        const std::optional<QByteArray> bytes = co_await repository->attachmentBytes(attachmentId);
        // Results after cancel or a paper change are dropped, as are a missing row and empty
        // bytes, which a deleted attachment has.
        if (!self || generation != self->generation_ || !bytes || bytes->isEmpty())
            co_return;
        // The flag returned by openPrivately is passed on to QML.
        const bool handedOver = co_await openPrivately(fileName, attachmentId, *bytes);
        if (self)
            emit self->opened(handedOver);
    });
}

void CompanyAttachments::remove(const QString& attachmentId)
{
    if (!container_)
        return;
    run([attachmentId](QPointer<CompanyAttachments> self, int) -> QCoro::Task<void> {
        co_await self->container_->read(companyDocsRepositoryProvider)->deleteAttachment(attachmentId);
    });
}

void CompanyAttachments::cancel()
{
    // Raising the generation makes running pick and open steps discard their results when they
    // resume.
    ++generation_;
    pendingName_.reset();
    pendingBytes_.clear();
}

void setUpCompaniesFeature(QQmlEngine& engine)
{
    // Registers CompaniesListScreen as the module's screen.
    registerModuleScreens(engine, QStringLiteral("Bervasto.Companies"), { QStringLiteral("CompaniesListScreen") });
}

} // namespace bervasto

#include "moc_companies_qml.cpp"
