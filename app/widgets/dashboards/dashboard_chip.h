#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace Painel {

// A filter chip: filled with the main text colour when selected, outlined otherwise.
// `pilula` is the area panel's pill form (fully rounded, secondary label when off).
class DashboardChip : public QAbstractButton
{
    Q_OBJECT
public:
    DashboardChip(bool escuro, const QString &texto, const QString &icone, QWidget *parent = nullptr,
                  bool pilula = false);
    void setTexto(const QString &texto);
    void setSelecionado(bool selecionado);
    bool selecionado() const { return m_selecionado; }
    void setEscuro(bool escuro);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fonteDoRotulo() const;

    bool m_escuro;
    QString m_icone;
    bool m_pilula;
    bool m_selecionado = false;
    double m_mistura = 0; // 0 off, 1 selected; animated between
    QVariantAnimation *m_animacao;
};

// A compact text button with an icon in the secondary tone ("Reset", "Retry").
class DashboardTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    DashboardTextButton(bool escuro, const QString &icone, QWidget *parent = nullptr,
                        QColor cor = QColor(), bool negrito = false);
    void setTexto(const QString &texto);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fonteDoRotulo() const;
    bool m_escuro;
    QString m_icone;
    QColor m_cor;
    bool m_negrito;
};

} // namespace Painel
