#include "widgets/areas/area_feedback_card.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "utils/error_message.h"
#include "widgets/areas/area_style.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace FeedbackRules;

namespace detail {

// A comment input that grows with its text from one to four lines and holds at most
// the characters the service keeps.
class CampoDeComentario : public QPlainTextEdit
{
public:
    explicit CampoDeComentario(QWidget *parent) : QPlainTextEdit(parent)
    {
        setTabChangesFocus(true);
        // Four lines and more scroll with the wheel and the cursor; a bar would crowd
        // the narrow input.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The height follows the width, so the card's layout asks for it at the width it
        // will give instead of learning it after the fact.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            limitar();
            updateGeometry();
        });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // Room the frame, padding and document margins take around the text.
        const int margins = int(document()->documentMargin() * 2);
        const int sideChrome = (width() > 0 && viewport()->width() > 0) ? width() - viewport()->width() : 16;
        const int topChrome = (height() > 0 && viewport()->height() > 0) ? height() - viewport()->height() : 12;
        const int textWidth = std::max(20, w - sideChrome - margins);
        const QString text = toPlainText().isEmpty() ? QStringLiteral("x") : toPlainText();
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text);
        const int line = fontMetrics().lineSpacing();
        const int lines = std::clamp((r.height() + line - 1) / line, 1, 4);
        return lines * line + margins + topChrome + 4;
    }
    QSize sizeHint() const override
    {
        const int w = width() > 0 ? width() : 320;
        return {QPlainTextEdit::sizeHint().width(), heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {60, heightForWidth(width() > 0 ? width() : 320)}; }

private:
    void limitar()
    {
        const QString text = toPlainText();
        if (text.size() <= kMaxComentario)
            return;
        // Pasted text beyond the limit is cut off at the end, where the cursor stays.
        QTextCursor c(document());
        c.setPosition(kMaxComentario);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        QTextCursor end = textCursor();
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
    }
};

// One area's part of the card: its name, average, stars, comment and others' words.
class CartaoPolo : public QFrame
{
public:
    CartaoPolo(const QString &code, AreaAprovacao area, QWidget *parent) : QFrame(parent), code(code), area(area)
    {
        setObjectName(QStringLiteral("feedbackArea_") + code);
        setProperty("area", code);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 14);
        col->setSpacing(10);

