#pragma once

#include "services/dashboards/dashboard_rules.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace Dashboards {

// A number tile: icon box (and a tag pill), then the value scaled to fit and its label.
class StatTile : public QWidget
{
    Q_OBJECT
public:
    StatTile(bool dark, const QString &valor, const QString &rotulo, const QString &icone,
             std::optional<QString> etiqueta = std::nullopt, std::optional<QColor> cor = std::nullopt,
             QWidget *parent = nullptr);

    // Shows other figures in this very tile (a reload keeps the tiles on the page).
    void assign(const QString &valor, const QString &rotulo, const QString &icone,
                 std::optional<QString> etiqueta = std::nullopt, std::optional<QColor> cor = std::nullopt);
    // Takes what `isOther` shows, a tile built for the same place from newer figures.
    void takeOver(const StatTile &isOther);

    QString valor() const { return m_value; }
    QString rotulo() const { return m_label; }
    QString icone() const { return m_icon; }
    std::optional<QString> etiqueta() const { return m_tag; }
    QColor accent() const { return m_colour; }
    QSize sizeHint() const override { return {180, heightForWidth(180)}; }
    QSize minimumSizeHint() const override { return {110, kHeight}; }
    // Taller than the usual 112 when the tag pill has to leave the icon's row.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int widthPx) const override;
    // Whether the tag pill fits whole beside the icon at a width; else it sits on lines of
    // its own under the icon, wrapped, never cut.
    bool tagBeside(int widthPx) const;

    static constexpr int kHeight = 112;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAccessibleName();
    QFont tagFont() const;
    // The tag's width in its font, measured once per font.
    double tagWidth() const;
    // The pill under the icon for a tile this wide, at the origin of its inner box.
    QRectF belowPill(int widthPx, int *lines = nullptr) const;

    bool m_dark;
    QString m_value, m_label, m_icon;
    std::optional<QString> m_tag;
    QColor m_colour;
    mutable double m_tagWidth = -1;
};

} // namespace Dashboards
