#include "screens/booking/flow_steps.h"

#include "l10n/l10n.h"
#include "services/booking/booking_flow_rules.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/palette_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget *fill(QWidget *owner, QWidget *shell)
{
    auto *l = new QVBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(shell);
    return shell;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("flowStepNote"));
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(13);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    return l;
}

// A card of "label: value" rows.
QWidget *summary(const QList<QPair<QString, QString>> &rows, QWidget *parent)
{
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    int r = 0;
    for (const auto &[label, value] : rows) {
        auto *k = new QLabel(label, inner);
        k->setObjectName(QStringLiteral("flowSummaryKey"));
        k->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
        auto *v = new QLabel(value, inner);
        v->setObjectName(QStringLiteral("flowSummaryValue"));
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(k, r, 0, Qt::AlignTop);
        grid->addWidget(v, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    return new FlowCard(inner, 16, parent);
}

QWidget *bodyColumn(QVBoxLayout *&column)
{
    auto *body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    return body;
}


} // namespace

// ---- fit -----------------------------------------------------------------------------

QJsonObject FitAssessmentDrawer::amostra()
{
    return {{QStringLiteral("id"), QStringLiteral("fit-sample")},
            {QStringLiteral("verdict"), QStringLiteral("RACE")},
            {QStringLiteral("total"), 21},
            {QStringLiteral("organizationName"), QStringLiteral("Acme Robotics")},
            {QStringLiteral("vertical"), QStringLiteral("MANUFACTURING")}};
}

FitAssessmentDrawer::FitAssessmentDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("fitAssessmentDrawer"));
    QVBoxLayout *column = nullptr;
    QWidget *body = bodyColumn(column);
    const QJsonObject s = amostra();
    column->addWidget(note(L10n::tr("The full assessment arrives soon. Continue with this sample result to try the rest of the booking."), body));
    column->addWidget(summary({{L10n::tr("Client"), s.value(QStringLiteral("organizationName")).toString()},
                               {L10n::tr("Vertical"), s.value(QStringLiteral("vertical")).toString()},
                               {L10n::tr("Verdict"), s.value(QStringLiteral("verdict")).toString()}},
                              body));
    column->addStretch(1);

    FlowPanelShell::Options o;
    // The assessment's name is shown as it is in every language.
    o.title = QStringLiteral("Orvela Fit Assessment");
    o.stepLabel = m_inputs.stepLabel;
    o.step = 1;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("Five questions about the client's problem, sponsor and timing.");
    o.onBack = m_inputs.onClose;
    o.body = body;
    m_footer = new FlowFooter(L10n::tr("Continue"), [this] {
        if (m_inputs.onComplete)
            m_inputs.onComplete(amostra());
    });
    o.footer = m_footer;
    o.mobileHeightFactor = 0.85;
    fill(this, new FlowPanelShell(std::move(o)));
}