        auto *top = new QHBoxLayout;
        top->setSpacing(10);
        icon = new QLabel(this);
        icon->setFixedSize(22, 22);
        top->addWidget(icon, 0, Qt::AlignTop);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("feedbackAreaLabel"));
        label->setWordWrap(true);
        grupos = new QLabel(this);
        grupos->setObjectName(QStringLiteral("feedbackAreaGroups"));
        grupos->setWordWrap(true);
        names->addWidget(label);
        names->addWidget(grupos);
        top->addLayout(names, 1);
        chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("feedbackAverageChip"));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(8, 3, 10, 3);
        cl->setSpacing(4);
        chipStar = new QLabel(chip);
        media = new QLabel(chip);
        media->setObjectName(QStringLiteral("feedbackAverage"));
        contagem = new QLabel(chip);
        contagem->setObjectName(QStringLiteral("feedbackCount"));
        cl->addWidget(chipStar);
        cl->addWidget(media);
        cl->addWidget(contagem);
        top->addWidget(chip, 0, Qt::AlignTop);
        col->addLayout(top);

        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (int i = 1; i <= kMaxEstrelas; ++i) {
            auto *star = new QToolButton(this);
            star->setObjectName(QStringLiteral("feedbackStar%1").arg(i));
            star->setToolTip(QString::number(i));
            star->setAutoRaise(true);
            star->setFocusPolicy(Qt::StrongFocus);
            star->setCursor(Qt::PointingHandCursor);
            star->setIconSize(QSize(28, 28));
            star->setCheckable(true);
            // One rating is chosen: the stars are read as radio buttons.
            KeyboardAccess::setChoiceRole(star, QAccessible::RadioButton);
            star->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            row->addWidget(star);
            estrelas << star;
        }
        // The stars are one Tab stop, on the chosen rating. A star only marks the rating
        // on the card (the button below sends it), so the arrows choose as they move.
        estrelasFoco = new RovingFocus(this);
        estrelasFoco->setItems(QList<QWidget *>(estrelas.cbegin(), estrelas.cend()));
        estrelasFoco->setChoosesOnMove(true);
        row->addSpacing(8);
        salvo = new QLabel(this);
        salvo->setObjectName(QStringLiteral("feedbackSaved"));
        // Long translations wrap at the right end of the row instead of being cut.
        salvo->setWordWrap(true);
        salvo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        salvo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(salvo, 1, Qt::AlignVCenter);
        // Takes the room only while the saved line is hidden, so the stars keep their
        // size at the left.
        row->addStretch(0);
        col->addLayout(row);

        comentario = new CampoDeComentario(this);
        comentario->setObjectName(QStringLiteral("feedbackComment"));
        col->addWidget(comentario);

        botao = new QPushButton(this);
        botao->setObjectName(QStringLiteral("feedbackSend"));
        botao->setFixedHeight(42);
        botao->setCursor(Qt::PointingHandCursor);
        botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *bl = new QHBoxLayout(botao);
        bl->setContentsMargins(0, 0, 0, 0);
        spinner = new Spinner(Qt::white, botao, 18);
        spinner->setObjectName(QStringLiteral("feedbackSending"));
        bl->addWidget(spinner, 0, Qt::AlignCenter);
        spinner->hide();
        col->addWidget(botao);

        outros = new QWidget(this);
        outros->setObjectName(QStringLiteral("feedbackOthers"));
        auto *ol = new QVBoxLayout(outros);
        ol->setContentsMargins(0, 4, 0, 0);
        ol->setSpacing(10);
        col->addWidget(outros);
    }

    void preencherOutros(const QList<ComentarioDeOutro> &lista, const AreaStyle::Tema &t)
    {
        auto *ol = static_cast<QVBoxLayout *>(outros->layout());
        while (QLayoutItem *item = ol->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const ComentarioDeOutro &c : lista) {
            auto *entry = new QWidget(outros);
            entry->setObjectName(QStringLiteral("feedbackOther"));
            auto *el = new QVBoxLayout(entry);
            el->setContentsMargins(0, 0, 0, 0);
            el->setSpacing(2);
            auto *head = new QHBoxLayout;
            head->setSpacing(6);
            auto *name = new QLabel(c.autor, entry);
            name->setObjectName(QStringLiteral("feedbackOtherAuthor"));
            name->setTextFormat(Qt::PlainText);
            name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; color: %1;").arg(AreaStyle::css(t.texto)));
            head->addWidget(name);
            auto *stars = new QWidget(entry);
            stars->setObjectName(QStringLiteral("feedbackOtherStars"));
            stars->setProperty("rating", c.nota);
            auto *sl = new QHBoxLayout(stars);
            sl->setContentsMargins(0, 0, 0, 0);
            sl->setSpacing(0);
            for (int i = 0; i < c.nota; ++i)
                sl->addWidget(Icon::label(QStringLiteral("star"), 12, Cores::cor(AreaStyle::kAmbar), stars));
            head->addWidget(stars);
            head->addStretch(1);
            el->addLayout(head);
            auto *text = new QLabel(c.comentario, entry);
            text->setObjectName(QStringLiteral("feedbackOtherComment"));
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            text->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.mudo)));
            el->addWidget(text);
            ol->addWidget(entry);
        }
        outros->setVisible(!lista.isEmpty());
    }

    QString code;
    AreaAprovacao area;
    QJsonObject entry;
    QLabel *icon;
    QLabel *label;
    QLabel *grupos;
    QFrame *chip;
    QLabel *chipStar;
    QLabel *media;
    QLabel *contagem;
    QList<QToolButton *> estrelas;
    RovingFocus *estrelasFoco;
    QLabel *salvo;
    CampoDeComentario *comentario;
    QPushButton *botao;
    Spinner *spinner;
    QWidget *outros;
};

} // namespace detail

using detail::CartaoPolo;

