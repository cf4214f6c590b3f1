#pragma once

#include "services/booking/fit_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class FitRevealOverlay;
class RovingFocus;
class ValueTransition;
class QVariantAnimation;

// The result of a scored assessment: verdict, recommended path, the score of each
// dimension, next moves, coaching, and the way on ("Continue" when the client may be
// booked, else a notice) with a restart.
class FitResultPanel : public QWidget
{
    Q_OBJECT
public:
    FitResultPanel(const QJsonObject &reply, std::function<void()> continuar, std::function<void()> reiniciar,
                   QWidget *parent = nullptr);
    const RegrasDoFit::PainelDoFit &dados() const { return m_dados; }
    void setSalvando(bool salvando);
    // "Continue" when the client may proceed, else none.
    QPushButton *continuar() const { return m_continuar; }
    QAbstractButton *reiniciar() const { return m_reiniciar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RegrasDoFit::PainelDoFit m_dados;
    QPushButton *m_continuar = nullptr;
    QAbstractButton *m_reiniciar = nullptr;
};

// The first step of an engagement: five scored questions about the client, the
// client's name and industry, a scored verdict revealed by a short scene, then the
// result panel. "Continue" saves the assessment and hands it to the flow.
class FitAssessmentDrawer : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kPausaMs = 260;
    // Moving to another question, or to the result, cross-fades over this.
    static inline constexpr int kTrocaMs = 260;
    // A vertical chip taken or let go blends its colours over this.
    static inline constexpr int kChipMs = 140;

    struct Inputs
    {
        QString stepLabel;
        int total = 5;
        std::optional<QJsonObject> partial;
        std::function<void(const QJsonObject &)> onComplete;
        std::function<void()> onClose;
        std::function<void(const QJsonObject &)> onPartial;
        QScrollArea *scroll = nullptr;
    };
    explicit FitAssessmentDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~FitAssessmentDrawer() override;

    // What the user does, reachable for tests and keyboard users alike.
    void _responder(const QString &key, int score);
    void _voltarPergunta();
    void _reiniciar();
    void _continuar();

    int indice() const { return m_indice; }
    const QMap<QString, int> &respostas() const { return m_respostas; }
    std::optional<QJsonObject> resultado() const { return m_resultado; }
    bool pontuando() const { return m_pontuando; }
    bool salvando() const { return m_salvando; }
    bool avancando() const { return m_avancando; }
    std::optional<QString> vertical() const { return m_vertical; }
    QLineEdit *empresa() const { return m_empresa; }
    FitResultPanel *painel() const { return m_painel; }
    // The question card on screen (none while the result shows).
    QWidget *bloco() const { return m_bloco; }
    QAbstractButton *botaoVoltar() const { return m_voltar; }
    QLabel *dica() const { return m_dica; }
    QList<QAbstractButton *> chipsDeVertical() const { return m_chips; }
    // How far option `score` of the question on screen shows as picked (0 none, 1 all),
    // and its change in progress, if any.
    double marcaDaOpcao(int score) const;
    QVariantAnimation *animacaoDaOpcao(int score) const;
    // How far each vertical chip's taken look has come in (0 none, 1 all).
    QList<ValueTransition *> marcasDosChips() const { return m_chipsMarca; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // `refazer` draws the question anew even when it is the same one (a new language).
    void atualizar(bool refazer = false);
    void atualizarChips(bool animar = false);
    void pintarChip(int i, double t);
    void atualizarRodape();
    void retranslate();
    QWidget *construirBloco();
    void _submeter();
    QCoro::Task<void> pontuar();
    QCoro::Task<void> salvar();
    void _rolarAteOResultado();
    // Hands what the user has answered so far to the flow, which keeps it in the draft.
    void entregarParcial();

    Inputs m_inputs;
    QMap<QString, int> m_respostas;
    std::optional<QString> m_vertical;
    int m_indice = 0;
    bool m_avancando = false;
    std::optional<QJsonObject> m_resultado;
    bool m_pontuando = false;
    bool m_salvando = false;
    bool m_concluido = false;

    QLabel *m_intro = nullptr;
    QLabel *m_rotuloCliente = nullptr;
    QLineEdit *m_empresa = nullptr;
    QList<QAbstractButton *> m_chips;
    RovingFocus *m_teclasDosChips = nullptr;
    QList<ValueTransition *> m_chipsMarca;
    class FitProgress *m_progresso = nullptr;
    QVBoxLayout *m_area = nullptr;
    QPointer<QWidget> m_bloco;
    QPointer<FitResultPanel> m_painel;
    QWidget *m_rodape = nullptr;
    QAbstractButton *m_voltar = nullptr;
    QLabel *m_dica = nullptr;
    QWidget *m_spinner = nullptr;
};
