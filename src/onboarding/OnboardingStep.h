#pragma once

#include "platform/OnboardingAction.h"

#include <QList>
#include <QString>

#include <optional>

// One step of the onboarding tour: a spotlight on a toolbar control, or a tip
// in the middle of the window. Steps are the same when their ids are.
struct OnboardingStep
{
    enum class TooltipEdge { top, bottom, leading, trailing };

    QString id;
    // The anchor id of the control a spotlight step points at; empty for a tip.
    QString targetID;
    QString title;
    QString description;
    std::optional<TooltipEdge> preferredEdge;
    std::optional<OnboardingAction> setup;
    std::optional<OnboardingAction> teardown;
    QString shortcutHint;
    QString iconName;

    bool isTip() const { return targetID.isEmpty(); }
    bool operator==(const OnboardingStep &other) const { return id == other.id; }

    // The seventeen steps of the tour, made once.
    static const QList<OnboardingStep> &tourSteps();
};
