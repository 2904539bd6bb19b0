// E-mail: the message as a standard parser (Python's email package) reads
// it, delivered to a real SMTP server on 127.0.0.1 (aiosmtpd, started here)
// with authentication and verified TLS, and the mail window's settings,
// checks and status texts.
#include "shell/frmMail.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "platform/UserSettings.h"
#include "shell/SmtpMail.h"
#include "data/modLingua.h"
#include "support/TestEnv.h"
#include "support/Controlli.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The server saves each message it accepts as JSON, read back by Python's
// own parser: envelope, whether the client logged in, headers, body and
// attachments.
const char *kServer = R"PY(
import sys, os, json, ssl, socket, hashlib, logging, warnings
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
from email import policy
from email.parser import BytesParser

out_dir, mode = sys.argv[1], sys.argv[2]
# Refused handshakes are part of the tests: no tracebacks on the test's output.
logging.disable(logging.CRITICAL)
warnings.simplefilter('ignore')
logins = []

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b'utente' and auth_data.password == b'segreto'
    logins.append([mechanism, ok])
    # Every login the server saw, delivered or not, and whether it came over TLS.
    with open(os.path.join(out_dir, 'auth.log'), 'a') as f:
        f.write('%s %s tls=%s\n' % (mechanism, ok, session.ssl is not None))
    return AuthResult(success=ok, handled=False)

class Handler:
    async def handle_DATA(self, server, session, envelope):
        msg = BytesParser(policy=policy.default).parsebytes(envelope.content)
        frm = msg['From'].addresses
        body = msg.get_body(('plain',))
        data = {
            'mail_from': envelope.mail_from,
            'rcpt_tos': envelope.rcpt_tos,
            'authenticated': bool(session.authenticated),
            'logins': logins,
            'tls': session.ssl is not None,
            'header_names': list(msg.keys()),
            'from_name': frm[0].display_name, 'from_addr': frm[0].addr_spec, 'from_count': len(frm),
            'to': [a.addr_spec for a in msg['To'].addresses],
            'subject': str(msg['Subject']),
            'date_ok': msg['Date'].datetime is not None,
            'defects': [str(d) for d in msg.defects] + [str(d) for p in msg.walk() for d in p.defects],
            'body': body.get_content() if body is not None else None,
            'attachments': [{'filename': p.get_filename(), 'type': p.get_content_type(),
                             'sha256': hashlib.sha256(p.get_content()).hexdigest()} for p in msg.iter_attachments()],
        }
        n = len([f for f in os.listdir(out_dir) if f.endswith('.json')])
        tmp = os.path.join(out_dir, 'tmp')
        with open(tmp, 'w') as f:
            json.dump(data, f)
        os.rename(tmp, os.path.join(out_dir, 'msg%d.json' % n))
        return '250 OK'

# A port of four digits, as the mail window's port box takes.
import random
while True:
    port = random.randint(2000, 9999)
    s = socket.socket()
    try:
        s.bind(('127.0.0.1', port))
    except OSError:
        continue
    finally:
        s.close()
    break
kw = dict(hostname='127.0.0.1', port=port, authenticator=authenticator, auth_require_tls=(mode != 'plain'))
if mode == 'starttls':
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(sys.argv[3], sys.argv[4])
    kw.update(tls_context=ctx, require_starttls=True)
c = Controller(Handler(), **kw)
c.start()
print('READY %d' % port, flush=True)
sys.stdin.read()
c.stop()
)PY";

// Declared ahead of its definition because FakeSmtp::start, written inside the class body, calls
// it.
QString python();

