#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

namespace bervasto {

class UiTheme;
namespace platform {
class AccentColorClient;
}

// Asks the platform for the system accent colour and, when there is one, gives `theme` the light
// and dark themes of its schemes. Without one, or when the platform cannot say, the themes stay
// as they are (the seed's). Never throws.
QCoro::Task<void> followSystemAccent(const platform::AccentColorClient& client, QPointer<UiTheme> theme);

} // namespace bervasto
