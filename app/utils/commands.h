#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// A keyboard shortcut: one trigger key (a Qt::Key value) and four modifier flags.
struct Atalho
{
    int tecla = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const Atalho &) const = default;

    // True for a key press of `key` with exactly these modifiers (keypad ignored).
    bool corresponde(int key, Qt::KeyboardModifiers modifiers) const;
};

// Ctrl plus `tecla`.
Atalho ctrlMais(int tecla);

// The display text of a shortcut: "Ctrl+N", "Shift+/", "Esc".
QString textoDaTecla(const Atalho &atalho);

// A place the user can jump to from the keyboard or the command palette.
struct Comando
{
    QString rotulo;              // English source; shown through L10n::get
    QString rota;
    QString icone;               // Material Icons ligature name
    std::optional<Atalho> atalho;
    QStringList papeis;          // role wire names; empty means every role
    QStringList palavrasChave;   // lower-case search words

    bool visivelPara(const QString &papel) const;
    QString rotuloTraduzido() const;
};

// The commands, always in the same order, as a new list.
QList<Comando> todosOsComandos();

// `todosOsComandos` kept for `papel`, in table order.
QList<Comando> comandosVisiveisPara(const QString &papel);

// How well `comando` matches an already trimmed, lower-case `consulta`: 0 label prefix,
// 1 label substring, 2 keyword prefix, 3 keyword substring, 99 no match.
int nota(const Comando &comando, const QString &consulta);

// The commands that match `consulta`, best first, ties in list order.
QList<Comando> filtrarComandos(const QList<Comando> &comandos, const QString &consulta);

// What a bound key does.
enum class AcaoDeAtalho { AbrirPaleta, AbrirAjuda, Navegar };

struct Vinculo
{
    Atalho atalho;
    AcaoDeAtalho acao = AcaoDeAtalho::Navegar;
    QString rota;
};

// The bindings for the signed-in user's active role, in binding order; none when
// `papelAtivo` is empty (no one signed in).
QList<Vinculo> vinculosPara(const QString &papelAtivo);

// The binding a key press triggers: the last binding whose shortcut matches, so a
// later binding of an equal shortcut wins.
std::optional<Vinculo> resolverAtalho(const QList<Vinculo> &vinculos, int key,
                                      Qt::KeyboardModifiers modifiers);

// One row of the shortcut help: a translated label and its key text.
struct LinhaDaAjuda
{
    QString rotulo;
    QString tecla;
};

QList<LinhaDaAjuda> linhasDaAjuda(const QList<Comando> &visiveis);
