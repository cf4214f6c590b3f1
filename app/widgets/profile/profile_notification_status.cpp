#include "widgets/profile/profile_notification_status.h"
#include "widgets/common/spinner.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "services/notifications/unified_notification_service.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

const QColor kGood(0x10, 0xB9, 0x81);
const QColor kBad(0xF0, 0x5E, 0x1B);

// Place labels of the failure list; shown as they are, in every language.
const QString kOndeConsultarTokens = QStringLiteral("consultar tokens");
const QString kOndeReativar = QStringLiteral("reativar avisos");
const QString kOndeTeste = QStringLiteral("teste de aviso");

QColor textColour(const QWidget *w)
{
    return Cores::temaEscuro(w) ? QColor(0xE4, 0xE4, 0xE7) : QColor(0x18, 0x18, 0x1B);
}
QColor mutedColour(const QWidget *w)
{
    return Cores::temaEscuro(w) ? Cores::cor(Cores::kTextoSuave) : QColor(0x52, 0x52, 0x5B);
}

QString buttonStyle(bool dark)
{
    return dark ? QStringLiteral(
                      "QPushButton { color: #E4E4E7; background: transparent; border: 1px solid #3F3F46;"
                      " border-radius: 10px; padding: 8px 10px; font-weight: 600; }"
                      " QPushButton:hover { background: #18181B; }"
                      " QPushButton:disabled { color: #71717A; border-color: #27272A; }")
                : QStringLiteral(
                      "QPushButton { color: #18181B; background: transparent; border: 1px solid #D4D4D8;"
                      " border-radius: 10px; padding: 8px 10px; font-weight: 600; }"
                      " QPushButton:hover { background: #F4F4F5; }"
                      " QPushButton:disabled { color: #A1A1AA; border-color: #E4E4E7; }");
}

} // namespace

namespace detail {

// ---- LinhasCortadas

LinhasCortadas::LinhasCortadas(int maxLines, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), _maxLines(maxLines), _alignment(alignment)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LinhasCortadas::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void LinhasCortadas::setColour(const QColor &colour)
{
    _colour = colour;
    update();
}

QStringList LinhasCortadas::lines(int width) const
{
    QStringList out;
    if (_text.isEmpty() || width <= 0)
        return out;
    const QFontMetrics fm(font());
    QTextLayout layout(_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() + 1 == _maxLines) {
            // The last line allowed takes the rest of the text, cut to fit.
            const QString rest = _text.mid(line.textStart()).simplified();
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out << _text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

int LinhasCortadas::heightForWidth(int width) const
{
    const int n = std::max<int>(1, int(lines(width).size()));
    return n * QFontMetrics(font()).lineSpacing();
}

QSize LinhasCortadas::sizeHint() const
{
    const QFontMetrics fm(font());
    const int natural = fm.horizontalAdvance(_text) + 2;
    return {std::min(natural, 260), heightForWidth(std::min(natural, 260))};
}

QSize LinhasCortadas::minimumSizeHint() const
{
    // Room for the longest word, so a word is only split when nothing else fits.
    const QFontMetrics fm(font());
    int widest = 40;
    for (const QString &word : _text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word) + 2);
    return {std::min(widest, 200), fm.lineSpacing()};
}

void LinhasCortadas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(_colour.isValid() ? _colour : palette().color(QPalette::WindowText));
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString &line : lines(width())) {
        p.drawText(QRect(0, y, width(), spacing), int(_alignment | Qt::AlignVCenter), line);
        y += spacing;
    }
}

// ---- LinhaDeEstado

FilaQueDobra::FilaQueDobra(QWidget *parent) : QWidget(parent)
{
    _box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(10);
}

int FilaQueDobra::larguraLadoALado() const
{
    int total = 0;
    for (int i = 0; i < _box->count(); ++i)
        if (QWidget *w = _box->itemAt(i)->widget(); w && !w->isHidden())
            total += w->sizeHint().width() + (total > 0 ? _box->spacing() : 0);
    return total;
}

QSize FilaQueDobra::minimumSizeHint() const
{
    // Stacked, it needs no more than its widest button, and that may shrink too.
    return {0, QWidget::minimumSizeHint().height()};
}

void FilaQueDobra::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const auto direction = larguraLadoALado() <= width() ? QBoxLayout::LeftToRight
                                                         : QBoxLayout::TopToBottom;
    if (_box->direction() != direction) {
        _box->setDirection(direction);
        updateGeometry();
    }
}

LinhaDeEstado::LinhaDeEstado(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    _mark = new QLabel(this);
    _mark->setFixedSize(20, 20);
    _mark->setAlignment(Qt::AlignCenter);
    row->addWidget(_mark, 0, Qt::AlignTop);
    _label = new QLabel(this);
    // A long translation wraps instead of pushing the section past the sheet's edge.
    _label->setWordWrap(true);
    _label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont lf = _label->font();
    lf.setPixelSize(13);
    _label->setFont(lf);
    row->addWidget(_label, 0, Qt::AlignTop);
    // The value takes all the room the label leaves and sits at its right edge.
    _value = new LinhasCortadas(2, Qt::AlignRight, this);
    QFont vf = _value->font();
    vf.setPixelSize(13);
    vf.setBold(true);
    _value->setFont(vf);
    row->addWidget(_value, 1);
}

