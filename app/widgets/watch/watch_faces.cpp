#include "widgets/watch/watch_faces.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/watch/hora.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/theme.h"
#include "widgets/watch/watch_kit.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

using namespace OrvelaWatch;
using namespace PulsoTempo;

namespace {

QWidget *coluna(QWidget *parent = nullptr, int margemTopo = 0, int margemBase = 0)
{
    auto *w = new QWidget(parent);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, margemTopo, 0, margemBase);
    l->setSpacing(0);
    return w;
}

QVBoxLayout *col(QWidget *w)
{
    return static_cast<QVBoxLayout *>(w->layout());
}

QLabel *icone(const QString &name, int size, const QColor &colour)
{
    QLabel *l = Icon::label(name, size, colour);
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// The brand mark, `height` px high.
class Marca : public QWidget
{
public:
    explicit Marca(int height)
    {
        setObjectName(QStringLiteral("watchMark"));
        setAccessibleName(QStringLiteral("Orvela"));
        const QSizeF natural = renderer().defaultSize();
        const int w = natural.height() > 0 ? int(std::ceil(height * natural.width() / natural.height())) : height;
        setFixedSize(w, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        renderer().render(&p, QRectF(rect()));
    }

private:
    static QSvgRenderer &renderer()
    {
        static QSvgRenderer r(QStringLiteral(":/assets/icons/orvela-mark-w.svg"));
        return r;
    }
};

QWidget *carregando()
{
    QWidget *w = coluna(nullptr, 26, 26);
    w->setObjectName(QStringLiteral("watchLoading"));
    w->setAccessibleName(L10n::tr("Loading"));
    auto *s = new Spinner(laranja(), w, 20);
    col(w)->addWidget(s, 0, Qt::AlignHCenter);
    return w;
}

QWidget *vazio(const QString &icon, const QString &text)
{
    QWidget *w = coluna(nullptr, 14, 14);
    w->setObjectName(QStringLiteral("watchEmpty"));
    w->setAccessibleName(text);
    w->setProperty("icone", icon);
    col(w)->addWidget(icone(icon, 20, branco(0.4)), 0, Qt::AlignHCenter);
    col(w)->addSpacing(7);
    col(w)->addWidget(new RotuloDoPulso(text, corpo(11.5), branco(0.6), Qt::AlignHCenter, 3));
    return w;
}

QWidget *rodape(const QString &icon, const QString &count, const QString &label)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("watchFooter"));
    w->setAccessibleName(count + QLatin1Char(' ') + label);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(icone(icon, 11, branco(0.45)));
    row->addSpacing(5);
    auto *n = new RotuloDoPulso(count, numero(10.5, QFont::Bold), branco(0.7), Qt::AlignLeft);
    n->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(n);
    row->addSpacing(4);
    auto *l = new RotuloDoPulso(label, corpo(10.5), branco(0.45), Qt::AlignLeft);
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(l);
    row->addStretch(1);
    return w;
}

