#pragma once

// The watch companion: five faces over the day ring on a round black display, a tick
// every minute and a full reload every tenth, and a menu reached from the last face.
// It fills whatever it is given: the whole screen on a watch, the painted device's
// screen in the desktop preview.

#include "services/watch/pulso.h"
#include "widgets/watch/acoes_do_pulso.h"
#include "widgets/watch/watch_overlays.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AroDoDiaWidget;
class EntradaEmCascata;
class PaginasDoRelogio;
class PoeiraAmbiente;
class PontosDePagina;
class QTimer;
class QVariantAnimation;
class WatchIntro;

class WatchApp : public QWidget
{
    Q_OBJECT
public:
    // What the app takes from its surroundings; tests replace the clock, shorten the
    // tick and skip the film.
    struct Ambiente
    {
        std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
        int tickMs = 60000;
        bool intro = true;
    };

    explicit WatchApp(QWidget *parent = nullptr);
    explicit WatchApp(Ambiente ambiente, QWidget *parent = nullptr);
    ~WatchApp() override;

    static constexpr int kFaces = 5;
    static constexpr int kRecargaACada = 10; // ticks

    // ---- State, as the faces read it.
    int pagina() const { return m_pagina; }
    QDateTime relogio() const { return m_relogio; }
    const std::optional<Pulso> &pulso() const { return m_pulso; }
    const std::optional<QList<SalaDoPulso>> &salas() const { return m_salas; }
    const std::optional<QJsonArray> &avisos() const { return m_avisos; }
    const std::optional<QJsonObject> &resumo() const { return m_resumo; }
    const std::optional<QJsonObject> &perfil() const { return m_perfil; }
    bool agendaFalhou() const { return m_agendaFalhou; }
    bool naIntro() const { return m_naIntro; }
    int ticks() const { return m_ticks; }
    double abertura() const;
    bool energiaAtiva() const;

    QStringList papeis() const;
    std::optional<QString> papelAtivo() const;
    bool ehGestor() const;
    int naoLidos() const;
    int salasEmUso() const;

    // The room record of an item: the first room whose label matches its room, case
    // ignored.
    std::optional<SalaDoPulso> salaDe(const ItemDoPulso &item) const;

    // The menu's options for the present state, in menu order.
    QList<OpcaoDoPulso> opcoesDoMenu() const;
    static QString nomeDoIdioma(const QString &code);

    // ---- What the user can do.
    void carregar();
    void recarregar() { carregar(); }
    void irParaSalas();
    void irParaPagina(int page, bool animar = true);
    QCoro::Task<void> abrirMenu();
    QCoro::Task<void> abrirMinhasReservas(QList<ItemPtr> itens);
    // A fresh set of quick actions on the watch display, on the app's clock.
    AcoesDoPulso acoes();
    QCoro::Task<void> escolherIdioma();
    QCoro::Task<void> escolherFormatoDeHora();
    QCoro::Task<void> marcarLidos();
    // Runs one tick now (tests; the timer calls it).
    void tick();

    PaginasDoRelogio *paginas() const { return m_paginas; }
    AroDoDiaWidget *aro() const { return m_aro; }
    QWidget *face(int i) const;

Q_SIGNALS:
    // One load applied its reply or its failure ("agenda", "salas", "avisos",
    // "resumo", "perfil").
    void carregou(const QString &fonte);
    void reconstruido();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    bool event(QEvent *) override;

private:
    QCoro::Task<void> carregarAgenda();
    QCoro::Task<void> carregarSalas();
    QCoro::Task<void> carregarAvisos();
    QCoro::Task<void> carregarResumo();
    QCoro::Task<void> carregarPerfil();
    void aplicado(const QString &fonte);
    void reconstruir();
    void atualizarAro();
    void aoMudarPagina(int page);
    void fimDaIntro();
    void copiarFormatoDoSistema();
    void posicionar();
    void iniciarEnergia();
    // Runs one action and reloads when it succeeded.
    QCoro::Task<void> agirERecarregar(QCoro::Task<bool> acao);

    Ambiente m_amb;
    int m_pagina = 0;
    QDateTime m_relogio;
    std::optional<Pulso> m_pulso;
    std::optional<QList<SalaDoPulso>> m_salas;
    std::optional<QJsonArray> m_avisos;
    std::optional<QJsonObject> m_resumo;
    std::optional<QJsonObject> m_perfil;
    bool m_agendaFalhou = false;
    bool m_naIntro = true;
    int m_ticks = 0;

    QTimer *m_timer = nullptr;
    QVariantAnimation *m_abertura = nullptr;
    QVariantAnimation *m_energia = nullptr;
    bool m_aberto = false;

    QWidget *m_dial = nullptr;
    PoeiraAmbiente *m_poeira = nullptr;
    AroDoDiaWidget *m_aro = nullptr;
    PaginasDoRelogio *m_paginas = nullptr;
    PontosDePagina *m_pontos = nullptr;
    QList<EntradaEmCascata *> m_conteudos;
    QList<QWidget *> m_titulos;
    QList<bool> m_comConteudo;
    // What each face shows now, to leave a face that did not change as it is.
    QList<QString> m_assinaturas;
    // A rebuild put off while a finger holds a chip.
    QTimer m_refazer;
    struct FocoNaFace
    {
        int indice = -1;
        QString nome;
        QString objeto;
    };
    static QString assinaturaDe(const QList<QWidget *> &children);
    static FocoNaFace focoEm(QWidget *face);
    static void devolverFoco(QWidget *face, const FocoNaFace &foco);
    QPointer<WatchIntro> m_intro;
};