void LinhaDeEstado::set(bool ok, const QString &label, const QString &value)
{
    _ok = ok;
    _mark->setPixmap(Icon::pixmap(ok ? QStringLiteral("check_circle") : QStringLiteral("error_outline"), 18,
                                  ok ? kGood : kBad, devicePixelRatioF()));
    _label->setText(label);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(mutedColour(this).name()));
    _value->setText(value);
    _value->setColour(textColour(this));
    setAccessibleName(label + QStringLiteral(": ") + value);
}

} // namespace detail

// ---- the section body

ProfileNotificationStatus::ProfileNotificationStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profileNotificationStatus"));
    setAccessibleName(L10n::tr(QStringLiteral("Notifications")));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    _channel = new detail::LinhaDeEstado(QStringLiteral("statusChannel"), this);
    column->addWidget(_channel);
    _channelNote = new QLabel(L10n::tr(QStringLiteral("Only while the app is open.")), this);
    _channelNote->setObjectName(QStringLiteral("statusChannelNote"));
    _channelNote->setWordWrap(true);
    QFont nf = _channelNote->font();
    nf.setPixelSize(11);
    _channelNote->setFont(nf);
    _channelNote->setContentsMargins(30, 0, 0, 0);
    _channelNote->setStyleSheet(QStringLiteral("color: %1;").arg(Cores::cor(Cores::kTextoMudo).name()));
    column->addWidget(_channelNote);
    column->addSpacing(-6);

    _devices = new detail::LinhaDeEstado(QStringLiteral("statusDevices"), this);
    column->addWidget(_devices);
    _realtime = new detail::LinhaDeEstado(QStringLiteral("statusRealtime"), this);
    column->addWidget(_realtime);

    auto *buttonRow = new detail::FilaQueDobra(this);
    buttonRow->setObjectName(QStringLiteral("notificationButtons"));
    QBoxLayout *buttons = buttonRow->box();
    _sendTest = new QPushButton(L10n::tr(QStringLiteral("Send a test")), this);
    _sendTest->setObjectName(QStringLiteral("sendTestButton"));
    _sendTest->setAccessibleName(_sendTest->text());
    _sendTest->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _sendTest->setCursor(Qt::PointingHandCursor);
    _sendTestSpinner = new Spinner(Cores::cor(Cores::kTextoSuave), _sendTest);
    _sendTestSpinner->setFixedSize(16, 16);
    _sendTestSpinner->hide();
    _checkAgain = new QPushButton(L10n::tr(QStringLiteral("Check again")), this);
    _checkAgain->setObjectName(QStringLiteral("checkAgainButton"));
    _checkAgain->setAccessibleName(_checkAgain->text());
    _checkAgain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _checkAgain->setCursor(Qt::PointingHandCursor);
    for (auto *b : {_sendTest, _checkAgain}) {
        b->setIconSize(QSize(18, 18));
        buttons->addWidget(b, 1);
    }
    column->addWidget(buttonRow);
    connect(_sendTest, &QPushButton::clicked, this, &ProfileNotificationStatus::_testarAvisoNativo);
    connect(_checkAgain, &QPushButton::clicked, this, &ProfileNotificationStatus::_reativarAvisos);

    _failures = new QWidget(this);
    _failures->setObjectName(QStringLiteral("lastFailures"));
    _failuresLayout = new QVBoxLayout(_failures);
    _failuresLayout->setContentsMargins(0, 4, 0, 0);
    _failuresLayout->setSpacing(4);
    column->addWidget(_failures);

    connect(&UnifiedNotificationService::instance(), &UnifiedNotificationService::tempoRealMudou, this,
            &ProfileNotificationStatus::render);
    applyTheme();
    render();
}

void ProfileNotificationStatus::showEvent(QShowEvent *event)
{
    applyTheme();
    render();
    QWidget::showEvent(event);
}

void ProfileNotificationStatus::applyTheme()
{
    const bool dark = Cores::temaEscuro(this);
    const QColor iconColour = dark ? QColor(0xE4, 0xE4, 0xE7) : QColor(0x18, 0x18, 0x1B);
    _sendTest->setIcon(QIcon(Icon::pixmap(QStringLiteral("notifications_none"), 18, iconColour, 2.0)));
    _checkAgain->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, iconColour, 2.0)));
    for (auto *b : {_sendTest, _checkAgain})
        b->setStyleSheet(buttonStyle(dark));
}

