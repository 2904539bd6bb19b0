// MIME composition and the SMTP hand-over through libcurl.
#include "shell/SmtpMail.h"

#include "platform/Ansi.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>

namespace {

// Turns one mail request into a MIME message and sends it by SMTP with libcurl. InviaSmtp drives
// the work: it checks the port, has UrlSmtp build the server URL, has ComponiMessaggio check the
// addresses and build the bytes, and then opens the libcurl handle. The envelope addresses and the
// header forms come from the same parsed mailboxes. During the transfer libcurl pulls the message
// piece by piece through leggi. The state that outlives a call is the mutex-guarded certificate
// path and the one-time libcurl initialisation.
constexpr int kRigaBase64 = 76;
// Bytes of UTF-8 one encoded word carries: 45 bytes make 60 base64
// characters, which with "=?UTF-8?B?" and "?=" stay within 75.
constexpr int kByteParola = 45;
constexpr int kPortaImplicita = 465;
constexpr int kPortaMassima = 65535;
// The mail format allows 998 characters on a line. A raw subject of 900 plus "Subject: " makes
// 909; a longer text goes out as folded encoded words instead.
constexpr int kIntestazioneGrezzaMassima = 900;

QMutex g_caMutex;
QString g_caBundle;


bool asciiStampabile(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

QString senzaAcapo(QString s)
{
    // The pair goes first, so that one CR LF becomes one blank and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
}

QByteArray paroleCodificate(const QString &text)
{
    QList<QByteArray> parole;
    QByteArray corrente;
    // Whole characters only, so that no word ends inside a UTF-8 sequence.
    for (int i = 0; i < text.size();) {
        // A surrogate pair is converted as one unit, since its halves have no UTF-8 form of their
        // own.
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray pezzo = text.mid(i, n).toUtf8();
        // The word is closed before it would pass the limit: with 44 bytes held, a two-byte
        // character would make 46, so it starts the next word.
        if (corrente.size() + pezzo.size() > kByteParola) {
            parole << corrente;
            corrente.clear();
        }
        corrente += pezzo;
        i += n;
    }
    if (!corrente.isEmpty())
        parole << corrente;
    QByteArray out;
    for (const QByteArray &p : parole) {
        // Each further word goes on a folded line. Readers drop the white space between adjacent
        // encoded words, so the fold adds no blank to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + p.toBase64() + "?=";
    }
    return out;
}

QByteArray base64Righe(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    // Room for the text plus two bytes for each line end: 100 base64 characters make lines of 76
    // and 24, and 100 + 2 + 2 = 104 bytes. The last line gets its CR LF too, which lets a boundary
    // follow directly.
    out.reserve(b.size() + b.size() / kRigaBase64 * 2 + 2);
    for (int i = 0; i < b.size(); i += kRigaBase64)
        out += b.mid(i, kRigaBase64) + kCrLf;
    return out;
}

QByteArray righeCrLf(const QString &text)
{
    QString t = text;
    // All line ends are reduced to LF before they are expanded. Replacing LF straight away would
    // turn an existing CR LF into CR CR LF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

QByteArray casuale(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(b.begin(), b.end());
    return b.toHex();
}

QByteArray dataRfc5322(const QDateTime &dt)
{
    const QLocale c = QLocale::c();
    const int offset = dt.offsetFromUtc() / 60;
    // The sign is written apart from the digits, so both divisions work on a positive number: -210
    // minutes gives "-" with 03 and 30, thus "-0330".
    const int assoluto = offset < 0 ? -offset : offset;
    return (c.toString(dt, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + QLatin1Char(offset < 0 ? '-' : '+')
            + QStringLiteral("%1%2").arg(assoluto / 60, 2, 10, QLatin1Char('0')).arg(assoluto % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

// The attachment's file name as a Content-Disposition parameter.
QByteArray parametroNomeFile(const QString &name)
{
    if (asciiStampabile(name)) {
        QString q = name;
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslashes that the quotes have just received.
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        q.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return "filename=\"" + q.toLatin1() + '"';
    }
    return "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QByteArray tipoAllegato(const QString &name)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return "application/pdf";
    if (ext == QLatin1String("txt"))
        return "text/plain";
    if (ext == QLatin1String("xml"))
        return "application/xml";
    return "application/octet-stream";
}

// Read position in a message that it does not own; the byte array must outlive the transfer.
struct Lettura
{
    const QByteArray *data = nullptr;
    qsizetype offset = 0;
};

// Read callback of libcurl: copies at most size * nitems bytes and moves the offset on. Returning
// 0 once nothing is left marks the end of the upload.
size_t leggi(char *buffer, size_t size, size_t nitems, void *userdata)
{
    auto *l = static_cast<Lettura *>(userdata);
    const qsizetype resto = l->data->size() - l->offset;
    const qsizetype n = qMin<qsizetype>(resto, qsizetype(size * nitems));
    if (n <= 0)
        return 0;
    memcpy(buffer, l->data->constData() + l->offset, size_t(n));
    l->offset += n;
    return size_t(n);
}

void inizializzaCurl()
{
    // Sends may start on several threads; call_once lets one of them initialise libcurl while the
    // others wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool LeggiIndirizzo(const QString &text, IndirizzoMail &out)
{
    QString t = text.trimmed();
    // Cleared before the first refusal, so a failed call leaves no mailbox from an earlier one.
    out = {};
    // An address comes from one line of a box: a line break in it is no
    // address, and must never reach the envelope or a header.
    for (QChar c : t) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    // The last "<" opens the address, so the name may itself contain one. In "Nome <u@d>", 10
    // characters with "<" at 5, mid(6, 3) takes "u@d".
    const int apre = t.lastIndexOf(QLatin1Char('<'));
    if (t.endsWith(QLatin1Char('>')) && apre >= 0) {
        out.indirizzo = t.mid(apre + 1, t.size() - apre - 2).trimmed();
        QString nome = t.left(apre).trimmed();
        if (nome.size() >= 2 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')))
            nome = nome.mid(1, nome.size() - 2);
        out.nome = nome.trimmed();
    } else {
        out.indirizzo = t;
    }
    // Excluding "@" on both sides leaves exactly one, and excluding brackets, commas and quotes
    // lets the address stand between "<" and ">" unescaped. The domain needs no dot, so a bare
    // host name passes.
    static const QRegularExpression forma(QStringLiteral("^[^\\s@<>()\\[\\]\\\\,;:\"]+@[^\\s@<>()\\[\\]\\\\,;:\"]+$"));
    return asciiStampabile(out.indirizzo) && forma.match(out.indirizzo).hasMatch();
}

QByteArray CodificaIntestazione(const QString &text)
{
    const QString t = senzaAcapo(text);
    // Plain text that merely looks like an encoded word is encoded too, so a
    // reader shows it as typed.
    if (asciiStampabile(t) && t.size() <= kIntestazioneGrezzaMassima && !t.contains(QLatin1String("=?")))
        return t.toLatin1();
    return paroleCodificate(t);
}

QByteArray IntestazioneIndirizzo(const IndirizzoMail &mailbox)
{
    const QByteArray indirizzo = '<' + mailbox.indirizzo.toLatin1() + '>';
    const QString nome = senzaAcapo(mailbox.nome).trimmed();
    if (nome.isEmpty())
        return indirizzo;
    if (asciiStampabile(nome) && !nome.contains(QLatin1String("=?"))) {
        QString q = nome;
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        q.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + q.toLatin1() + "\" " + indirizzo;
    }
    // Encoded words stay outside quotes, because readers do not decode them within a quoted
    // string.
    return paroleCodificate(nome) + ' ' + indirizzo;
}

// All checks and the reading of the attachment come before the first header is appended, so `out`
// is empty whenever this returns false. The sender and the recipients accepted before the failure
// may already be filled in.
bool ComponiMessaggio(const MessaggioMail &m, QByteArray &out, QString &mittente, QStringList &destinatari,
                      QString &errore)
{
    out.clear();
    destinatari.clear();
    IndirizzoMail from;
    if (!LeggiIndirizzo(m.from, from)) {
        errore = QString::fromUtf8(TestiMail::kIndirizzoNonValido) + m.from.trimmed();
        return false;
    }
    mittente = from.indirizzo;

    QList<QByteArray> to;
    static const QRegularExpression separatori(QStringLiteral("[,;]"));
    for (const QString &voce : m.to.split(separatori, Qt::SkipEmptyParts)) {
        if (voce.trimmed().isEmpty())
            continue;
        IndirizzoMail a;
        if (!LeggiIndirizzo(voce, a)) {
            errore = QString::fromUtf8(TestiMail::kIndirizzoNonValido) + voce.trimmed();
            return false;
        }
        // Envelope and header lists grow together, in the order typed; a repeated address stays
        // repeated in both.
        destinatari << a.indirizzo;
        to << IntestazioneIndirizzo(a);
    }
    if (destinatari.isEmpty()) {
        errore = QString::fromUtf8(TestiMail::kNessunDestinatario);
        return false;
    }

    QByteArray allegato;
    QString nomeAllegato;
    const bool conAllegato = !m.allegato.trimmed().isEmpty();
    if (conAllegato) {
        QFile f(m.allegato);
        if (!f.open(QIODevice::ReadOnly)) {
            errore = QString::fromUtf8(TestiMail::kAllegatoNonLeggibile) + m.allegato;
            return false;
        }
        allegato = f.readAll();
        nomeAllegato = QFileInfo(m.allegato).fileName();
    }

    // LeggiIndirizzo has guaranteed a single "@", so what follows it is the whole domain.
    const QByteArray dominio = from.indirizzo.mid(from.indirizzo.indexOf(QLatin1Char('@')) + 1).toLatin1();
    out += "Date: " + dataRfc5322(appClock().now()) + kCrLf;
    out += "From: " + IntestazioneIndirizzo(from) + kCrLf;
    QByteArray righeTo;
    for (const QByteArray &a : to)
        righeTo += (righeTo.isEmpty() ? QByteArray() : QByteArray(",\r\n ")) + a;
    out += "To: " + righeTo + kCrLf;
    out += "Subject: " + CodificaIntestazione(m.subject) + kCrLf;
    out += "Message-ID: <" + casuale(12) + '.' + QByteArray::number(appClock().now().toSecsSinceEpoch()) + '@' + dominio
        + '>' + kCrLf;
    out += QByteArray("MIME-Version: 1.0") + kCrLf;

    // This block holds its own headers, the blank line and the body. Without an attachment it
    // completes the message headers; with one it becomes the first part, unchanged.
    const QByteArray testo = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + base64Righe(righeCrLf(m.body));
    if (!conAllegato) {
        out += testo;
        return true;
    }
    // Both parts are base64, which has no "-" or "_", so no content line can be mistaken for this
    // boundary. Its "=" is why the parameter is quoted.
    const QByteArray confine = "=_quindaro_" + casuale(12);
    out += "Content-Type: multipart/mixed; boundary=\"" + confine + '"' + kCrLf + kCrLf;
    out += "--" + confine + kCrLf + testo;
    out += "--" + confine + kCrLf;
    out += "Content-Type: " + tipoAllegato(nomeAllegato) + kCrLf;
    out += QByteArray("Content-Transfer-Encoding: base64") + kCrLf;
    out += "Content-Disposition: attachment; " + parametroNomeFile(nomeAllegato) + kCrLf + kCrLf;
    out += base64Righe(allegato);
    out += "--" + confine + "--" + kCrLf;
    return true;
}

QString UrlSmtp(const ImpostazioniSmtp &s)
{
    const QString host = s.server.trimmed();
    if (host.isEmpty())
        return QString();
    QUrl u;
    // SSL on another port, 587 for example, keeps the smtp scheme; InviaSmtp then demands STARTTLS
    // for it.
    u.setScheme(s.ssl && s.port == kPortaImplicita ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    u.setHost(host, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return QString();
    u.setPort(s.port);
    return u.toString(QUrl::FullyEncoded);
}

void SetSmtpCaBundle(const QString &path)
{
    QMutexLocker lock(&g_caMutex);
    g_caBundle = path;
}

QString InviaSmtp(const ImpostazioniSmtp &s, const MessaggioMail &m)
{
    // Settings and message are checked before a libcurl handle exists, so these early returns have
    // nothing to release.
    if (s.port <= 0 || s.port > kPortaMassima)
        return QString::fromUtf8(TestiMail::kPortaNonValida) + QString::number(s.port);
    const QString url = UrlSmtp(s);
    if (url.isEmpty())
        return QString::fromUtf8(TestiMail::kServerNonValido) + s.server.trimmed();

    QByteArray messaggio;
    QString mittente, errore;
    QStringList destinatari;
    if (!ComponiMessaggio(m, messaggio, mittente, destinatari, errore))
        return errore;

    inizializzaCurl();
    CURL *curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("libcurl non disponibile");

    QString ca;
    {
        // The path is copied under the lock, which is released before the transfer, so a slow
        // server does not block SetSmtpCaBundle.
        QMutexLocker lock(&g_caMutex);
        ca = g_caBundle;
    }
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray from = '<' + mittente.toLatin1() + '>';
    const QByteArray user = s.user.toUtf8(), password = s.password.toUtf8(), caBytes = ca.toLocal8Bit();
    curl_slist *rcpt = nullptr;
    // The list copies each string, so the temporary may go. libcurl does not copy the list itself,
    // which therefore is freed only after the transfer.
    for (const QString &d : destinatari)
        rcpt = curl_slist_append(rcpt, ('<' + d.toLatin1() + '>').constData());
    Lettura lettura{&messaggio, 0};
    char erroreCurl[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its time-outs, which is needed when sends run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erroreCurl);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    // Without a user name no login is set up, and a password given alone is ignored.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // Outside implicit TLS the connection must turn to TLS (STARTTLS) before
    // anything else whenever SSL is asked for or a password goes along: a
    // server that does not offer it gets no password in clear. Only a
    // server taking mail without a login may be spoken to in clear.
    const bool cifrata = s.ssl && s.port == kPortaImplicita;
    // Port 465 with SSL is encrypted from the start, so false. Port 587 with SSL, or port 25
    // without SSL but with a user, gives true. Without SSL and user it is false.
    const bool richiedeStartTls = !cifrata && (s.ssl || !user.isEmpty());
    if (richiedeStartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBytes.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caBytes.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(s.timeoutSeconds));
    // Less than one byte a second for the whole time-out aborts the transfer. The total time has
    // no limit, so a large attachment may take long while it keeps moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(s.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, leggi);
    curl_easy_setopt(curl, CURLOPT_READDATA, &lettura);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(messaggio.size()));

    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return QStringLiteral("ok");
    // The STARTTLS text is given only when this call required it; otherwise libcurl's own
    // description is returned.
    if (rc == CURLE_USE_SSL_FAILED && richiedeStartTls)
        return QString::fromUtf8(TestiMail::kStartTlsAssente);
    // The buffer is local, so it is still readable after the handle's cleanup. It stays empty when
    // libcurl wrote no detail, and the general text for the code is used then.
    const QString dettaglio = QString::fromUtf8(erroreCurl).trimmed();
    return dettaglio.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : dettaglio;
}