// Runs the Python script above as a child process and reads back what it saved. The two sides
// share just a folder: the script writes a message file or a login line before it answers the
// client, so once InviaSmtp has returned, the counts and contents read here are up to date without
// waiting or polling.
class FakeSmtp
{
public:
    ~FakeSmtp()
    {
        // The script blocks on reading its standard input, so closing that channel is the signal
        // to stop: the read ends, the controller shuts down and Python exits. Killing is the
        // fallback after five seconds.
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.closeWriteChannel();
            if (!m_proc.waitForFinished(5000))
                m_proc.kill();
            // After a kill this waits until the process is really gone, before the QProcess and
            // the temporary folder are destroyed. If it had already finished, the call returns at
            // once.
            m_proc.waitForFinished(2000);
        }
    }
    // False when Python or aiosmtpd is missing.
    bool start(const QStringList &args = {QStringLiteral("plain")})
    {
        // The script sits beside the "out" folder, not in it, so "out" holds just what the server
        // writes. Tests may put their attachments in the same parent folder.
        const QString script = m_dir.filePath(QStringLiteral("server.py"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(kServer);
        // Closing flushes the buffered text to disk; Python is started on this path a few lines
        // below and must find the whole script.
        f.close();
        m_out = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_out);
        // Standard error goes straight to the test's own output, so a Python start-up error is
        // visible, while standard output stays reserved for the READY line parsed below.
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The order matters to the script: its first argument is the output folder, the second the
        // mode, and in "starttls" mode the third and fourth are the certificate and its key.
        m_proc.start(python(), QStringList{script, m_out} + args);
        if (!m_proc.waitForStarted(10000))
            return false;
        // A pipe may deliver the line in pieces, so the chunks are joined until a line feed
        // arrives. A script that exits early, or stays silent for 20 seconds, makes the wait fail
        // and start() return false.
        QByteArray line;
        while (!line.endsWith('\n')) {
            if (!m_proc.waitForReadyRead(20000))
                return false;
            line += m_proc.readAll();
        }
        if (!line.startsWith("READY "))
            return false;
        // For "READY 4321" plus a line feed, mid(6) leaves the digits and the line feed, trimmed()
        // drops the latter and the port is 4321. Text that is not a number gives 0, which counts
        // as a failed start.
        port = line.mid(6).trimmed().toInt();
        return port > 0;
    }
    int messaggi() const
    {
        // Counting just the .json names is what keeps a half-written message out: the server
        // writes to a file called "tmp" and renames it when complete.
        return int(QDir(m_out).entryList({QStringLiteral("*.json")}, QDir::Files).size());
    }
    QJsonObject messaggio(int i) const
    {
        // Numbers start at 0, as the server names each file after the count of those already
        // there. A missing file gives an empty object whose values read as "", 0 or false, so
        // tests assert messaggi() before they look inside.
        QFile f(QDir(m_out).filePath(QStringLiteral("msg%1.json").arg(i)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QString dir() const { return m_dir.path(); }
    // The logins the server saw, one line each.
    QStringList accessi() const
    {
        // The server creates this log at the first login attempt, so a file that cannot be opened
        // is read as no attempts. Skipping empty parts drops the piece after the last line feed;
        // otherwise one login would count as two lines.
        QFile f(QDir(m_out).filePath(QStringLiteral("auth.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Stays 0 until start() has read the port the script chose.
    int port = 0;

private:
    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the process that writes into it.
    QTemporaryDir m_dir;
    QString m_out;
    QProcess m_proc;
};

// Debian's Python, which has python3-aiosmtpd, before any other on the path.
QString python()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFile::exists(debian) ? debian : QStringLiteral("python3");
}

bool aiosmtpdPresente()
{
    // Tries the import with the same interpreter that start() will use, so the answer holds for
    // the server too. An interpreter that cannot be started makes waitForFinished return false,
    // and a crash is told apart from a normal exit before the exit code is read.
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A macro and not a function, because GTEST_SKIP and ASSERT_TRUE return from the function they
// stand in, which has to be the test itself. A missing module skips the test, while a server that
// does not start fails it. The variable arguments let a braced list with commas through the
// preprocessor; with none given, start() falls back to "plain".
#define RICHIEDE_SMTP(server, ...)                                                         \
    if (!aiosmtpdPresente())                                                               \
        GTEST_SKIP() << "python3-aiosmtpd is not installed";                               \
    ASSERT_TRUE((server).start(__VA_ARGS__)) << "the test SMTP server did not start"

// A port on 127.0.0.1 where nothing listens.
int portaChiusa()
{
    // Asking for port 0 makes the system choose a free one. Once the listener is closed,
    // connections to that number are refused as long as no other program takes it, so call this
    // right where the port is needed.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int port = s.serverPort();
    s.close();
    return port;
}

QStringList nomi(const QJsonObject &o, const char *key)
{
    // A key that is missing or holds no array gives an empty list, so a comparison with expected
    // names fails plainly instead of crashing.
    QStringList l;
    for (const QJsonValue &v : o.value(QLatin1String(key)).toArray())
        l << v.toString();
    return l;
}

QString scriviAllegato(const QString &dir, const QString &name, const QByteArray &bytes)
{
    // Returns the full path, ready for the attachment field. The file is closed when `f` goes out
    // of scope, so the bytes are on disk before the caller sends them.
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A certificate for 127.0.0.1 and its key, made by openssl in `dir`.
bool certificato(const QTemporaryDir &dir, QString &cert, QString &key)
{
    cert = dir.filePath(QStringLiteral("cert.pem"));
    key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // The certificate signs itself, which is why tests can hand the same file to SetSmtpCaBundle
    // as the authority. The client connects by IP address, so the address must be in
    // subjectAltName for the host check to pass. "-nodes" leaves the key without a passphrase, as
    // Python loads it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// Declares `cert` and `key` in the test's own scope for the lines that follow, so it can stand
// once per scope with the same names. It is a macro for the skip to leave the test itself.
#define RICHIEDE_CERTIFICATO(dir, cert, key)                                               \
    QString cert, key;                                                                     \
    if (!certificato(dir, cert, key))                                                      \
        GTEST_SKIP() << "openssl could not make a test certificate"

// Lower-case hexadecimal, the same form as Python's hexdigest(), so the two strings compare
// directly.
QString sha256(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

// Gives each window test a language file to draw its texts from, and undoes the one setting that
// outlasts a test, the certificate bundle. The static helpers read stored settings, look up
// expected texts and fill in the window.
class MailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QFile::copy does not overwrite, so this also fails if a language.dat is already in the
        // program folder.
        ASSERT_TRUE(QFile::copy(QDir(TestEnv::builtProgramFolder()).filePath(QStringLiteral("ITALIANO.dat")),
                                QDir(TestEnv::programFolder()).filePath(QStringLiteral("language.dat"))));
    }
    // Runs even when a test stops at a failed ASSERT. Without it a bundle set by one test would
    // still be in force in the next, and TlsServerIsVerified needs its first send to be refused.
    void TearDown() override { SetSmtpCaBundle(QString()); }

    static QString impostazione(const char *key)
    {
        // The default is a text no test stores, so a key that was never written can be told from
        // one written empty.
        return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("SENDMAIL"), QLatin1String(key),
                          QStringLiteral("<assente>"));
    }
    // Expected texts come from the same lookup that serves the language file, so the tests do not
    // break when a wording changes there.
    static QString testo(const char *key) { return Traduci(QLatin1String(key)); }

    static void compila(frmMail &w, int port)
    {
        // The spaces around the address are deliberate: a send succeeds only if they are trimmed
        // on the way. The attachment box is left alone, and user and password are the pair the
        // test server accepts.
        Controllo<QLineEdit>(w, "txtServer")->setText(QStringLiteral(" 127.0.0.1 "));
        Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("utente"));
        Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("segreto"));
        Controllo<QLineEdit>(w, "txtPort")->setText(QString::number(port));
        Controllo<QLineEdit>(w, "txtFromName")->setText(QStringLiteral("Bottega Rossi"));
        Controllo<QLineEdit>(w, "txtFromEmail")->setText(QStringLiteral("bottega@rossi.example"));
        Controllo<QLineEdit>(w, "txtTo")->setText(QStringLiteral("cliente@example.com"));
        Controllo<QLineEdit>(w, "txtSubject")->setText(QStringLiteral("Documento"));
        Controllo<QPlainTextEdit>(w, "txtMsg")->setPlainText(QStringLiteral("In allegato il documento."));
    }
};

} // namespace

TEST_F(MailTest, MessageDeliveredWithAuthenticationAndHeadersAsAParserReadsThem)
{
    QTemporaryDir certificati;
    RICHIEDE_CERTIFICATO(certificati, cert, key);
    FakeSmtp server;
    RICHIEDE_SMTP(server, {QStringLiteral("starttls"), cert, key});
    // Needed before the first send: the server's certificate is self-signed and would be refused
    // without it.
    SetSmtpCaBundle(cert);

    // The middle is one run of 5000 bytes without a line break, far beyond the 998 characters SMTP
    // allows in a line. The checksum compared below matches only if the attachment is encoded for
    // transport and comes back byte for byte.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(5000, '\x7f') + QByteArray("\n%%EOF\n");
    const QString allegato = scriviAllegato(server.dir(), QStringLiteral("doc20260115100000.pdf"), pdf);

    ImpostazioniSmtp s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port;
    s.user = QStringLiteral("utente");
    s.password = QStringLiteral("segreto");
    MessaggioMail m;
    // A name with quotes and accents, a subject that tries to add a header.
    m.from = QStringLiteral("Caffè \"Da Mario\", Roma<mario@caffe.example>");
    // Both accepted forms, a bare address and a name with the address in angle brackets, separated
    // by a semicolon. The envelope must get two recipients, without the name.
    m.to = QStringLiteral("uno@example.com; Due <due@example.com>");
    // If the line break reached the header as it is, "Bcc:" would begin a header of its own. It is
    // expected to become one space inside the subject, with no Bcc among the header names.
    m.subject = QStringLiteral("Fattura n° 12 — perché\r\nBcc: spia@example.com");
    // Mixes a bare line feed with CR LF pairs, and has a line made of a single dot. In SMTP such a
    // line ends the message unless the dot is doubled in transit, so the text after it arrives
    // only if that was done.
    m.body = QStringLiteral("Gentile cliente,\necco la fattura.\r\n.\r\nÈ tutto: 10 €.");
    m.allegato = allegato;
    ASSERT_EQ(InviaSmtp(s, m), QStringLiteral("ok"));

    ASSERT_EQ(server.messaggi(), 1);
    const QJsonObject r = server.messaggio(0);
    EXPECT_TRUE(r.value(QLatin1String("authenticated")).toBool());
    // SSL was not ticked, yet the password went over TLS.
    EXPECT_TRUE(r.value(QLatin1String("tls")).toBool());
    // Comparing the whole list, not just its last entry, proves there was one login and that no
    // earlier attempt went out in clear.
    EXPECT_EQ(server.accessi(), QStringList{QStringLiteral("PLAIN True tls=True")});
    EXPECT_EQ(r.value(QLatin1String("mail_from")).toString(), QStringLiteral("mario@caffe.example"));
    EXPECT_EQ(nomi(r, "rcpt_tos"), (QStringList{QStringLiteral("uno@example.com"), QStringLiteral("due@example.com")}));
    // The sender's name contains a comma, which separates addresses in a header. Left unquoted, it
    // would be read as more than one sender.
    EXPECT_EQ(r.value(QLatin1String("from_count")).toInt(), 1);
    EXPECT_EQ(r.value(QLatin1String("from_name")).toString(), QStringLiteral("Caffè \"Da Mario\", Roma"));
    EXPECT_EQ(r.value(QLatin1String("from_addr")).toString(), QStringLiteral("mario@caffe.example"));
    EXPECT_EQ(nomi(r, "to"), (QStringList{QStringLiteral("uno@example.com"), QStringLiteral("due@example.com")}));
    EXPECT_EQ(r.value(QLatin1String("subject")).toString(), QStringLiteral("Fattura n° 12 — perché Bcc: spia@example.com"));
    EXPECT_FALSE(nomi(r, "header_names").contains(QStringLiteral("Bcc"), Qt::CaseInsensitive));
    EXPECT_TRUE(nomi(r, "header_names").contains(QStringLiteral("Message-ID"), Qt::CaseInsensitive));
    EXPECT_TRUE(r.value(QLatin1String("date_ok")).toBool());
    // Collects what the parser found wrong in the message and in each of its parts; an empty list
    // means headers and MIME structure were read without complaint.
    EXPECT_EQ(nomi(r, "defects"), QStringList());
    // Every line break travels as CR LF.
    EXPECT_EQ(r.value(QLatin1String("body")).toString(),
              QStringLiteral("Gentile cliente,\r\necco la fattura.\r\n.\r\nÈ tutto: 10 €."));
    const QJsonArray allegati = r.value(QLatin1String("attachments")).toArray();
    ASSERT_EQ(allegati.size(), 1);
    EXPECT_EQ(allegati[0].toObject().value(QLatin1String("filename")).toString(), QStringLiteral("doc20260115100000.pdf"));
    EXPECT_EQ(allegati[0].toObject().value(QLatin1String("type")).toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(allegati[0].toObject().value(QLatin1String("sha256")).toString(), sha256(pdf));

    // Without an attachment the message is the text alone.
    m.allegato = QStringLiteral("   ");
    // With no name and no angle brackets, the parser must report an empty display name. The
    // attachment path of blanks set just above has to count as none, not as a file that cannot be
    // found.
    m.from = QStringLiteral("mario@caffe.example");
    ASSERT_EQ(InviaSmtp(s, m), QStringLiteral("ok"));
    ASSERT_EQ(server.messaggi(), 2);
    EXPECT_TRUE(server.messaggio(1).value(QLatin1String("attachments")).toArray().isEmpty());
    EXPECT_EQ(server.messaggio(1).value(QLatin1String("from_name")).toString(), QString());
}

TEST_F(MailTest, FailuresComeBackAsTheirDescription)
{
    // Started in plain mode, the server offers no STARTTLS. The base settings carry a password, so
    // they fail already with nothing changed, which is the first case; the others each spoil one
    // more thing and must report that instead.
    FakeSmtp server;
    RICHIEDE_SMTP(server);
    ImpostazioniSmtp s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port;
    s.user = QStringLiteral("utente");
    s.password = QStringLiteral("sbagliata");
    MessaggioMail m{QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), QStringLiteral("x"),
                    QStringLiteral("y"), QString()};

    // `cambia` alters a copy of the valid settings and message, and `contiene` is text the
    // returned description must include.
    struct Caso { const char *nome; std::function<void(ImpostazioniSmtp &, MessaggioMail &)> cambia; const char *contiene; };
    // The recipient case hides a second SMTP command behind a line break; it must be refused as a
    // malformed address. The attachment case expects the path back, so the user can see which file
    // was meant.
    const Caso casi[] = {
        {"no TLS for the password", [](ImpostazioniSmtp &, MessaggioMail &) {}, "STARTTLS"},
        {"nobody listening", [](ImpostazioniSmtp &i, MessaggioMail &) { i.port = portaChiusa(); }, ""},
        {"missing attachment", [](ImpostazioniSmtp &, MessaggioMail &x) { x.allegato = QStringLiteral("/nessuno/doc.pdf"); },
         "/nessuno/doc.pdf"},
        {"bad recipient", [](ImpostazioniSmtp &, MessaggioMail &x) { x.to = QStringLiteral("a@b.it\r\nRCPT TO:<c@d.it>"); },
         "Indirizzo e-mail non valido"},
        {"bad sender", [](ImpostazioniSmtp &, MessaggioMail &x) { x.from = QStringLiteral("Nome<senza chiocciola>"); },
         "Indirizzo e-mail non valido"},
        {"server name with a path", [](ImpostazioniSmtp &i, MessaggioMail &) { i.server = QStringLiteral("127.0.0.1/x"); },
         "Server SMTP non valido"},
        {"port zero", [](ImpostazioniSmtp &i, MessaggioMail &) { i.port = 0; }, "Porta SMTP non valida"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Fresh copies for each case, so a change made by one does not carry over to the next.
        ImpostazioniSmtp si = s;
        MessaggioMail mi = m;
        c.cambia(si, mi);
        const QString esito = InviaSmtp(si, mi);
        EXPECT_NE(esito, QStringLiteral("ok"));
        EXPECT_FALSE(esito.isEmpty());
        // An empty `contiene` is found in every string, so for the case with nobody listening just
        // the two checks above count: not "ok", and not empty.
        EXPECT_TRUE(esito.contains(QString::fromUtf8(c.contiene))) << esito.toStdString();
        // The description ends up on the window's status line, so it must not contain the
        // password, not even a wrong one.
        EXPECT_FALSE(esito.contains(QStringLiteral("sbagliata")));
    }
    EXPECT_EQ(server.messaggi(), 0);
}

TEST_F(MailTest, TlsServerIsVerified)
{
    QTemporaryDir dir;
    RICHIEDE_CERTIFICATO(dir, cert, key);

    FakeSmtp server;
    RICHIEDE_SMTP(server, {QStringLiteral("starttls"), cert, key});
    ImpostazioniSmtp s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port;
    s.user = QStringLiteral("utente");
    s.password = QStringLiteral("segreto");
    // The server's port lies between 2000 and 9999, and the URL asks for TLS from the first byte
    // just on 465 (see the SmtpUrl test). So this run upgrades with STARTTLS even with SSL ticked.
    // Should the random port be 465 it could not be, as the range starts above it.
    s.ssl = true;
    MessaggioMail m{QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), QStringLiteral("x"),
                    QStringLiteral("y"), QString()};

    // A certificate no authority of the system signed is refused.
    EXPECT_NE(InviaSmtp(s, m), QStringLiteral("ok"));
    EXPECT_EQ(server.messaggi(), 0);

    // Being self-signed, the certificate serves as its own authority. From here on the same
    // settings that were refused must go through.
    SetSmtpCaBundle(cert);
    ASSERT_EQ(InviaSmtp(s, m), QStringLiteral("ok"));
    ASSERT_EQ(server.messaggi(), 1);
    EXPECT_TRUE(server.messaggio(0).value(QLatin1String("tls")).toBool());
    EXPECT_TRUE(server.messaggio(0).value(QLatin1String("authenticated")).toBool());

    // Without SSL the client turns to TLS all the same, as a password goes along.
    s.ssl = false;
    ASSERT_EQ(InviaSmtp(s, m), QStringLiteral("ok"));
    ASSERT_EQ(server.messaggi(), 2);
    EXPECT_TRUE(server.messaggio(1).value(QLatin1String("tls")).toBool());
    // Three sends but two logins: the refused one broke off at the certificate, before the user
    // name and password were given out.
    EXPECT_EQ(server.accessi().size(), 2);
}

TEST_F(MailTest, PasswordNeverSentToAServerWithoutStartTls)
{
    // Plain mode also turns off the server's demand for TLS before a login, so if the password is
    // held back, it is the client that does it.
    FakeSmtp server;
    RICHIEDE_SMTP(server);
    ImpostazioniSmtp s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = server.port;
    s.user = QStringLiteral("utente");
    s.password = QStringLiteral("segreto");
    MessaggioMail m{QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), QStringLiteral("x"),
                    QStringLiteral("y"), QString()};

    // The server would take the login in clear: it never gets one, and the
    // user is told why in Italian.
    for (bool ssl : {false, true}) {
        SCOPED_TRACE(ssl);
        // Both values are tried because the SSL box must make no difference here: a password needs
        // TLS either way.
        s.ssl = ssl;
        EXPECT_EQ(InviaSmtp(s, m), QString::fromUtf8(TestiMail::kStartTlsAssente));
        EXPECT_EQ(server.accessi(), QStringList());
        EXPECT_EQ(server.messaggi(), 0);
    }

    // A server taking mail without a login may still be used in clear.
    s.ssl = false;
    // With no user and no password there is nothing to protect, so the missing STARTTLS no longer
    // blocks the send. The message must arrive with no login attempted.
    s.user.clear();
    s.password.clear();
    ASSERT_EQ(InviaSmtp(s, m), QStringLiteral("ok"));
    ASSERT_EQ(server.messaggi(), 1);
    EXPECT_FALSE(server.messaggio(0).value(QLatin1String("authenticated")).toBool());
    EXPECT_EQ(server.accessi(), QStringList());
}

TEST(SmtpUrl, ImplicitTlsOnlyOnPort465WithSsl)
{
    struct Caso { const char *server; int port; bool ssl; const char *url; };
    // "smtps" means TLS from the first byte, "smtp" a clear start that may be upgraded later. Port
    // 465 alone does not select the former, nor does SSL on another port. A bare IPv6 address gets
    // brackets, so that its colons are not taken for the port separator. An empty name, a path or
    // a user part yields no URL.
    const Caso casi[] = {
        {"smtp.example.com", 465, true, "smtps://smtp.example.com:465"},
        {"smtp.example.com", 465, false, "smtp://smtp.example.com:465"},
        {"smtp.example.com", 587, true, "smtp://smtp.example.com:587"},
        {" smtp.example.com ", 25, false, "smtp://smtp.example.com:25"},
        {"::1", 25, false, "smtp://[::1]:25"},
        {"", 25, false, ""},
        {"smtp.example.com/x", 25, false, ""},
        {"user@smtp.example.com", 25, false, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.server);
        ImpostazioniSmtp s;
        s.server = QString::fromUtf8(c.server);
        s.port = c.port;
        s.ssl = c.ssl;
        EXPECT_EQ(UrlSmtp(s), QString::fromUtf8(c.url));
    }
}

TEST_F(MailTest, WindowFirstUseSslPortSwitchAndSettingsPanel)
{
    {
        // Lives in a block of its own because the settings are written when the window is
        // destroyed; the checks after the block read them back.
        frmMail w;
        EXPECT_EQ(Controllo<QLineEdit>(w, "txtPort")->text(), QStringLiteral("25"));
        EXPECT_FALSE(Controllo<QCheckBox>(w, "chkSSL")->isChecked());
        for (const QLineEdit *box : {Controllo<QLineEdit>(w, "txtServer"), Controllo<QLineEdit>(w, "txtUsername"),
                                     Controllo<QLineEdit>(w, "txtPassword"), Controllo<QLineEdit>(w, "txtFromName"),
                                     Controllo<QLineEdit>(w, "txtFromEmail"), Controllo<QLineEdit>(w, "txtTo"),
                                     Controllo<QLineEdit>(w, "txtSubject"), Controllo<QLineEdit>(w, "txtAttach")})
            EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
        EXPECT_EQ(w.windowTitle(), testo("INVIOMAIL"));
        EXPECT_EQ(Controllo<Label_Bexa>(w, "Label2")->Text(), testo("STATUS"));
        EXPECT_EQ(Controllo<vkMultiButton>(w, "cmdSend")->Caption(), testo("INVIAMAIL"));
        // The user cannot type in this box; other tests still fill it, since setText works on a
        // disabled widget.
        EXPECT_FALSE(Controllo<QLineEdit>(w, "txtAttach")->isEnabled());

        // Ticking SSL replaces the port just when it is still 25: a 587 the user typed stays,
        // while 25 turns into 465. The box is unticked in between because setChecked(true) on a
        // ticked box changes nothing and emits no signal.
        Controllo<QLineEdit>(w, "txtPort")->setText(QStringLiteral("587"));
        Controllo<QCheckBox>(w, "chkSSL")->setChecked(true);
        EXPECT_EQ(Controllo<QLineEdit>(w, "txtPort")->text(), QStringLiteral("587"));
        Controllo<QCheckBox>(w, "chkSSL")->setChecked(false);
        Controllo<QLineEdit>(w, "txtPort")->setText(QStringLiteral("25"));
        Controllo<QCheckBox>(w, "chkSSL")->setChecked(true);
        EXPECT_EQ(Controllo<QLineEdit>(w, "txtPort")->text(), QStringLiteral("465"));

        // Height with the settings panel folded, kept to prove that the panel opens and then
        // returns to exactly the same size.
        const int chiuso = Controllo<QFrame>(w, "Frame1")->height();
        Controllo<QCheckBox>(w, "ckConfigura")->setChecked(true);
        EXPECT_GT(Controllo<QFrame>(w, "Frame1")->height(), chiuso);
        Controllo<QLineEdit>(w, "txtServer")->setText(QStringLiteral("  smtp.example.com "));
        Controllo<QLineEdit>(w, "txtUsername")->setText(QStringLiteral("io"));
        Controllo<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("pw"));
        EXPECT_EQ(impostazione("SERVER"), QStringLiteral("<assente>"));   // written only on closing
        Controllo<QCheckBox>(w, "ckConfigura")->setChecked(false);
        EXPECT_EQ(Controllo<QFrame>(w, "Frame1")->height(), chiuso);
    }
    // The window was destroyed at the end of the block, so the values are stored by now: the
    // server name without its blanks, the port as changed by the SSL tick, and the tick itself as
    // "1".
    EXPECT_EQ(impostazione("SERVER"), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(impostazione("USERNAME"), QStringLiteral("io"));
    EXPECT_EQ(impostazione("PASSWORD"), QStringLiteral("pw"));
    EXPECT_EQ(impostazione("PORT"), QStringLiteral("465"));
    EXPECT_EQ(impostazione("SSL"), QStringLiteral("1"));
    // The per-user settings file holds the password: its owner alone reads it.
    EXPECT_EQ(QFile::permissions(UserSettingsFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    frmMail w;
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtServer")->text(), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtPort")->text(), QStringLiteral("465"));
    EXPECT_TRUE(Controllo<QCheckBox>(w, "chkSSL")->isChecked());
}

TEST_F(MailTest, WindowSendsChecksFieldsAndShowsTheOutcome)
{
    QTemporaryDir certificati;
    RICHIEDE_CERTIFICATO(certificati, cert, key);
    FakeSmtp server;
    RICHIEDE_SMTP(server, {QStringLiteral("starttls"), cert, key});
    SetSmtpCaBundle(cert);
    {
        frmMail w;
        compila(w, server.port);
        // Blanks alone must count as an empty field, so the send stops before it reaches the
        // server.
        Controllo<QLineEdit>(w, "txtSubject")->setText(QStringLiteral("   "));
        w.cmdSend_Click();
        EXPECT_EQ(Controllo<Label_Bexa>(w, "Label2")->Text(), testo("ALLFIELDSMANDATORY"));
        EXPECT_EQ(server.messaggi(), 0);
        // The sender was stored all the same.
        EXPECT_EQ(impostazione("FROMNAME"), QStringLiteral("Bottega Rossi"));
        EXPECT_EQ(impostazione("FROMMAIL"), QStringLiteral("bottega@rossi.example"));

        const QString allegato = scriviAllegato(server.dir(), QStringLiteral("doc.pdf"), QByteArray("%PDF-1.4 x"));
        Controllo<QLineEdit>(w, "txtAttach")->setText(allegato);
        Controllo<QLineEdit>(w, "txtSubject")->setText(QStringLiteral("Documento"));
        // Returns when the outcome is known, so the status line and the server's files can be
        // checked straight away.
        w.cmdSend_Click();
        EXPECT_EQ(Controllo<Label_Bexa>(w, "Label2")->Text(), testo("SENT"));
        // The window must unlock its frames and button after a send.
        EXPECT_TRUE(Controllo<QFrame>(w, "Frame1")->isEnabled());
        EXPECT_TRUE(Controllo<QFrame>(w, "Frame2")->isEnabled());
        EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdSend")->Enabled());
        ASSERT_EQ(server.messaggi(), 1);
        const QJsonObject r = server.messaggio(0);
        EXPECT_EQ(r.value(QLatin1String("from_name")).toString(), QStringLiteral("Bottega Rossi"));
        EXPECT_EQ(r.value(QLatin1String("from_addr")).toString(), QStringLiteral("bottega@rossi.example"));
        EXPECT_EQ(r.value(QLatin1String("subject")).toString(), QStringLiteral("Documento"));
        EXPECT_EQ(r.value(QLatin1String("attachments")).toArray().size(), 1);

        // A failure is shown as it came, and the window stays usable.
        Controllo<QLineEdit>(w, "txtPort")->setText(QString::number(portaChiusa()));
        w.cmdSend_Click();
        // The wording of a connection failure is not pinned down. It is enough that the line holds
        // neither the earlier success nor the progress text, and is not empty.
        EXPECT_NE(Controllo<Label_Bexa>(w, "Label2")->Text(), testo("SENT"));
        EXPECT_NE(Controllo<Label_Bexa>(w, "Label2")->Text(), testo("SENDING"));
        EXPECT_FALSE(Controllo<Label_Bexa>(w, "Label2")->Text().isEmpty());
        EXPECT_TRUE(Controllo<vkMultiButton>(w, "cmdSend")->Enabled());
        EXPECT_FALSE(w.inInvio());

        // A server that would take the password in clear: the window says why
        // nothing was sent.
        FakeSmtp inChiaro;
        // Started directly, without the macro, because the presence of aiosmtpd was established at
        // the top of the test. No argument means plain mode.
        ASSERT_TRUE(inChiaro.start());
        Controllo<QLineEdit>(w, "txtPort")->setText(QString::number(inChiaro.port));
        w.cmdSend_Click();
        EXPECT_EQ(Controllo<Label_Bexa>(w, "Label2")->Text(), QString::fromUtf8(TestiMail::kStartTlsAssente));
        EXPECT_LE(QFontMetrics(Controllo<Label_Bexa>(w, "Label2")->Font()).horizontalAdvance(QString::fromUtf8(TestiMail::kStartTlsAssente)),
                  Controllo<Label_Bexa>(w, "Label2")->width());   // whole on the status line
        EXPECT_EQ(inChiaro.accessi(), QStringList());
        EXPECT_EQ(inChiaro.messaggi(), 0);
    }
    // The sender comes back the next time.
    frmMail w;
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtFromName")->text(), QStringLiteral("Bottega Rossi"));
    EXPECT_EQ(Controllo<QLineEdit>(w, "txtFromEmail")->text(), QStringLiteral("bottega@rossi.example"));
}

TEST(MailHeaders, EncodedWordsStayShortAndWhole)
{
    // Plain ASCII stays as typed; everything else becomes encoded words of at
    // most 75 characters that never split a character.
    EXPECT_EQ(CodificaIntestazione(QStringLiteral("Documento n. 5")), QByteArray("Documento n. 5"));
    EXPECT_EQ(CodificaIntestazione(QStringLiteral("a\r\nb")), QByteArray("a b"));
    // Characters of three, four and two bytes in UTF-8: 120 + 4 + 80 = 204 bytes. A word of 75
    // characters spends 12 on its frame, and base64 comes in groups of four, so it holds at most
    // 45 bytes. The text therefore needs five words or more, with breaks among characters of
    // different widths.
    const QString lungo = QString(40, QChar(0x20AC)) + QStringLiteral("😀") + QString(40, QChar(0xE8));
    const QByteArray h = CodificaIntestazione(lungo);
    QString ricomposto;
    for (const QByteArray &riga : h.split('\n')) {
        // Trimming removes the blank that begins a continuation line and a CR left by the split at
        // the line feed.
        const QByteArray parola = riga.trimmed();
        ASSERT_TRUE(parola.startsWith("=?UTF-8?B?") && parola.endsWith("?=")) << parola.constData();
        EXPECT_LE(parola.size(), 75);
        // The prefix takes 10 characters and the suffix 2, so a word of 72 characters leaves 60 of
        // base64, or 45 bytes.
        const QByteArray bytes = QByteArray::fromBase64(parola.mid(10, parola.size() - 12));
        const QString pezzo = QString::fromUtf8(bytes);
        // A character cut in half would decode to the replacement character, which encodes to
        // other bytes than those received, so this round trip exposes it.
        EXPECT_EQ(pezzo.toUtf8(), bytes);   // whole characters only
        ricomposto += pezzo;
    }
    // The pieces are joined with nothing between them, as a reader drops the blanks between
    // adjacent encoded words.
    EXPECT_EQ(ricomposto, lungo);
}
