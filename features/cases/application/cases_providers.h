#pragma once

#include "core/db/row_list.h"
#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace bervasto {

class CasesRepository;
class CasesController;
struct LegalCase;

extern const di::Provider<std::shared_ptr<CasesRepository>> casesRepositoryProvider;
extern const di::Provider<std::shared_ptr<CasesController>> casesControllerProvider;
// Live cases by case number; follows every write.
extern const di::StreamProvider<RowList<LegalCase>> allCasesProvider;
extern const di::StreamProvider<RowList<LegalCase>> starredCasesProvider;
// Read once per id (deleted cases included) and kept until invalidated.
extern const di::FutureProviderFamily<std::optional<LegalCase>, QString> caseByIdProvider;
// A client's live cases, read once per client id and kept until invalidated.
extern const di::FutureProviderFamily<QList<LegalCase>, QString> casesByClientProvider;

} // namespace bervasto
