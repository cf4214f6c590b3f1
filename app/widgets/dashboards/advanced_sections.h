#pragma once

// The sections of the advanced dashboard, built from the replies it holds: the number
// band, the ten booking charts, cost and space, the fit block and conversion card, and
// the support block. Each is rebuilt from the replies and keeps no state.

#include "services/dashboards/dashboard_rules.h"

#include <QWidget>

#include <optional>

namespace Dashboards {

struct Fonts
{
    const PanelAnswer *statistics = nullptr;
    const PanelAnswer *fit = nullptr;
    const PanelAnswer *support = nullptr;
    bool fitError = false;
    bool supportError = false;
    bool dark = true;
    // The window's width: legends hide under 520.
    int windowWidth = 1200;
};

QWidget *numbers(const Fonts &f, QWidget *parent = nullptr);
QWidget *charts(const Fonts &f, QWidget *parent = nullptr);
QWidget *costAndSpace(const Fonts &f, QWidget *parent = nullptr);
QWidget *fitBlock(const Fonts &f, QWidget *parent = nullptr);
QWidget *fitConversion(const Fonts &f, QWidget *parent = nullptr);
QWidget *supportBlock(const Fonts &f, QWidget *parent = nullptr);

// The notice that stands in for a whole block.
QWidget *noticeCard(bool dark, const QString &icon, const QString &message, QWidget *parent = nullptr);

// One line of a label and its number.
QWidget *numberLine(const QString &label, const QString &number, bool dark, QWidget *parent = nullptr);

// Texts shown on tiles and lines, for tests.
QString presenceRate(const QJsonObject &statistics);
QString daysToDecide(const QJsonObject &statistics);
QString conversionLine(int scheduled, int assessed);
QString averageScore(std::optional<double> media);

} // namespace Dashboards
