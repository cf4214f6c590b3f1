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
        : m_inicio(inicio)
        , m_fim(fim)
    {
    }

    QTime inicio() const { return m_inicio; }
    QTime fim() const { return m_fim; }

    JanelaDeHorario comInicio(QTime inicio) const { return {inicio, m_fim}; }
    JanelaDeHorario comFim(QTime fim) const { return {m_inicio, fim}; }
    // End minus start in minutes; negative when the end comes first.
    int minutos() const;
    bool valida() const { return minutos() > 0; }
    QString inicioTexto() const { return texto(m_inicio); }
    QString fimTexto() const { return texto(m_fim); }

    // Starts at 07:59 or earlier, or ends after 19:00: the team needs to know.
    bool foraDoExpediente() const;
    // "09:00 – 13:00".
    QString texto() const;

    // Windows compare by their minutes of day, whatever seconds a time carries.
    bool operator==(const JanelaDeHorario &other) const;

private:
    static QString texto(QTime t);
    QTime m_inicio;
    QTime m_fim;
};

size_t qHash(const JanelaDeHorario &janela, size_t seed = 0);

// The hour presets of the dates picker, in display order.
struct HorarioPronto
{
    const char *label;   // English source text
    JanelaDeHorario janela;
    const char *icon;    // Material icon name
};
const QList<HorarioPronto> &horariosProntos();
// The first preset with the same start and end as `janela`.
std::optional<HorarioPronto> prontoEquivalente(const JanelaDeHorario &janela);
