#pragma once

#include "utils/commands.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/shell/camada_de_atalhos.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace detail {
class PaletteRows;
}

// The command palette: a search box over the page listing the commands offered to
// the user's role. Typing filters and ranks, the arrow keys move the selection and
// Enter or a click chooses. `finished` carries the chosen command's route, or nothing.
class CommandPalette : public ModalOverlay
{
    Q_OBJECT
public:
    static inline constexpr int kWidth = 520;
    static inline constexpr int kMaxHeight = 420;
    static inline constexpr int kRowHeight = 44;

    CommandPalette(QWidget *host, QList<Comando> oferecidos);

    QList<Comando> visiveis() const { return m_visiveis; }
    int selecionado() const { return m_selecionado; }
    std::optional<Comando> escolhido() const { return m_escolhido; }
    QLineEdit *campo() const { return m_campo; }

    void mover(int passo);
    void confirmar();
    void escolher(int indice);

protected:
    QRect cardGeometry(const QSize &area) const override;
    void paintBackdrop(QPainter &painter, const QRect &cardRect) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atualizar();
    void rolarParaSelecionado();

    QList<Comando> m_oferecidos;
    QList<Comando> m_visiveis;
    int m_selecionado = 0;
    std::optional<Comando> m_escolhido;
    bool m_escuro;
    QLineEdit *m_campo = nullptr;
    QScrollArea *m_rolagem = nullptr;
    detail::PaletteRows *m_linhas = nullptr;
    QLabel *m_vazio = nullptr;
    QWidget *m_rodape = nullptr;
};

// Opens the palette with the commands `papelAtivo` may use and, once one is chosen,
// goes to its route while `context` still exists. Does nothing when no one is signed
// in (empty role).
QCoro::Task<> abrirPaleta(QWidget *context, QString papelAtivo, Navigate navigate);
