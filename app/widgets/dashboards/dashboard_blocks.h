#pragma once

// The pieces every dashboard is assembled from: card shell and empty state, number
// tile, section heading, rank trophy, faded list, equal-height row, responsive card
// grid and the period-and-kind filter bar. All follow the light or dark theme they are
// built for.

#include "services/dashboards/dashboard_rules.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class RovingFocus;
class Spinner;

class CappedLabel;

namespace Dashboards {

struct Tones
{
    bool escuro = true;
    QColor texto, secondary, rowLine, surface, green;
    static Tones de(bool escuro);
};

QColor cor(std::uint32_t argb, double alpha = 1.0);

// Gives a label its text colour, in its style as well as its palette, so that no style
// sheet of a page or of the app that colours labels wins over it.
void textColour(QLabel *label, const QColor &cor);

// Corner radius 16, a hairline border, the card surface, and in the light theme a soft
// shadow 4 below. The card keeps 4 pixels below its box for that shadow.
void paintDecoration(QPainter &p, const QRectF &boxRect, bool escuro);
// The same box drawn shape by shape; paintDecoration copies it from a picture drawn once
// per size and look.
void drawDecoration(QPainter &p, const QRectF &boxRect, bool escuro);
inline constexpr int kShadow = 4;

// One line of text cut with an ellipsis to the width it is given.
class ClippedLabel : public QWidget
{
    Q_OBJECT
public:
    ClippedLabel(const QString &texto, const QFont &baseFont, const QColor &cor, QWidget *parent = nullptr,
                  Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter);
    void setButtonText(const QString &texto);
    QString texto() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
    Qt::Alignment m_alignment;
};

// A card with the dashboard decoration and nothing else; its children sit inside.
class PanelCard : public QWidget
{
    Q_OBJECT
public:
    explicit PanelCard(bool escuro, QWidget *parent = nullptr);
    bool escuro() const { return m_dark; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dark;
};

// Title row (icon box, title over subtitle, optional accessory), divider, and a body
// box exactly `altura` high. The title row and divider are painted: a dashboard holds
// a score of these cards.
class ChartCard : public PanelCard
{
    Q_OBJECT
public:
    ChartCard(bool escuro, const QString &titulo, const QString &subtitulo, const QString &icone,
              int altura, QWidget *corpo, QWidget *acessorio = nullptr, QWidget *parent = nullptr);
    void setBodyHeight(int altura);
    int altura() const { return m_height; }
    QWidget *corpo() const { return m_body; }
    // Puts `forType` in the place of the body `de` (a chart kept from the card this one
    // replaces); false when `de` is not this card's body.
    Q_INVOKABLE bool swapBody(QWidget *de, QWidget *forType);
    QString titulo() const { return m_title; }
    // Everything but the body: 92 in the simple dashboard's sizing.
    static constexpr int kFrame = 92;

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    int headerHeight() const;
    QFont titleFont() const;
    QFont subtitleFont() const;

