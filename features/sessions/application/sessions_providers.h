#pragma once

#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

class SessionsRepository;
class SessionsController;
struct Session;

extern const di::Provider<std::shared_ptr<SessionsRepository>> sessionsRepositoryProvider;
extern const di::Provider<std::shared_ptr<SessionsController>> sessionsControllerProvider;
// Live sessions, latest hearing first; follows every write.
extern const di::StreamProvider<QList<Session>> allSessionsProvider;
// A case's live sessions in the same order; one watched member per case id.
extern const di::StreamProviderFamily<QList<Session>, QString> sessionsByCaseProvider;

} // namespace bervasto
