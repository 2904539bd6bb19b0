// The VIES check: request, endpoint rules, the wait for the reply and the
// reading of the reply.
#include "registers/TestPIVA.h"

#include "data/BloccoFinestra.h"
#include "shell/ModIni.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QXmlStreamReader>
#include <vector>

namespace {

// Asks the VIES service about a VAT number and turns whatever comes back into a RispostaVies.
// TestPIVA has the endpoint checked by endpointAmmesso, posts the text of RichiestaVies, waits in
// a local event loop and passes the body to leggiRisposta. The outcome starts as NonVerificabile
// and leaves that state only on a plain true or false from the service. VerificaConnessione is a
// separate probe: it opens a socket and sends no request. The test overrides live in function
// statics, shared by the whole process.
const char *kNsEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
const char *kNsVies = "urn:ec.europa.eu:taxud:vies:services:checkVat";
constexpr int kTimeoutConnessioneMs = 5000;

// Returns a reference to the static, so ConsentiViesLocale can assign through the call. Off until
// switched on.
bool &httpLocale()
{
    static bool consenti = false;
    return consenti;
}

int &timeoutImpostoMs()
{
    // 0 means no override, and timeoutMs then gives 20 * 1000 = 20000 ms.
    static int ms = 0;
    return ms;
}

int timeoutMs() { return timeoutImpostoMs() > 0 ? timeoutImpostoMs() : kTimeoutViesSecondi * 1000; }
// Only an encrypted connection carries the request; plain http is accepted
// for the loopback address alone, and only when a test asks for it.
bool endpointAmmesso(const QUrl &url, QString &motivo)
{
    // motivo is written only on a refusal. TestPIVA passes r.dettaglio for it and relies on its
    // staying empty when the endpoint is accepted.
    if (!url.isValid() || url.host().isEmpty()) {
        motivo = QStringLiteral("indirizzo del servizio VIES non valido: ") + url.toString();
        return false;
    }
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("https"))
        return true;
    // The host is compared as text, so "localhost" is refused even with the switch on.
    if (schema == QLatin1String("http") && httpLocale() && url.host() == QLatin1String("127.0.0.1"))
        return true;
    motivo = QStringLiteral("il servizio VIES va raggiunto con una connessione https: ") + url.toString();
    return false;
}

QString testoXml(const QString &s) { return s.toHtmlEscaped(); }

} // namespace

void ConsentiViesLocale(bool consenti) { httpLocale() = consenti; }

void SetTimeoutViesMs(int ms) { timeoutImpostoMs() = ms > 0 ? ms : 0; }

QString EndpointVies()
{
    const QString letto = GetIniData(QLatin1String(kChiaveEndpointVies), QString(), QStringLiteral("CONFIG")).trimmed();
    return letto.isEmpty() ? QLatin1String(kEndpointViesPredefinito) : letto;
}

QByteArray RichiestaVies(const QString &paese, const QString &numero)
{
    // One text without breaks; the values are escaped, so a typed "<" or "&"
    // cannot change the request.
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<env:Envelope xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                               " xmlns:tns1=\"%1\" xmlns:env=\"%2\"  xmlns:ins0=\"%1:types\">"
                               "<env:Body><ins0:checkVatApprox>")
                    .arg(QLatin1String(kNsVies), QLatin1String(kNsEnvelope));
    s += QStringLiteral("<ins0:countryCode>") + testoXml(paese) + QStringLiteral("</ins0:countryCode>");
    s += QStringLiteral("<ins0:vatNumber>") + testoXml(numero) + QStringLiteral("</ins0:vatNumber>");
    s += QStringLiteral("</ins0:checkVatApprox></env:Body></env:Envelope>");
    // The bytes must be in the encoding that the XML declaration names.
    return s.toUtf8();
}

namespace {

// The reply read; `guasto` tells a SOAP fault from a reply without answer.
RispostaVies leggiRisposta(const QByteArray &risposta, bool &guasto)
{
    QXmlStreamReader xml(risposta);
    // Names of the elements now open, innermost last; it tells whether <valid> sits directly
    // inside checkVatApproxResponse.
    std::vector<QString> percorso;
    guasto = false;
    QString testoGuasto;
    bool trovato = false;
    bool valida = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString nome = xml.name().toString();
            const QString genitore = percorso.empty() ? QString() : percorso.back();
            if (nome == QLatin1String("Fault") && xml.namespaceUri() == QLatin1String(kNsEnvelope)) {
                guasto = true;
            } else if (guasto && nome == QLatin1String("faultstring")) {
                // readElementText also consumes the end tag, so the loop continues without pushing
                // the name; pushing it would leave percorso one level too deep from here on.
                testoGuasto = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                continue;
            } else if (nome == QLatin1String("valid") && genitore == QLatin1String("checkVatApproxResponse")) {
                const QString v = xml.readElementText().trimmed();
                // Any other text, an empty one included, leaves trovato false, and the reply
                // counts as one without an answer.
                if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                    trovato = true;
                    valida = true;
                } else if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    trovato = true;
                }
                continue;
            }
            percorso.push_back(nome);
        } else if (t == QXmlStreamReader::EndElement) {
            if (!percorso.empty())
                percorso.pop_back();
        }
    }
    RispostaVies r;
    // A fault already seen outranks a later parse error, so a fault cut short still gives its
    // text. Without a fault, a parse error discards even a <valid> read before the break.
    if (xml.hasError() && !guasto) {
        r.dettaglio = QStringLiteral("risposta del servizio non leggibile (") + xml.errorString() + QLatin1Char(')');
        return r;
    }
    if (guasto) {
        r.dettaglio = testoGuasto.isEmpty() ? QStringLiteral("errore del servizio") : testoGuasto;
        return r;
    }
    if (!trovato) {
        r.dettaglio = QStringLiteral("la risposta del servizio non contiene l'esito");
        return r;
    }
    r.esito = valida ? EsitoVies::Valida : EsitoVies::NonValida;
    return r;
}

} // namespace