AreaFeedbackCard::AreaFeedbackCard(const QString &bookingId, QWidget *parent)
    : QWidget(parent)
    , _bookingId(bookingId)
{
    setObjectName(QStringLiteral("areaFeedbackCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("areaFeedbackContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new QLabel(m_content);
    header->addWidget(m_icon);
    m_title = new QLabel(m_content);
    m_title->setObjectName(QStringLiteral("feedbackTitle"));
    m_title->setWordWrap(true);
    header->addWidget(m_title, 1);
    col->addLayout(header);
    m_subtitle = new QLabel(m_content);
    m_subtitle->setObjectName(QStringLiteral("feedbackSubtitle"));
    m_subtitle->setWordWrap(true);
    col->addWidget(m_subtitle);
    col->addSpacing(6);
    m_list = new QWidget(m_content);
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    col->addWidget(m_list);
    col->addSpacing(16);
    outer->addWidget(m_content);
    // Hidden, it takes no room and adds no spacing to the column it sits in.
    hide();

    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] { aplicarTema(); });
    aplicarTema();
    retranslate();
    // The first load starts once the owner has placed the card.
    QTimer::singleShot(0, this, [this] { AppStart::runDetached(_carregar()); });
}

AreaFeedbackCard::~AreaFeedbackCard() = default;

bool AreaFeedbackCard::mostrando() const
{
    return !_loading && _podeAvaliar && !_areas.isEmpty();
}

std::optional<int> AreaFeedbackCard::notaEscolhida(const QString &area) const
{
    if (!_estado.notas.contains(area))
        return std::nullopt;
    return _estado.notas.value(area);
}

QString AreaFeedbackCard::comentario(const QString &area) const
{
    if (CartaoPolo *c = m_cartoes.value(area))
        return c->comentario->toPlainText();
    return _estado.comentarios.value(area);
}


QCoro::Task<void> AreaFeedbackCard::_carregar()
{
    QPointer<AreaFeedbackCard> self(this);
    QJsonObject reply;
    bool ok = false;
    try {
        auto call = ApiService::instance().getAreaFeedback(_bookingId);
        reply = co_await std::move(call);
        ok = true;
    } catch (...) {
        // A failed load is silent: the first one leaves the card hidden, a later one
        // leaves what is shown in place.
    }
    if (!self)
        co_return;
    if (ok)
        aplicar(reply);
    _loading = false;
    reconstruir();
    Q_EMIT carregado();
}

void AreaFeedbackCard::lerComentarios()
{
    for (auto it = m_cartoes.cbegin(); it != m_cartoes.cend(); ++it)
        _estado.comentarios.insert(it.key(), it.value()->comentario->toPlainText());
}

void AreaFeedbackCard::aplicar(const QJsonObject &reply)
{
    const Resposta r = lerResposta(reply);
    _podeAvaliar = r.canRate;
    _areas = r.areas;
    lerComentarios();
    mesclar(_estado, _areas);
}

void AreaFeedbackCard::reconstruir()
{
    const AreaStyle::Tema t = AreaStyle::tema(AreaStyle::escuro(this));
    auto *list = static_cast<QVBoxLayout *>(m_list->layout());
    while (list->count() > 0)
        delete list->takeAt(0);
    // Cards that stay are not hidden in between: hiding one would drop the keyboard
    // focus held inside it.
    QSet<CartaoPolo *> shown;
    for (const QJsonValue &v : std::as_const(_areas)) {
        const QJsonObject entry = v.toObject();
        const QString code = codigoDe(entry);
        const std::optional<AreaAprovacao> area = AreaAprovacaoX::doApi(code);
        if (!area)
            continue;
        CartaoPolo *c = m_cartoes.value(code);
        if (!c) {
            c = new CartaoPolo(code, *area, m_list);
            for (int i = 0; i < c->estrelas.size(); ++i)
                connect(c->estrelas[i], &QToolButton::clicked, this, [this, code, i] { escolher(code, i + 1); });
            connect(c->botao, &QPushButton::clicked, this, [this, code] { enviar(code); });
            m_cartoes.insert(code, c);
        }
        c->entry = entry;
        const QString text = _estado.comentarios.value(code);
        if (c->comentario->toPlainText() != text)
            c->comentario->setPlainText(text);
        c->preencherOutros(_comentariosDeOutros(entry), t);
        list->addWidget(c);
        c->show();
        shown.insert(c);
    }
    for (CartaoPolo *c : std::as_const(m_cartoes))
        if (!shown.contains(c))
            c->hide();
    setVisible(mostrando());
    aplicarTema();
    retranslate();
    atualizarTodos();
}