int ProfileNotificationStatus::contarDispositivos(const QList<QJsonObject> &tokens)
{
    int count = 0;
    for (const QJsonObject &t : tokens) {
        const QJsonValue valid = t.value(QLatin1String("isValid"));
        if (!(valid.isBool() && !valid.toBool()))
            ++count;
    }
    return count;
}

void ProfileNotificationStatus::refresh()
{
    AppStart::runDetached(_colherEstadoDosAvisos());
}

QCoro::Task<void> ProfileNotificationStatus::_colherEstadoDosAvisos()
{
    QPointer<ProfileNotificationStatus> self(this);
    _loading = true;
    render();
    int count = 0;
    try {
        const QList<QJsonObject> tokens = co_await ApiService::instance().listarTokensFCM();
        count = contarDispositivos(tokens);
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(kOndeConsultarTokens, std::current_exception());
    }
    if (!self)
        co_return;
    _count = count;
    _loading = false;
    render();
    Q_EMIT refreshed();
}

void ProfileNotificationStatus::_reativarAvisos()
{
    if (_loading)
        return;
    AppStart::runDetached(reativar());
}

QCoro::Task<void> ProfileNotificationStatus::reativar()
{
    QPointer<ProfileNotificationStatus> self(this);
    _loading = true;
    render();
    try {
        const bool working = co_await UnifiedNotificationService::instance().tentarRegistrarDeNovo();
        if (!working) {
            // The set-up steps record why; this line says that checking again did not help.
            DiagnosticoDeAvisos::instancia().registrar(
                kOndeReativar, DesktopNotificationService::instance().isReady()
                                   ? QStringLiteral(ORV_TR_NOOP("the real-time connection is still down"))
                                   : QStringLiteral(ORV_TR_NOOP("desktop notifications are still unavailable")));
        }
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(kOndeReativar, std::current_exception());
    }
    if (!self)
        co_return;
    co_await _colherEstadoDosAvisos();
}

void ProfileNotificationStatus::_testarAvisoNativo()
{
    if (_sendingTest)
        return;
    _sendingTest = true;
    render();
    try {
        DesktopNotificationService::instance().showNotification(
            L10n::tr(QStringLiteral("Test notification")),
            L10n::tr(QStringLiteral("If you see this, native notifications work.")));
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(kOndeTeste, std::current_exception());
    }
    _sendingTest = false;
    render();
    refresh();
}

void ProfileNotificationStatus::render()
{
    const bool desktopReady = DesktopNotificationService::instance().isReady();
    _channel->set(desktopReady, L10n::tr(QStringLiteral("Channel")),
                  desktopReady ? L10n::tr(QStringLiteral("System (desktop)"))
                               : L10n::tr(QStringLiteral("Unavailable on this computer")));
    _devices->set(!_loading && _count > 0, L10n::tr(QStringLiteral("Registered devices")),
                  _loading ? QStringLiteral("…") : QString::number(_count));
    const bool live = UnifiedNotificationService::instance().tempoRealConectado();
    _realtime->set(live, L10n::tr(QStringLiteral("Real-time connection")),
                   live ? L10n::tr(QStringLiteral("Connected")) : L10n::tr(QStringLiteral("Disconnected")));

    _sendTest->setEnabled(!_sendingTest);
    _sendTestSpinner->setVisible(_sendingTest);
    _sendTestSpinner->move(16, (_sendTest->height() - _sendTestSpinner->height()) / 2);
    _sendTest->setIconSize(_sendingTest ? QSize(0, 0) : QSize(18, 18));
    _checkAgain->setEnabled(!_loading);
    renderFailures();
}

void ProfileNotificationStatus::renderFailures()
{
    while (QLayoutItem *item = _failuresLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<FalhaDeAviso> falhas = DiagnosticoDeAvisos::instancia().falhas();
    _failures->setVisible(!falhas.isEmpty());
    if (falhas.isEmpty())
        return;
    auto *caption = new QLabel(L10n::tr(QStringLiteral("Last failures")), _failures);
    caption->setObjectName(QStringLiteral("lastFailuresCaption"));
    QFont cf = caption->font();
    cf.setPixelSize(12);
    cf.setBold(true);
    caption->setFont(cf);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(mutedColour(this).name()));
    _failuresLayout->addWidget(caption);
    for (qsizetype i = 0; i < std::min<qsizetype>(falhas.size(), kFalhasMostradas); ++i) {
        auto *line = new detail::LinhasCortadas(2, Qt::AlignLeft, _failures);
        line->setObjectName(QStringLiteral("failureLine"));
        QFont f = line->font();
        f.setPixelSize(11);
        line->setFont(f);
        line->setColour(Cores::cor(Cores::kTextoMudo));
        // Failures of the app's own steps are recorded as English source strings and
        // shown in the current language; a service's own message has no entry and
        // stays as the service wrote it. The place labels are fixed words.
        line->setText(falhas[i].onde + QStringLiteral(": ") + L10n::tr(falhas[i].erro));
        _failuresLayout->addWidget(line);
    }
}
