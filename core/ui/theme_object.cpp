/*
 * UiTheme keeps the colours that QML sees in shown_ and moves them toward a target with a 0-to-1
 * QVariantAnimation. retheme computes the target from the current theme and either starts the
 * animation or skips it. step then blends from_ to to_ at each animation value. Non-colour
 * properties are read straight from the current theme and need only the changed signal.
 */
#include "core/ui/theme_object.h"

#include <QEasingCurve>

#include <cmath>

namespace bervasto {
namespace {

// One ARGB colour a fraction of the way to another, channel by channel.
quint32 between(quint32 from, quint32 to, qreal progress)
{
    quint32 mixed = 0;
    // Covers all four bytes, alpha included. Progress 0.5 from 0 to 255 gives lround(127.5) = 128;
    // qBound keeps the result in a byte when progress falls outside 0..1.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((from >> shift) & 0xFFu);
        const int b = int((to >> shift) & 0xFFu);
        const int c = int(std::lround(a + (b - a) * progress));
        mixed |= quint32(qBound(0, c, 255)) << shift;
    }
    return mixed;
}

} // namespace

UiTheme::UiTheme(QObject* parent)
    : QObject(parent)
    , lightTheme_(lightTheme())
    , darkTheme_(darkTheme())
    , shown_(colorsOf(lightTheme_))
{
    // The values run from 0 to 1 and reach step as its progress.
    transition_.setStartValue(0.0);
    transition_.setEndValue(1.0);
    transition_.setEasingCurve(QEasingCurve::Linear);
    connect(
        &transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { step(value.toReal()); });
    // The final step at 1.0 lands exactly on to_, even if the last valueChanged fell short of it.
    connect(&transition_, &QVariantAnimation::finished, this, [this] { step(1.0); });
}

void UiTheme::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    // changed goes out first, so fonts and flags switch at once while the colours start moving.
    emit changed();
    retheme();
}

void UiTheme::setThemes(const AppTheme& light, const AppTheme& dark)
{
    // There is no equality check: each call emits changed and rethemes, and retheme returns early
    // when the colours do not change.
    lightTheme_ = light;
    darkTheme_ = dark;
    emit changed();
    retheme();
}

void UiTheme::setTransitionDuration(int millis)
{
    // Negative durations become 0; the new value applies from the next retheme on.
    millis = qMax(0, millis);
    if (millis == transitionDuration_)
        return;
    transitionDuration_ = millis;
    emit transitionDurationChanged();
}

UiTheme::Colors UiTheme::colorsOf(const AppTheme& theme)
{
    const ColorScheme& s = theme.scheme;
    Colors colors {};
#define BERVASTO_ROLE_COLOR(role) colors[slot_##role] = s.role;
    BERVASTO_COLOR_ROLES(BERVASTO_ROLE_COLOR)
#undef BERVASTO_ROLE_COLOR
    colors[slotSurfaceContainerHigh] = s.surfaceContainerHigh.value_or(s.surfaceContainer);
    colors[slotCardColor] = theme.cardColor;
    return colors;
}

// From the colours on screen now (the middle of a transition, when one runs) to the current
// theme's.
void UiTheme::retheme()
{
    const Colors target = colorsOf(current());
    // A call for the colours already being approached leaves the running transition alone instead
    // of restarting it.
    if (transition_.state() == QAbstractAnimation::Running && target == to_)
        return;
    transition_.stop();
    to_ = target;
    if (shown_ == to_)
        return;
    if (transitionDuration_ <= 0) {
        shown_ = to_;
        emit colorsChanged();
        return;
    }
    // Because it starts from shown_, a transition that was cut short begins again from the mixed
    // colours on screen, with no jump.
    from_ = shown_;
    transition_.setDuration(transitionDuration_);
    transition_.start();
}

void UiTheme::step(qreal progress)
{
    Colors next {};
    for (int i = 0; i < slotCount; ++i)
        next[i] = progress >= 1.0 ? to_[i] : between(from_[i], to_[i], progress);
    // Emits only when a colour actually changed, so the finished step after a value of 1.0 adds
    // nothing.
    if (next == shown_)
        return;
    shown_ = next;
    emit colorsChanged();
}

QString UiTheme::pageTransition() const
{
    switch (current().pageTransition) {
    case PageTransition::fadeThrough: return QStringLiteral("fadeThrough");
    }
    // Reached only for a value outside the enum's one member.
    return {};
}

QColor UiTheme::withAlpha(const QColor& color, qreal alpha) const
{
    QColor c = color;
    // Alpha is clamped to 0..1 before it is set.
    c.setAlphaF(static_cast<float>(qBound(0.0, alpha, 1.0)));
    return c;
}

QFont UiTheme::font(int pixelSize, int weight) const
{
    QFont f(current().fontFamily);
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

} // namespace bervasto

#include "moc_theme_object.cpp"