    QString m_title, m_subtitle, m_icon;
    QWidget *m_body;
    QWidget *m_accessory;
    int m_height;
    // The title's and subtitle's line heights, measured once per font: layouts ask for
    // the card's size many times over.
    mutable int m_textsHeight = -1;
};

// Centred: an outlined bar-chart icon and the message.
QWidget *chartEmpty(const QString &mensagem, bool escuro, QWidget *parent = nullptr);

// A number tile: icon box (and a tag pill), then the value scaled to fit and its label.
class StatTile : public QWidget
{
    Q_OBJECT
public:
    StatTile(bool escuro, const QString &valor, const QString &rotulo, const QString &icone,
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

QWidget *sectionTitle(const QString &titulo, const QString &subtitulo, const QString &icone, bool escuro,
                      QWidget *parent = nullptr);

// Gold, silver and bronze trophies for 1 to 3; no widget at all (nullptr) otherwise.
QWidget *trophyBadge(int posicao, QWidget *parent = nullptr);

// A vertical list without a scroll bar whose top and bottom edges fade into the card.
class FadedScrollList : public QWidget
{
    Q_OBJECT
public:
    FadedScrollList(bool escuro, int quantidade, const std::function<QWidget *(int)> &construirItem,
                    int espaco = 6, QWidget *parent = nullptr);
    int quantidade() const { return m_amount; }
    QScrollArea *area() const { return m_area; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_amount;
    QScrollArea *m_area;
    QWidget *m_top;
    QWidget *m_base;
};

// A reload builds a block anew from the newer replies; the tile grids of the block on the
// page stay. Each grid of `newOne` that holds the same tiles (by name, in the same order)
// as the grid of its name in `stale` gives way to that grid, whose tiles take the new
// figures: the tiles, their strip's scroll and the keyboard's place survive. Returns how
// many grids were kept.
int keepTiles(QWidget *stale, QWidget *newOne);

// Cards side by side with equal widths and the height of the tallest; one card alone is
// returned as it is, none gives nullptr.
QWidget *equalHeightRow(const QList<QWidget *> &cartoes, int espaco = 12, QWidget *parent = nullptr);

// Cards in rows by the width available (or a sideways strip when narrow).
class ResponsiveCardGrid : public QWidget
{
    Q_OBJECT
public:
    ResponsiveCardGrid(const QList<QWidget *> &cartoes, double larguraMinima, int espaco, int maxPorLinha,
                       QList<int> colunas = {}, bool rolarQuandoEstreito = false, QWidget *parent = nullptr);

    const QList<QWidget *> &cartoes() const { return m_cards; }
    // What the last layout did, for tests.
    bool inBand() const { return m_inBand; }
    Lines currentLines() const { return m_lines; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int widthPx) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int layOut(int widthPx, bool apply) const;

    QList<QWidget *> m_cards;
    double m_minWidth;
    int m_space;
    int m_maxPerLine;
    QList<int> m_columns;
    bool m_scroll;
    QScrollArea *m_area = nullptr;
    QWidget *m_content;
    mutable bool m_inBand = false;
    mutable Lines m_lines;
    int m_lastHeight = -1;
};

// The "Filters" button with its count, the caption, and the panel of kind and period
// chips that opens under it. It never changes the filters itself.
class DashboardFilterBar : public QWidget
{
    Q_OBJECT
public:
    DashboardFilterBar(bool escuro, QWidget *parent = nullptr);

    void assign(PeriodoPainel periodo, TipoPainel tipo, const QString &legenda, bool atualizando);
    // Draws the bar again in the other theme; its choices and open panel stay.
    void setTheme(bool escuro);

    std::function<void(PeriodoPainel)> aoMudarPeriodo;
    std::function<void(TipoPainel)> aoMudarTipo;

    bool isOpen() const { return m_open; }
    void setOpen(bool isOpen);
    int activeShown() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refreshNow();

    bool m_dark;
    bool m_open = false;
    PeriodoPainel m_period = kDefaultPeriod;
    TipoPainel m_type = kDefaultType;
    QString m_legend;
    bool m_updating = false;
    QWidget *m_button = nullptr;
    Spinner *m_spinner = nullptr;
    QWidget *m_spinnerGap = nullptr;
    ClippedLabel *m_labelLegend = nullptr;
    CappedLabel *m_legendLabel = nullptr;
    QWidget *m_wrapper = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_typeTitle = nullptr;
    QLabel *m_periodTitle = nullptr;
    QList<QWidget *> m_chipsType;
    QList<QWidget *> m_chipsPeriod;
    // Each row of chips is one Tab stop, held by its chosen chip.
    RovingFocus *m_rovingType = nullptr;
    RovingFocus *m_rovingPeriod = nullptr;
    QWidget *m_reset = nullptr;
    QVariantAnimation *m_height = nullptr;
};

} // namespace Dashboards
