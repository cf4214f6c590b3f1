#pragma once

#include <QString>
#include <QTime>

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
    // End minus start in minutes; negative when the end comes first.
    int minutos() const;
    bool valida() const { return minutos() > 0; }
    QString inicioTexto() const { return texto(m_inicio); }
    QString fimTexto() const { return texto(m_fim); }

    bool operator==(const JanelaDeHorario &other) const = default;

private:
    static QString texto(QTime t);
    QTime m_inicio;
    QTime m_fim;
};