QDate diaDe(const QString &dia, const QDateTime &relogio)
{
    const QDate d = QDate::fromString(dia, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : relogio.toLocalTime().date();
}

QWidget *proximo(const ItemDoPulso &item, const QDateTime &relogio)
{
    QWidget *w = coluna();
    w->setObjectName(QStringLiteral("watchNext"));
    const auto contagem = contagemCurta(minutosAte(item, relogio));
    QString faixa = Hora::mostrar(item.inicio);
    if (item.fim)
        faixa += QChar(0x2013) + Hora::mostrar(*item.fim);
    QString sub = item.titulo;
    if (item.sala)
        sub += QStringLiteral(" · ") + *item.sala;

    auto *header = new QWidget(w);
    header->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    auto *title = new RotuloDoPulso(L10n::tr("Next up").toUpper(), titulo(), laranja(), Qt::AlignHCenter);
    title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(title);
    if (contagem) {
        row->addSpacing(6);
        row->addWidget(new PilulaDeContagem(*contagem), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    col(w)->addWidget(header);
    col(w)->addSpacing(5);

    QFont big = corpo(27, QFont::Bold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    auto *range = new RotuloDoPulso(faixa, big, Qt::white, Qt::AlignHCenter);
    range->setObjectName(QStringLiteral("watchNextTime"));
    range->setShrinkToFit(true);
    col(w)->addWidget(range);
    col(w)->addSpacing(4);
    auto *subtitle = new RotuloDoPulso(sub, corpo(12.5, QFont::Medium), item.pendente ? laranja() : branco(0.92),
                                       Qt::AlignHCenter, 2);
    subtitle->setObjectName(QStringLiteral("watchNextTitle"));
    col(w)->addWidget(subtitle);
    if (item.dia != diaISO(relogio)) {
        col(w)->addSpacing(3);
        auto *date = new RotuloDoPulso(DateFormat::format(diaDe(item.dia, relogio), QStringLiteral("EEE d MMM")),
                                       corpo(10.5), branco(0.5), Qt::AlignHCenter);
        date->setObjectName(QStringLiteral("watchNextDate"));
        col(w)->addWidget(date);
    }
    w->setAccessibleName(L10n::tr("Next up") + QStringLiteral(": ") + faixa + QStringLiteral(", ") + sub
                         + (contagem ? QStringLiteral(", ") + *contagem : QString()));
    w->setProperty("contagem", contagem.value_or(QString()));
    return w;
}

// A counter card of the Your day face.
class Cartao : public QWidget
{
public:
    Cartao(int count, const QString &label, const QColor &colour) : m_count(count), m_label(label), m_colour(colour)
    {
        setObjectName(QStringLiteral("watchCard"));
        setAccessibleName(QString::number(count) + QLatin1Char(' ') + label);
        setProperty("count", count);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(8 + 19 + 2 + int(std::ceil(QFontMetricsF(corpo(9.5)).height())) + 8 + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        QColor a = m_colour, b = m_colour, border = m_colour;
        a.setAlphaF(0.14f);
        b.setAlphaF(0.04f);
        border.setAlphaF(0.22f);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.setBrush(g);
        p.setPen(QPen(border, 1));
        p.drawRoundedRect(r, 14, 14);
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(19);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(m_colour);
        p.drawText(QRectF(4, 8, width() - 8, 20), Qt::AlignCenter, QString::number(m_count));
        const QFont lf = corpo(9.5);
        const QFontMetricsF fm(lf);
        p.setFont(lf);
        p.setPen(branco(0.55));
        p.drawText(QRectF(4, 8 + 19 + 2, width() - 8, fm.height() + 1), Qt::AlignCenter,
                   fm.elidedText(m_label, Qt::ElideRight, width() - 8));
    }

private:
    int m_count;
    QString m_label;
    QColor m_colour;
};

// One alert: a dot (glowing orange while unread), the title and when it came.
class LinhaDeAviso : public QWidget
{
public:
    explicit LinhaDeAviso(const QJsonObject &aviso)
    {
        setObjectName(QStringLiteral("watchAlertRow"));
        setAttribute(Qt::WA_TranslucentBackground);
        m_lido = aviso.value(QStringLiteral("isRead")) == QJsonValue(true);
        setProperty("lido", m_lido);
        const QString title = aviso.value(QStringLiteral("title")).toString();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6 + 8, 4, 0, 4);
        auto *c = new QVBoxLayout;
        c->setSpacing(0);
        c->addWidget(new RotuloDoPulso(title, corpo(11.5, m_lido ? QFont::Normal : QFont::DemiBold),
                                       branco(m_lido ? 0.55 : 0.95), Qt::AlignLeft, 2));
        QString when;
        QDateTime created = QDateTime::fromString(aviso.value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs);
        if (!created.isValid())
            created = QDateTime::fromString(aviso.value(QStringLiteral("createdAt")).toString(), Qt::ISODate);
        if (created.isValid()) {
            created = created.toLocalTime();
            when = Hora::diaDaSemanaCurto(created.date()) + QLatin1Char(' ') + Hora::mostrar(horaISO(created));
            c->addWidget(new RotuloDoPulso(when, numero(9.5), branco(0.33), Qt::AlignLeft));
        }
        row->addLayout(c, 1);
        setAccessibleName(title + (when.isEmpty() ? QString() : QStringLiteral(", ") + when)
                          + (m_lido ? QString() : QStringLiteral(", ") + L10n::tr("unread")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF at(3, 4 + 4 + 3);
        p.setPen(Qt::NoPen);
        if (!m_lido) {
            QRadialGradient g(at, 9);
            g.setColorAt(0.3, laranja(0.45));
            g.setColorAt(1, laranja(0));
            p.setBrush(g);
            p.drawEllipse(at, 9, 9);
        }
        p.setBrush(m_lido ? branco(0.18) : laranja());
        p.drawEllipse(at, 3, 3);
    }

private:
    bool m_lido = false;
};

ChipDoPulso *chipDeItem(const ItemPtr &item, const QString &detalhe, const std::function<void(ItemPtr)> &aoTocar)
{
    ChipDoPulso::Campos c;
    c.rotulo = item->titulo;
    c.detalhe = detalhe;
    c.cor = Faces::corDoItem(*item);
    if (item->temAcoes() && aoTocar) {
        c.seta = true;
        c.aoTocar = [aoTocar, item] { aoTocar(item); };
    }
    return new ChipDoPulso(c);
}

int inteiro(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
        return 0;
    return int(v.toDouble());
}

} // namespace

namespace Faces {

QColor corDoItem(const ItemDoPulso &item)
{
    if (item.pendente)
        return laranja();
    if (item.ehSala())
        return azul();
    return branco(0.35);
}

QWidget *agora(bool agendaFalhou, const std::optional<Pulso> &pulso, const QDateTime &relogio, int salasEmUso)
{
    if (!pulso)
        return carregando();
    QWidget *w = coluna();
    w->setObjectName(QStringLiteral("watchNowFace"));
    col(w)->addWidget(new Marca(21), 0, Qt::AlignHCenter);
    col(w)->addSpacing(6);
    const QString line = DateFormat::format(relogio.toLocalTime().date(), QStringLiteral("EEE d MMM"))
                         + QStringLiteral(" · ") + Hora::mostrar(horaISO(relogio));
    auto *clock = new RotuloDoPulso(line, numero(10.5), branco(0.5), Qt::AlignHCenter);
    clock->setObjectName(QStringLiteral("watchClockLine"));
    col(w)->addWidget(clock);
    col(w)->addSpacing(12);
    if (const ItemPtr next = proximoDoPulso(*pulso, relogio))
        col(w)->addWidget(proximo(*next, relogio));
    else if (agendaFalhou)
        col(w)->addWidget(vazio(QStringLiteral("cloud_off"), L10n::tr("Could not load this section.")));
    else
        col(w)->addWidget(vazio(QStringLiteral("done_all"), L10n::tr("Nothing today.")));
    if (salasEmUso > 0) {
        col(w)->addSpacing(10);
        col(w)->addWidget(rodape(QStringLiteral("meeting_room"), QString::number(salasEmUso), L10n::tr("Rooms in use")));
    }
    return w;
}

QList<QWidget *> hoje(const std::function<void(ItemPtr)> &aoTocarItem, const std::optional<Pulso> &pulso,
                      const QDateTime &relogio)
{
    if (!pulso)
        return {carregando()};
    QList<QWidget *> out;
    const QList<ItemPtr> dia = doDia(*pulso, relogio);
    if (!dia.isEmpty()) {
        for (const ItemPtr &i : dia)
            out << chipDeItem(i, Hora::mostrar(i->inicio), aoTocarItem);
        return out;
    }
    const QString hojeISO = diaISO(relogio);
    QList<ItemPtr> vindo;
    for (const ItemPtr &i : pulso->tudo())
        if (i->dia > hojeISO && vindo.size() < 4)
            vindo << i;
    if (vindo.isEmpty())
        return {vazio(QStringLiteral("done_all"), L10n::tr("Nothing today."))};
    auto *none = new RotuloDoPulso(L10n::tr("Nothing today."), corpo(10.5), branco(0.45), Qt::AlignHCenter);
    none->setObjectName(QStringLiteral("watchNothingToday"));
    out << none;
    auto *gap = new QWidget;
    gap->setFixedHeight(8);
    out << gap;
    for (const ItemPtr &i : vindo)
        out << chipDeItem(i, Hora::diaDaSemanaCurto(diaDe(i->dia, relogio)) + QStringLiteral(" · ") + Hora::mostrar(i->inicio),
                          aoTocarItem);
    return out;
}

QList<QWidget *> salas(const std::function<void(const SalaDoPulso &)> &aoTocarSala, const QDateTime &relogio,
                       const std::optional<QList<SalaDoPulso>> &lista)
{
    if (!lista)
        return {carregando()};
    if (lista->isEmpty())
        return {vazio(QStringLiteral("cloud_off"), L10n::tr("Could not load this section."))};
    const QString agora = horaISO(relogio);
    QList<QWidget *> out;
    int livres = 0;
    for (const SalaDoPulso &s : *lista) {
        ChipDoPulso::Campos c;
        c.rotulo = s.rotulo;
        if (const auto ate = s.ocupadaAte(agora)) {
            c.detalhe = QStringLiteral("→ ") + Hora::mostrar(*ate);
            c.detalheFalado = L10n::trArgs(QStringLiteral("In use until %s"), {Hora::mostrar(*ate)});
            c.cor = laranja();
        } else {
            const auto livre = s.livreAte(agora);
            c.detalhe = livre ? Hora::mostrar(*livre) : L10n::tr("Free");
            if (livre)
                c.detalheFalado = L10n::trArgs(QStringLiteral("Free until %s"), {Hora::mostrar(*livre)});
            c.cor = verde();
            ++livres;
        }
        c.seta = true;
        if (aoTocarSala)
            c.aoTocar = [aoTocarSala, s] { aoTocarSala(s); };
        else
            c.seta = false;
        out << new ChipDoPulso(c);
    }
    auto *gap = new QWidget;
    gap->setFixedHeight(8);
    out << gap;
    auto *total = new RotuloDoPulso(QString::number(livres) + QLatin1Char(' ') + L10n::tr("Free"), corpo(10.5),
                                    verde(0.75), Qt::AlignHCenter);
    total->setObjectName(QStringLiteral("watchFreeRooms"));
    out << total;
    return out;
}

QList<QWidget *> avisos(const std::function<void()> &marcarTodos, const std::optional<QJsonArray> &lista, int naoLidos)
{
    if (!lista)
        return {carregando()};
    if (lista->isEmpty())
        return {vazio(QStringLiteral("notifications_none"), L10n::tr("All caught up!"))};
    QList<QWidget *> out;
    for (int i = 0; i < std::min<int>(8, int(lista->size())); ++i)
        out << new LinhaDeAviso(lista->at(i).toObject());
    if (naoLidos > 0) {
        auto *gap = new QWidget;
        gap->setFixedHeight(6);
        out << gap;
        ChipDoPulso::Campos c;
        c.rotulo = L10n::tr("Mark all as read");
        c.icone = QStringLiteral("done_all");
        c.compacto = true;
        c.aoTocar = marcarTodos;
        auto *holder = new QWidget;
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto *chip = new ChipDoPulso(c);
        chip->setObjectName(QStringLiteral("watchMarkAllRead"));
        row->addWidget(chip, 0, Qt::AlignHCenter);
        out << holder;
    }
    return out;
}

QList<QWidget *> resumo(const std::function<void()> &abrirMenu, const std::optional<QJsonObject> &dados)
{
    if (!dados)
        return {carregando()};
    const auto linha = [](QWidget *a, QWidget *b) {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        return w;
    };
    QList<QWidget *> out;
    out << linha(new Cartao(inteiro(*dados, "livres"), L10n::tr("Free"), verde()),
                 new Cartao(inteiro(*dados, "reunioes"), L10n::tr("Meeting"), azul()));
    auto *gap = new QWidget;
    gap->setFixedHeight(6);
    out << gap;
    out << linha(new Cartao(inteiro(*dados, "aguardam"), L10n::trIn(QStringLiteral("watch"), QStringLiteral("Pending")), laranja()),
                 new Cartao(inteiro(*dados, "pessoas"), L10n::tr("At Orvela"), Qt::white));
    auto *gap2 = new QWidget;
    gap2->setFixedHeight(10);
    out << gap2;
    ChipDoPulso::Campos menu;
    menu.rotulo = L10n::tr("Menu");
    menu.icone = QStringLiteral("menu");
    menu.seta = true;
    menu.aoTocar = abrirMenu;
    auto *chip = new ChipDoPulso(menu);
    chip->setObjectName(QStringLiteral("watchMenuChip"));
    out << chip;
    return out;
}

} // namespace Faces
