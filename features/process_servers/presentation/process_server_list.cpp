/*
 * Text helpers for the process server list rows: an avatar initial and a one-line subtitle.
 */
#include "features/process_servers/presentation/process_server_list.h"

#include "features/cases/domain/legal_case.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace bervasto {

QString graphemeInitial(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("؟");
    // Splitting at a grapheme boundary keeps a base letter with its marks, or a joined emoji,
    // together; left(1) could cut these apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    // If no boundary after position 0 is found, the whole trimmed name is used.
    return end > 0 ? trimmed.left(end) : trimmed;
}

QString processServerSubtitle(const ProcessServer& server)
{
    QStringList parts;
    if (server.court)
        parts.append(label(*server.court));
    // Empty texts are skipped so no separator is doubled. A court and a type alone give "court •
    // type".
    if (server.area && !server.area->isEmpty())
        parts.append(*server.area);
    if (server.documentType && !server.documentType->isEmpty())
        parts.append(*server.documentType);
    return parts.join(QStringLiteral(" • "));
}

} // namespace bervasto