void AreaFeedbackCard::atualizarTodos()
{
    for (CartaoPolo *c : std::as_const(m_cartoes))
        atualizar(c);
}

void AreaFeedbackCard::atualizar(CartaoPolo *c)
{
    const AreaStyle::Tema t = AreaStyle::tema(AreaStyle::escuro(this));
    const std::optional<int> nota = notaEscolhida(c->code);
    const bool salvo = myFeedbackDe(c->entry).has_value();
    const bool enviando = _enviando == c->code;
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < c->estrelas.size(); ++i) {
        const bool cheia = nota && *nota >= i + 1;
        QToolButton *star = c->estrelas[i];
        const QPixmap pm = Icon::pixmap(cheia ? QStringLiteral("star") : QStringLiteral("star_border"), 28,
                                        cheia ? Cores::cor(AreaStyle::kAmbar) : t.mudo, dpr);
        // The stars keep their colours while the rating is on its way; only the
        // spinner on the button says it is busy.
        QIcon icon;
        icon.addPixmap(pm, QIcon::Normal);
        icon.addPixmap(pm, QIcon::Disabled);
        star->setIcon(icon);
        star->setChecked(nota && *nota == i + 1);
        star->setEnabled(!enviando);
    }
    c->estrelasFoco->setStop(nota ? c->estrelas.value(*nota - 1) : nullptr);
    c->salvo->setVisible(salvo);
    c->comentario->setVisible(nota.has_value());
    c->botao->setVisible(nota.has_value());
    c->botao->setEnabled(!enviando);
    const QString acao = salvo ? L10n::tr(QStringLiteral("Update rating")) : L10n::tr(QStringLiteral("Send rating"));
    c->botao->setText(enviando ? QString() : acao);
    c->botao->setAccessibleName(acao);
    c->spinner->setVisible(enviando);
}

void AreaFeedbackCard::escolher(const QString &area, int nota)
{
    if (_enviando == area || nota < 1 || nota > kMaxEstrelas)
        return;
    _estado.notas.insert(area, nota);
    if (CartaoPolo *c = m_cartoes.value(area))
        atualizar(c);
}

void AreaFeedbackCard::enviar(const QString &area)
{
    if (!_estado.notas.contains(area))
        return;
    AppStart::runDetached(_enviar(area));
}

QCoro::Task<void> AreaFeedbackCard::_enviar(QString area)
{
    if (!_estado.notas.contains(area))
        co_return;
    QPointer<AreaFeedbackCard> self(this);
    // Disabling the focused button would hand the focus to the next control in the
    // drawer (and scroll it away); the area's card holds it while the rating is sent.
    QPointer<CartaoPolo> holder = m_cartoes.value(area);
    const bool keepFocus = holder && holder->botao->hasFocus();
    if (keepFocus)
        holder->setFocus(Qt::OtherFocusReason);
    auto giveBackFocus = [holder, keepFocus] {
        if (keepFocus && holder && holder->hasFocus() && holder->botao->isVisible())
            holder->botao->setFocus(Qt::OtherFocusReason);
    };
    _enviando = area;
    atualizarTodos();
    const int nota = _estado.notas.value(area);
    const QString texto = comentario(area);
    std::exception_ptr failure;
    try {
        auto call = ApiService::instance().rateArea(_bookingId, area, nota, texto);
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        _enviando.reset();
        atualizarTodos();
        giveBackFocus();
        ToastNotification::show(this, mensagemDeErro(failure), ToastType::error);
        co_return;
    }
    auto reload = _carregar();
    co_await std::move(reload);
    if (!self)
        co_return;
    _enviando.reset();
    atualizarTodos();
    giveBackFocus();
    ToastNotification::show(this, L10n::tr(QStringLiteral("Thanks for the feedback")), ToastType::success);
}

