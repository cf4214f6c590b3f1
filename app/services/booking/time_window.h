#pragma once

#include <QString>
#include <QList>
#include <QTime>

#include <optional>

// A span of hours within one day. Nothing forces the end after the start; `valida`
// tells whether it is.
class JanelaDeHorario
{
public:
    JanelaDeHorario(QTime inicio, QTime fim)
        : m_start(inicio)
        , m_end(fim)
    {
    }

    QTime inicio() const { return m_start; }
    QTime fim() const { return m_end; }

    JanelaDeHorario comInicio(QTime inicio) const { return {inicio, m_end}; }
    JanelaDeHorario comFim(QTime fim) const { return {m_start, fim}; }
    // End minus start in minutes; negative when the end comes first.
    int minutos() const;
    bool valida() const { return minutos() > 0; }
    QString inicioTexto() const { return text(m_start); }
    QString fimTexto() const { return text(m_end); }

    // Starts at 07:59 or earlier, or ends after 19:00: the team needs to know.
    bool foraDoExpediente() const;
    // "09:00 – 13:00".
    QString text() const;

    // Windows compare by their minutes of day, whatever seconds a time carries.
    bool operator==(const JanelaDeHorario &other) const;

private:
    static QString text(QTime t);
    QTime m_start;
    QTime m_end;
};

size_t qHash(const JanelaDeHorario &window, size_t seed = 0);

// The hour presets of the dates picker, in display order.
struct HorarioPronto
{
    const char *label;   // English source text
    JanelaDeHorario window;
    const char *icon;    // Material icon name
};
const QList<HorarioPronto> &readySlots();
// The first preset with the same start and end as `window`.
std::optional<HorarioPronto> prontoEquivalente(const JanelaDeHorario &window);
