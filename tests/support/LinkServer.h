// The network between the program and the test server, as a test can break
// it: a local socket of its own that passes every byte on to the server's,
// cut on demand or at a chosen moment of the conversation, and refusing new
// links until the test brings the server "back". Only the links through it
// are touched; the other tests of the run share the server undisturbed.
#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QString>
#include <memory>

class LinkServer
{
public:
    // Passes on to the server of `server` (a local socket's folder as host).
    explicit LinkServer(const DbServerParams &server);
    ~LinkServer();
    LinkServer(const LinkServer &) = delete;
    LinkServer &operator=(const LinkServer &) = delete;

    bool pronto() const;
    // `server` reached through this link.
    DbServerParams parametri() const;

    // Cuts every open link now and refuses new ones until riapri().
    void interrompi();
    void riapri();
    // Cuts every link, and refuses new ones, at the `volta`-th statement run
    // whose text holds `testo` (counted from now, over every link): before
    // the server hears of it, or, with `dopoLaRisposta`, once the server has
    // carried it out, before its answer reaches the program. With
    // `subitoDiNuovo` the server is "back" at once: only the links open at
    // that moment are cut.
    void interrompiAl(const QByteArray &testo, int volta, bool dopoLaRisposta = false, bool subitoDiNuovo = false);
    // The moment of interrompiAl() came.
    bool interrotto() const;
    // Statements run through the link whose text holds `testo`, so far.
    int eseguite(const QByteArray &testo) const;

private:
    struct Stato;
    std::unique_ptr<Stato> d;
};