void AreaFeedbackCard::aplicarTema()
{
    const AreaStyle::Tema t = AreaStyle::tema(AreaStyle::escuro(this));
    const qreal dpr = devicePixelRatioF();
    m_icon->setPixmap(Icon::pixmap(QStringLiteral("reviews"), 20, Cores::cor(AreaStyle::kAmbar), dpr));
    m_title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; color: %1;").arg(AreaStyle::css(t.texto)));
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.mudo)));
    for (CartaoPolo *c : std::as_const(m_cartoes)) {
        c->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                             .arg(c->objectName(), AreaStyle::css(t.borda), AreaStyle::css(t.superficie)));
        c->icon->setPixmap(Icon::pixmap(QString::fromLatin1(infoDe(c->area).icon), 22, t.mudo, dpr));
        c->label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1;").arg(AreaStyle::css(t.texto)));
        c->grupos->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AreaStyle::css(t.mudo)));
        c->chip->setStyleSheet(QStringLiteral("#feedbackAverageChip { background: %1; border-radius: 11px; }")
                                   .arg(AreaStyle::css(AreaStyle::kAmbar, 0.14)));
        c->chipStar->setPixmap(Icon::pixmap(QStringLiteral("star"), 14, Cores::cor(AreaStyle::kAmbar), dpr));
        c->media->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; color: %1;").arg(AreaStyle::css(t.texto)));
        c->contagem->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.mudo)));
        c->salvo->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;")
                                    .arg(AreaStyle::css(AreaStyle::kVerde)));
        c->comentario->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                           " padding: 4px 6px; font-size: 13px; }"
                           "QPlainTextEdit:focus { border-color: %4; }")
                .arg(AreaStyle::css(t.fundo), AreaStyle::css(t.texto), AreaStyle::css(t.borda),
                     AreaStyle::css(AreaStyle::kVerde)));
        c->botao->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                           " font-weight: 600; font-size: 14px; }"
                           "QPushButton:disabled { background: %2; }"
                           "QPushButton:focus { border: 2px solid %3; }")
                .arg(AreaStyle::css(AreaStyle::kVerde), AreaStyle::css(AreaStyle::kVerde, 0.6),
                     AreaStyle::css(t.texto)));
        for (QToolButton *star : std::as_const(c->estrelas))
            star->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 1px; }"
                                               "QToolButton:focus { border: 1px solid %1; border-radius: 6px; }")
                                    .arg(AreaStyle::css(AreaStyle::kAmbar)));
        c->preencherOutros(_comentariosDeOutros(c->entry), t);
    }
    atualizarTodos();
}

void AreaFeedbackCard::retranslate()
{
    m_title->setText(L10n::tr(QStringLiteral("How did each team do?")));
    m_subtitle->setText(L10n::tr(QStringLiteral("Rate each team separately — that way the feedback reaches who can act on it.")));
    m_content->setAccessibleName(m_title->text());
    for (CartaoPolo *c : std::as_const(m_cartoes)) {
        const QString rotulo = rotuloDe(c->area);
        c->label->setText(rotulo);
        c->setAccessibleName(rotulo);
        QStringList titulos;
        for (const GrupoChecklist &g : checklistDe(c->area))
            titulos << L10n::tr(g.title);
        c->grupos->setText(titulos.join(QStringLiteral(" · ")));
        c->grupos->setVisible(!titulos.isEmpty());
        const std::optional<QString> media = textoDaMedia(c->entry);
        c->chip->setVisible(media.has_value());
        const int n = contagemDe(c->entry);
        if (media) {
            c->media->setText(*media);
            c->contagem->setText(QStringLiteral("(%1)").arg(n));
            c->chip->setAccessibleName(L10n::trArgs(QStringLiteral("Average %s from %s ratings"), {*media, QString::number(n)}));
        }
        for (int i = 0; i < c->estrelas.size(); ++i)
            c->estrelas[i]->setAccessibleName(i == 0 ? L10n::tr(QStringLiteral("1 star"))
                                                     : L10n::trArgs(QStringLiteral("%s stars"), {QString::number(i + 1)}));
        c->salvo->setText(L10n::tr(QStringLiteral("Your rating is saved")));
        c->comentario->setPlaceholderText(L10n::tr(QStringLiteral("What worked, what to improve…")));
        c->comentario->setAccessibleName(L10n::trArgs(QStringLiteral("Comment for %s"), {rotulo}));
        c->outros->setAccessibleName(L10n::tr(QStringLiteral("Comments from others")));
    }
    atualizarTodos();
}

void AreaFeedbackCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        aplicarTema();
    QWidget::changeEvent(event);
}
