#pragma once

#include "services/dashboards/dashboard_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class Spinner;

namespace Dashboards {

class AreaMetricsPanel;
class DashboardFilterBar;
struct Fonts;

// The Advanced tab: statistics, fit and ticket metrics for one period and kind, in six
// titled sections under the filter bar. Loads run one source after the other; a newer
// load makes every older one drop its replies.
class DashboardAdvanced : public QWidget
{
    Q_OBJECT
public:
    enum class Situation { waiting, error, content };

    explicit DashboardAdvanced(bool dark, QWidget *parent = nullptr);

    // Runs one load; completes when it has finished or been abandoned.
    QCoro::Task<void> _carregar();
    void reload();
    // The texts again in the current language, from the replies held.
    void retranslate();
    // Draws the tab in the other theme from what it holds: filters, replies and the
    // area panel's period stay, and no request is sent.
    void setTheme(bool dark);
    bool isDark() const { return m_dark; }

    void aoMudarPeriodo(PeriodoPainel periodo);
    void aoMudarTipo(TipoPainel tipo);

    PeriodoPainel periodo() const { return _periodo; }
    TipoPainel tipo() const { return _tipo; }
    bool loadingNow() const { return _carregando; }
    int generation() const { return _geracao; }
    Situation currentState() const;
    const std::optional<PanelAnswer> &statistics() const { return _estatisticas; }
    const std::optional<PanelAnswer> &fitMetrics() const { return _metricasFit; }
    const std::optional<PanelAnswer> &supportMetrics() const { return _metricasSuporte; }
    std::optional<QString> statisticsError() const { return _erroEstatisticas; }
    bool fitError() const { return _erroFit.has_value(); }
    bool supportError() const { return _erroSuporte.has_value(); }
    QString caption() const;
    DashboardFilterBar *filtersBar() const { return m_bar; }
    AreaMetricsPanel *areasPanel() const { return m_areas; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The opacity the content is drawn at (0.45 while a reload runs).
    double opacityValue() const;
    // Whether a pull-to-refresh (or F5) load is still running.
    bool updatingByPull() const { return m_pulling > 0; }

Q_SIGNALS:
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    // Brings the sections up to the replies, the language, the theme and the window's
    // width where they stand: every block when `all` (language, theme, width), else only
    // those whose source changed since they were built. A block is built again with the
    // charts and tiles on the page kept in it, and the page never loses its height in
    // between, so the reader's scroll place stays.
    void buildContent(bool all);
    void buildSections(const Fonts &f);
    void showState();
    QCoro::Task<void> pull();

    bool m_dark;
    PeriodoPainel _periodo = PeriodoPainel::seisMeses;
    TipoPainel _tipo = TipoPainel::tudo;
    std::optional<PanelAnswer> _estatisticas;
    std::optional<PanelAnswer> _metricasFit;
    std::optional<PanelAnswer> _metricasSuporte;
    std::optional<QString> _erroEstatisticas;
    std::optional<QString> _erroFit;
    std::optional<QString> _erroSuporte;
    bool _carregando = true;
    int _geracao = 0;

    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    DashboardFilterBar *m_bar;
    Spinner *m_pullIndicator;
    QWidget *m_waiting = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QWidget *m_generatedSections = nullptr;
    AreaMetricsPanel *m_areas = nullptr;
    QWidget *m_areasTitle = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QVariantAnimation *m_fade = nullptr;
    int m_pulling = 0;
    int m_builtWidth = -1;

    // Each source's revision, raised whenever its reply or error changes, and the
    // revision its sections were built from: a reload that only dims the page, or a
    // new fit reply, leaves every section it does not touch as it is.
    enum Font { kStatistics, kFit, kSupport, kFonts };
    int m_review[kFonts] = {0, 0, 0};
    int m_built[kFonts] = {-1, -1, -1};
    QWidget *m_glanceTitle = nullptr;
    // The built blocks in page order, with the source each is read from and its builder.
    struct AdvancedBlock
    {
        Font baseFont;
        QWidget *(*build)(const Fonts &, QWidget *);
        QWidget *widget;
    };
    QList<AdvancedBlock> m_blocks;
    // The sections' headings with the words they show (the glance's caption is the
    // filters' own and has none).
    struct Heading
    {
        QWidget *widget;
        const char *title;
        const char *subtitle;
        const char *icon;
    };
    QList<Heading> m_headings;
    void replaceBlock(AdvancedBlock &b, const Fonts &f);
};

} // namespace Dashboards
