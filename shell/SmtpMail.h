// One e-mail with an optional attached file, composed as a MIME message and
// handed to an SMTP server over libcurl: authentication with the account's
// user name and password, TLS with the server's certificate verified
// (implicit TLS on port 465 with SSL; elsewhere STARTTLS, required whenever
// SSL is asked for or a password is sent, so a password never travels in
// clear).
//
// Header texts are never written raw: names and subjects outside plain ASCII
// are encoded (RFC 2047), a sender's name is quoted, and line breaks cannot
// reach a header, so no typed text can add a header or a recipient.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ImpostazioniSmtp
{
    QString server;
    int port = 25;
    QString user;
    QString password;
    bool ssl = false;
    int timeoutSeconds = 30;   // connecting, and any stall of the transfer
};

struct MessaggioMail
{
    QString to;         // one or more addresses, separated by "," or ";"
    QString from;       // "Name<address>", "Name <address>" or a bare address
    QString subject;
    QString body;       // plain text
    QString allegato;   // path of the file to attach; blank for none
};

// A mailbox: display name (may be empty) and address.
struct IndirizzoMail
{
    QString nome;
    QString indirizzo;
};

// Reads "Name<address>", "Name <address>", "\"Name\" <address>" or a bare
// address. False when the address is not of the form local@domain in plain
// ASCII without blanks, or when the text holds a control character.
bool LeggiIndirizzo(const QString &text, IndirizzoMail &out);

// The header form of a mailbox: "\"Name\" <address>", encoded words for a
// name outside plain ASCII, or "<address>" alone.
QByteArray IntestazioneIndirizzo(const IndirizzoMail &mailbox);

// A header text as it may stand after the header name: plain when it is
// printable ASCII, else folded RFC 2047 encoded words (UTF-8, base64).
// Line breaks become blanks first.
QByteArray CodificaIntestazione(const QString &text);

// The whole message, headers and body, with CR LF line ends. False with a
// description in `errore` when an address is not valid or the attachment
// cannot be read. `mittente` and `destinatari` receive the envelope
// addresses.
bool ComponiMessaggio(const MessaggioMail &m, QByteArray &out, QString &mittente, QStringList &destinatari,
                      QString &errore);

// The server's URL for libcurl: smtps:// for implicit TLS (SSL on port 465),
// smtp:// otherwise. Empty when the server name is not a host name.
QString UrlSmtp(const ImpostazioniSmtp &s);

// Sends the message and answers "ok" when the server accepted it, otherwise
// the description of the failure. Blocks until the server answered or the
// time-out ran out; it may run on any thread.
QString InviaSmtp(const ImpostazioniSmtp &s, const MessaggioMail &m);

// Tests verify the server against their own certificate authority; an empty
// path restores the system's.
void SetSmtpCaBundle(const QString &path);

namespace TestiMail {
inline const char *kIndirizzoNonValido = "Indirizzo e-mail non valido: ";
inline const char *kNessunDestinatario = "Nessun destinatario";
inline const char *kAllegatoNonLeggibile = "Impossibile leggere il file allegato: ";
inline const char *kServerNonValido = "Server SMTP non valido: ";
inline const char *kPortaNonValida = "Porta SMTP non valida: ";
// Short enough for the mail window's status line.
inline const char *kStartTlsAssente = "Server senza STARTTLS: la password non è stata inviata.";
}