RispostaVies LeggiRispostaVies(const QByteArray &risposta)
{
    bool guasto = false;
    return leggiRisposta(risposta, guasto);
}

bool VerificaConnessione(QWidget *owner) { return VerificaConnessione(EndpointVies(), owner); }

bool VerificaConnessione(const QString &endpoint, QWidget *owner)
{
    const QUrl url(endpoint);
    QString motivo;
    if (!endpointAmmesso(url, motivo))
        return false;
    // port() returns its argument only when the URL names no port of its own.
    const int porta = url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
    const BloccoFinestra blocco(owner);
    QTcpSocket s;
    QEventLoop attesa;
    QTimer scadenza;
    scadenza.setSingleShot(true);
    QObject::connect(&scadenza, &QTimer::timeout, &attesa, &QEventLoop::quit);
    QObject::connect(&s, &QTcpSocket::connected, &attesa, &QEventLoop::quit);
    QObject::connect(&s, &QTcpSocket::errorOccurred, &attesa, &QEventLoop::quit);
    s.connectToHost(url.host(), quint16(porta));
    // The smaller value wins: normally 5000 ms out of 5000 and 20000, but 300 ms when a test has
    // set 300.
    scadenza.start(std::min(kTimeoutConnessioneMs, timeoutMs()));
    // The loop is entered only while the attempt is pending. A signal emitted before exec() cannot
    // quit it, and the wait would then last until the timer.
    if (s.state() != QAbstractSocket::ConnectedState && s.state() != QAbstractSocket::UnconnectedState)
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    const bool connesso = s.state() == QAbstractSocket::ConnectedState;
    s.abort();
    return connesso;
}

RispostaVies TestPIVA(const QString &paese, const QString &numero, QWidget *owner)
{
    return TestPIVA(EndpointVies(), paese, numero, owner);
}

RispostaVies TestPIVA(const QString &endpoint, const QString &paese, const QString &numero, QWidget *owner)
{
    RispostaVies r;
    const QUrl url(endpoint);
    if (!endpointAmmesso(url, r.dettaglio))
        return r;

    const BloccoFinestra blocco(owner);
    QNetworkAccessManager rete;
    QNetworkRequest richiesta(url);
    richiesta.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml;charset=UTF-8"));
    richiesta.setRawHeader(QByteArrayLiteral("SOAPAction"), (endpoint + QStringLiteral("checkVatApprox")).toUtf8());
    // A redirect must not take the number off the encrypted connection.
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This limit concerns a transfer on which no data moves, so a reply trickling in could outlast
    // it; the timer below bounds the whole wait.
    richiesta.setTransferTimeout(timeoutMs());

    QNetworkReply *risposta = rete.post(richiesta, RichiestaVies(paese, numero));
    QEventLoop attesa;
    QTimer scadenza;
    scadenza.setSingleShot(true);
    bool scaduto = false;
    QObject::connect(&scadenza, &QTimer::timeout, &attesa, [&] {
        // Set before abort(), which makes the reply finish and so ends the loop through the
        // finished signal.
        scaduto = true;
        risposta->abort();
    });
    QObject::connect(risposta, &QNetworkReply::finished, &attesa, &QEventLoop::quit);
    scadenza.start(timeoutMs());
    if (!risposta->isFinished())
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    scadenza.stop();

    // An aborted reply is closed, so its body counts as empty. Body, error and text are all copied
    // before the reply is handed to deleteLater.
    const QByteArray corpo = risposta->isOpen() ? risposta->readAll() : QByteArray();
    const QNetworkReply::NetworkError errore = risposta->error();
    const QString testoErrore = risposta->errorString();
    risposta->deleteLater();

    if (scaduto || errore == QNetworkReply::TimeoutError || errore == QNetworkReply::OperationCanceledError) {
        // Rounded up to whole seconds: 20000 ms gives 20, and 300 ms gives 1 instead of 0.
        r.dettaglio = QStringLiteral("il servizio non ha risposto entro %1 secondi").arg((timeoutMs() + 999) / 1000);
        return r;
    }
    // A SOAP fault comes with an HTTP error status: its text tells more than
    // the status does. Any other body of a failed request is the server's
    // error page, and the status is what is known.
    bool guasto = false;
    r = leggiRisposta(corpo, guasto);
    if (errore == QNetworkReply::NoError || guasto)
        return r;
    // Overrides whatever leggiRisposta found, so a <valid> in the body of a failed request does
    // not count as an answer.
    r.esito = EsitoVies::NonVerificabile;
    r.dettaglio = testoErrore;
    return r;
}
